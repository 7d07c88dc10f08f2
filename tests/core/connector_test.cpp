/*
 * Tests TCON in a two-element HandNetwork where connector C passes water to a sink D. Each Step
 * adds the input to the connector's current state, lets the connector pass on what is due, reads
 * and clears what reached the sink, and finishes the connector's step. Start must set the flow
 * time, reset the network and rebuild the delay line, in that order, because the line length
 * depends on the run's step. The cases check that a pulse arrives whole after the rounded delay,
 * that a train keeps its order, that a tiny tail leaves with the main flow, and the summary,
 * export and assignment of TCON.
 */
#include "hand_network.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace quelmo {
namespace {

using testing::HandNetwork;

constexpr double kTolerance = 1e-9;

// Compares every load and every bookkeeping field, so a delay that dropped StormVolume, Duration
// or Stat3 fails too.
void ExpectSameWater(const TFrachten& actual, const TFrachten& expected) {
    EXPECT_NEAR(actual.Q, expected.Q, kTolerance);
    EXPECT_NEAR(actual.BSB5, expected.BSB5, kTolerance);
    EXPECT_NEAR(actual.NH4N, expected.NH4N, kTolerance);
    EXPECT_NEAR(actual.AFS, expected.AFS, kTolerance);
    EXPECT_NEAR(actual.CSB, expected.CSB, kTolerance);
    EXPECT_NEAR(actual.Alk, expected.Alk, kTolerance);
    EXPECT_NEAR(actual.TIC, expected.TIC, kTolerance);
    EXPECT_NEAR(actual.PH(), expected.PH(), kTolerance);
    EXPECT_NEAR(actual.O2, expected.O2, kTolerance);
    EXPECT_NEAR(actual.StormVolume, expected.StormVolume, kTolerance);
    EXPECT_NEAR(actual.SewageVolume, expected.SewageVolume, kTolerance);
    EXPECT_NEAR(actual.Duration, expected.Duration, kTolerance);
    EXPECT_NEAR(actual.Inflow, expected.Inflow, kTolerance);
    EXPECT_NEAR(actual.Stat3, expected.Stat3, kTolerance);
}

// C -> D -> root.
class ConnectorToSink : public HandNetwork {
protected:
    // The sink is added first so that the connector can be given it as its downstream element.
    ConnectorToSink() : sink(Add("KEM", "D")), con(Add<TCON>("CON", "C", &sink)) {}

    void Start(double flowTime) {
        con.SetFlowTime(flowTime);
        ResetAll();
        // Sizes the delay line from the flow time and the current step.
        con.ResetDelay(run_);
    }
    // One step with `in` entering the connector; returns what reached D.
    TFrachten Step(const TFrachten& in) {
        in.AccumulateInto(con.State.Current);
        con.Step(run_);
        TFrachten out = sink.State.Current;
        // Cleared so that each Step returns only that step's arrival.
        sink.State.Current.Clear();
        // Runs after the sink is read, so the output of this step is not mixed into the next.
        con.FinishStep();
        return out;
    }

    TElement& sink;
    TCON& con;
};

struct DelayCase {
    const char* name;
    double stepMinutes;
    double flowTime; // minutes
    std::size_t steps;
};

// Names each row by flow time and step in gtest output.
void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << "TF " << c.flowTime << " min at " << c.stepMinutes << "-minute steps";
}

class ConnectorDelay : public ConnectorToSink, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(ConnectorDelay, PulseLeavesWholeAfterTheFlowTimeOnTheStepGrid) {
    const DelayCase c = GetParam();
    run_.SetStep(c.stepMinutes);
    run_.Recording = true;
    Start(c.flowTime);
    ASSERT_EQ(con.DelaySteps(), c.steps);

    TFrachten pulse = Water(10);
    pulse.StormVolume = 6;
    pulse.SewageVolume = 4;
    pulse.Duration = 0.25;
    pulse.Inflow = 10;
    pulse.Stat3 = 2;
    const TFrachten none;
    for (std::size_t k = 0; k <= c.steps + 2; ++k) {
        SCOPED_TRACE(k);
        const TFrachten out = Step(k == 0 ? pulse : none);
        // Nothing arrives before or after step c.steps, and at that step everything arrives at
        // once.
        ExpectSameWater(out, k == c.steps ? pulse : none);
        // The waiting storm volume stays in the line until the pulse leaves.
        EXPECT_NEAR(con.DelayedStormVolume(), k < c.steps ? 6.0 : 0.0, kTolerance);
    }
    // The yearly total counts the pulse exactly once.
    ExpectSameWater(con.State.Year, pulse);
}

// The delay is TF / step rounded to the nearest step, halves to even. TF / step is 2.4, 0.5
// (shorter than a step), 1.5, 3.5, 2.5 and 0.
INSTANTIATE_TEST_SUITE_P(FlowTimes, ConnectorDelay,
                         ::testing::Values(DelayCase{"TF12min_Step5min", 5, 12, 2},
                                           DelayCase{"TF2_5min_Step5min", 5, 2.5, 0},
                                           DelayCase{"TF7_5min_Step5min", 5, 7.5, 2},
                                           DelayCase{"TF17_5min_Step5min", 5, 17.5, 4},
                                           DelayCase{"TF2_5min_Step1min", 1, 2.5, 2},
                                           DelayCase{"TF0_Step5min", 5, 0, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ConnectorToSink, TrainOfInflowsKeepsItsOrderAndVolume) {
    Start(12);
    const std::vector<double> in = {1, 2, 3, 4, 0, 0, 0, 0};
    std::vector<double> out;
    double bsb5 = 0;
    for (double q : in) {
        const TFrachten o = Step(Water(q));
        out.push_back(o.Q);
        bsb5 += o.BSB5;
    }
    const std::vector<double> expected = {0, 0, 1, 2, 3, 4, 0, 0};
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t k = 0; k < out.size(); ++k)
        EXPECT_NEAR(out[k], expected[k], kTolerance) << k;
    // Water carries 200 g of BSB5 per m³ (1000 for 5 m³ below), and all 10 m³ pass.
    EXPECT_NEAR(bsb5, 200 * 10, kTolerance);
}

TEST_F(ConnectorToSink, TailBelowTheThresholdLeavesWithTheStepsOutflow) {
    Start(12); // two steps
    const std::vector<double> in = {5, 3e-10, 0, 0};
    std::vector<double> out;
    for (double q : in)
        out.push_back(Step(Water(q)).Q);
    // The 3e-10 m³ left behind when the 5 m³ leave go with them; then the line is empty.
    EXPECT_EQ(out[0] + out[1], 0.0);
    EXPECT_EQ(out[2], 5 + 3e-10);
    EXPECT_EQ(out[3], 0.0);
    EXPECT_EQ(con.DelayedStormVolume(), 0.0);
}

TEST_F(ConnectorToSink, RunStartRebuildsTheLineAndPassesWaitingWaterOn) {
    Start(12);
    Step(Water(3));
    EXPECT_EQ(con.DelaySteps(), 2u);

    con.ResetForRun();
    // ResetForRun empties the line completely.
    EXPECT_EQ(con.DelaySteps(), 0u);
    EXPECT_EQ(con.DelayedStormVolume(), 0.0);

    con.State.Current = Water(5);
    run_.SetStep(1);
    con.ResetDelay(run_);
    // At 1-minute steps the 12 minutes give 12 steps, and water waiting in the connector goes on
    // to the sink at once.
    EXPECT_EQ(con.DelaySteps(), 12u);
    EXPECT_EQ(con.State.Current.Q, 0.0);
    EXPECT_NEAR(sink.State.Current.Q, 5, kTolerance);
    EXPECT_NEAR(sink.State.Current.BSB5, 1000, kTolerance);
}

TEST(Connector, SummaryAddsTheFlowTimeAndKeepsTheAccumulatorsAreas) {
    TElement acc;
    acc.Summary.E = 100;
    acc.Summary.TF = 10;
    acc.Summary.LTF = 20;
    acc.Summary.Au = 3;
    acc.Summary.SumAEM3 = 5;
    acc.Summary.SumAuM3 = 2;
    acc.Cases.Item(4).Q = 7;
    TCON con;
    con.SetFlowTime(12);
    con.Summarize(acc);
    EXPECT_EQ(con.Summary.E, 100);
    // The connector's 12 minutes are added to TF 10 and LTF 20; all other figures pass unchanged.
    EXPECT_EQ(con.Summary.TF, 22);
    EXPECT_EQ(con.Summary.LTF, 32);
    EXPECT_EQ(con.Summary.Au, 3);
    EXPECT_EQ(con.Summary.SumAEM3, 5);
    EXPECT_EQ(con.Summary.SumAuM3, 2);
    EXPECT_EQ(con.Cases.Item(4).Q, 7);
}

TEST(Connector, ExportAndAssign) {
    TCON a;
    a.SetFlowTime(12.5);
    a.Memo = {"Sammler"};
    EXPECT_EQ(a.ExportHeader("\t"), "ELEMENT\tTF");
    // Export uses the decimal comma.
    EXPECT_EQ(a.ExportValues("\t"), "12,5");

    TCON b;
    b.AssignFrom(a);
    EXPECT_EQ(b.TF, 12.5);
    EXPECT_EQ(b.Memo, a.Memo);
}

} // namespace
} // namespace quelmo
