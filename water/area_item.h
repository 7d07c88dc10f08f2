#pragma once

#include "water/parameter_row.h"

#include <array>
#include <string>
#include <vector>

namespace quelmo {

// One named area of an area list or a sewer catchment, with its paving and pollution category.
// Defaults are those of a new row of the area table.
struct TAE {
    std::string Bezeichnung;
    double AE = 0.0;   // ha
    int B = 0;         // paved share, %
    double PSI = 1.0;  // runoff coefficient f_D
    int Kategorie = 2; // pollution category 1 ... 3
    double Ab = 0.0;   // paved area, ha

    // An item whose paved area follows from its area and paved share.
    static TAE Make(std::string name, double areaHa, int pavedPercent, double psi, int category) {
        return TAE{
            std::move(name), areaHa, pavedPercent, psi, category, pavedPercent * areaHa / 100.0};
    }

    bool operator==(const TAE&) const = default;
};

// An owning list of area items in input order.
using TAEs = std::vector<TAE>;

// Columns of an area-table row after the key "ID", in table order.
inline constexpr std::array<std::string_view, 5> kAreaTableColumns = {"Bezeichnung", "AE", "PSI",
                                                                      "B", "Kategorie"};

// The area-table rows of a list; id is the key of the owning component record.
std::vector<ParameterRow> AreaRows(const TAEs& areas, int id);
// Items from area-table rows. Older tables name the columns "Name" and "PSIm" or "fD"; those are
// read where the current names are missing. A null or missing cell takes the table's default.
TAEs AreasFromRows(const std::vector<ParameterRow>& rows);

// List-view lines: caption, AE, B, PSI, Kategorie and the paved area, numbers in the shortest
// general form.
std::vector<std::array<std::string, 6>> AreaListLines(const TAEs& areas);
// Items from list-view lines of caption, AE, B, PSI and Kategorie (further cells are ignored);
// a cell that is not a number takes the table's default.
TAEs AreasFromListLines(const std::vector<std::vector<std::string>>& lines);

} // namespace quelmo
