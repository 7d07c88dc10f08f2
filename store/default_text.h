#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/field_def.h"
#include "store/table_value.h"

// Default texts of project table fields: numbers with a decimal comma, texts in single quotes,
// TRUE or FALSE.
namespace quelmo {

// A number of a default text: "," is the decimal separator and "." groups thousands; "." is
// the decimal point only in a text without ",". Blanks around and an exponent are accepted.
std::optional<double> ReadDefaultNumber(std::string_view text);

// The value a default text gives a field of its kind: 0 for a number that does not read (an
// integer field also for one that is not whole), the text without its quotes (a text without
// them whole), TRUE for exactly "TRUE"; null for date fields, which take no default.
TableValue DefaultValue(const FieldDef& field, std::string_view text);

// The default text F4 stores for the value a control shows: numbers in a canonical form with a
// decimal comma and no grouping (a text that is no number stays as shown), texts quoted,
// booleans "TRUE" or "FALSE".
std::string DefaultTextFromShown(const FieldDef& field, std::string_view shown);

// The (field name, default text) lines of a defaults file: the name before the first "=",
// trimmed, and everything after it. Lines without "=" are skipped; nothing when the file cannot
// be read. Windows-1252 unless the file is valid UTF-8.
std::optional<std::vector<std::pair<std::string, std::string>>>
ReadDefaultsFile(const std::filesystem::path& path);

} // namespace quelmo
