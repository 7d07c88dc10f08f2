/*
 * Converts script values for the interpreter: to text, to a number and to a date-time, reading
 * texts through the number and date formats of the given settings.
 */
#include "script/script_value.h"

#include "core/date_format.h"
#include "core/number_format.h"

namespace quelmo {

std::string ScriptText(const ScriptValue& value, const FormatSettings& settings) {
    switch (value.kind) {
    case ScriptKind::Empty:
        return {};
    case ScriptKind::Integer:
    case ScriptKind::Float:
        return FormatGeneral(value.number, settings);
    case ScriptKind::Text:
        return value.text;
    case ScriptKind::DateTime:
        // Outside the years 1 to 9999 there is no calendar date to write.
        if (value.number > kFirstDateTime && value.number < kLastDateTime)
            return DateTimeToStr(value.number, settings);
        return FormatGeneral(value.number, settings);
    }
    // Reached only for a kind value outside the enumeration, which then reads as an empty text.
    return {};
}

bool ScriptNumber(const ScriptValue& value, const FormatSettings& settings, double& number) {
    switch (value.kind) {
    // Only a text can fail; empty reads as 0, and integers, floats and date-times give their
    // number unchanged.
    case ScriptKind::Empty:
        number = 0.0;
        return true;
    case ScriptKind::Text:
        if (const auto parsed = ParseFloat(value.text, settings)) {
            number = *parsed;
            return true;
        }
        return false;
    default:
        number = value.number;
        return true;
    }
}

bool ScriptDateTime(const ScriptValue& value, const FormatSettings& settings, DateTime& t) {
    if (!value.IsText())
        return ScriptNumber(value, settings, t);
    // A text is tried as a date, time or date and time first; if that fails, it is read as a
    // number, which can still fail.
    if (const auto parsed = ParseDateTime(value.text, settings)) {
        t = *parsed;
        return true;
    }
    return ScriptNumber(value, settings, t);
}

} // namespace quelmo
