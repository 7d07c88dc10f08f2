/*
 * Reads typed values out of parameter-table rows held as (column, variant) pairs. Every lookup
 * goes through FindParameter. RowNumber, RowText and RowFlag narrow the found cell to one type,
 * and the Read helpers assign only when that gives a value, so a caller sets defaults first and
 * reads the row over them. The Cell helpers convert a single cell, with a fallback.
 */
#include "water/parameter_row.h"

#include "core/date_time.h"
#include "core/text_utils.h"

#include <cmath>

namespace quelmo {

// Float, integer and text cells give a number. A bool or null cell gives current, and a text cell
// is handed to ToFloat with current as its fallback.
double CellAsFloat(const ParameterValue& v, double current) {
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<int>(&v))
        return *i;
    if (const auto* s = std::get_if<std::string>(&v))
        return ToFloat(*s, current);
    return current;
}

// Integers count as true when non-zero. Float and text cells keep current, unlike in CellAsFloat.
bool CellAsBool(const ParameterValue& v, bool current) {
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* i = std::get_if<int>(&v))
        return *i != 0;
    return current;
}

std::string CellAsText(const ParameterValue& v, const std::string& current) {
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    return current;
}

// Linear scan in column order, so with duplicate column names the first one wins.
const ParameterValue* FindParameter(const ParameterRow& row, std::string_view name) {
    for (const auto& [column, value] : row)
        if (column == name)
            return &value;
    return nullptr;
}

// Text and bool cells give nullopt even when a text holds digits, so ReadNumber and ReadInteger
// leave the value alone for them.
std::optional<double> RowNumber(const ParameterRow& row, std::string_view name) {
    const ParameterValue* cell = FindParameter(row, name);
    if (!cell)
        return std::nullopt;
    if (const double* d = std::get_if<double>(cell))
        return *d;
    if (const int* i = std::get_if<int>(cell))
        return double(*i);
    return std::nullopt;
}

std::optional<std::string> RowText(const ParameterRow& row, std::string_view name) {
    const ParameterValue* cell = FindParameter(row, name);
    if (const std::string* s = cell ? std::get_if<std::string>(cell) : nullptr)
        return *s;
    return std::nullopt;
}

std::optional<bool> RowFlag(const ParameterRow& row, std::string_view name) {
    const ParameterValue* cell = FindParameter(row, name);
    if (const bool* b = cell ? std::get_if<bool>(cell) : nullptr)
        return *b;
    return std::nullopt;
}

void ReadNumber(const ParameterRow& row, std::string_view name, double& value) {
    if (const auto v = RowNumber(row, name))
        value = *v;
}

void ReadInteger(const ParameterRow& row, std::string_view name, int& value) {
    // Non-finite numbers are skipped, so only a finite value reaches the rounding and the int
    // conversion.
    if (const auto v = RowNumber(row, name); v && std::isfinite(*v))
        value = int(RoundHalfEven(*v));
}

void ReadText(const ParameterRow& row, std::string_view name, std::string& value) {
    // RowText returns its own string, so moving out of it leaves the row unchanged.
    if (auto v = RowText(row, name))
        value = std::move(*v);
}

void ReadFlag(const ParameterRow& row, std::string_view name, bool& value) {
    if (const auto v = RowFlag(row, name))
        value = *v;
}

} // namespace quelmo
