/*
 * Implements TableValue's text storage, copying, equality and hashing, and converts values to and
 * from the kinds of a table field. Text lives in a heap buffer with a size_t length prefix whose
 * address is packed into the boxed bits; copies duplicate the buffer and moves hand it over.
 * CoerceToField converts a value for storing in a field, ValueText and the ValueAs functions read
 * a stored value back as text or a number, and CompareStored orders stored values. Numbers and
 * dates are read and printed in German form, with a decimal comma and dd.mm.yyyy, and bad input
 * throws std::runtime_error with a German message naming the field.
 */
#include "store/table_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/text_utils.h"
#include "store/text_encoding.h"

namespace quelmo {

namespace {

// Plain digits in the usual magnitudes, exponent form only for very large or small values.
std::string GermanNumber(double value) {
    const double magnitude = std::fabs(value);
    std::string text;
    // Zero and magnitudes from 1e-5 to below 1e15 print in fixed notation with the shortest digits
    // that read back exactly, e.g. 1234.5 as 1234,5; the rest, NaN and infinities included, go
    // through FormatFloatShortest.
    if (value == 0.0 || (magnitude >= 1e-5 && magnitude < 1e15)) {
        char buffer[64];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        text.assign(buffer, result.ptr);
    } else {
        text = FormatFloatShortest(value);
    }
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

[[noreturn]] void Refuse(const FieldDef& field, const std::string& what) {
    // Puts the field's display name before the reason; never returns.
    throw std::runtime_error("Feld '" + field.DisplayName() + "': " + what);
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted += text;
    quoted += '\'';
    return quoted;
}

// ASCII-only folding: bytes outside a to z, UTF-8 included, must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

std::optional<int32_t> ParseIntegerText(std::string_view text) {
    const std::string trimmed = Trim(text);
    std::string_view t = trimmed;
    // from_chars takes no leading '+', so it is dropped here; the rest must be a whole int32.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    return ParseIntegerStrict(t);
}

std::optional<bool> ParseBooleanText(std::string_view text) {
    const std::string t = Trim(text);
    // TRUE and FALSE in any ASCII case, after trimming.
    if (EqualsIgnoringCase(t, "TRUE"))
        return true;
    if (EqualsIgnoringCase(t, "FALSE"))
        return false;
    return std::nullopt;
}

void CheckText(const FieldDef& field, std::string_view text) {
    const long length = Utf8Length(text);
    // Utf8Length is negative for malformed text; its count, not the byte count, is held against
    // the size, and only for String fields, so Memo has no limit.
    if (length < 0)
        Refuse(field, "der Text ist kein gültiges UTF-8.");
    if (text.find('\0') != std::string_view::npos)
        Refuse(field, "der Text enthält ein Nullzeichen.");
    if (field.kind == FieldKind::String && length > field.size)
        Refuse(field, "der Text ist mit " + std::to_string(length) +
                          " Zeichen länger als erlaubt (" + std::to_string(field.size) + ").");
}

double CheckedDay(const FieldDef& field, double day) {
    if (!std::isfinite(day))
        Refuse(field, "kein gültiges Datum.");
    // Date fields drop the time of day, e.g. 45000.75 becomes 45000; DateTime keeps it.
    return field.kind == FieldKind::Date ? std::floor(day) : day;
}

int32_t CheckedInteger(const FieldDef& field, double number) {
    // The range test runs before RoundHalfEven, so -2147483648.4 is refused although it would
    // round inside.
    if (!std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0)
        Refuse(field, "der Wert " + GermanNumber(number) + " ist keine 32-Bit-Ganzzahl.");
    return int32_t(RoundHalfEven(number));
}

} // namespace

TableValue::TableValue(std::string_view text) {
    SetText(text);
}

void TableValue::SetText(std::string_view text) {
    const size_t length = text.size();
    // Layout: the byte count as a size_t, then the bytes, with no terminator; String() reads it
    // back the same way.
    char* buffer = new char[sizeof length + length];
    std::memcpy(buffer, &length, sizeof length);
    if (length > 0)
        std::memcpy(buffer + sizeof length, text.data(), length);
    // Heap addresses of the processes this runs in use at most 48 bits.
    if ((reinterpret_cast<uintptr_t>(buffer) & ~kPayloadMask) != 0) {
        delete[] buffer;
        throw std::bad_alloc();
    }
    bits_ = Boxed(kTextTag, reinterpret_cast<uintptr_t>(buffer));
}

TableValue::TableValue(const TableValue& other) {
    // Text is copied into a new buffer so each value owns its own; other kinds are just their
    // bits.
    if (other.IsString())
        SetText(other.String());
    else
        bits_ = other.bits_;
}

TableValue& TableValue::operator=(const TableValue& other) & {
    // Copy first, then move-assign: if the copy throws, this value is left unchanged.
    if (this != &other)
        *this = TableValue(other);
    return *this;
}

TableValue& TableValue::operator=(TableValue&& other) & noexcept {
    if (this != &other) {
        // Frees this value's text before taking the other's bits; the source is left null so its
        // buffer is not freed twice.
        Release();
        bits_ = other.bits_;
        other.bits_ = kNullBits;
    }
    return *this;
}

void TableValue::Release() noexcept {
    if (IsString())
        delete[] Text();
    bits_ = kNullBits;
}

// The view points into the value's buffer and lasts only while the value keeps that text.
std::string_view TableValue::String() const {
    size_t length = 0;
    std::memcpy(&length, Text(), sizeof length);
    return {Text() + sizeof length, length};
}

// Floats compare as doubles, so 0.0 equals -0.0 and NaN equals nothing; texts compare by content;
// all else by bits.
bool TableValue::operator==(const TableValue& other) const {
    if (IsFloat())
        return other.IsFloat() && Float() == other.Float();
    if (IsString())
        return other.IsString() && String() == other.String();
    return bits_ == other.bits_;
}

uint64_t TableValue::Hash() const {
    uint64_t h = bits_;
    // Texts hash by content, so equal texts in different buffers hash alike.
    if (IsString()) {
        h = 0xcbf29ce484222325u; // FNV-1a
        for (const char c : String())
            h = (h ^ uint8_t(c)) * 0x100000001b3u;
    }
    // Spreads the high tag and exponent bits into the low bits tables index by.
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9u;
    return h ^ (h >> 32);
}

std::string FormatFloatShortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<double> ParseFloatStrict(std::string_view text) {
    // Rejects empty text, a leading '+', trailing characters, out-of-range results and the inf and
    // nan spellings from_chars would accept.
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int32_t> ParseIntegerStrict(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be an int32: out-of-range values or trailing characters give nullopt.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ParseFloatText(std::string_view text) {
    std::string t = Trim(text);
    if (!t.empty() && t.front() == '+')
        t.erase(0, 1);
    // Only a text without '.' has its first comma read as the decimal point: 3,5 gives 3.5, while
    // 1.234,5 fails the strict parse.
    if (t.find('.') == std::string::npos) {
        const size_t comma = t.find(',');
        if (comma != std::string::npos)
            t[comma] = '.';
    }
    return ParseFloatStrict(t);
}

std::optional<DateTime> ParseGermanDateTime(std::string_view text) {
    const std::string t = Trim(text);
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    int consumed = 0;
    // Day and month take up to two digits, the year up to four; %n records where the date ended.
    if (std::sscanf(t.c_str(), "%2d.%2d.%4d%n", &day, &month, &year, &consumed) != 3)
        return std::nullopt;
    if (size_t(consumed) != t.size()) {
        int timeConsumed = 0;
        const char* rest = t.c_str() + consumed;
        // Time is hh:mm with optional :ss; the second %n overwrites the first only when seconds
        // are read, and the whole text must be used up.
        const int parts = std::sscanf(rest, " %2d:%2d%n:%2d%n", &hour, &minute, &timeConsumed,
                                      &second, &timeConsumed);
        if (parts < 2 || size_t(consumed + timeConsumed) != t.size())
            return std::nullopt;
    }
    // Refuses impossible dates and clock values, a second of 60 included.
    if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    return ComposeDateTime(year, month, day, hour, minute, second);
}

TableValue CoerceToField(const FieldDef& field, TableValue value) {
    // Null is kept for every field kind, Nested too.
    if (value.IsNull())
        return value;
    switch (field.kind) {
    case FieldKind::String:
    case FieldKind::Memo:
        if (value.IsString()) {
            CheckText(field, value.String());
            return value;
        } else {
            // Other kinds become text: integers in decimal, floats with a decimal comma, booleans
            // as True or False.
            std::string text = value.IsInteger() ? std::to_string(value.Integer())
                               : value.IsFloat() ? GermanNumber(value.Float())
                                                 : (value.Boolean() ? "True" : "False");
            CheckText(field, text);
            return text;
        }
    case FieldKind::Integer:
        if (value.IsInteger())
            return value;
        if (value.IsFloat())
            return CheckedInteger(field, value.Float());
        if (value.IsString()) {
            // Blank text stores null instead of failing.
            if (Trim(value.String()).empty())
                return {};
            if (const auto n = ParseIntegerText(value.String()))
                return *n;
            Refuse(field, Quoted(value.String()) + " ist keine gültige Ganzzahl.");
        }
        Refuse(field, "ein Wahrheitswert ist keine Ganzzahl.");
    case FieldKind::Float:
        if (value.IsFloat())
            return value;
        if (value.IsInteger())
            return double(value.Integer());
        if (value.IsString()) {
            if (Trim(value.String()).empty())
                return {};
            if (const auto x = ParseFloatText(value.String()))
                return *x;
            Refuse(field, Quoted(value.String()) + " ist keine gültige Zahl.");
        }
        Refuse(field, "ein Wahrheitswert ist keine Zahl.");
    case FieldKind::Boolean:
        if (value.IsBoolean())
            return value;
        // Any nonzero integer is true; floats are refused.
        if (value.IsInteger())
            return value.Integer() != 0;
        if (value.IsString()) {
            if (Trim(value.String()).empty())
                return {};
            if (const auto b = ParseBooleanText(value.String()))
                return *b;
            Refuse(field, Quoted(value.String()) + " ist kein gültiger Wahrheitswert.");
        }
        Refuse(field, "eine Zahl ist kein Wahrheitswert.");
    case FieldKind::Date:
    case FieldKind::DateTime:
        if (value.IsFloat())
            return CheckedDay(field, value.Float());
        // Whole day numbers need neither floor nor finiteness check.
        if (value.IsInteger())
            return double(value.Integer());
        if (value.IsString()) {
            if (Trim(value.String()).empty())
                return {};
            // In a Date field CheckedDay drops the parsed time of day.
            if (const auto t = ParseGermanDateTime(value.String()))
                return CheckedDay(field, *t);
            Refuse(field, Quoted(value.String()) + " ist kein gültiges Datum.");
        }
        Refuse(field, "ein Wahrheitswert ist kein Datum.");
    case FieldKind::Nested:
        Refuse(field, "eine Untertabelle nimmt keinen Einzelwert auf.");
    }
    // Reached only for a kind outside the cases above.
    return {};
}

void CheckRange(const FieldDef& field, const TableValue& stored) {
    // Only non-null numeric values of fields with a range are checked, and both bounds are
    // inclusive.
    if (!field.HasRange() || stored.IsNull() || !field.IsNumeric())
        return;
    const double x = stored.IsInteger() ? double(stored.Integer()) : stored.Float();
    if (x < field.minValue || x > field.maxValue)
        throw std::runtime_error("Der Wert " + GermanNumber(x) + " des Feldes '" +
                                 field.DisplayName() + "' liegt außerhalb des Bereichs " +
                                 GermanNumber(field.minValue) + " bis " +
                                 GermanNumber(field.maxValue) + ".");
}

std::string ValueText(const FieldDef& field, const TableValue& stored) {
    if (stored.IsNull())
        return {};
    // The stored kind decides first; only floats depend on the field, dates printed dd.mm.yyyy
    // with hh:mm:ss added for DateTime.
    if (stored.IsString())
        return std::string(stored.String());
    if (stored.IsInteger())
        return std::to_string(stored.Integer());
    if (stored.IsBoolean())
        return stored.Boolean() ? "True" : "False";
    const double x = stored.Float();
    if (field.kind != FieldKind::Date && field.kind != FieldKind::DateTime)
        return GermanNumber(x);
    const DateTimeParts p = DecodeDateTime(x);
    char buffer[48];
    if (field.kind == FieldKind::Date)
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", p.day, p.month, p.year);
    else
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month,
                      p.year, p.hour, p.minute, p.second);
    return buffer;
}

double ValueAsFloat(const FieldDef& field, const TableValue& stored) {
    if (stored.IsNull())
        return 0.0;
    if (stored.IsFloat())
        return stored.Float();
    if (stored.IsInteger())
        return double(stored.Integer());
    if (stored.IsString()) {
        // In date fields German date text is tried before plain numbers.
        if (field.kind == FieldKind::Date || field.kind == FieldKind::DateTime)
            if (const auto t = ParseGermanDateTime(stored.String()))
                return *t;
        if (const auto x = ParseFloatText(stored.String()))
            return *x;
        Refuse(field, Quoted(stored.String()) + " ist keine gültige Zahl.");
    }
    Refuse(field, "ein Wahrheitswert ist keine Zahl.");
}

int32_t ValueAsInteger(const FieldDef& field, const TableValue& stored) {
    if (stored.IsNull())
        return 0;
    if (stored.IsInteger())
        return stored.Integer();
    if (stored.IsBoolean())
        return stored.Boolean() ? 1 : 0;
    if (stored.IsString()) {
        if (const auto n = ParseIntegerText(stored.String()))
            return *n;
        Refuse(field, Quoted(stored.String()) + " ist keine gültige Ganzzahl.");
    }
    // Only floats reach here; they are range-checked and rounded as in CoerceToField.
    return CheckedInteger(field, stored.Float());
}

bool ValueAsBoolean(const FieldDef& field, const TableValue& stored) {
    if (stored.IsNull())
        return false;
    if (stored.IsBoolean())
        return stored.Boolean();
    if (stored.IsInteger())
        return stored.Integer() != 0;
    if (stored.IsString()) {
        if (const auto b = ParseBooleanText(stored.String()))
            return *b;
        Refuse(field, Quoted(stored.String()) + " ist kein gültiger Wahrheitswert.");
    }
    Refuse(field, "eine Zahl ist kein Wahrheitswert.");
}

int CompareStored(const TableValue& a, const TableValue& b) {
    // Null sorts before everything else and equals null.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    if (a.IsString() && b.IsString()) {
        // Byte order of UTF-8 is code point order.
        const int c = a.String().compare(b.String());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.IsBoolean() && b.IsBoolean())
        return int(a.Boolean()) - int(b.Boolean());
    // Any other mix compares as numbers, with texts and booleans counting as 0, e.g. a text
    // against 5 gives -1.
    const auto number = [](const TableValue& v) {
        return v.IsInteger() ? double(v.Integer()) : (v.IsFloat() ? v.Float() : 0.0);
    };
    const double x = number(a);
    const double y = number(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace quelmo
