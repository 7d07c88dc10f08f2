#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The plain parameter grid of a component until its own editor exists: the fields of its rows
// in the project text, read and written back by name. Lists of several rows (load cases, rain
// series) are left out; they need an editor of their own.
namespace quelmo {

// One field: "HYD" for the component's base row or the nested table's name ("KEZ"), the field
// name and its text.
struct ParameterField {
    std::string table;
    std::string field;
    std::string value;
    bool operator==(const ParameterField&) const = default;
};

// The fields of the component named name in project text, or nothing when there is no such
// component.
std::optional<std::vector<ParameterField>> ComponentParameters(std::string_view projectText,
                                                               std::string_view name);
// The project text with the fields of that component set; fields it does not have are ignored.
// Nothing when the text cannot be read or has no such component.
std::optional<std::string> WithComponentParameters(std::string_view projectText,
                                                   std::string_view name,
                                                   const std::vector<ParameterField>& fields);

} // namespace quelmo
