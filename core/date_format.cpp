/*
 * Turns DateTime values into text by walking a pattern, and reads date and time texts back using
 * the separators and field order of a FormatSettings. FormatDateTime decodes the value to parts
 * once. AppendFormatted then consumes the pattern run by run, recursing for 't' and 'c', which
 * stand for other patterns of the settings. The parsers trim blanks, then scan with a shared
 * position that each scanner advances. A text is accepted only when the scan ends exactly at its
 * end.
 */
#include "core/date_format.h"

#include <algorithm>
#include <cstdint>

namespace quelmo {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Zeros are only ever added: Padded(7, 2) gives "07", while Padded(123, 2) stays "123".
std::string Padded(int value, size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// depth stops a settings pattern that names 'c' or 't' from expanding itself forever.
void AppendFormatted(std::string& out, std::string_view pattern, const DateTimeParts& p,
                     const FormatSettings& settings, int depth) {
    // Neither separators nor quoted text reset this, so in "hh:mm" the minute rule still sees the
    // 'h'.
    char lastLetter = '\0';
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '"' || c == '\'') {
            // An unclosed quote copies the rest of the pattern; i then lands one past the end,
            // which ends the loop.
            const size_t close = std::min(pattern.find(c, i + 1), pattern.size());
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (!IsLetter(c)) {
            out += c == '/' ? settings.dateSeparator : c == ':' ? settings.timeSeparator : c;
            ++i;
            continue;
        }
        const size_t start = i;
        // A run of one repeated letter forms one token, so "dd" is a single two-digit field while
        // "dmd" is three fields.
        while (i < pattern.size() && pattern[i] == c)
            ++i;
        const size_t count = i - start;
        char token = Lower(c);
        // Only the letter run directly before counts: "hh:mm" writes minutes, but "dd.mm" and "mm
        // hh" write months.
        if (token == 'm' && lastLetter == 'h')
            token = 'n';
        lastLetter = token;
        const size_t width = count >= 2 ? 2 : 1;
        switch (token) {
        case 'd':
            out += Padded(p.day, width);
            break;
        case 'm':
            out += Padded(p.month, width);
            break;
        case 'y':
            // "y" and "yy" write the last two digits (2024 gives "24"); three or more letters pad
            // to four digits.
            out += count <= 2 ? Padded(p.year % 100, 2) : Padded(p.year, 4);
            break;
        case 'h':
            out += Padded(p.hour, width);
            break;
        case 'n':
            out += Padded(p.minute, width);
            break;
        case 's':
            out += Padded(p.second, width);
            break;
        case 'z':
            // A single "z" writes milliseconds unpadded; two or more letters pad to three digits,
            // so 7 becomes "007".
            out += Padded(p.millisecond, count >= 2 ? 3 : 1);
            break;
        case 't':
            // At depth 2 a nested 't' or 'c' writes nothing, so a settings pattern that names
            // itself stops after two expansions.
            if (depth < 2)
                AppendFormatted(out,
                                count == 1 ? settings.shortTimeFormat : settings.longTimeFormat, p,
                                settings, depth + 1);
            break;
        case 'c':
            if (depth < 2) {
                AppendFormatted(out, settings.shortDateFormat, p, settings, depth + 1);
                // Milliseconds are not checked, so 00:00:00.500 still prints the date alone.
                if (p.hour != 0 || p.minute != 0 || p.second != 0) {
                    out += ' ';
                    AppendFormatted(out, settings.longTimeFormat, p, settings, depth + 1);
                }
            }
            break;
        default:
            // Letters with no meaning are copied as written, with their case and repeat count
            // kept.
            out.append(pattern.substr(start, count));
        }
    }
}

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Empty or all-blank text gives an empty view, which every scanner then rejects.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Reads 1 .. maxDigits digits; the count read goes to digits.
bool ScanNumber(std::string_view text, size_t& pos, size_t maxDigits, int& value, size_t& digits) {
    value = 0;
    digits = 0;
    // Reading stops at maxDigits even in the middle of a number. The check below then rejects the
    // text if a further digit follows, so "12345" as a year fails instead of splitting into 1234
    // and 5.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < maxDigits) {
        value = value * 10 + (text[pos++] - '0');
        ++digits;
    }
    return digits > 0 && !(pos < text.size() && text[pos] >= '0' && text[pos] <= '9');
}

bool ScanChar(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool ScanDate(std::string_view text, size_t& pos, const FormatSettings& settings, int64_t& days) {
    std::string order;
    // The field order is taken from the first d, m and y in the short date format, in any case:
    // "yyyy-mm-dd" gives "ymd".
    for (const char c : settings.shortDateFormat) {
        const char letter = Lower(c);
        if ((letter == 'd' || letter == 'm' || letter == 'y') &&
            order.find(letter) == std::string::npos)
            order += letter;
    }
    // A format that lacks any of the three letters falls back to day, month, year.
    if (order.size() != 3)
        order = "dmy";
    int day = 0;
    int month = 0;
    int year = 0;
    size_t yearDigits = 0;
    for (size_t k = 0; k < 3; ++k) {
        if (k > 0 && !ScanChar(text, pos, settings.dateSeparator))
            return false;
        int value = 0;
        size_t digits = 0;
        if (!ScanNumber(text, pos, 4, value, digits))
            return false;
        if (order[k] == 'd')
            day = value;
        else if (order[k] == 'm')
            month = value;
        else {
            year = value;
            yearDigits = digits;
        }
    }
    // Only the digit count decides the century: "24" becomes 2024 and "75" becomes 1975, but "024"
    // stays year 24.
    if (yearDigits <= 2)
        year += year < 50 ? 2000 : 1900;
    if (!IsValidDate(year, month, day))
        return false;
    days = EncodeDate(year, month, day);
    return true;
}

bool ScanTime(std::string_view text, size_t& pos, const FormatSettings& settings,
              int64_t& milliseconds) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    size_t digits = 0;
    if (!ScanNumber(text, pos, 2, hour, digits) || !ScanChar(text, pos, settings.timeSeparator) ||
        !ScanNumber(text, pos, 2, minute, digits))
        return false;
    // A second separator commits to seconds, so "12:30:" fails rather than reading as 12:30.
    if (ScanChar(text, pos, settings.timeSeparator) && !ScanNumber(text, pos, 2, second, digits))
        return false;
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // For example, 01:02:03 gives (62 * 60 + 3) * 1000 = 3723000 ms.
    milliseconds = ((int64_t(hour) * 60 + minute) * 60 + second) * 1000;
    return true;
}

} // namespace

std::string FormatDateTime(std::string_view pattern, DateTime t, const FormatSettings& settings) {
    std::string out;
    AppendFormatted(out, pattern, DecodeDateTime(t), settings, 0);
    return out;
}

std::string DateTimeToStr(DateTime t, const FormatSettings& settings) {
    return FormatDateTime("c", t, settings);
}

std::string DateToStr(DateTime t, const FormatSettings& settings) {
    return FormatDateTime(settings.shortDateFormat, t, settings);
}

std::string TimeToStr(DateTime t, const FormatSettings& settings) {
    return FormatDateTime(settings.longTimeFormat, t, settings);
}

std::optional<DateTime> ParseDate(std::string_view text, const FormatSettings& settings) {
    text = TrimBlanks(text);
    size_t pos = 0;
    int64_t days = 0;
    if (!ScanDate(text, pos, settings, days) || pos != text.size())
        return std::nullopt;
    return DateTime(days);
}

std::optional<DateTime> ParseTime(std::string_view text, const FormatSettings& settings) {
    text = TrimBlanks(text);
    size_t pos = 0;
    int64_t milliseconds = 0;
    if (!ScanTime(text, pos, settings, milliseconds) || pos != text.size())
        return std::nullopt;
    return FromMilliseconds(milliseconds);
}

std::optional<DateTime> ParseDateTime(std::string_view text, const FormatSettings& settings) {
    text = TrimBlanks(text);
    size_t pos = 0;
    int64_t days = 0;
    int64_t milliseconds = 0;
    // After a date, only the end of the text or at least one blank may follow, so "1.3.2024x" is
    // rejected.
    if (ScanDate(text, pos, settings, days)) {
        if (pos == text.size())
            return DateTime(days);
        if (!IsBlank(text[pos]))
            return std::nullopt;
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (!ScanTime(text, pos, settings, milliseconds) || pos != text.size())
            return std::nullopt;
        // The midnight of the date in milliseconds, plus the time of day.
        return FromMilliseconds(days * 86400000LL + milliseconds);
    }
    // A failed date scan may have moved pos, so the time scan restarts from the beginning: with
    // '.' as date separator, "12:30" fails as a date at the ':' and is then read as a time.
    pos = 0;
    if (!ScanTime(text, pos, settings, milliseconds) || pos != text.size())
        return std::nullopt;
    return FromMilliseconds(milliseconds);
}

} // namespace quelmo
