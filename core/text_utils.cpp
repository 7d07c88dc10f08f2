/*
 * Small helpers for reading text input: splitting at a separator, trimming blanks, parsing numbers
 * that use a decimal point or a decimal comma, and cutting a file extension off a path.
 */
#include "core/text_utils.h"

#include <charconv>
#include <cmath>

namespace quelmo {

void SplitAt(std::string_view sep, std::string& text, std::string& head) {
    // An empty separator counts as not found, so all of the text goes to head. For example,
    // "a;b;c" split at ";" gives head "a" and leaves "b;c".
    const auto pos = sep.empty() ? std::string::npos : text.find(sep);
    if (pos == std::string::npos) {
        head = text;
        text.clear();
        return;
    }
    head = text.substr(0, pos);
    text.erase(0, pos + sep.size());
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

double ToFloat(std::string_view text, double fallback) {
    std::string s = Trim(text);
    if (s.empty())
        return fallback;
    // With the comma turned into a point, "1,5" parses as 1.5; "1.234,5" then has two points,
    // fails the end check and yields fallback.
    for (char& c : s)
        if (c == ',')
            c = '.';
    const char* begin = s.data();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
    // Unparsed trailing characters, an out-of-range value, or infinity or NaN all yield fallback.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return fallback;
    return value;
}

std::string WithoutExtension(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.find_last_of('.');
    // A dot that comes before the last separator belongs to a directory name; for example,
    // "dir.v1/file" stays unchanged.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

} // namespace quelmo
