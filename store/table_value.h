#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/date_time.h"
#include "store/field_def.h"

namespace quelmo {

// A typed, nullable cell value. Dates and date-times are day counts held as Float; memos and
// strings are UTF-8 text; nested rows are not values (the record holds them).
class TableValue {
public:
    using Storage = std::variant<std::monostate, std::string, int32_t, double, bool>;

    TableValue() = default;
    TableValue(const char* text) : value_(std::string(text)) {}
    TableValue(std::string text) : value_(std::move(text)) {}
    TableValue(std::string_view text) : value_(std::string(text)) {}
    TableValue(int32_t number) : value_(number) {}
    TableValue(double number) : value_(number) {}
    TableValue(bool flag) : value_(flag) {}

    bool IsNull() const { return value_.index() == 0; }
    bool IsString() const { return value_.index() == 1; }
    bool IsInteger() const { return value_.index() == 2; }
    bool IsFloat() const { return value_.index() == 3; }
    bool IsBoolean() const { return value_.index() == 4; }

    // Unchecked access; the caller knows the alternative from the field kind.
    const std::string& String() const { return *std::get_if<std::string>(&value_); }
    int32_t Integer() const { return *std::get_if<int32_t>(&value_); }
    double Float() const { return *std::get_if<double>(&value_); }
    bool Boolean() const { return *std::get_if<bool>(&value_); }

    const Storage& Raw() const { return value_; }
    bool operator==(const TableValue& other) const = default;

private:
    Storage value_;
};

// Converts a value to the form a field stores (Integer fields hold int32_t, Float, Date and
// DateTime fields double, Boolean bool, String and Memo std::string; nested fields only null).
// Texts are read in the German form of ValueText. Throws std::runtime_error naming the field
// when the value does not fit: a text longer than a String field, invalid UTF-8, a NUL
// character, an unreadable number or date, a number outside the 32-bit range.
TableValue CoerceToField(const FieldDef& field, TableValue value);

// Throws std::runtime_error naming the field and its range when a numeric value lies outside a
// range that is set.
void CheckRange(const FieldDef& field, const TableValue& stored);

// Text form of a stored value as users see it: decimal comma, dates "dd.mm.yyyy", date-times
// "dd.mm.yyyy hh:nn:ss", booleans "True"/"False", null "".
std::string ValueText(const FieldDef& field, const TableValue& stored);
// Numeric views of a stored value; null gives 0 (false). Throw for a text that is no number
// and for reading a boolean as a number.
double ValueAsFloat(const FieldDef& field, const TableValue& stored);
int32_t ValueAsInteger(const FieldDef& field, const TableValue& stored);
bool ValueAsBoolean(const FieldDef& field, const TableValue& stored);

// Orders two stored values of one field: null first, texts by code point, numbers by value.
int CompareStored(const TableValue& a, const TableValue& b);

// Shortest "C" form that reads back to the same double ("0.1", "100", "1e-07").
std::string FormatFloatShortest(double value);
// The "C" forms: optional minus, digits, decimal point, exponent. Nothing for anything else,
// including surrounding blanks and non-finite values.
std::optional<double> ParseFloatStrict(std::string_view text);
std::optional<int32_t> ParseIntegerStrict(std::string_view text);
// User text: blanks around, decimal point or comma.
std::optional<double> ParseFloatText(std::string_view text);
// "dd.mm.yyyy" with an optional " hh:nn" or " hh:nn:ss".
std::optional<DateTime> ParseGermanDateTime(std::string_view text);

} // namespace quelmo
