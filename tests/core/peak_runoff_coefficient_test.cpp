/*
 * Checks TPeakRunoffTable: Update with a 15-minute spend sets the ten current values by linear
 * interpolation between tabulated rows, clamped at the lowest and highest row, and Psi reads from
 * those current values. From the Psi cases, a whole slope group g gives b_g plus s_g times the
 * paving share, a fractional group lies linearly between its two neighbours, and groups outside 1
 * to 4 are clamped.
 */
#include "core/peak_runoff_coefficient.h"

#include <gtest/gtest.h>

#include <string>

namespace quelmo {
namespace {

constexpr double kTolerance = 1e-12;

using Values = TPeakRunoffTable::Values;

// Rows of the base table, b_1..b_5 then s_1..s_5.
constexpr Values kRow75 = {0, 0.1, 0.15, 0.2, 0, 0.92, 0.84, 0.79, 0.75, 1.0};
// The rows for 75 and 100 are equal, so clamping below 75 and the reference spend give the same
// values.
constexpr Values kRow100 = kRow75;
constexpr Values kRow225 = {0.31, 0.46, 0.6, 0.75, 0, 0.65, 0.51, 0.37, 0.23, 1.0};

struct UpdateCase {
    double r15;
    Values expected;
};

class PeakRunoffUpdateTest : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(PeakRunoffUpdateTest, CurrentValues) {
    TPeakRunoffTable table;
    table.Update(GetParam().r15);
    for (std::size_t v = 0; v < GetParam().expected.size(); ++v)
        EXPECT_NEAR(table.Current()[v], GetParam().expected[v], kTolerance) << "value " << v;
}

// Test names take r15 truncated to an int, so each r15 here must be a distinct whole number.
INSTANTIATE_TEST_SUITE_P(
    R15, PeakRunoffUpdateTest,
    ::testing::Values(UpdateCase{100, kRow100},
                      // Halfway between the rows for 100 and 130.
                      UpdateCase{115, {0, 0.125, 0.175, 0.25, 0, 0.92, 0.82, 0.77, 0.705, 1.0}},
                      // 4/9 of the way from 180 to 225.
                      UpdateCase{200,
                                 {0.1 + 0.21 * 4 / 9, 0.3 + 0.16 * 4 / 9, 0.45 + 0.15 * 4 / 9,
                                  0.55 + 0.2 * 4 / 9, 0, 0.85 - 0.2 * 4 / 9, 0.66 - 0.15 * 4 / 9,
                                  0.51 - 0.14 * 4 / 9, 0.42 - 0.19 * 4 / 9, 1.0}},
                      UpdateCase{130, {0, 0.15, 0.2, 0.3, 0, 0.92, 0.8, 0.75, 0.66, 1.0}},
                      // Clamped outside the tabulated spends.
                      UpdateCase{75, kRow75}, UpdateCase{20, kRow75}, UpdateCase{225, kRow225},
                      UpdateCase{400, kRow225}),
    [](const auto& row) { return "R15_" + std::to_string(static_cast<int>(row.param.r15)); });

TEST(TPeakRunoffTable, StartsAtTheReferenceSpend) {
    // Exact equality: a fresh table holds the row for 100 with no interpolation applied.
    EXPECT_EQ(TPeakRunoffTable().Current(), kRow100);
}

struct PsiCase {
    double pavingPercent;
    double slopeGroup;
    double expected;
};

TEST(TPeakRunoffTable, PsiAtReferenceSpend) {
    // Worked case g = 3.75, B = 40 %: group 3 gives 0.15 + 0.79 · 0.4 = 0.466, group 4 gives 0.2 +
    // 0.75 · 0.4 = 0.5, and ψ lies three quarters of the way between them.
    const PsiCase cases[] = {
        {50, 2.5, 0.5325}, // 0.52 and 0.545, halfway
        {50, 1, 0.46},     // 0 + 0.92 · 0.5
        {100, 3, 0.94},    // 0.15 + 0.79
        {40, 3.75, 0.466 + 0.75 * (0.5 - 0.466)},
        {0, 2, 0.1},
        {50, 0, 0.46}, // below group 1: group 1
        {50, -3, 0.46},
        {50, 4, 0.575}, // 0.2 + 0.75 · 0.5
        {50, 7, 0.575}, // above group 4: group 4
    };
    TPeakRunoffTable table;
    table.Update(100);
    for (const PsiCase& c : cases)
        EXPECT_NEAR(table.Psi(c.pavingPercent, c.slopeGroup), c.expected, kTolerance)
            << "B = " << c.pavingPercent << " %, g = " << c.slopeGroup;
}

TEST(TPeakRunoffTable, PsiFollowsTheUpdatedTable) {
    TPeakRunoffTable table;
    table.Update(225);
    // g = 1.5, B = 100 %: ψ_1 = 0.31 + 0.65 = 0.96, ψ_2 = 0.46 + 0.51 = 0.97.
    EXPECT_NEAR(table.Psi(100, 1.5), 0.965, kTolerance);
}

} // namespace
} // namespace quelmo
