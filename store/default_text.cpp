/*
 * Converts default texts of project table fields into table values and back. ReadDefaultNumber
 * turns comma-decimal text into a double, and DefaultValue uses it to build a value for the
 * field's kind. DefaultTextFromShown goes the other way, from the text a control shows to a stored
 * default text. ReadDefaultsFile splits a defaults file into (name, text) pairs.
 */
#include "store/default_text.h"

#include <cmath>

#include "core/number_format.h"
#include "core/text_utils.h"
#include "store/text_lines.h"

namespace quelmo {

std::optional<double> ReadDefaultNumber(std::string_view text) {
    std::string t = Trim(text);
    if (!t.empty() && t.front() == '+')
        t.erase(0, 1);
    // With a comma present, every "." is dropped as grouping and each "," becomes the decimal
    // point, so "1.234,5" becomes "1234.5". Without a comma, "1.5" stays as it is and reads 1.5.
    if (t.find(',') != std::string::npos) {
        std::string plain;
        for (char c : t)
            if (c != '.')
                plain += c == ',' ? '.' : c;
        t = plain;
    }
    return ParseFloatStrict(t);
}

TableValue DefaultValue(const FieldDef& field, std::string_view text) {
    switch (field.kind) {
    case FieldKind::Float:
        return ReadDefaultNumber(text).value_or(0.0);
    case FieldKind::Integer: {
        const auto x = ReadDefaultNumber(text);
        // Rejects fractions and out-of-range values with 0. For example, "2,5" reads 2.5, which is
        // not whole, and "3000000000" lies above the int32 maximum. NaN also fails, since it never
        // equals its floor.
        if (!x || *x != std::floor(*x) || *x < -2147483648.0 || *x > 2147483647.0)
            return int32_t(0);
        return int32_t(*x);
    }
    case FieldKind::String:
    case FieldKind::Memo:
        // Quotes are stripped only when both ends carry one. A lone "'" has size 1 and is returned
        // unchanged.
        if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
            return text.substr(1, text.size() - 2);
        return text;
    case FieldKind::Boolean:
        // The comparison is case-sensitive, so "true" or "True" gives false.
        return text == "TRUE";
    case FieldKind::Date:
    case FieldKind::DateTime:
    case FieldKind::Nested:
        break;
    }
    return {};
}

std::string DefaultTextFromShown(const FieldDef& field, std::string_view shown) {
    switch (field.kind) {
    case FieldKind::Float:
    case FieldKind::Integer:
        // The shown text is read with ParseFloat, not the comma-aware ReadDefaultNumber, and is
        // then rewritten by FormatGeneral.
        if (const auto x = ParseFloat(shown))
            return FormatGeneral(*x);
        return std::string(shown);
    case FieldKind::Boolean:
        // Only these three spellings give "TRUE". Any other text, such as "1" or "", gives
        // "FALSE".
        return shown == "TRUE" || shown == "True" || shown == "true" ? "TRUE" : "FALSE";
    default:
        return "'" + std::string(shown) + "'";
    }
}

std::optional<std::vector<std::pair<std::string, std::string>>>
ReadDefaultsFile(const std::filesystem::path& path) {
    const auto text = ReadTextFile(path);
    if (!text)
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& line : SplitLines(*text)) {
        // The split is at the first "=", so the text may itself contain "=". The text is not
        // trimmed, so "A = 5" yields ("A", " 5").
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        lines.emplace_back(Trim(std::string_view(line).substr(0, eq)), line.substr(eq + 1));
    }
    return lines;
}

} // namespace quelmo
