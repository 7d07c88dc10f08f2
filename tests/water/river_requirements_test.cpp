#include "core/date_time.h"
#include "water/recolonisation.h"
#include "water/river_requirements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quelmo {
namespace {

struct RecolonisationCase {
    const char* name;
    TRecolonisation input;
    double points;
    double n;
    const char* word;
};

TRecolonisation Classes(int above, int below, int up = 0, int upDown = 0,
                        bool tributaryAbove = false, bool tributaryBelow = false) {
    TRecolonisation r;
    r.StrukturO = above;
    r.StrukturU = below;
    r.Aufwander = up;
    r.AufUndAb = upDown;
    r.ZuflussO = tributaryAbove;
    r.ZuflussU = tributaryBelow;
    return r;
}

const RecolonisationCase kRecolonisation[] = {
    {"MeanOfTwoAndThree", Classes(2, 3), 3, 2.0, "hoch"},
    {"WithMiddleObstacles", Classes(2, 3, 2), 4, 1.0, "mittel"},
    {"UnknownBelowWithTwoTributaries", Classes(4, 0, 0, 0, true, true), 5, 1.0, "mittel"},
    {"PoorWithHighObstacles", Classes(7, 7, 0, 3), 9, 0.5, "gering"},
    {"HalvesRoundUp", Classes(3, 4), 4, 1.0, "mittel"},
    {"NeverBelowNone", Classes(1, 1, 0, 0, true, true), 0, 2.0, "hoch"},
};

class Recolonisation : public ::testing::TestWithParam<RecolonisationCase> {};

TEST_P(Recolonisation, PointsAndFactor) {
    TRecolonisation r = GetParam().input;
    r.AssessRecolonisation();
    EXPECT_EQ(r.Punkte, GetParam().points);
    EXPECT_EQ(r.N, GetParam().n);
    EXPECT_EQ(RecolonisationWord(r.N), GetParam().word);
}

std::string CaseName(const ::testing::TestParamInfo<RecolonisationCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Stretches, Recolonisation, ::testing::ValuesIn(kRecolonisation), CaseName);

TEST(LimitSets, EventMeanLimitsDependOnDurationAndSet) {
    // A 2-hour event with mean oxygen 4.4 mg/l passes the rare-class mean limit of the uplands
    // (5.0 − 60/120 = 4.5) but not that of the lowlands (4.0 − 0.5 = 3.5).
    const double s = LimitSign(RiverSubstance::Oxygen);
    EXPECT_DOUBLE_EQ(OxygenLimits(1, false).MeanLimit(0, 2.0, s), 4.5);
    EXPECT_DOUBLE_EQ(OxygenLimits(0, false).MeanLimit(0, 2.0, s), 3.5);
    const std::vector<TEventQuality> event{{2.0, 6.0, 4.4}};
    EXPECT_EQ(CountViolations(OxygenLimits(1, false), s, event, 1.0).Mean[0], 1);
    EXPECT_EQ(CountViolations(OxygenLimits(0, false), s, event, 1.0).Mean[0], 0);
    // Salmonid uplands tighten the frequent class: 8.0 − 120/60 for one hour.
    EXPECT_DOUBLE_EQ(OxygenLimits(1, true).MeanLimit(2, 1.0, s), 6.0);
    // An event without duration has no finite mean limit and never passes it.
    EXPECT_EQ(OxygenLimits(0, false).MeanLimit(0, 0.0, s),
              -std::numeric_limits<double>::infinity());
    EXPECT_EQ(
        CountViolations(OxygenLimits(0, false), s, std::vector<TEventQuality>{{0.0, 9.0, 0.0}}, 1.0)
            .Mean,
        (std::array<int, 3>{0, 0, 0}));
}

TEST(LimitSets, StoredRowsNameTheirSetByTheFrequentMeanBase) {
    EXPECT_EQ(&LimitsForStoredG8(5.0), &OxygenLimits(0, false));
    EXPECT_EQ(&LimitsForStoredG8(7.0), &OxygenLimits(1, false));
    EXPECT_EQ(&LimitsForStoredG8(8.0), &OxygenLimits(1, true));
    EXPECT_EQ(&LimitsForStoredG8(0.02), &AmmoniaLimits(false));
    EXPECT_EQ(&LimitsForStoredG8(0.004), &AmmoniaLimits(true));
    EXPECT_EQ(&LimitsForStoredG8(0.0), &NoLimits());
    EXPECT_EQ(&LimitsForStoredG8(0.005), &AmmoniaLimits(true));
    EXPECT_EQ(&LimitsForStoredG8(0.03), &AmmoniaLimits(false));
    EXPECT_EQ(AmmoniaLimits(false).AsRow(),
              (std::array<double, 9>{0.2, 0.1, 3.0, 0.15, 0.04, 3.6, 0.1, 0.02, 1.2}));
}

TEST(FrequencyClasses, CountsMatchAHandCountOfASmallEventList) {
    // Lowland oxygen over 2 years. Mean limits m − k/(60 D): for 1 h 3.0, 3.5, 4.5; for 2 h
    // 3.5, 4.0, 4.75; for 0.5 h 2.0, 2.5, 4.0. Extreme limits 2.5, 3.0, 4.0.
    const std::vector<TEventQuality> events = {
        {1.0, 2.4, 3.2}, // extremes: all three; means: mittel, häufig
        {2.0, 3.0, 4.0}, // equal to the mittel limits: only häufig, both kinds
        {0.5, 5.0, 2.4}, // means: mittel, häufig
        {2.0, 6.0, 6.0}, // nothing
        {0.0, 2.0, 0.1}, // no duration: extremes all three, no mean limit
    };
    const TViolationCount c =
        CountViolations(OxygenLimits(0, false), LimitSign(RiverSubstance::Oxygen), events, 2.0);
    EXPECT_EQ(c.Extreme, (std::array<int, 3>{2, 2, 3}));
    EXPECT_EQ(c.Mean, (std::array<int, 3>{0, 2, 3}));
    EXPECT_EQ(c.ExtremePerYear, (std::array<double, 3>{1.0, 1.0, 1.5}));
    EXPECT_EQ(c.MeanPerYear, (std::array<double, 3>{0.0, 1.0, 1.5}));
    EXPECT_TRUE(c.Violated); // rare extremes are permitted never

    // Without the two events below the rare extreme limit: 0.5 rare mean violations a year at
    // most is allowed, and nothing else comes near its permitted frequency.
    const std::vector<TEventQuality> milder(events.begin() + 1, events.begin() + 4);
    const TViolationCount m =
        CountViolations(OxygenLimits(0, false), LimitSign(RiverSubstance::Oxygen), milder, 2.0);
    EXPECT_EQ(m.Extreme, (std::array<int, 3>{0, 0, 1}));
    EXPECT_EQ(m.Mean, (std::array<int, 3>{0, 1, 2}));
    EXPECT_FALSE(m.Violated);
}

TEST(FrequencyClasses, TenYearsWithThreeRareEvents) {
    const double s = LimitSign(RiverSubstance::Oxygen);
    const TLimitSet& o2 = OxygenLimits(0, false);
    // Three events below the rare extreme limit: 0.3 a year where none is permitted.
    const std::vector<TEventQuality> extreme(3, TEventQuality{3.0, 2.0, 6.0});
    const TViolationCount e = CountViolations(o2, s, extreme, 10.0);
    EXPECT_EQ(e.Extreme[0], 3);
    EXPECT_DOUBLE_EQ(e.ExtremePerYear[0], 0.3);
    EXPECT_TRUE(e.Violated);
    // Three events only below the rare mean limit (4.0 − 1/3 for 3 h): 0.3 a year of 0.5.
    const std::vector<TEventQuality> mean(3, TEventQuality{3.0, 4.5, 3.5});
    const TViolationCount m = CountViolations(o2, s, mean, 10.0);
    EXPECT_EQ(m.Mean[0], 3);
    EXPECT_DOUBLE_EQ(m.MeanPerYear[0], 0.3);
    EXPECT_EQ(m.Extreme, (std::array<int, 3>{0, 0, 0}));
    EXPECT_FALSE(m.Violated);
}

TEST(FrequencyClasses, AmmoniaEqualToALimitIsNoViolation) {
    const double s = LimitSign(RiverSubstance::Ammonia);
    // One hour: rare mean limit 0.1 + 3/60 = 0.15, rare extreme 0.2.
    const std::vector<TEventQuality> atLimit{{1.0, 0.2, 0.15}};
    const TViolationCount c = CountViolations(AmmoniaLimits(false), s, atLimit, 1.0);
    EXPECT_EQ(c.Extreme[0], 0);
    EXPECT_EQ(c.Mean[0], 0);
    EXPECT_EQ(c.Extreme[1], 1); // above the middle class's 0.15
    const std::vector<TEventQuality> above{{1.0, 0.2000001, 0.1500001}};
    const TViolationCount d = CountViolations(AmmoniaLimits(false), s, above, 1.0);
    EXPECT_EQ(d.Extreme[0], 1);
    EXPECT_EQ(d.Mean[0], 1);
}

TEST(ReturnPeriods, LeastSquaresOnTheLogarithmOfTheRankedPeriods) {
    // Y = 1, three values: c = 3, T = 4/3, 2/3, 4/9 for 30, 20, 10; the regression of the values
    // on ln T, worked out by hand, gives a = 25.509740, b = 17.797980.
    const TReturnPeriodFit f = FitReturnPeriods({10.0, 30.0, 20.0}, 1);
    ASSERT_EQ(f.Periods.size(), 3u);
    EXPECT_DOUBLE_EQ(f.Periods[0], 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(f.Periods[2], 4.0 / 9.0);
    EXPECT_EQ(f.Values, (std::vector<double>{30.0, 20.0, 10.0}));
    EXPECT_NEAR(f.A, 25.509740, 1e-6);
    EXPECT_NEAR(f.B, 17.797980, 1e-6);

    // Y = 2: only the six largest of eight values count.
    const TReturnPeriodFit g = FitReturnPeriods({100, 80, 60, 50, 40, 30, 20, 10}, 2);
    EXPECT_EQ(g.Values.size(), 6u);
    EXPECT_DOUBLE_EQ(g.Periods[0], 2.0 * 7.0 / 6.0);
    EXPECT_NEAR(g.A, 69.756589, 1e-6);
    EXPECT_NEAR(g.At(2.0), 96.889645, 1e-6);

    const TReturnPeriodFit none = FitReturnPeriods({}, 10);
    EXPECT_EQ(none.A, 0.0);
    EXPECT_EQ(none.B, 0.0);
}

TEST(EvaluationPeriod, WholeCalendarYearsAtLeastOne) {
    EXPECT_EQ(EvaluationYears(ComposeDateTime(2010, 1, 1), ComposeDateTime(2020, 1, 1)), 10);
    EXPECT_EQ(EvaluationYears(ComposeDateTime(2010, 3, 1), ComposeDateTime(2012, 2, 28)), 1);
    EXPECT_EQ(EvaluationYears(ComposeDateTime(2010, 1, 1), ComposeDateTime(2010, 7, 1)), 1);
    EXPECT_NEAR(FractionalYears(ComposeDateTime(2010, 1, 1), ComposeDateTime(2020, 1, 1)),
                3652.0 / 365.25, 1e-12);
}

TEST(AFSLoad, PermissibleLoadByLimit) {
    EXPECT_DOUBLE_EQ(PermissibleAFSLoad(30.0, 200000.0, 100.0), 6000.0 + 200.0);
    EXPECT_DOUBLE_EQ(PermissibleAFSLoad(20.0, 200000.0, 100.0), 4000.0 + 133.0);
}

} // namespace
} // namespace quelmo
