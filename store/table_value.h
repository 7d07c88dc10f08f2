#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "store/field_def.h"

namespace quelmo {

// A typed, nullable cell value. Dates and date-times are day counts held as Float; memos and
// strings are UTF-8 text; nested rows are not values (the record holds them). Sixteen bytes,
// text on the heap, since result tables hold millions of cells.
class TableValue {
public:
    TableValue() noexcept {}
    TableValue(const char* text) : TableValue(std::string_view(text)) {}
    TableValue(const std::string& text) : TableValue(std::string_view(text)) {}
    TableValue(std::string_view text);
    TableValue(int32_t number) noexcept : tag_(Tag::Integer) { payload_.integer = number; }
    TableValue(double number) noexcept : tag_(Tag::Float) { payload_.number = number; }
    TableValue(bool flag) noexcept : tag_(Tag::Boolean) { payload_.flag = flag; }
    TableValue(const TableValue& other);
    TableValue(TableValue&& other) noexcept;
    TableValue& operator=(const TableValue& other);
    TableValue& operator=(TableValue&& other) noexcept;
    ~TableValue() { Release(); }

    bool IsNull() const { return tag_ == Tag::Null; }
    bool IsString() const { return tag_ == Tag::String; }
    bool IsInteger() const { return tag_ == Tag::Integer; }
    bool IsFloat() const { return tag_ == Tag::Float; }
    bool IsBoolean() const { return tag_ == Tag::Boolean; }

    // Unchecked access; the caller knows the alternative from the field kind.
    std::string_view String() const;
    int32_t Integer() const { return payload_.integer; }
    double Float() const { return payload_.number; }
    bool Boolean() const { return payload_.flag; }

    // Same alternative and value (doubles compare with ==).
    bool operator==(const TableValue& other) const;

private:
    enum class Tag : unsigned char { Null, String, Integer, Float, Boolean };
    union Payload {
        char* text; // size_t length, then the bytes
        int32_t integer;
        double number;
        bool flag;
    };
    void SetText(std::string_view text);
    void Release() noexcept;

    Tag tag_ = Tag::Null;
    Payload payload_{};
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
