#pragma once

#include "core/date_time.h"
#include "core/locale_format.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quelmo {

// The kinds of value a management script computes with.
enum class ScriptKind : uint8_t { Empty, Integer, Float, Text, DateTime };

// A dynamically typed script value. Integers, floating numbers and date-times (day counts) share
// `number`; only a text uses `text`, so copying a number never allocates.
struct ScriptValue {
    ScriptKind kind = ScriptKind::Empty;
    double number = 0.0;
    std::string text;

    static ScriptValue Integer(double value) { return {ScriptKind::Integer, value, {}}; }
    static ScriptValue Float(double value) { return {ScriptKind::Float, value, {}}; }
    static ScriptValue Date(DateTime value) { return {ScriptKind::DateTime, value, {}}; }
    static ScriptValue Text(std::string value) { return {ScriptKind::Text, 0.0, std::move(value)}; }

    bool IsText() const { return kind == ScriptKind::Text; }
    // Copies another value; keeps this value's text buffer unless the other is a text.
    void Assign(const ScriptValue& other) {
        kind = other.kind;
        number = other.number;
        if (other.kind == ScriptKind::Text)
            text = other.text;
    }
    void SetNumber(ScriptKind k, double value) {
        kind = k;
        number = value;
    }
};

// The date-times that have a calendar date: from 1 Jan 0001 to 31 Dec 9999 (exclusive bounds).
inline constexpr double kFirstDateTime = -693594.0;
inline constexpr double kLastDateTime = 2958466.0;

// The text form: numbers in the locale's shortest form, date-times as date and time of day.
std::string ScriptText(const ScriptValue& value, const FormatSettings& settings);
// The value as a number; a text is read in the locale's number format and false is returned
// when it is none. The empty value counts as 0.
bool ScriptNumber(const ScriptValue& value, const FormatSettings& settings, double& number);
// The value as a date-time: numbers count as day counts, a text is read as a date, time or date
// and time of the locale, else as a number.
bool ScriptDateTime(const ScriptValue& value, const FormatSettings& settings, DateTime& t);

} // namespace quelmo
