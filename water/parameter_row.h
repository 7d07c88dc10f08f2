#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quelmo {

// One cell of a parameter-table row; the monostate is a null cell.
using ParameterValue = std::variant<std::monostate, int, double, bool, std::string>;
// One parameter-table row as (column name, value) pairs in column order, the form the project
// tables exchange with the elements.
using ParameterRow = std::vector<std::pair<std::string_view, ParameterValue>>;

// The cell of the named column, or nullptr when the row has no such column.
const ParameterValue* FindParameter(const ParameterRow& row, std::string_view name);
// The number in the named column (an integer or float cell); nullopt for a null or missing cell.
std::optional<double> RowNumber(const ParameterRow& row, std::string_view name);
std::optional<std::string> RowText(const ParameterRow& row, std::string_view name);
std::optional<bool> RowFlag(const ParameterRow& row, std::string_view name);

// Cell readers: a null or unusable cell keeps the current value; texts are read as numbers in
// the locale.
double CellAsFloat(const ParameterValue& v, double current);
bool CellAsBool(const ParameterValue& v, bool current);
std::string CellAsText(const ParameterValue& v, const std::string& current);

// Reading helpers that keep the current value where the row gives none.
void ReadNumber(const ParameterRow& row, std::string_view name, double& value);
void ReadInteger(const ParameterRow& row, std::string_view name, int& value);
void ReadText(const ParameterRow& row, std::string_view name, std::string& value);
void ReadFlag(const ParameterRow& row, std::string_view name, bool& value);

} // namespace quelmo
