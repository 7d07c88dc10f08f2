/*
 * Writes and reads numbers in the separators of a FormatSettings with exact decimal rounding. A
 * double is expanded into all of its decimal digits, rounded half up on that digit string, and
 * laid out as fixed, grouped, masked, printf-like or general text. Because rounding works on the
 * exact expansion, 0.125 with two decimals gives 0,13, while 2.675, held just below that value,
 * gives 2,67. The parsers turn the local form into the C form that std::from_chars reads, and
 * reject broken grouping or text left over after the number.
 */
#include "core/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace quelmo {

namespace {

// |value| = 0.digits × 10^exponent; digits carry no leading or trailing zeros, empty for zero.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// E.g. 12.5 is 25 × 2^-1, so it needs one place: "12.5" gives digits 125 and exponent 2.
Decimal ExactDecimal(double magnitude) {
    Decimal d;
    if (magnitude == 0.0)
        return d;
    // A double is m × 2^q with odd m, so its expansion ends exactly -q places after the point.
    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent);
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int lowestBit = binaryExponent - 53 + std::countr_zero(mantissa);
    const int places = lowestBit < 0 ? -lowestBit : 0;
    std::array<char, 1500> buffer; // 309 integer digits + point + 1074 places at most
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, places);
    const std::string_view text(buffer.data(), size_t(result.ptr - buffer.data()));
    const size_t point = text.find('.');
    d.exponent = int(point == std::string_view::npos ? text.size() : point);
    for (const char c : text)
        if (c != '.')
            d.digits += c;
    // Leading zeros of a value below 1 lower the exponent: "0.0625" gives digits 625 and exponent
    // -1.
    const size_t first = d.digits.find_first_not_of('0');
    d.digits.erase(0, first);
    d.exponent -= int(first);
    // Trailing zeros go, and the exponent keeps the scale: 1200 gives digits 12 and exponent 4.
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

// Keeps the first `keep` digits; a dropped part of half a unit or more rounds up.
void RoundToDigits(Decimal& d, int keep) {
    // Rounding 0.1995 × 10^1 to three digits drops the carried nines, 199 → 2, so 1.995 becomes 2;
    // all nines carry into the exponent, 0.999 becoming 0.1 × 10^1.
    if (keep >= int(d.digits.size()))
        return;
    // The value lies below a tenth of the last kept unit and becomes zero.
    if (keep < 0) {
        d = {};
        return;
    }
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        while (!d.digits.empty() && d.digits.back() == '9')
            d.digits.pop_back();
        if (d.digits.empty()) {
            d.digits.push_back('1'); // assigning a literal trips a false -Wrestrict in GCC 12
            ++d.exponent;
        } else {
            ++d.digits.back();
        }
    }
    // A result rounded to zero also gets exponent 0, so an empty Decimal stands only for zero.
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    if (d.digits.empty())
        d.exponent = 0;
}

// The digit at index i of d.digits, '0' outside them.
char DigitAt(const Decimal& d, int i) {
    return i >= 0 && i < int(d.digits.size()) ? d.digits[size_t(i)] : '0';
}

// The sign is kept apart, so grouping and padding act on the digits alone.
struct FixedParts {
    bool negative = false;
    std::string integer;  // without leading zeros, empty below 1
    std::string fraction; // exactly the requested number of decimals
};

FixedParts RoundFixed(double value, int decimals) {
    Decimal d = ExactDecimal(std::fabs(value));
    // Keeps every digit up to the requested decimal: 12.345 (exponent 2) with one decimal keeps
    // three digits, 123, and writes 12,3.
    RoundToDigits(d, d.exponent + decimals);
    FixedParts parts;
    // No minus when the value rounds to zero: -0.004 with two decimals writes 0,00.
    parts.negative = std::signbit(value) && !d.digits.empty();
    for (int i = 0; i < d.exponent; ++i)
        parts.integer += DigitAt(d, i);
    for (int k = 0; k < decimals; ++k)
        parts.fraction += DigitAt(d, d.exponent + k);
    return parts;
}

// Groups of three from the right: 1234567 with '.' gives 1.234.567.
std::string Grouped(const std::string& integer, char separator) {
    if (separator == '\0')
        return integer;
    std::string out;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += separator;
        out += integer[i];
    }
    return out;
}

// NaN and infinities bypass rounding and separators in every writer here.
std::optional<std::string> SpecialText(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    return std::nullopt;
}

std::string FixedText(double value, int decimals, bool grouping, const FormatSettings& settings) {
    if (auto special = SpecialText(value))
        return *special;
    // Negative decimals count as none.
    decimals = std::max(decimals, 0);
    const FixedParts parts = RoundFixed(value, decimals);
    const std::string integer = parts.integer.empty() ? "0" : parts.integer;
    std::string out = parts.negative ? "-" : "";
    out += grouping ? Grouped(integer, settings.thousandSeparator) : integer;
    if (decimals > 0)
        out += settings.decimalSeparator + parts.fraction;
    return out;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Digit places of a mask, counted the way the reproduced product counts them.
struct MaskLayout {
    int minIntegerDigits = 0; // places from the first '0' up to the point
    int decimalPlaces = 0;
    int minDecimals = 0; // places after the point up to the last '0'
    bool grouping = false;
};

// E.g. "#,##0.00#" gives minIntegerDigits 1, decimalPlaces 3, minDecimals 2 and grouping; a comma
// anywhere turns grouping on.
MaskLayout ScanMask(std::string_view mask) {
    MaskLayout layout;
    int places = 0;
    int pointAt = -1;
    int firstZero = -1;
    int lastZero = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (IsQuote(c)) {
            // An unclosed quote hides the rest of the mask.
            const size_t close = mask.find(c, i + 1);
            i = close == std::string_view::npos ? mask.size() : close;
        } else if (c == '#') {
            ++places;
        } else if (c == '0') {
            if (firstZero < 0)
                firstZero = places;
            lastZero = ++places;
        } else if (c == '.' && pointAt < 0) {
            pointAt = places;
        } else if (c == ',') {
            layout.grouping = true;
        }
    }
    // Without a point every digit place is an integer place.
    if (pointAt < 0)
        pointAt = places;
    layout.decimalPlaces = places - pointAt;
    layout.minIntegerDigits = firstZero >= 0 && firstZero < pointAt ? pointAt - firstZero : 0;
    layout.minDecimals = std::max(lastZero - pointAt, 0);
    return layout;
}

// Only spaces and tabs are trimmed.
std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Reads an optional sign and the integer digits at pos into out; a thousands separator must
// follow one to three digits and precede exactly three. False when the grouping is broken.
bool ScanSignAndInteger(std::string_view text, size_t& pos, char separator, std::string& out,
                        int& digitCount) {
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        if (text[pos] == '-')
            out += '-';
        ++pos;
    }
    digitCount = 0;
    int groupDigits = 0;
    bool grouped = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            out += c;
            ++digitCount;
            ++groupDigits;
        } else if (separator != '\0' && c == separator) {
            // With '.' as separator "1.234.567" passes, while "12.34" fails at the end and
            // "1234.567" at the separator.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return false;
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
        ++pos;
    }
    return !grouped || groupDigits == 3;
}

size_t ScanDigits(std::string_view text, size_t& pos, std::string& out) {
    const size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        out += text[pos++];
    return pos - start;
}

int ReadCount(std::string_view text, size_t& pos) {
    int count = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        count = std::min(count * 10 + (text[pos++] - '0'), 9999);
    return count;
}

} // namespace

std::string FormatFloat(std::string_view mask, double value, const FormatSettings& settings) {
    if (mask.empty())
        return FormatGeneral(value, settings);
    if (auto special = SpecialText(value))
        return *special;
    const MaskLayout layout = ScanMask(mask);
    const FixedParts parts = RoundFixed(value, layout.decimalPlaces);
    // An all-zero fraction yields npos, and npos + 1 wraps to 0.
    const int significantDecimals = int(parts.fraction.find_last_not_of('0') + 1);
    // Decimals past the last nonzero one appear only as far as the mask's '0' places ask: 2.5 with
    // "0.00#" writes 2,50.
    const int shownDecimals = std::max(significantDecimals, layout.minDecimals);
    std::string integer = parts.integer;
    // Below 1 and without a '0' integer place the integer part is empty: 0.5 with "#.#" writes
    // ",5".
    if (int(integer.size()) < layout.minIntegerDigits)
        integer.insert(0, size_t(layout.minIntegerDigits) - integer.size(), '0');
    const std::string integerText =
        layout.grouping ? Grouped(integer, settings.thousandSeparator) : integer;

    std::string out = parts.negative ? "-" : "";
    bool integerWritten = false;
    bool pointSeen = false;
    int decimalIndex = 0;
    // Literal text is copied, quoted text without its quotes; the integer goes in whole at the
    // first digit place or point, later integer places write nothing, and commas and any second
    // point are dropped.
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (IsQuote(c)) {
            const size_t close = std::min(mask.find(c, i + 1), mask.size());
            out.append(mask.substr(i + 1, close - i - 1));
            i = close;
        } else if ((c == '0' || c == '#') && pointSeen) {
            if (decimalIndex < shownDecimals)
                out += parts.fraction[size_t(decimalIndex)];
            ++decimalIndex;
        } else if (c == '0' || c == '#' || (c == '.' && !pointSeen)) {
            if (!integerWritten)
                out += integerText;
            integerWritten = true;
            if (c == '.') {
                pointSeen = true;
                // The separator appears only when a decimal is shown, so 3 with "0.##" writes 3.
                if (shownDecimals > 0)
                    out += settings.decimalSeparator;
            }
        } else if (c != ',' && c != '.') {
            out += c;
        }
    }
    // A mask with no digit place and no point gets the integer at its end: 5 with "x" writes x5.
    if (!integerWritten)
        out += integerText;
    return out;
}

std::string FormatFixed(double value, int decimals, const FormatSettings& settings) {
    return FixedText(value, decimals, false, settings);
}

std::string FormatNumber(double value, int decimals, const FormatSettings& settings) {
    return FixedText(value, decimals, true, settings);
}

std::string FormatPrintf(std::string_view pattern, double value, const FormatSettings& settings) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '%') {
            out += pattern[i++];
            continue;
        }
        const size_t start = i++;
        if (i < pattern.size() && pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const bool leftAligned = i < pattern.size() && pattern[i] == '-';
        if (leftAligned)
            ++i;
        const int width = ReadCount(pattern, i);
        int precision = -1;
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            precision = ReadCount(pattern, i);
        }
        // Upper-case F and N count as well; any other conversion is copied as text.
        const char conversion = i < pattern.size() ? char(std::tolower(pattern[i])) : '\0';
        if (conversion != 'f' && conversion != 'n') {
            out.append(pattern.substr(start, i - start));
            continue;
        }
        ++i;
        const std::string body = conversion == 'f'
                                     ? FormatFixed(value, precision < 0 ? 6 : precision, settings)
                                     : FormatNumber(value, precision < 0 ? 2 : precision, settings);
        // Width pads with spaces: 3.14159 with "%8.1f" writes five blanks and then 3,1.
        const size_t padding = size_t(std::max(width - int(body.size()), 0));
        if (!leftAligned)
            out.append(padding, ' ');
        out += body;
        if (leftAligned)
            out.append(padding, ' ');
    }
    return out;
}

std::string FormatGeneral(double value, const FormatSettings& settings) {
    if (auto special = SpecialText(value))
        return *special;
    Decimal d = ExactDecimal(std::fabs(value));
    // Fifteen significant digits: the exact expansion of 0.1 rounds to 1 and writes 0,1.
    RoundToDigits(d, 15);
    if (d.digits.empty())
        return "0";
    std::string out = std::signbit(value) ? "-" : "";
    const int scientificExponent = d.exponent - 1;
    // Scientific form outside 1E-5 up to below 1E15: 1.5e20 writes 1,5E20 and 0.000001 writes
    // 1E-6.
    if (scientificExponent < -5 || scientificExponent >= 15) {
        out += d.digits[0];
        if (d.digits.size() > 1)
            out += settings.decimalSeparator + d.digits.substr(1);
        return out + 'E' + std::to_string(scientificExponent);
    }
    // Zeros come between the point and the digits: 0.00123 has exponent -2 and writes 0,00123.
    if (d.exponent <= 0)
        return out + '0' + settings.decimalSeparator + std::string(size_t(-d.exponent), '0') +
               d.digits;
    // Integer places past the digits are written as zeros, so 1200 writes 1200.
    for (int i = 0; i < d.exponent; ++i)
        out += DigitAt(d, i);
    if (int(d.digits.size()) > d.exponent)
        out += settings.decimalSeparator + d.digits.substr(size_t(d.exponent));
    return out;
}

// With the German settings "1.234,5" is normalised to "1234.5".
std::optional<double> ParseFloat(std::string_view text, const FormatSettings& settings) {
    text = TrimBlanks(text);
    std::string normalized;
    size_t pos = 0;
    int integerDigits = 0;
    if (!ScanSignAndInteger(text, pos, settings.thousandSeparator, normalized, integerDigits))
        return std::nullopt;
    // A missing integer part reads as 0, so ",5" is 0.5; a separator with no digits after it gets
    // a 0, so "3," is 3, while text with no digits at all fails.
    if (integerDigits == 0)
        normalized += '0';
    size_t fractionDigits = 0;
    if (pos < text.size() && text[pos] == settings.decimalSeparator) {
        ++pos;
        normalized += '.';
        fractionDigits = ScanDigits(text, pos, normalized);
        if (fractionDigits == 0)
            normalized += '0';
    }
    if (integerDigits == 0 && fractionDigits == 0)
        return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        normalized += 'e';
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            normalized += text[pos++];
        // An exponent mark needs digits after it.
        if (ScanDigits(text, pos, normalized) == 0)
            return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;
    double value = 0.0;
    const auto result =
        std::from_chars(normalized.data(), normalized.data() + normalized.size(), value);
    // An out-of-range value makes from_chars fail and the parse gives nothing.
    if (result.ec != std::errc() || result.ptr != normalized.data() + normalized.size())
        return std::nullopt;
    return value;
}

std::optional<int32_t> ParseInteger(std::string_view text, const FormatSettings& settings) {
    text = TrimBlanks(text);
    std::string normalized;
    size_t pos = 0;
    int digits = 0;
    // Grouping is accepted, "1.000" reading as 1000, but no fraction or exponent; a bare sign
    // fails for lack of digits.
    if (!ScanSignAndInteger(text, pos, settings.thousandSeparator, normalized, digits) ||
        digits == 0 || pos != text.size())
        return std::nullopt;
    int32_t value = 0;
    const auto result =
        std::from_chars(normalized.data(), normalized.data() + normalized.size(), value);
    // A value outside the int32_t range makes from_chars fail.
    if (result.ec != std::errc() || result.ptr != normalized.data() + normalized.size())
        return std::nullopt;
    return value;
}

} // namespace quelmo
