/*
 * Tests the catchment types TKEM, TKES and TKER: what Set derives from TKEZParameters, what
 * Summarize writes into the summary and load cases, and how a prepared run turns rain into losses,
 * cascade runoff and loads. Summary tests go through Summarized, which calls Set and then
 * Summarize. Run tests also call MaxStep and RunStart before the first Rain step, and the
 * OneReservoirCatchment fixture adds ResetForRun before them. Expected values are worked by hand
 * from the helper parameters, so a changed default or formula shows up as a numeric mismatch. The
 * last tests cover assignment, export text and the table row.
 */
#include "core/catchment.h"

#include "core/dry_weather_patterns.h"
#include "core/run_context.h"
#include "core/water_chemistry.h"
#include "pattern_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace quelmo {
namespace {

// Absolute bound for the near comparisons; tests that need a tighter or relative bound pass their
// own.
constexpr double kTolerance = 1e-9;

// Defaults of a new settlement area that the catchment reads: rain water of pH 7.4 and
// 2.8 mmol/l with 10 % of the oxygen saturation at 20 °C and elevation 0.
const double kO2Sat0 = O2Saturation(20.0, 0.0);
const double kRainO2 = 0.1 * kO2Sat0;
constexpr double kRainPH = 7.4;
constexpr double kRainAlk = 2.8;

// 10 ha with half of it paved in category II; slope group 2, 10 minutes of flow time.
TKEZParameters TenHectaresHalfPaved() {
    TKEZParameters p;
    // Traced through the summary tests: 10 of area and 50 % paved give 5 paved units in category
    // 2, and the coefficient 0.8 turns them into AuFD 4.
    p.Areas = {TAE::Make("Wohngebiet", 10.0, 50, 0.8, 2)};
    p.NGM = 2.0;
    p.TF = 10.0;
    return p;
}

// The same area with 205 inhabitants, commerce and infiltration water. The sewage AFS differs
// from the settlement area's dry-weather AFS (150 mg/l), which the flows carry instead.
TKEZParameters TenHectaresWithSewage() {
    // Each dry-weather value is chosen so that it gives a round or checkable flow: 20.5 per ha on
    // 10 ha gives 205, QG and QF act on the 5 paved ha, and X = 12 doubles the household peak.
    TKEZParameters p = TenHectaresHalfPaved();
    p.Household.AFS = 200.0;
    p.Commercial.AFS = 250.0;
    p.ED = 20.5; // E/ha
    p.WS = 150.0;
    p.QG = 0.1; // l/(s·ha)
    p.AG = 8.0;
    p.BG = 220.0;
    p.QF = 0.2; // l/(s·ha)
    p.X = 12.0;
    return p;
}

// Mean dry-weather flows of TenHectaresWithSewage, l/s.
constexpr double kQH24 = 205.0 * 150.0 / 86400.0;
// The 0.5 l/s of QG on 5 ha, scaled by 8/24 and 220/365, about 0.100 l/s.
constexpr double kQG24 = 0.5 / 24.0 * 8.0 / 365.0 * 220.0;
// 0.2 l/(s·ha) on the 5 paved ha.
constexpr double kQF = 1.0;

// Applies the parameters and then summarizes with a default-constructed TElement as the argument,
// the order every summary test relies on.
template <class Catchment> std::unique_ptr<Catchment> Summarized(const TKEZParameters& p) {
    auto c = std::make_unique<Catchment>();
    c->Set(p);
    c->Summarize(TElement());
    return c;
}

// Set turns each sewage pH into an alkalinity: 7.5 gives 3.0 mmol/l, while 5.0 gives exactly zero.
TEST(TKEZ, SetDerivesSewageAlkalinityFromPH) {
    TKEZParameters p;
    p.Household.PHQ = 7.5;
    p.Commercial.PHQ = 5.0;
    TKEM c;
    c.Set(p);
    EXPECT_NEAR(c.Household.Alk, 3.0, kTolerance);
    EXPECT_EQ(c.Commercial.Alk, 0.0);
}

TEST(TKEZ, AreasSumByCategory) {
    TKEZParameters p;
    // Paved parts: a gives 5 in category 2, b gives 1 in category 1, c gives 2 in category 4.
    p.Areas = {TAE::Make("a", 10.0, 50, 0.8, 2), TAE::Make("b", 4.0, 25, 1.0, 1),
               TAE::Make("c", 2.0, 100, 0.9, 4)};
    TKEM c;
    c.Set(p);
    EXPECT_NEAR(c.AE(), 16.0, kTolerance);
    EXPECT_NEAR(c.AuCategory(1), 1.0, kTolerance);
    EXPECT_NEAR(c.AuCategory(2), 5.0, kTolerance);
    EXPECT_NEAR(c.AuCategory(3), 0.0, kTolerance);
    // Category 4 counts only in AE and in the coefficient sum.
    EXPECT_NEAR(c.Au(), 6.0, kTolerance);
    // Each paved part times its coefficient: 4.0 + 1.0 + 1.8 = 6.8.
    EXPECT_NEAR(c.AuFD(), 5.0 * 0.8 + 1.0 + 2.0 * 0.9, kTolerance);
    // All paved units over all area: 6 of 16 is 37.5 %.
    EXPECT_NEAR(c.B(), 37.5, kTolerance);
    // AuFD over Au, 6.8 / 6.0, so category 4 enters the numerator and the denominator.
    EXPECT_NEAR(c.PSIm(), 6.8 / 6.0, kTolerance);
}

TEST(TKEZ, AreasAndRunoffSummaryOfACombinedCatchment) {
    const auto c = Summarized<TKEM>(TenHectaresHalfPaved());
    const TSUM& s = c->Summary;
    // Peak coefficient at r15 = 100 for B = 50 %, slope group 2: 0.1 + 0.84 · 0.5.
    EXPECT_NEAR(c->PSI(), 0.52, kTolerance);
    EXPECT_NEAR(s.AE, 10.0, kTolerance);
    EXPECT_NEAR(s.SumAE, 10.0, kTolerance);
    EXPECT_NEAR(s.SumAEM3, 10.0, kTolerance);
    EXPECT_NEAR(s.Aba, 5.0, kTolerance);
    EXPECT_NEAR(s.SumAuM3, 5.0, kTolerance);
    EXPECT_NEAR(s.AbaII, 5.0, kTolerance);
    EXPECT_NEAR(s.SumAbaII, 5.0, kTolerance);
    // AuOwn is the paved 5 times the coefficient 0.8.
    EXPECT_NEAR(s.AuOwn, 4.0, kTolerance);
    EXPECT_NEAR(s.SumAbaFD, 4.0, kTolerance);
    EXPECT_NEAR(s.TF, 10.0, kTolerance);
    EXPECT_NEAR(s.LTF, 10.0, kTolerance);
    // NGM 2 times AE 10.
    EXPECT_NEAR(s.NGSum, 20.0, kTolerance);
    // Peak coefficient 0.52 times AE 10.
    EXPECT_NEAR(s.Au, 5.2, kTolerance);
    EXPECT_NEAR(s.AFS63R, 2650.0, kTolerance);
    // Below 15 minutes the design rain is r15 = 100 l/(s·ha).
    EXPECT_NEAR(s.QRTF, 520.0, kTolerance);
    // RainAFS divides AFS63R by 5.6 times the paved 5 ha, giving about 94.6 mg/l.
    EXPECT_NEAR(c->RainAFS(), 2650.0 / (5.6 * 5.0), kTolerance);
    EXPECT_TRUE(c->Notes.empty());
}

TEST(TKEZ, DryWeatherSummaryOfACombinedCatchmentScalesByArea) {
    const auto c = Summarized<TKEM>(TenHectaresWithSewage());
    const TSUM& s = c->Summary;
    // EXPECT_EQ, because the inhabitant count is truncated, not rounded.
    EXPECT_EQ(s.E, 205.0); // whole part of 20.5 E/ha × 10 ha
    EXPECT_NEAR(s.QH24, kQH24, kTolerance);
    EXPECT_NEAR(s.QH, 2.0 * kQH24, kTolerance); // 24 / X
    EXPECT_NEAR(s.QG, 0.5, kTolerance);         // 0.1 l/(s·ha) on 5 ha paved
    EXPECT_NEAR(s.QG24, kQG24, kTolerance);
    EXPECT_NEAR(s.QF, kQF, kTolerance);
    EXPECT_NEAR(s.QT24Own, kQH24 + kQG24 + kQF, kTolerance);
    EXPECT_EQ(s.QRTr, 0.0);
    EXPECT_NEAR(c->QHmean(), kQH24, kTolerance);
    EXPECT_NEAR(c->QGmean(), kQG24, kTolerance);
    EXPECT_NEAR(c->QFtotal(), kQF, kTolerance);
    // QTx takes the peak values, QG 0.5 and twice QH24, not the daily mean of QG.
    EXPECT_NEAR(c->QTx(), 0.5 + 2.0 * kQH24 + kQF, kTolerance);
}

TEST(TKEZ, SanitaryCatchmentCountsInhabitantsAndMisconnections) {
    TKEZParameters p = TenHectaresWithSewage();
    // For TKES, ED, QG and QF are taken as totals, not per ha, so 205.9 truncates to 205 and the
    // flows are not multiplied by the paved area.
    p.ED = 205.9; // inhabitants
    p.QG = 0.5;   // l/s
    p.QF = 1.0;   // l/s
    p.PQRT24 = 10.0;
    const auto c = Summarized<TKES>(p);
    const TSUM& s = c->Summary;
    EXPECT_EQ(s.E, 205.0);
    EXPECT_NEAR(s.QH24, kQH24, kTolerance);
    EXPECT_NEAR(s.QG24, kQG24, kTolerance);
    EXPECT_NEAR(s.QF, 1.0, kTolerance);
    // QRTr is PQRT24 percent of the daily household and commercial flows; infiltration is not
    // included.
    EXPECT_NEAR(s.QRTr, (kQH24 + kQG24) * 0.1, kTolerance);
    // Its areas stay out of the summary.
    EXPECT_EQ(s.AE, 0.0);
    EXPECT_EQ(s.Aba, 0.0);
    EXPECT_EQ(s.Au, 0.0);
    EXPECT_EQ(s.AFS63R, 0.0);
    EXPECT_EQ(c->RainAFS(), 0.0);
}

// The peak coefficient of a sanitary catchment's areas follows them in every summary; at
// r15 = 100 and slope group 2.5, B = 50 % gives 0.5325 and B = 100 % gives 0.94.
TEST(TKEZ, SanitaryCatchmentRecomputesItsPeakCoefficient) {
    TKEZParameters p = TenHectaresWithSewage();
    p.NGM = 2.5;
    const auto c = Summarized<TKES>(p);
    EXPECT_NEAR(c->PSI(), 0.5325, kTolerance);
    // The column is looked up by name, so the check follows the column list if it is reordered.
    const auto psiColumn =
        std::find(kCatchmentTableColumns.begin(), kCatchmentTableColumns.end(), "PSI");
    ASSERT_NE(psiColumn, kCatchmentTableColumns.end());
    EXPECT_NEAR(c->TableValues()[std::size_t(psiColumn - kCatchmentTableColumns.begin())], 0.5325,
                kTolerance);
    // The export uses the German decimal comma and puts PSIa before the computed peak coefficient.
    EXPECT_NE(c->ExportValues(";").find(";0,3;0,5325;"), std::string::npos)
        << "PSIa, then the peak coefficient";

    // Changing the areas and summarizing again must give the new coefficient; a value kept from
    // the first summary would still read 0.5325.
    p.Areas = {TAE::Make("Wohngebiet", 10.0, 100, 0.8, 2)};
    c->Set(p);
    c->Summarize(TElement());
    EXPECT_NEAR(c->PSI(), 0.94, kTolerance);
}

TEST(TKEZ, StormCatchmentHasNoDryWeatherFlow) {
    const auto c = Summarized<TKER>(TenHectaresWithSewage());
    // TKER keeps its paved area but takes no inhabitants or dry-weather flow from the same
    // parameters.
    EXPECT_EQ(c->Summary.E, 0.0);
    EXPECT_EQ(c->Summary.QT(), 0.0);
    EXPECT_EQ(c->Summary.QT24Own, 0.0);
    EXPECT_EQ(c->QHmean() + c->QGmean() + c->QFtotal() + c->QTx(), 0.0);
    EXPECT_NEAR(c->Summary.Aba, 5.0, kTolerance);
}

TEST(TKEZ, EmptyCatchmentIsNotConfigured) {
    const auto c = Summarized<TKEM>(TKEZParameters());
    // Default parameters have no area, which yields exactly one note and no other message.
    ASSERT_EQ(c->Notes.size(), 1u);
    EXPECT_EQ(c->Notes[0], "nicht konfiguriert; kein Abfluss");
}

TEST(TKEZ, LoadCasesOfOneCombinedCatchment) {
    // Guards the O2 expectations below: they all scale with this saturation value.
    ASSERT_NEAR(kO2Sat0, 9.0809, 1e-4);
    const auto c = Summarized<TKEM>(TenHectaresWithSewage());
    const double qt24 = kQH24 + kQG24 + kQF;
    // 2650 / (5.6 × 5) as in RainAFS.
    const double rainAFS = 2650.0 / 28.0;
    const double ticSewage = TICFromPH(7.4, 2.8);

    // Index into c->Cases and the rain flow that case adds on top of the daily dry-weather flow.
    struct Expected {
        std::size_t index;
        double rain; // l/s on the 5 ha paved
    };
    for (const Expected& e :
         {Expected{0, 0.0}, Expected{1, 2.5}, Expected{3, 10.0}, Expected{9, 640.0}}) {
        SCOPED_TRACE(e.index);
        const TParameter& lc = c->Cases.Item(e.index);
        const double a = e.rain;
        EXPECT_NEAR(lc.Q, qt24 + a, kTolerance);
        // Household and commercial water both carry 500 mg/l, rain carries 20; infiltration water
        // adds nothing.
        EXPECT_NEAR(lc.BSB5, kQH24 * 500.0 + kQG24 * 500.0 + a * 20.0, kTolerance);
        EXPECT_NEAR(lc.NH4N, kQH24 * 90.0 + kQG24 * 90.0 + a * 5.0, kTolerance);
        EXPECT_NEAR(lc.CSB, kQH24 * 1000.0 + kQG24 * 600.0 + a * 107.0, kTolerance);
        // All dry-weather water is counted at 150 mg/l, not at the sewage values 200 and 250 set
        // in TenHectaresWithSewage.
        EXPECT_NEAR(lc.AFS, qt24 * 150.0 + a * rainAFS, kTolerance);
        // Infiltration water is counted with the household water at 2.8 mmol/l.
        EXPECT_NEAR(lc.Alk, 2.8 * (kQH24 + kQF) + 2.8 * kQG24 + a * kRainAlk, kTolerance);
        EXPECT_NEAR(lc.TIC, (kQH24 + kQG24 + kQF) * ticSewage + a * TICFromPH(kRainPH, kRainAlk),
                    kTolerance);
        // Dry-weather water carries the full saturation, rain only 10 % of it.
        EXPECT_NEAR(lc.O2, qt24 * kO2Sat0 + a * kRainO2, kTolerance);
        // Every water in it has pH 7.4 at 2.8 mmol/l.
        EXPECT_NEAR(lc.PH(), 7.4, kTolerance);
    }
}

// One row for the MaxStep test: n and kMin go into N and K, and the row gives the storage constant
// and reservoir count the cascade must end up with.
struct MaxStepCase {
    const char* name;
    int n;
    double kMin;
    double tf;
    double ngm;
    double expectedK;
    int expectedN;
};

class CatchmentMaxStep : public ::testing::TestWithParam<MaxStepCase> {};

TEST_P(CatchmentMaxStep, StorageConstantAndReservoirs) {
    const MaxStepCase& m = GetParam();
    TKEZParameters p;
    p.N = m.n;
    p.K = m.kMin;
    p.TF = m.tf;
    p.NGM = m.ngm;
    TKEM c;
    c.Set(p);
    // MaxStep returns the storage constant, and the cascade must hold the same value.
    EXPECT_NEAR(c.MaxStep(), m.expectedK, kTolerance);
    EXPECT_EQ(c.Cascade().N(), m.expectedN);
    EXPECT_NEAR(c.Cascade().K(), m.expectedK, kTolerance);
}

// The rows NoFlowTime and GivenStorageBelowOneMinute show that a storage constant below one
// minute, derived or given, comes out as 1.0; a negative n yields three reservoirs.
INSTANTIATE_TEST_SUITE_P(
    Derived, CatchmentMaxStep,
    ::testing::Values(
        MaxStepCase{"NegativeN_DerivedStorage", -1, 0.0, 15.0, 2.0, 4.5, 3}, // (15 + 5 − 2) / 4
        MaxStepCase{"NegativeN_NoFlowTime", -1, 0.0, 0.0, 4.0, 1.0, 3},      // 0.25, raised to 1
        // given: the run steps 1.25 min
        MaxStepCase{"GivenStorage", 3, 2.0, 30.0, 2.0, 2.0, 3},
        MaxStepCase{"GivenStorageBelowOneMinute", 3, 0.5, 30.0, 2.0, 1.0, 3},
        MaxStepCase{"OneReservoir", 1, 0.0, 30.0, 2.0, 1.0, 1},
        MaxStepCase{"FiveReservoirs_DerivedStorage", 5, 0.0, 20.0, 1.0, 3.0, 5}), // 24 · 0.5 / 4
    [](const auto& row) { return std::string(row.param.name); });

// -1 in mv or bv asks for the value from the slope group, as the row names show.
struct LossParameterCase {
    const char* name;
    double mv;
    double bv;
    double ngm;
    double expectedMVe;
    double expectedBVe;
    double expectedKf; // (0.9 − 0.3) / MVe
};

class CatchmentLossParameters : public ::testing::TestWithParam<LossParameterCase> {};

TEST_P(CatchmentLossParameters, EffectiveStorages) {
    const LossParameterCase& l = GetParam();
    TKEZParameters p;
    p.MV = l.mv;
    p.BV = l.bv;
    p.NGM = l.ngm;
    TKER c;
    c.Set(p);
    // The effective storages are read only after MaxStep, the same order a run uses.
    c.MaxStep();
    EXPECT_NEAR(c.MVe(), l.expectedMVe, 1e-15);
    EXPECT_NEAR(c.BVe(), l.expectedBVe, kTolerance);
    // Relative bound, because Kf reaches 6e8 in the ZeroMV row.
    EXPECT_NEAR(c.Kf(), l.expectedKf, l.expectedKf * 1e-12);
    // Before any rain the wetting store is full and the depressions are empty.
    EXPECT_EQ(c.Wetting(), c.BVe());
    EXPECT_EQ(c.Fill(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, CatchmentLossParameters,
    ::testing::Values(LossParameterCase{"ZeroMV", 0.0, 0.3, 2.0, 1e-9, 0.3, 0.6e9},
                      LossParameterCase{"BothFromSlope2", -1.0, -1.0, 2.0, 1.5, 0.5, 0.4},
                      LossParameterCase{"BothGiven", 2.0, 0.4, 3.0, 2.0, 0.4, 0.3},
                      LossParameterCase{"MVFromSlope4_BVGiven", -1.0, 0.2, 4.0, 0.5, 0.2, 1.2}),
    [](const auto& row) { return std::string(row.param.name); });

// A combined catchment of 5 ha paved with one reservoir, MVe 1.5 mm, BVe 0.5 mm, Kf 0.4, prepared
// for 5-minute steps that are recorded.
class OneReservoirCatchment : public ::testing::Test {
protected:
    void SetUp() override {
        TKEZParameters p = TenHectaresHalfPaved();
        p.N = 1;
        p.K = 10.0;
        p.BV = 0.5;
        // -1 takes MVe 1.5 from slope group 2.
        p.MV = -1.0;
        Prepare(p);
    }

    // Runs the full preparation in the order a run needs; Recording is set before the steps so
    // that Production.Year collects the sums the tests read.
    void Prepare(const TKEZParameters& p) {
        c.Set(p);
        c.Summarize(TElement());
        run.SetStep(5.0);
        run.Recording = true;
        c.ResetForRun();
        c.MaxStep();
        c.RunStart(run);
    }

    // Effective rain of the last step, from the recorded losses.
    double LastEffectiveRain(double e, double lossesBefore) const {
        // Stat2 gathers losses in mm times paved units; after 0.3 mm lost on Au 5 it holds 1.5, so
        // dividing the increase by Au gives the lost depth, and e minus that is the effective
        // depth.
        return e - (c.Production.Year.Stat2 - lossesBefore) / c.Au();
    }

    TKEM c;
    RunContext run;
    // exp(−step / K) = exp(−5 / 10): about 0.61 of the water stays in the single reservoir each
    // step.
    const double reservoirDecay = std::exp(-0.5);
};

TEST_F(OneReservoirCatchment, RainBelowTheWettingLossGivesNoRunoff) {
    c.Rain(0.3, run);
    // All 0.3 mm go to wetting, leaving 0.2 of the 0.5 mm BVe.
    EXPECT_NEAR(c.Wetting(), 0.2, kTolerance);
    EXPECT_EQ(c.Fill(), 0.0);
    EXPECT_NEAR(c.Production.Year.Stat2, 0.3 * 5.0, kTolerance);
    EXPECT_EQ(c.Production.Current.Q, 0.0);
    EXPECT_EQ(c.State.Current.Q, 0.0);
    EXPECT_FALSE(run.WetFlag);
}

// The first 0.3 mm leaves 0.2 mm of wetting, so the second rain is split 0.2 / 1.0.
TEST_F(OneReservoirCatchment, RainFillsTheDepressionsAndRunsOff) {
    c.Rain(0.3, run);
    const double lossesBefore = c.Production.Year.Stat2;
    c.Rain(1.2, run); // 0.2 mm wet the surface, 1.0 mm remain
    // Fill fraction after 1.0 mm with Kf 0.4, about 0.33.
    const double fill = 1.0 - std::exp(-0.4);
    // 0.9 of the remaining 1.0 mm, less what the depressions took, fill × MVe 1.5: about 0.41 mm.
    const double r = 0.9 - fill * 1.5;
    EXPECT_NEAR(c.Fill(), fill, kTolerance);
    EXPECT_EQ(c.Wetting(), 0.0);
    EXPECT_NEAR(LastEffectiveRain(1.2, lossesBefore), r, kTolerance);
    EXPECT_TRUE(run.WetFlag);

    // The share that leaves the reservoir in the first step, on 5 ha.
    const double runoff = (1.0 - reservoirDecay) * 5.0 * r; // mm·ha
    // 1 mm on 1 ha is 10 m³.
    const double v = 10.0 * runoff;                         // m³
    const TFrachten& p = c.Production.Current;
    EXPECT_NEAR(p.Q, v, kTolerance);
    EXPECT_NEAR(p.StormVolume, v, kTolerance);
    EXPECT_NEAR(p.Inflow, v, kTolerance);
    EXPECT_NEAR(p.Store, runoff, kTolerance);
    EXPECT_NEAR(c.State.Current.Q, v, kTolerance);
    // What the depressions hold, in mm·ha: fill fraction × 1.5 mm × 5 ha.
    EXPECT_NEAR(c.RemainingDepressionStorage(), fill * 1.5 * 5.0, kTolerance);
}

TEST_F(OneReservoirCatchment, StormRunoffCarriesTheSettlementAreaLoads) {
    c.Rain(2.0, run);
    const TFrachten& p = c.Production.Current;
    const double v = p.Q;
    ASSERT_GT(v, 0.0);
    EXPECT_EQ(c.PollutionFactor(), 1.0);
    // Storm runoff carries BSB5 at 10 mg/l, half the rain value used in the load cases.
    EXPECT_NEAR(p.BSB5, v * 10.0, kTolerance);
    EXPECT_NEAR(p.NH4N, v * 2.0, kTolerance);
    EXPECT_NEAR(p.AFS, v * 2650.0 / 28.0, kTolerance);
    EXPECT_NEAR(p.CSB, v * 107.0, kTolerance);
    EXPECT_NEAR(p.Alk, v * kRainAlk, kTolerance);
    EXPECT_NEAR(p.TIC, v * TICFromPH(kRainPH, kRainAlk), kTolerance);
    EXPECT_NEAR(p.O2, v * kRainO2, kTolerance);
    EXPECT_NEAR(p.PH(), kRainPH, kTolerance);
    // The loads of a storm step come from rain alone.
    EXPECT_EQ(p.SewageVolume + p.InfiltrationVolume, 0.0);
    // Recorded into the yearly accumulator of the production.
    EXPECT_NEAR(c.Production.Year.StormVolume, v, kTolerance);
}

TEST_F(OneReservoirCatchment, DryStepsRestoreTheWettingLossAndDrainTheDepressions) {
    // 0.5 mm fills the wetting store; the other 1.0 mm reaches the depressions.
    c.Rain(1.5, run); // wets fully, 1.0 mm into the depressions
    const double fill = 1.0 - std::exp(-0.4);
    // A negative value is a dry step with that evaporation depth.
    c.Rain(-0.1, run);
    EXPECT_NEAR(c.Wetting(), 0.1, kTolerance);
    // Evaporation 0.1 mm plus 0.072 mm/h for 5 minutes.
    EXPECT_NEAR(c.Fill(), fill * std::exp(-0.4 * (0.1 + 0.006)), kTolerance);
    // FillPrev keeps the fill from before the last step.
    EXPECT_NEAR(c.FillPrev(), fill, kTolerance);
    for (int step = 0; step < 10; ++step)
        c.Rain(-0.1, run);
    // Eleven dry steps would restore 1.1 mm, but the wetting store stops exactly at BVe 0.5.
    EXPECT_EQ(c.Wetting(), 0.5);
}

TEST_F(OneReservoirCatchment, WithoutDepressionsTheFinalCoefficientHoldsAtOnce) {
    // Parameters returns what Set stored, so only MV changes before the full preparation runs
    // again.
    TKEZParameters p = c.Parameters();
    p.MV = 0.0;
    Prepare(p);
    const double lossesBefore = c.Production.Year.Stat2;
    c.Rain(1.5, run);
    // With MVe 1e-9 the depressions fill completely within one step.
    EXPECT_NEAR(c.Fill(), 1.0, 1e-12);
    // 0.5 mm wets the surface and 0.9 of the remaining 1.0 mm runs off.
    EXPECT_NEAR(LastEffectiveRain(1.5, lossesBefore), 1.0 * 0.9, 1e-8);
}

// The reservoir keeps 0.61 of its water per step: without a tail its output would end in the
// subnormal numbers and never reach zero.
TEST_F(OneReservoirCatchment, RunoffEndsAfterTheRainWithItsWholeVolume) {
    c.Rain(2.0, run);
    // The fixture starts with no recorded losses, so 0.0 serves as the loss total before this
    // rain.
    const double r = LastEffectiveRain(2.0, 0.0);
    int dry = 0;
    // The step cap ends the loop if the runoff never reaches zero.
    while (c.Production.Current.Q > 0.0 && dry < 100000) {
        c.Rain(0.0, run);
        ++dry;
    }
    // 288 five-minute steps make a day.
    EXPECT_LT(dry, 288) << "runoff of 2 mm still flows a day later";
    EXPECT_EQ(c.Cascade().Content(), 0.0);
    // The whole effective depth leaves: 10 m³ per mm·ha times 5 ha times r.
    EXPECT_NEAR(c.Production.Year.StormVolume, 10.0 * 5.0 * r, 1e-9);
    EXPECT_NEAR(c.CascadeContent(), 0.0, 1e-12);
}

TEST_F(OneReservoirCatchment, ResetForRunClearsProductionAndLossState) {
    c.Rain(1.5, run);
    c.ResetForRun();
    // Production, the loss stores and the state are all back at their starting values.
    EXPECT_EQ(c.Production.Year.Stat2, 0.0);
    EXPECT_EQ(c.Production.Current.Q, 0.0);
    EXPECT_EQ(c.Fill(), 0.0);
    EXPECT_EQ(c.Wetting(), c.BVe());
    EXPECT_EQ(c.State.Current.Q, 0.0);
}

TEST_F(OneReservoirCatchment, EventStartsFollowTheRecordedEvents) {
    // One step in the order a run takes: rain, then AfterStep, then FinishStep.
    const auto step = [&](double e, DateTime t) {
        run.Time = t;
        c.Rain(e, run);
        c.AfterStep(run);
        c.FinishStep();
    };
    // Marks an event as open from time t in the run context.
    const auto openEvent = [&](DateTime t) {
        run.EventOpen = true;
        run.EventStart = t;
    };

    step(1.5, 1.0);
    const double fillAfterFirstRain = c.Fill();
    openEvent(2.0);
    step(0.3, 2.0); // an event that will close without wet-weather flow
    ASSERT_EQ(c.EventStarts().size(), 1u);
    // The entry holds the fill from before the event's first step, not after it.
    EXPECT_NEAR(c.EventStarts()[0], fillAfterFirstRain, kTolerance);

    run.EventOpen = false;
    step(-0.5, 3.0);
    const double fillBeforeSecond = c.Fill();
    openEvent(4.0);
    step(1.0, 4.0);
    // The unrecorded event's entry makes room for the new one.
    ASSERT_EQ(c.EventStarts().size(), 1u);
    EXPECT_NEAR(c.EventStarts()[0], fillBeforeSecond, kTolerance);

    run.EventOpen = false;
    // One recorded event keeps the first entry when the next event opens.
    run.RecordedEvents = 1;
    step(-0.1, 5.0);
    openEvent(6.0);
    step(0.8, 6.0);
    // A second step of the same open event adds no entry.
    step(0.8, 6.1);
    EXPECT_EQ(c.EventStarts().size(), 2u);

    // Restoring entry 0 puts the loss state back to the fill stored there.
    c.RestoreEvent(0);
    EXPECT_NEAR(c.Fill(), fillBeforeSecond, kTolerance);
    run.RecordedEvents = 0; // surplus entries at the end are dropped
    step(0.0, 6.2);
    EXPECT_EQ(c.EventStarts().size(), 1u);
}

TEST(TKEZ, SanitaryCatchmentNeverRunsTheLossModelOrTheCascade) {
    TKEZParameters p = TenHectaresWithSewage();
    p.ED = 205.0; // inhabitants
    p.QG = 0.5;   // l/s
    p.QF = 1.0;   // l/s
    const auto c = Summarized<TKES>(p);
    testing::PatternRun patterns(46000.0);
    RunContext& run = patterns.run;
    c->ResetForRun();
    c->MaxStep();
    c->RunStart(run);
    c->Rain(5.0, run);
    // TKES leaves the loss stores untouched and keeps the storm side of the production at zero,
    // even at 5 mm of rain.
    EXPECT_EQ(c->Fill(), 0.0);
    EXPECT_EQ(c->Wetting(), c->BVe());
    EXPECT_EQ(c->Cascade().Last(), 0.0);
    EXPECT_FALSE(run.WetFlag);
    const TFrachten& prod = c->Production.Current;
    EXPECT_EQ(prod.StormVolume, 0.0);
    EXPECT_EQ(prod.Store, 0.0);
    // Its whole flow is sewage and infiltration water, taken from the patterns.
    EXPECT_NEAR(prod.Q, (kQH24 + kQG24 + kQF) * 0.3, kTolerance); // flat patterns
    EXPECT_NEAR(prod.Q, prod.SewageVolume + prod.InfiltrationVolume, kTolerance);
}

TEST(TKEZ, StormCatchmentAddsNoSewageInTheRun) {
    const auto c = Summarized<TKER>(TenHectaresWithSewage());
    testing::PatternRun patterns(46000.0);
    RunContext& run = patterns.run;
    // No ResetForRun is called here; MaxStep and RunStart are enough for the dry step.
    c->MaxStep();
    c->RunStart(run);
    c->Rain(-0.01, run);
    EXPECT_EQ(c->Production.Current.Q, 0.0);
    EXPECT_EQ(c->State.Current.Q, 0.0);
}

TEST(TKEZ, AssignFromCopiesParametersAndAreas) {
    TKEZParameters p = TenHectaresWithSewage();
    p.SWGL = 2;
    p.N = 5;
    TKEM src;
    src.Set(p);
    src.Memo = {"Bemerkung"};
    TKEM dst;
    // dst never gets Set, so its Au of 5 shows that the assignment also brings the area sums.
    dst.AssignFrom(src);
    EXPECT_EQ(dst.Areas, p.Areas);
    EXPECT_EQ(dst.ED, 20.5);
    EXPECT_EQ(dst.SWGL, 2);
    EXPECT_EQ(dst.N, 5);
    EXPECT_EQ(dst.Household.Alk, src.Household.Alk);
    EXPECT_EQ(dst.Memo, src.Memo);
    EXPECT_NEAR(dst.Au(), 5.0, kTolerance);
}

TEST(TKEZ, ExportHeaderAndValues) {
    TKEZParameters p = TenHectaresWithSewage();
    p.SWGL = 1;
    const auto c = Summarized<TKEM>(p);
    // The header begins with the element column; ExportValues omits it.
    EXPECT_EQ(c->ExportHeader(";"),
              "ELEMENT;CH BSB5;CH NH4-N;CH AFS;CH CSB;CH pH;CH ALK;CG BSB5;CG NH4-N;CG AFS;"
              "CG CSB;CG pH;CG ALK;NGM;ED;WS;QG;AG;BG;QF;PQRT24;X;PSIa;PSIe;AE;TF;B;QR1;"
              "SW-GANGL.;FW-GANGL.;n;k;MV;BV");
    // "PSIe" carries the peak coefficient 0,52, not the parameter 0,9; German decimal comma.
    EXPECT_EQ(c->ExportValues(";"), "500;90;200;1000;7,4;2,8;500;90;250;600;7,4;2,8;2;20,5;150;"
                                    "0,1;8;220;0,2;0;12;0,3;0,52;10;10;50;0;1;0;3;0;-1;0,3");
}

TEST(TKEZ, TableRowFollowsTheColumnList) {
    TKEZParameters p = TenHectaresWithSewage();
    p.SWGL = 4;
    const auto c = Summarized<TKEM>(p);
    const auto values = c->TableValues();
    // NaN for a column the list lacks, so that every comparison with it fails.
    const auto column = [&](std::string_view name) {
        const auto it =
            std::find(kCatchmentTableColumns.begin(), kCatchmentTableColumns.end(), name);
        EXPECT_NE(it, kCatchmentTableColumns.end()) << name;
        if (it == kCatchmentTableColumns.end())
            return std::numeric_limits<double>::quiet_NaN();
        return double(values[std::size_t(it - kCatchmentTableColumns.begin())]);
    };
    EXPECT_EQ(kCatchmentTableColumns.front(), "AEK");
    EXPECT_EQ(kCatchmentTableColumns.back(), "PSIm");
    // AEK is the area of 10.
    EXPECT_NEAR(column("AEK"), 10.0, kTolerance);
    EXPECT_NEAR(column("B"), 50.0, kTolerance);
    EXPECT_EQ(column("CHCSB"), 1000.0);
    EXPECT_EQ(column("CGCSB"), 600.0);
    EXPECT_EQ(column("CRBSB"), 20.0);
    EXPECT_EQ(column("CRALK"), 2.8);
    // PSI holds the computed peak coefficient, while PSIb keeps the given 0.9.
    EXPECT_NEAR(column("PSI"), 0.52, kTolerance);
    EXPECT_EQ(column("PSIb"), 0.9);
    EXPECT_EQ(column("PSInb"), 0.0);
    EXPECT_EQ(column("SWGL"), 4.0);
    EXPECT_EQ(column("N"), 3.0);
    EXPECT_EQ(column("dNBSB"), 10.0);
    // AuFD 4 over Au 5.
    EXPECT_NEAR(column("PSIm"), 0.8, kTolerance);
}

} // namespace
} // namespace quelmo
