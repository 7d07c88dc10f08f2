/*
 * Tests rain spends by duration: TSpenden::SpendFor interpolates one series over the eighteen
 * steps of kRainDurationsMin, and TKostraList holds the built-in series, looked up by index or by
 * name. The cases show SpendFor using the 15-minute spend for any shorter duration, interpolating
 * linearly between steps and holding the last spend from 4320 minutes on. The list tests pin the
 * order of the built-ins, spot values of the formula series and the exact reference spend of the
 * annual one.
 */
#include "core/rain_intensity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quelmo {
namespace {

constexpr double kTolerance = 1e-9;

// The tabulated sample series "Muster A138 (n=0,1)" as written into the built-in list.
TSpenden MusterA138Tenth() {
    // Must equal list entry 4 field for field, since BuiltInsInOrder compares the two with ==.
    TSpenden s;
    s.Name = "Muster A138 (n=0,1)";
    s.T = 0.1;
    s.Spends = {398.3, 238.0, 176.4, 142.7, 106.0, 78.8, 63.9, 47.7, 38.8,
                28.9,  23.5,  17.5,  13.1,  10.6,  7.7,  6.2,  3.4,  2.6};
    return s;
}

struct SpendCase {
    double durationMin;
    double expected; // l/(s·ha)
};

class SpendForTest : public ::testing::TestWithParam<SpendCase> {};

TEST_P(SpendForTest, MusterA138Tenth) {
    EXPECT_NEAR(MusterA138Tenth().SpendFor(GetParam().durationMin), GetParam().expected,
                kTolerance);
}

// Worked steps: 25 gives 124.35, the midpoint of 142.7 and 106.0, so the steps around it are 20
// and 30 minutes; 2000 lies 560 of the 1440 minutes from 1440 to 2880.
INSTANTIATE_TEST_SUITE_P(
    Durations, SpendForTest,
    ::testing::Values(SpendCase{15, 176.4}, SpendCase{20, 142.7}, SpendCase{60, 63.9},
                      SpendCase{1440, 6.2},
                      // Below 15 minutes the 15-minute spend holds, even on the 5-minute step.
                      SpendCase{3, 176.4}, SpendCase{5, 176.4}, SpendCase{0, 176.4},
                      SpendCase{-10, 176.4},
                      // Between steps: linear in the duration.
                      SpendCase{16, 176.4 + (142.7 - 176.4) / 5}, SpendCase{25, 124.35},
                      SpendCase{2000, 6.2 + (560.0 / 1440.0) * (3.4 - 6.2)},
                      SpendCase{4000, 3.4 + (1120.0 / 1440.0) * (2.6 - 3.4)},
                      // At and beyond the last step.
                      SpendCase{4320, 2.6}, SpendCase{10000, 2.6}),
    [](const auto& row) {
        const int minutes = static_cast<int>(row.param.durationMin);
        // Test names may not contain a minus sign, so negative durations are spelled with a Minus
        // prefix.
        return (minutes < 0 ? "DurationMinus" : "Duration") + std::to_string(std::abs(minutes)) +
               "min";
    });

TEST(TSpenden, DurationTableHasTheEighteenSteps) {
    EXPECT_EQ(kRainDurationsMin.front(), 5);
    EXPECT_EQ(kRainDurationsMin[2], 15);
    EXPECT_EQ(kRainDurationsMin.back(), 4320);
    // Interpolation in SpendFor depends on the steps rising strictly.
    for (int k = 1; k < kRainDurationCount; ++k)
        EXPECT_LT(kRainDurationsMin[k - 1], kRainDurationsMin[k]);
}

TEST(TKostraList, BuiltInsInOrder) {
    const TKostraList list = TKostraList::WithBuiltIns();
    const std::vector<std::pair<std::string, double>> expected = {
        {"Reinhold (n=1,0)", 1.0}, {"Reinhold (n=0,1)", 0.1},    {"Reinhold (n=0,2)", 0.2},
        {"Reinhold (n=0,5)", 0.5}, {"Muster A138 (n=0,1)", 0.1}, {"Muster A138 (n=0,2)", 0.2}};
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list[i].Name, expected[i].first);
        EXPECT_DOUBLE_EQ(list[i].T, expected[i].second);
    }
    EXPECT_EQ(list[4], MusterA138Tenth());
    EXPECT_DOUBLE_EQ(list[5].Spends[0], 338.3);
    // R15 reads slot 2, the 15-minute step, as the lookup test shows by editing that slot.
    EXPECT_DOUBLE_EQ(list[5].R15(), 152.6);
    EXPECT_DOUBLE_EQ(list[5].Spends[17], 2.3);
}

struct ReinholdCase {
    int series;
    int step;        // index into kRainDurationsMin
    double expected; // (n^-0.25 - 0.3684) * 3800 / (D + 9), worked out by hand
};

TEST(TKostraList, ReinholdSeriesFollowTheFormula) {
    // For n = 1 the factor is (1 − 0.3684) · 3800 = 2400.08, divided by D + 9: 14 for 5 minutes,
    // and 19 for 10 minutes, giving 126.32.
    const ReinholdCase cases[] = {
        {0, 0, 2400.08 / 14},            // n = 1, 5 min
        {0, 1, 126.32},                  // n = 1, 10 min
        {0, 6, 2400.08 / 69},            // n = 1, 60 min
        {1, 2, 5357.5417581479 / 24},    // n = 0.1: 10^0.25 = 1.77827941
        {1, 17, 5357.5417581479 / 4329}, // n = 0.1, 4320 min
        {2, 2, 4282.4053686406 / 24},    // n = 0.2: 5^0.25 = 1.49534878
        {3, 6, 3119.0670370103 / 69},    // n = 0.5: 2^0.25 = 1.18920712
    };
    const TKostraList list = TKostraList::WithBuiltIns();
    for (const ReinholdCase& c : cases)
        EXPECT_NEAR(list[c.series].Spends[c.step], c.expected, 1e-8)
            << list[c.series].Name << ", " << kRainDurationsMin[c.step] << " min";
}

TEST(TKostraList, AnnualReinholdSeriesHasExactReferenceSpend) {
    const TKostraList list = TKostraList::WithBuiltIns();
    // The formula gives 100.0033 here; the reference spend replaces it exactly.
    EXPECT_EQ(list[0].R15(), 100.0);
    // Ten minutes is below 15, so SpendFor returns the reference spend.
    EXPECT_EQ(list[0].SpendFor(10), 100.0);
}

TEST(TKostraList, LookupByNameFindsFirstMatch) {
    TKostraList list = TKostraList::WithBuiltIns();
    EXPECT_EQ(list.IndexOf("Muster A138 (n=0,2)"), 5);
    EXPECT_EQ(list.IndexOf("Reinhold (n=0,1)"), 1);
    EXPECT_EQ(list.IndexOf("unbekannt"), -1);
    EXPECT_EQ(list.Find("unbekannt"), nullptr);

    // Find returns a pointer into the list, so the edit shows in later lookups.
    list.Find("Muster A138 (n=0,1)")->Spends[2] = 150.0;
    EXPECT_EQ(list.Find("Muster A138 (n=0,1)")->R15(), 150.0);

    TSpenden duplicate = list[0];
    duplicate.Spends[2] = 42.0;
    // A second entry with the same name goes to the end; Find still returns the first, unchanged
    // one.
    list.Add(duplicate);
    EXPECT_EQ(list.Count(), 7);
    EXPECT_EQ(list.Find("Reinhold (n=1,0)")->R15(), 100.0);
    EXPECT_EQ(list[6].R15(), 42.0);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Find("Reinhold (n=1,0)"), nullptr);
}

} // namespace
} // namespace quelmo
