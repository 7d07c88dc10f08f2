#include "core/catchment.h"

#include "core/date_time.h"
#include "core/dry_weather_patterns.h"
#include "core/run_context.h"
#include "core/water_chemistry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace quelmo {
namespace {

constexpr double kTolerance = 1e-12;

// Hourly factors of the village pattern.
constexpr std::array<double, 24> kVillage = {0,   0,   0,   0.1, 0.6, 1.6, 1.9, 1.3,
                                             1.1, 0.8, 1.0, 1.9, 3.0, 2.5, 1.6, 0.8,
                                             0.7, 1.3, 1.8, 1.5, 0.4, 0.1, 0,   0};
// Monthly infiltration factors with a low March and a high April.
constexpr std::array<double, 12> kSeasonal = {1.3, 1.2, 0.6, 1.5, 1.1, 0.9,
                                              0.8, 0.7, 0.8, 0.9, 1.0, 1.2};

// Mean flows of 205 inhabitants at 150 l/(E·d), 0.1 l/(s·ha) of commerce working 8 h on
// 220 days and 0.2 l/(s·ha) of infiltration water, on 5 ha paved; l/s.
constexpr double kQH = 205.0 * 150.0 / 86400.0;
constexpr double kQG = 0.5 / 24.0 * 8.0 / 365.0 * 220.0;
constexpr double kQF = 1.0;

constexpr std::int64_t kStepMs = 5 * 60 * 1000;
constexpr int kStepsPerHour = 12;
constexpr int kHoursPerWeek = 7 * 24;

// A combined catchment with sewage after the village pattern and the seasonal infiltration
// pattern, driven through a dry week of 5-minute steps from Tuesday 28 March 2023, 00:00; the
// balance period ends after the week.
class DryWeek : public ::testing::Test {
protected:
    void SetUp() override {
        infiltration.Add({"Jahresgang", kSeasonal});
        TKEZParameters p;
        p.Areas = {TAE::Make("Wohngebiet", 10.0, 50, 1.0, 2)};
        p.Household.AFS = 200.0; // the flows carry the settlement area's 150 mg/l instead
        p.ED = 20.5;
        p.WS = 150.0;
        p.QG = 0.1;
        p.AG = 8.0;
        p.BG = 220.0;
        p.QF = 0.2;
        p.SWGL = sewage.IndexOf("Dorf,  <=  5.000 E");
        p.FWGL = 1;
        c.Set(p);
        c.Summarize(TElement());

        run.SetStep(5.0);
        run.SewagePatterns = &sewage;
        run.InfiltrationPatterns = &infiltration;
        startMs = ToMilliseconds(ComposeDateTime(2023, 3, 28));
        run.BalanceStart = FromMilliseconds(startMs);
        run.BalanceEnd = ComposeDateTime(2023, 4, 4);
        c.ResetForRun();
        c.MaxStep();
        c.RunStart(run);
    }

    // One step at step index i from the start; returns the catchment's own production.
    const TFrachten& Step(int i) {
        run.Time = FromMilliseconds(startMs + i * kStepMs);
        run.Recording = run.Time < run.BalanceEnd;
        c.Rain(-0.01, run);
        c.AfterStep(run);
        c.FinishStep();
        return c.Production.Current;
    }

    const TSWGanglinien sewage = TSWGanglinien::WithBuiltIns();
    TFWGanglinien infiltration = TFWGanglinien::WithBuiltIns();
    TKEM c;
    RunContext run;
    std::int64_t startMs = 0;
};

TEST_F(DryWeek, HourlyVolumesFollowTheHourAndMonthPatterns) {
    ASSERT_EQ(c.SewagePattern(), 1);
    double sewageTotal = 0.0;
    double infiltrationTotal = 0.0;
    for (int hour = 0; hour < kHoursPerWeek; ++hour) {
        double volume = 0.0;
        for (int s = 0; s < kStepsPerHour; ++s) {
            const TFrachten& p = Step(hour * kStepsPerHour + s);
            volume += p.Q;
            sewageTotal += p.SewageVolume;
            infiltrationTotal += p.InfiltrationVolume;
            EXPECT_EQ(p.StormVolume, 0.0);
        }
        const double fS = kVillage[hour % 24];
        const double fF = hour < 4 * 24 ? kSeasonal[2] : kSeasonal[3]; // 28.-31.3., then April
        EXPECT_NEAR(volume, kStepsPerHour * (kQH * fS + kQG * fS + kQF * fF) * 0.3, kTolerance)
            << "hour " << hour;
    }
    // The village pattern's factors average 1 over a day.
    EXPECT_NEAR(sewageTotal, 7 * 24 * kStepsPerHour * (kQH + kQG) * 0.3, 1e-9);
    EXPECT_NEAR(infiltrationTotal,
                kStepsPerHour * 24 * kQF * 0.3 * (4 * kSeasonal[2] + 3 * kSeasonal[3]), 1e-9);
    EXPECT_NEAR(c.Production.Year.SewageVolume, sewageTotal, 1e-9);
    EXPECT_NEAR(c.Production.Year.InfiltrationVolume, infiltrationTotal, 1e-9);
    EXPECT_EQ(c.Production.Year.StormVolume, 0.0);
}

TEST_F(DryWeek, LoadsOfANoonStep) {
    const TFrachten& p = Step(12 * kStepsPerHour); // 28 March, 12:00: fS = 3.0, fF = 0.6
    const double w = 0.3;
    const double sewage = (kQH + kQG) * 3.0 * w;
    const double infiltration = kQF * 0.6 * w;
    const double ticSewage = TICFromPH(7.4, 2.8);
    const double alk = (kQH * 2.8 + kQG * 2.8) * 3.0 * w + kQF * 2.0 * 0.6 * w;
    const double tic = (kQH + kQG) * ticSewage * 3.0 * w + kQF * TICFromPH(7.0, 2.0) * 0.6 * w;
    EXPECT_NEAR(p.Q, sewage + infiltration, kTolerance);
    EXPECT_NEAR(p.SewageVolume, sewage, kTolerance);
    EXPECT_NEAR(p.InfiltrationVolume, infiltration, kTolerance);
    EXPECT_NEAR(p.BSB5, (kQH * 500.0 + kQG * 500.0) * 3.0 * w, kTolerance);
    EXPECT_NEAR(p.NH4N, (kQH * 90.0 + kQG * 90.0) * 3.0 * w, kTolerance);
    EXPECT_NEAR(p.CSB, (kQH * 1000.0 + kQG * 600.0) * 3.0 * w, kTolerance);
    EXPECT_NEAR(p.AFS, 150.0 * (sewage + infiltration), kTolerance);
    EXPECT_NEAR(p.Alk, alk, kTolerance);
    EXPECT_NEAR(p.TIC, tic, kTolerance);
    EXPECT_EQ(p.O2, 0.0); // sewage carries no oxygen
    EXPECT_NEAR(p.PH(), 6.3 - std::log10((tic - alk) / alk), 1e-9);
    EXPECT_NEAR(p.Inflow, p.Q, kTolerance);
    EXPECT_NEAR(c.State.Carry, 0.0, kTolerance);
}

TEST_F(DryWeek, NoSewageAfterTheBalanceEnd) {
    const int lastBalanceStep = kHoursPerWeek * kStepsPerHour; // Time = BalanceEnd
    // 4 April, 00:00: the village pattern's hour 0 is 0, the April infiltration is still added.
    EXPECT_NEAR(Step(lastBalanceStep).Q, kQF * kSeasonal[3] * 0.3, kTolerance);
    for (int i = lastBalanceStep + 1; i <= lastBalanceStep + 3; ++i) {
        EXPECT_EQ(Step(i).Q, 0.0) << "step " << i;
        EXPECT_EQ(c.State.Current.Q, 0.0);
    }
}

} // namespace
} // namespace quelmo
