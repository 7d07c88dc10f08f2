/*
 * Tests the area list element TAEK: how its areas add to the upstream summary, and how areas
 * survive round trips through table rows and text list lines. Reading older column names and null
 * cells is covered too. Each TAE is built from a name, an area AE, a paved share B in percent, a
 * coefficient PSI and a category.
 */
#include "water/area_list.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

TEST(AreaList, AddsItsAreasToTheUpstreamSummary) {
    TElement upstream;
    upstream.Summary.AE = 1.0;
    upstream.Summary.SumAE = 10.0;
    upstream.Summary.Aba = 0.5;
    upstream.Summary.SumAba = 4.0;
    upstream.Summary.AuOwn = 0.25;
    upstream.Summary.SumAbaFD = 3.0;
    upstream.Summary.E = 120.0;
    TAEK list;
    // AE 2 at B 50 gives a paved area of 2·50/100 = 1, added to Aba and SumAba. That area times
    // PSI 0.9 adds 0.9 to both AuOwn and SumAbaFD.
    list.Areas = {TAE::Make("Hof", 2.0, 50, 0.9, 1)};
    list.Summarize(upstream);
    EXPECT_DOUBLE_EQ(list.Summary.AE, 3.0);
    EXPECT_DOUBLE_EQ(list.Summary.SumAE, 12.0);
    EXPECT_DOUBLE_EQ(list.Summary.Aba, 1.5);
    EXPECT_DOUBLE_EQ(list.Summary.SumAba, 5.0);
    EXPECT_DOUBLE_EQ(list.Summary.AuOwn, 1.15);
    EXPECT_DOUBLE_EQ(list.Summary.SumAbaFD, 3.9);
    EXPECT_DOUBLE_EQ(list.Summary.E, 120.0); // everything else is the accumulator's
}

TEST(AreaList, TableRowsKeepEveryValue) {
    TAEK list;
    list.Areas = {TAE::Make("Dach", 0.4, 100, 0.95, 1), TAE::Make("Straße", 1.5, 80, 0.8, 3),
                  TAE::Make("Garten", 2.25, 5, 0.3, 2)};
    const auto rows = list.AreaTableRows(9);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string_view> names;
    // Only the second row's column names are checked, and their order is part of the expectation.
    for (const auto& [name, value] : rows[1])
        names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string_view>{"ID", "Bezeichnung", "AE", "PSI", "B", "Kategorie"}));
    TAEK reopened;
    reopened.AssignFromAreaRows(rows);
    EXPECT_EQ(reopened.Areas, list.Areas);
    // A reopened list adds the same paved area as before.
    TElement upstream;
    list.Summarize(upstream);
    reopened.Summarize(upstream);
    // Starting from an empty upstream: 0.4·100% + 1.5·80% + 2.25·5% of paved area.
    EXPECT_DOUBLE_EQ(reopened.Summary.Aba, 0.4 + 1.2 + 0.1125);
    EXPECT_DOUBLE_EQ(reopened.Summary.Aba, list.Summary.Aba);
}

TEST(AreaList, OlderColumnNamesAndNullCellsAreRead) {
    // "Name" is read as Bezeichnung, and both "PSIm" and "fD" are read as PSI. A missing Kategorie
    // gives 2 and a missing B gives 0.
    const std::vector<ParameterRow> rows = {
        {{"Name", std::string("alt")}, {"AE", 2.0}, {"B", 40}, {"PSIm", 0.7}, {"Kategorie", 3}},
        {{"Name", std::string("älter")}, {"AE", 1.0}, {"B", 20}, {"fD", 0.6}},
        {{"Bezeichnung", std::string("leer")}, {"AE", 1.0}, {"PSI", std::monostate()}}};
    const TAEs areas = AreasFromRows(rows);
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0], TAE::Make("alt", 2.0, 40, 0.7, 3));
    EXPECT_EQ(areas[1], TAE::Make("älter", 1.0, 20, 0.6, 2));
    // A null cell takes the table's default: coefficient 1, category 2, unpaved.
    EXPECT_EQ(areas[2], TAE::Make("leer", 1.0, 0, 1.0, 2));
    EXPECT_EQ(TAE{}.PSI, 1.0);
    EXPECT_EQ(TAE{}.Kategorie, 2);
}

TEST(AreaList, ListLinesRoundTripInTheShortestForm) {
    const TAEs areas = {TAE::Make("Dach", 0.4, 100, 0.95, 1), TAE::Make("Weg", 1.25, 30, 0.5, 2)};
    const auto lines = AreaListLines(areas);
    ASSERT_EQ(lines.size(), 2u);
    // The last cell is AE·B/100 = 1.25·30/100 = 0.375. Numbers drop trailing zeros, so 0.5 reads
    // "0,5".
    EXPECT_EQ(lines[1], (std::array<std::string, 6>{"Weg", "1,25", "30", "0,5", "2", "0,375"}));
    std::vector<std::vector<std::string>> cells;
    for (const auto& l : lines)
        cells.emplace_back(l.begin(), l.end());
    EXPECT_EQ(AreasFromListLines(cells), areas);
}

} // namespace
} // namespace quelmo
