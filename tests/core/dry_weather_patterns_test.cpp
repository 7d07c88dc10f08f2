/*
 * Checks the built-in hourly and monthly dry-weather factor lists. The hourly list holds six named
 * patterns in a fixed order, each averaging 1 over its 24 hours, and can be looked up by exact
 * name and by hour. The monthly list starts with one flat pattern, accepts added ones, and is read
 * with month numbers 1 to 12.
 */
#include "core/dry_weather_patterns.h"

#include <gtest/gtest.h>

#include <numeric>

namespace quelmo {
namespace {

TEST(TSWGanglinien, BuiltInsInOrderWithTheirNames) {
    const TSWGanglinien list = TSWGanglinien::WithBuiltIns();
    const char* const names[] = {"ausgeglichen",
                                 "Dorf,  <=  5.000 E",
                                 "Kleinstadt,  5.000 - 10.000 E",
                                 "Mittelstadt,  10.000 - 50.000 E",
                                 "größere Stadt,  50.000 - 250.000 E",
                                 "Großstadt,  > 250.000 E"};
    ASSERT_EQ(list.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i].Name, names[i]);
        const auto& f = list[i].Factors;
        // The mean of the 24 factors of every pattern must be 1 within 1e-12.
        EXPECT_NEAR(std::accumulate(f.begin(), f.end(), 0.0) / 24.0, 1.0, 1e-12) << names[i];
    }
    EXPECT_EQ(list.IndexOf("Dorf,  <=  5.000 E"), 1);
    // Lookup by name is exact text matching: the same name with single spaces instead of double
    // spaces is not found and gives -1.
    EXPECT_EQ(list.IndexOf("Dorf, <= 5.000 E"), -1);
}

TEST(TSWGanglinien, FactorsByHour) {
    const TSWGanglinien list = TSWGanglinien::WithBuiltIns();
    // Exact double comparisons are used here because these are stored table values, not computed
    // ones.
    EXPECT_EQ(list[0].AtHour(17), 1.0);
    EXPECT_EQ(list[1].AtHour(0), 0.0);
    EXPECT_EQ(list[1].AtHour(12), 3.0);
    EXPECT_EQ(list[1].AtHour(23), 0.0);
    EXPECT_EQ(list[2].AtHour(12), 2.4);
    EXPECT_EQ(list[3].AtHour(12), 2.0);
    EXPECT_EQ(list[4].AtHour(0), 0.4);
    EXPECT_EQ(list[5].AtHour(23), 0.7);
}

TEST(TFWGanglinien, BuiltInIsFlatAndMonthsCountFromOne) {
    TFWGanglinien list = TFWGanglinien::WithBuiltIns();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].Name, "ausgeglichen");
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(list[0].AtMonth(month), 1.0);

    list.Add({"Winter hoch", {1.6, 1.4, 1.2, 1.0, 0.8, 0.6, 0.6, 0.8, 1.0, 1.2, 1.4, 1.6}});
    // Contains takes a zero-based index: after the Add there are two entries, so index 1 exists
    // and index 2 does not.
    EXPECT_TRUE(list.Contains(1));
    EXPECT_FALSE(list.Contains(2));
    // AtMonth counts from one: month 1 reads the first factor (1.6), month 6 the sixth (0.6) and
    // month 12 the last (1.6).
    EXPECT_EQ(list[1].AtMonth(1), 1.6);
    EXPECT_EQ(list[1].AtMonth(6), 0.6);
    EXPECT_EQ(list[1].AtMonth(12), 1.6);
}

} // namespace
} // namespace quelmo
