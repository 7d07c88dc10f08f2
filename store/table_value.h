#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "store/field_def.h"

namespace quelmo {

// A typed, nullable cell value. Dates and date-times are day counts held as Float; memos and
// strings are UTF-8 text; nested rows are not values (the record holds them). Eight bytes, since
// result tables hold millions of cells: a number is its own bits, and the other kinds live in
// the negative quiet-NaN space that no stored number uses (a NaN is kept as the one positive
// quiet NaN); text is on the heap.
class TableValue {
public:
    TableValue() noexcept {}
    TableValue(const char* text) : TableValue(std::string_view(text)) {}
    TableValue(const std::string& text) : TableValue(std::string_view(text)) {}
    TableValue(std::string_view text);
    TableValue(int32_t number) noexcept : bits_(Boxed(kIntegerTag, uint32_t(number))) {}
    TableValue(double number) noexcept : bits_(NumberBits(number)) {}
    TableValue(bool flag) noexcept : bits_(Boxed(kBooleanTag, flag ? 1 : 0)) {}
    TableValue(const TableValue& other);
    TableValue(TableValue&& other) noexcept : bits_(other.bits_) { other.bits_ = kNullBits; }
    // Only to a value that lives on: rows hand out copies, and a write to one would be lost.
    TableValue& operator=(const TableValue& other) &;
    TableValue& operator=(TableValue&& other) & noexcept;
    ~TableValue() { Release(); }

    bool IsNull() const { return bits_ == kNullBits; }
    bool IsString() const { return Tag() == kTextTag; }
    bool IsInteger() const { return Tag() == kIntegerTag; }
    bool IsFloat() const { return Tag() < kNullTag || Tag() > kTextTag; }
    bool IsBoolean() const { return Tag() == kBooleanTag; }

    // Unchecked access; the caller knows the alternative from the field kind.
    std::string_view String() const;
    int32_t Integer() const { return int32_t(uint32_t(bits_)); }
    double Float() const { return std::bit_cast<double>(bits_); }
    bool Boolean() const { return (bits_ & 1) != 0; }

    // Same alternative and value (doubles compare with ==).
    bool operator==(const TableValue& other) const;
    // Same alternative and bits (-0 is not +0), texts by content: what storage may share.
    bool Identical(const TableValue& other) const {
        return bits_ == other.bits_ ||
               (IsString() && other.IsString() && String() == other.String());
    }
    // Equal for identical values.
    uint64_t Hash() const;
    // What a text holds on the heap; nothing for other values.
    std::size_t HeapBytes() const { return IsString() ? sizeof(std::size_t) + String().size() : 0; }

private:
    static constexpr int kTagShift = 48;
    static constexpr uint64_t kPayloadMask = (uint64_t(1) << kTagShift) - 1;
    static constexpr uint64_t kNullTag = 0xFFF9, kIntegerTag = 0xFFFA, kBooleanTag = 0xFFFB,
                              kTextTag = 0xFFFC;
    static constexpr uint64_t kNullBits = kNullTag << kTagShift;

    static constexpr uint64_t Boxed(uint64_t tag, uint64_t payload) {
        return tag << kTagShift | (payload & kPayloadMask);
    }
    static uint64_t NumberBits(double number) noexcept {
        return number != number ? uint64_t(0x7FF8000000000000) : std::bit_cast<uint64_t>(number);
    }
    uint64_t Tag() const { return bits_ >> kTagShift; }
    // size_t length, then the bytes.
    const char* Text() const { return reinterpret_cast<const char*>(bits_ & kPayloadMask); }
    void SetText(std::string_view text);
    void Release() noexcept;

    uint64_t bits_ = kNullBits;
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
