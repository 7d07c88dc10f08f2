/*
 * Tests the natural catchment's response unit THRU on its own, and a single TAEO driven without a
 * full simulation. Prepare derives dry and wet curve numbers, retention values and start storages
 * from CN. Step moves rain through interception and a soil store, and its runoff, soil evaporation
 * and percolation are compared with a finely sub-stepped reference. The fixture steps a TAEO by
 * hand through a RunContext: Start resets and starts it, then Rain, Step and FinishStep follow as
 * in a run. AfterStep and RestoreEvent are exercised for event start states, and the tables
 * round-trip through TableRow and UnitRows.
 */
#include "core/connector.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/water_chemistry.h"
#include "schematic/network_builder.h"
#include "water/discharge_point.h"
#include "water/natural_catchment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quelmo {
namespace {

// The 5-minute step the fixture also sets.
constexpr double kStep = 300.0; // s

TEST(ResponseUnit, CurveNumbersAndStartValuesOfCN70) {
    THRU unit;
    unit.CN = 70.0;
    unit.Prepare(0.667, 0.05);
    // The retention values match S = 25400/CN − 254 in mm: 254 for CN 50 and about 42.3 for 85.72.
    // The soil starts at half of SDry.
    EXPECT_NEAR(unit.CNDry, 50.0, 0.01);
    EXPECT_NEAR(unit.CNWet, 85.72, 0.01);
    EXPECT_NEAR(unit.SDry, 254.0, 0.1);
    EXPECT_NEAR(unit.SWet, 42.3, 0.02);
    EXPECT_NEAR(unit.Soil, 127.0, 0.05);
    EXPECT_EQ(unit.Interception, 0.0);
    EXPECT_EQ(unit.CNUsed, 70.0);
    // Both capacities scale SDry by the factors passed to Prepare.
    EXPECT_NEAR(unit.SoilCapacity(), 0.667 * unit.SDry, 1e-12);
    EXPECT_NEAR(unit.InterceptionCapacity(), 0.05 * unit.SDry, 1e-12);
}

// Reference for one soil step: the same equation dS/dt = f − a·S integrated with a million
// explicit sub-steps, each small against 1/a, with the loss terms summed alongside.
struct Reference {
    double soil = 0.0, runoff = 0.0, evaporation = 0.0, percolation = 0.0;
};
// Uses a sub-step h = 300/10⁶ s. Runoff and evaporation rates are taken relative to soilMax, so
// both scale with the fill fraction, and percolation empties with the time constant
// percolationSeconds.
Reference FineSoilStep(double s0, double throughfall, double residual, double soilMax,
                       double percolationSeconds) {
    const int n = 1000000;
    const double h = kStep / n;
    const double f = throughfall / kStep;
    const double ro = throughfall / kStep / soilMax;
    const double ev = residual / kStep / soilMax;
    const double pe = 1.0 / percolationSeconds;
    Reference r;
    double s = s0;
    for (int i = 0; i < n; ++i) {
        // Midpoint rule: second order, so a million steps leave errors far below the tolerance.
        const double mid = s + 0.5 * h * (f - (ro + ev + pe) * s);
        // Losses are summed with the midpoint fill, so they balance the storage change to the same
        // order.
        r.runoff += h * ro * mid;
        r.evaporation += h * ev * mid;
        r.percolation += h * pe * mid;
        s += h * (f - (ro + ev + pe) * mid);
    }
    r.soil = s;
    return r;
}

TEST(ResponseUnit, SteepUnitUnderHeavyRainKeepsEveryMillimetre) {
    // CN 98 holds 8 mm in its soil; 40 mm fall in five minutes and the soil drains with a
    // storage constant shorter than the step: the stiff case an explicit scheme loses water in.
    THRU unit;
    unit.CN = 98.0;
    unit.Prepare(0.667, 0.05);
    const double soilMax = unit.SoilCapacity();
    const double interceptionMax = unit.InterceptionCapacity();
    ASSERT_LT(soilMax, 10.0);
    const double s0 = unit.Soil;
    const double stored0 = unit.Stored();
    // 0.001 d = 86.4 s, shorter than the 300 s step.
    const double percolationSeconds = 0.001 * 86400.0;
    const THRUFlows f = unit.Step(40.0, 0.0, kStep, percolationSeconds);

    // The empty interception store fills to capacity first; the rest falls through.
    EXPECT_NEAR(f.Throughfall, 40.0 - interceptionMax, 1e-12);
    const double out = f.Runoff + f.Percolation + f.InterceptionEvaporation + f.SoilEvaporation;
    // Input equals all outflows plus the change in storage.
    EXPECT_NEAR(40.0, out + unit.Stored() - stored0, 1e-6 * 40.0);
    EXPECT_GE(unit.Soil, 0.0);
    EXPECT_LE(unit.Soil, soilMax);

    // The unit's one-step result must match the million-step integration.
    const Reference ref = FineSoilStep(s0, f.Throughfall, 0.0, soilMax, percolationSeconds);
    EXPECT_NEAR(unit.Soil, ref.soil, 1e-6 * soilMax);
    EXPECT_NEAR(f.Runoff, ref.runoff, 1e-6 * 40.0);
    EXPECT_NEAR(f.Percolation, ref.percolation, 1e-6 * 40.0);
    EXPECT_EQ(f.SoilEvaporation, 0.0);
}

TEST(ResponseUnit, DryStepPassesTheUnmetDemandToTheSoil) {
    THRU unit;
    unit.CN = 70.0;
    unit.Prepare(0.667, 0.05);
    unit.Interception = 0.2;
    const double s0 = unit.Soil;
    const double stored0 = unit.Stored();
    // A 0.5 mm demand with no rain and a kB of one day.
    const THRUFlows f = unit.Step(0.0, 0.5, kStep, 86400.0);
    // The 0.2 mm on the leaves are used up first.
    EXPECT_EQ(unit.Interception, 0.0);
    EXPECT_NEAR(f.InterceptionEvaporation, 0.2, 1e-15);
    EXPECT_EQ(f.Throughfall, 0.0);
    EXPECT_EQ(f.Runoff, 0.0);
    // The soil gives the residual 0.3 mm in the share of its filling, and percolates.
    const Reference ref = FineSoilStep(s0, 0.0, 0.3, unit.SoilCapacity(), 86400.0);
    EXPECT_NEAR(f.SoilEvaporation, ref.evaporation, 1e-9);
    EXPECT_GT(f.SoilEvaporation, 0.0);
    EXPECT_LT(f.SoilEvaporation, 0.3);
    EXPECT_NEAR(f.Percolation, ref.percolation, 1e-9);
    const double out = f.Runoff + f.Percolation + f.InterceptionEvaporation + f.SoilEvaporation;
    EXPECT_NEAR(stored0 - unit.Stored(), out, 1e-12);
}

TEST(ResponseUnit, ImmediatePercolationAndImperviousUnitAreLimits) {
    THRU draining;
    draining.CN = 70.0;
    draining.Prepare(0.667, 0.05);
    const double s0 = draining.Soil;
    const THRUFlows d = draining.Step(20.0, 0.0, kStep, 0.0); // kB = 0
    EXPECT_EQ(draining.Soil, 0.0);
    // The whole soil content plus the throughfall percolates at once, leaving nothing for runoff.
    EXPECT_NEAR(d.Percolation, s0 + d.Throughfall, 1e-12);
    EXPECT_EQ(d.Runoff, 0.0);

    THRU sealed; // CN 100 retains nothing, up to the rounding of its curve numbers
    sealed.CN = 100.0;
    sealed.Prepare(0.667, 0.05);
    // CN 100 gives S = 0, so the soil has no capacity.
    EXPECT_NEAR(sealed.SoilCapacity(), 0.0, 1e-9);
    const THRUFlows s = sealed.Step(5.0, 0.0, kStep, 86400.0);
    EXPECT_NEAR(s.Runoff, 5.0, 1e-9);
    EXPECT_NEAR(sealed.Stored(), 0.0, 1e-9);
    EXPECT_NEAR(s.Runoff + s.Percolation + sealed.Stored(), 5.0, 1e-12);
}

// A settlement area with the water-balance model and one natural catchment of two units on
// its own, draining to the root.
class OneNaturalCatchment : public ::testing::Test {
protected:
    void SetUp() override {
        net.ElementOf<TNET>(net.Root()).NAM = true;
        shape = net.Add("AEO", "Wald");
        aeo = &net.ElementOf<TAEO>(shape);
        aeo->SetParameters(2.0, 0.5);
        aeo->AddUnit("Wald", 30.0, 60.0);
        aeo->AddUnit("Wiese", 20.0, 75.0);
        // The 5-minute step matches kStep. Air temperature and O2Sat are set here, and single
        // tests change them.
        run.SetStep(5.0);
        run.AirTempStep = 10.0;
        run.O2Sat = 10.0;
    }
    // ResetForRun comes before RunStart, which sets the start storages.
    void Start() {
        aeo->ResetForRun();
        aeo->RunStart(run);
    }
    // One step of the gauge and the catchment's own step, as the run does them.
    void StepWith(double e) {
        aeo->Rain(e, run);
        aeo->Step(run);
        aeo->FinishStep();
    }

    TCadModel model;
    NetworkBuilder net{model};
    TCadShape* shape = nullptr;
    TAEO* aeo = nullptr;
    RunContext run;
};

TEST_F(OneNaturalCatchment, ModelOffProducesNothingAndKeepsTheStartStorages) {
    net.ElementOf<TNET>(net.Root()).NAM = false;
    Start();
    const double soil = aeo->Units[0].Soil;
    for (int i = 0; i < 50; ++i) {
        // Alternating inputs of 10 and −0.1 must leave Q at zero.
        aeo->Rain(i % 2 ? 10.0 : -0.1, run);
        EXPECT_EQ(aeo->State.Current.Q, 0.0);
    }
    EXPECT_EQ(aeo->Units[0].Soil, soil);
    EXPECT_EQ(aeo->Reservoir, 0.0);
    EXPECT_EQ(aeo->Account.Rain, 0.0);
    EXPECT_TRUE(aeo->RunWarnings(run).empty());
}

TEST_F(OneNaturalCatchment, ColdRainIsSnowAndWarmthMeltsItSlowly) {
    Start();
    run.AirTempStep = 0.0;
    const double interception = aeo->Units[0].Interception;
    // At 0 °C the 3 mm fall as snow and bypass interception.
    aeo->Rain(3.0, run);
    EXPECT_DOUBLE_EQ(aeo->Snow, 3.0);
    EXPECT_EQ(aeo->Units[0].Interception, interception);
    run.AirTempStep = 2.0;
    aeo->Rain(0.0, run);
    // The settlement area's default melt factor, 2.47 mm/(d·°C), · 2 °C over 300 s
    EXPECT_NEAR(aeo->Snow, 3.0 - 2.47 / 86400.0 * 300.0 * 2.0, 1e-12);
    // The melt of 2.47/86400·300·2 mm leaves the snow and enters the first unit's interception
    // store.
    EXPECT_NEAR(aeo->Units[0].Interception, 2.47 / 86400.0 * 600.0, 1e-12);
}

TEST_F(OneNaturalCatchment, OutflowCarriesTheBackgroundConcentrationsOfItsRiver) {
    TCadShape* con = net.Add("CON", "Graben");
    TCadShape* est = net.Add("EST", "Bach");
    shape->SetParent(con);
    con->SetParent(est);
    // The background at a low flow of 50 l/s: loads are 50 × the concentrations.
    TParameter& b = net.ElementOf<TEST>(est).Background;
    // Each load divided by the 50 l/s flow gives the concentration expected in the outflow.
    b.Set(50.0, 50.0 * 5.0, 50.0 * 0.3, 50.0 * 15.0, 50.0 * 7.0, 50.0 * 2.0, 50.0 * 10.0,
          50.0 * TICFromPH(7.0, 2.0), 50.0 * 1.5);
    Start();
    aeo->Rain(5.0, run);
    const TFrachten& out = aeo->State.Current;
    ASSERT_GT(out.Q, 0.0);
    EXPECT_NEAR(out.ConcBSB5(), 5.0, 1e-12);
    EXPECT_NEAR(out.ConcNH4N(), 0.3, 1e-12);
    EXPECT_NEAR(out.ConcAFS(), 15.0, 1e-12);
    EXPECT_NEAR(out.ConcCSB(), 10.0, 1e-12);
    EXPECT_NEAR(out.ConcAlk(), 2.0, 1e-12);
    EXPECT_NEAR(out.PH(), 7.0, 1e-9);
    EXPECT_NEAR(out.ConcTIC(), 2.0 * (std::pow(10.0, -0.7) + 1.0), 1e-9);
    // The river's deficit of 1.5 mg/l becomes oxygen content below saturation.
    EXPECT_NEAR(out.ConcO2(), 10.0 - 1.5, 1e-12);
    // The water is marked as natural runoff, not as storm volume.
    EXPECT_EQ(out.NaturalRunoff, out.Q);
    EXPECT_EQ(out.StormVolume, 0.0);
}

TEST_F(OneNaturalCatchment, WithoutADischargePointTheWaterCarriesNoLoads) {
    Start();
    aeo->Rain(5.0, run);
    const TFrachten& out = aeo->State.Current;
    ASSERT_GT(out.Q, 0.0);
    // With no discharge point above the catchment, every load stays zero.
    EXPECT_EQ(out.BSB5 + out.NH4N + out.AFS + out.CSB + out.Alk + out.TIC + out.O2, 0.0);
    EXPECT_EQ(out.NaturalRunoff, out.Q);
}

TEST_F(OneNaturalCatchment, LimitParametersStayInertAndConserveWater) {
    aeo->SetParameters(0.0, 0.0);
    aeo->AddUnit("Fels", 5.0, 0.0); // CN 0: no runoff model, no area in the run
    Start();
    const auto warnings = aeo->RunWarnings(run);
    // Three warnings, in this order: the CN 0 unit, then kB, then kD.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], "Fels: CN = 0, Teilfläche ohne Abflussbildung");
    EXPECT_EQ(warnings[1], "kB = 0: Bodenspeicher entleert sich in jedem Zeitschritt");
    EXPECT_EQ(warnings[2], "kD <= Zeitschritt: Gebietsspeicher entleert sich in jedem Zeitschritt");
    // Fels counts in the 55 ha aggregate but not in the 50 ha active area.
    EXPECT_DOUBLE_EQ(aeo->Aggregate.AE, 55.0);
    EXPECT_DOUBLE_EQ(aeo->ActiveArea(), 50.0);
    const double stored0 = aeo->StoredWater();
    for (int i = 0; i < 200; ++i) {
        // 200 steps, of which 133 bring 4 mm: every i not divisible by 3.
        StepWith(i % 3 ? 4.0 : -0.2);
        EXPECT_EQ(aeo->Reservoir, 0.0);
        for (const THRU& u : aeo->Units) {
            EXPECT_GE(u.Soil, 0.0);
            EXPECT_GE(u.Interception, 0.0);
        }
    }
    const TNaturalWaterAccount& a = aeo->Account;
    EXPECT_NEAR(a.Rain, a.Evaporation + a.Outflow + aeo->StoredWater() - stored0, 1e-9 * a.Rain);
    // Only the 133 inputs of 4 mm count as rain: 50 ha · 10 m³/(ha·mm) · 4 mm · 133.
    EXPECT_DOUBLE_EQ(a.Rain, 50.0 * 10.0 * 4.0 * 133);
}

TEST_F(OneNaturalCatchment, ReservoirBelowOneStepEmptiesWithinTheStep) {
    // kD is half a step, in days: 0.5·300/86400.
    aeo->SetParameters(2.0, 0.5 * kStep / 86400.0);
    Start();
    StepWith(10.0);
    EXPECT_EQ(aeo->Reservoir, 0.0);
    // Nothing stays in the reservoir, so outflow is exactly runoff plus percolation.
    EXPECT_NEAR(aeo->Account.Outflow, aeo->Account.Runoff + aeo->Account.Percolation, 1e-9);
}

TEST_F(OneNaturalCatchment, EventStartsFollowTheRecordedEvents) {
    Start();
    // Sets time and event flags as a run would, rains 6 mm when an event opens and −0.1 otherwise,
    // then lets AfterStep record.
    auto stepAt = [&](double time, bool opens, int recorded) {
        run.Time = time;
        run.EventOpen = opens || run.EventOpen;
        if (opens)
            run.EventStart = time;
        run.RecordedEvents = recorded;
        aeo->Rain(opens ? 6.0 : -0.1, run);
        aeo->AfterStep(run);
    };
    stepAt(1.0, true, 0);
    const double soilAtFirst = aeo->Units[1].StartState.Second;
    ASSERT_EQ(aeo->EventStarts.size(), 1u);
    stepAt(1.1, false, 0);
    // The first event closed without being recorded: the next one takes its place.
    stepAt(2.0, true, 0);
    ASSERT_EQ(aeo->EventStarts.size(), 1u);
    // The replaced start holds the soil state at the second opening, not the first.
    EXPECT_NE(aeo->Units[1].EventStarts[0].Second, soilAtFirst);
    stepAt(2.1, false, 1);
    stepAt(3.0, true, 1);
    // Once one event is recorded, the next opening adds a second start for the catchment and for
    // each unit.
    ASSERT_EQ(aeo->EventStarts.size(), 2u);
    ASSERT_EQ(aeo->Units[0].EventStarts.size(), 2u);

    const TStartCondition second = aeo->EventStarts[1];
    const TStartCondition unitSecond = aeo->Units[0].EventStarts[1];
    stepAt(3.1, false, 1);
    // Puts back the reservoir and snow of the catchment, and the interception and soil of each
    // unit, as saved at the second start.
    aeo->RestoreEvent(1);
    EXPECT_EQ(aeo->Reservoir, second.First);
    EXPECT_EQ(aeo->Snow, second.Second);
    EXPECT_EQ(aeo->Units[0].Interception, unitSecond.First);
    EXPECT_EQ(aeo->Units[0].Soil, unitSecond.Second);
}

TEST_F(OneNaturalCatchment, OnlyTheMainRunRecordsStartStates) {
    Start();
    aeo->Rain(5.0, run);
    const TStartCondition before = aeo->Units[0].StartState;
    // A side run must leave StartState untouched, even though the soil changes.
    run.IsMainRun = false;
    aeo->Rain(5.0, run);
    EXPECT_EQ(aeo->Units[0].StartState.Second, before.Second);
    EXPECT_NE(aeo->Units[0].Soil, before.Second);
}

TEST_F(OneNaturalCatchment, TableRowsRoundTrip) {
    // The catchment row holds kB and kD; the units come as separate rows.
    const ParameterRow row = aeo->TableRow(4);
    const auto units = aeo->UnitRows(4);
    TAEO copy;
    copy.AssignFromRows(row, units);
    EXPECT_EQ(copy.kB, 2.0);
    EXPECT_EQ(copy.kD, 0.5);
    ASSERT_EQ(copy.Units.size(), 2u);
    EXPECT_EQ(copy.Units[1].Bezeichnung, "Wiese");
    EXPECT_EQ(copy.Units[1].AE, 20.0);
    EXPECT_EQ(copy.Units[1].CN, 75.0);
    // Writing the copy again reproduces both tables.
    EXPECT_EQ(copy.TableRow(4), row);
    EXPECT_EQ(copy.UnitRows(4), units);
    // A new component's row holds the table defaults.
    const TAEO fresh;
    // kB and kD default to 1.0.
    EXPECT_EQ(fresh.TableRow(1), (ParameterRow{{"ID", 1}, {"kB", 1.0}, {"kD", 1.0}}));
    TAEO assigned;
    // AssignFrom copies the units as well.
    assigned.AssignFrom(*aeo);
    EXPECT_EQ(assigned.UnitRows(4), units);
}

} // namespace
} // namespace quelmo
