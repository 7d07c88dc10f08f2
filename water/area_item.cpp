/*
 * Converts area items between table rows, list-view lines and TAE values. Both readers start from
 * a default TAE and overwrite only what the source holds. Completed then derives the paved area
 * Ab, so Ab is never read from any input, and AreaRows does not write it.
 */
#include "water/area_item.h"

#include "core/number_format.h"

namespace quelmo {

namespace {

// The number of the first of the named columns that the row holds.
std::optional<double> FirstNumber(const ParameterRow& row,
                                  std::initializer_list<std::string_view> names) {
    // The first name present in the row decides. If its value cannot be read, the result is empty
    // and later names are not tried.
    for (std::string_view name : names)
        if (FindParameter(row, name))
            return RowNumber(row, name);
    return std::nullopt;
}

TAE Completed(TAE item) {
    // Example: AE 2.5 ha and B 40 % give Ab = 40 × 2.5 / 100 = 1.0 ha.
    item.Ab = item.B * item.AE / 100.0;
    return item;
}

} // namespace

std::vector<ParameterRow> AreaRows(const TAEs& areas, int id) {
    std::vector<ParameterRow> rows;
    rows.reserve(areas.size());
    // Every row repeats the same owner key under "ID".
    for (const TAE& a : areas)
        rows.push_back({{"ID", id},
                        {"Bezeichnung", a.Bezeichnung},
                        {"AE", a.AE},
                        {"PSI", a.PSI},
                        {"B", a.B},
                        {"Kategorie", a.Kategorie}});
    return rows;
}

TAEs AreasFromRows(const std::vector<ParameterRow>& rows) {
    TAEs areas;
    areas.reserve(rows.size());
    for (const ParameterRow& row : rows) {
        TAE item;
        // "Name" is read only when the row has no "Bezeichnung" column at all. A present but
        // unreadable one leaves the default name.
        if (auto name = FindParameter(row, "Bezeichnung") ? RowText(row, "Bezeichnung")
                                                          : RowText(row, "Name"))
            item.Bezeichnung = std::move(*name);
        ReadNumber(row, "AE", item.AE);
        ReadInteger(row, "B", item.B);
        // PSI is tried first, then PSIm, then fD.
        if (const auto psi = FirstNumber(row, {"PSI", "PSIm", "fD"}))
            item.PSI = *psi;
        ReadInteger(row, "Kategorie", item.Kategorie);
        areas.push_back(Completed(std::move(item)));
    }
    return areas;
}

std::vector<std::array<std::string, 6>> AreaListLines(const TAEs& areas) {
    std::vector<std::array<std::string, 6>> lines;
    lines.reserve(areas.size());
    for (const TAE& a : areas)
        lines.push_back({a.Bezeichnung, FormatGeneral(a.AE), std::to_string(a.B),
                         FormatGeneral(a.PSI), std::to_string(a.Kategorie), FormatGeneral(a.Ab)});
    return lines;
}

TAEs AreasFromListLines(const std::vector<std::vector<std::string>>& lines) {
    TAEs areas;
    areas.reserve(lines.size());
    for (const auto& line : lines) {
        // Cells past the end of a short line read as an empty string.
        auto cell = [&](std::size_t i) { return i < line.size() ? line[i] : std::string(); };
        TAE item;
        item.Bezeichnung = cell(0);
        if (const auto v = ParseFloat(cell(1)))
            item.AE = *v;
        if (const auto v = ParseInteger(cell(2)))
            item.B = *v;
        if (const auto v = ParseFloat(cell(3)))
            item.PSI = *v;
        if (const auto v = ParseInteger(cell(4)))
            item.Kategorie = *v;
        areas.push_back(Completed(std::move(item)));
    }
    return areas;
}

} // namespace quelmo
