#include "../core/run_fixture.h"
#include "core/simulation.h"
#include "schematic/network_builder.h"
#include "script/interpreter.h"
#include "script/script_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quelmo {
namespace {

using testing::CatchmentParameters;
using testing::MLine;
using testing::RecordingOutput;

// Keeps the tank's step values: inflow, throttle, tank and clarifier overflow (l/s), storage.
class StepRecorder : public RecordingOutput {
public:
    struct Row {
        DateTime time;
        double inflow, throttle, tankOverflow, clarifierOverflow, storage;
    };
    std::vector<Row> rows;
    void Animation(DateTime t, double q, double p1, double p2, double p3, double p4,
                   double) override {
        rows.push_back({t, q, p1, p2, p3, p4});
    }
};

// A gauge and a combined catchment "A" (15 ha, half paved) draining to a 150 m³ overflow tank
// "Becken" with 20 l/s throttled and no flow towards the clarifier overflow; both overflows
// leave the system.
class ScriptedTankRun : public ::testing::Test {
protected:
    void SetUp() override {
        gauge = net.Add("REG", "R");
        catchment = net.Add("KEM", "A");
        tank = net.Add("RUB", "Becken");
        catchment->SetKUE(gauge);
        catchment->SetParent(tank);
        net.ElementOf<TKEZ>(catchment).Set(CatchmentParameters(15.0, 50, 70.0, 0.05));
        Tank().QD = 20.0;
        Tank().V = 150;
        Tank().MaxQKUE = 0.0;
        dir = std::filesystem::temp_directory_path() /
              ("quelmo_script_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    TBauwerk& Tank() { return net.ElementOf<TBauwerk>(tank); }
    void SetScript(TElement& e, std::vector<std::string> lines) {
        e.Script = std::move(lines);
        e.ScriptActive = true;
    }
    // One storm of 3 mm per five minutes for an hour on 10 June 2021.
    void ShortStorm() {
        net.ElementOf<TREG>(gauge).FileName = testing::WriteMSeries(
            dir, "r.REG", 2021, 2021, {MLine(10, 6, 2021, 10, std::vector<int>(12, 3000))});
    }
    TSimulation::Outcome RunJune(RecordingOutput& output) {
        sim = std::make_unique<TSimulation>(net.Root(), output, &observer);
        return sim->Run(ComposeDateTime(2021, 6, 1), 0.0, ComposeDateTime(2021, 6, 20), 0.0);
    }

    TCadModel model;
    NetworkBuilder net{model};
    TCadShape *gauge, *catchment, *tank;
    std::filesystem::path dir;
    testing::CountingObserver observer;
    std::unique_ptr<TSimulation> sim;
};

TEST_F(ScriptedTankRun, ScriptRunsOnceEveryStepAfterOneTrialRun) {
    ShortStorm();
    SetScript(Tank(), {"begin n := n + 1; _g := _g + 1; QD := 99 end"});
    RecordingOutput output;
    ASSERT_EQ(RunJune(output), TSimulation::Outcome::Finished);
    const TbbInterpreter& interpreter = sim->Interpreter();
    // The run's locals and globals start with what the trial run left.
    EXPECT_EQ(interpreter.Locals.Find("n")->Value.number, double(sim->Steps + 1));
    const TNET& root = net.ElementOf<TNET>(net.Root());
    EXPECT_EQ(root.Variables.Find("_G")->Value.number, double(sim->Steps + 1));
    EXPECT_EQ(Tank().QDRun, 99.0);
}

TEST_F(ScriptedTankRun, PreRunChecksNameEveryFailingScript) {
    ShortStorm();
    TCadShape* second = net.Add("RUB", "Becken 2");
    TCadShape* third = net.Add("RU", "Überlauf");
    TCadShape* fourth = net.Add("RUB", "Becken 4");
    auto& secondTank = net.ElementOf<TBauwerk>(second);
    secondTank.QD = 5.0;
    // The first script compiles and runs; its trial throttle is taken back.
    SetScript(Tank(), {"begin QD := 77 end"});
    SetScript(secondTank, {"begin x := 1 y := 2 end"});
    SetScript(net.ElementOf<TBauwerk>(third), {"begin x := INHALT('fehlt') + 1 end"});
    SetScript(net.ElementOf<TBauwerk>(fourth), {"begin while 1 do x := x + 1 end"});
    RecordingOutput output;
    ASSERT_EQ(RunJune(output), TSimulation::Outcome::ChecksFailed);
    EXPECT_FALSE(output.HasMessage("Fehler!", "Becken", script_text::kScriptInvalid));
    EXPECT_TRUE(output.HasMessage("Fehler!", "Becken 2", "Script fehlerhaft!"));
    EXPECT_TRUE(output.HasMessage("Fehler!", "Überlauf", "Script: Funktionsname / Argument"));
    EXPECT_TRUE(output.HasMessage("Fehler!", "Becken 4", "Script: Endlosschleife?"));
    EXPECT_EQ(Tank().QDRun, 20.0);
    EXPECT_EQ(secondTank.PreparedScript.size(), 1u) << "what compiled before the error";
}

TEST_F(ScriptedTankRun, InactiveScriptIsNeitherCheckedNorRun) {
    ShortStorm();
    Tank().Script = {"begin x := ; end"};
    Tank().ScriptActive = false;
    RecordingOutput output;
    ASSERT_EQ(RunJune(output), TSimulation::Outcome::Finished);
    EXPECT_EQ(sim->Interpreter().Locals.Count(), 0);
}

TEST_F(ScriptedTankRun, EndlessLoopInAStepEndsTheRunWithItsRow) {
    // Loops only while it rains hard, so the trial run before the steps passes.
    ShortStorm();
    SetScript(Tank(), {"begin", "  if ZUFLUSS(SELF) > 30 then", "    repeat x := x + 1 until x < 0",
                       "end"});
    RecordingOutput output;
    ASSERT_EQ(RunJune(output), TSimulation::Outcome::ScriptFailed);
    EXPECT_TRUE(output.HasMessage("Fehler!", "Becken", "Script: Endlosschleife?"));
    ASSERT_FALSE(output.report.empty());
    EXPECT_EQ(output.report.back().s1, "Abbruch!");
    // It stopped in the storm's hour, after a million lines of the one step.
    EXPECT_GE(sim->Time, ComposeDateTime(2021, 6, 10, 10));
    EXPECT_LE(sim->Time, ComposeDateTime(2021, 6, 10, 11));
    EXPECT_GE(sim->Interpreter().Locals.Find("x")->Value.number, 333333.0);
    ASSERT_FALSE(observer.notes.empty());
    EXPECT_EQ(observer.notes.back(), "Becken\nScript: Endlosschleife?");
}

TEST_F(ScriptedTankRun, FailingScriptInAStepEndsTheRun) {
    ShortStorm();
    SetScript(Tank(), {"begin if ZUFLUSS(SELF) > 30 then QD := INHALT('Fehlt') end"});
    RecordingOutput output;
    ASSERT_EQ(RunJune(output), TSimulation::Outcome::ScriptFailed);
    EXPECT_TRUE(output.HasMessage("Fehler!", "Becken", "Script: Funktionsname / Argument"));
}

// The tank by hand: each step, the throttle volume is the mean of the flow before the script and
// the flow it set (both 20 l/s without a script); what exceeds the volume after throttling
// spills.
struct HandTank {
    double volume;     // m³
    double stepM3;     // m³ per step of 1 l/s
    double storage;    // m³
    double flowBefore; // l/s
    double throttled = 0.0;
    double spilled = 0.0;

    void Step(double inflow, double flowAfter) {
        const double f = (flowBefore + flowAfter) / 2.0 * stepM3;
        flowBefore = flowAfter;
        const double spill = std::max(inflow - f - volume + storage, 0.0);
        storage += inflow - spill;
        const double drawn = std::min(storage, f);
        storage -= drawn;
        const double excess = std::max(storage - volume, 0.0);
        storage -= excess;
        throttled = drawn;
        spilled = spill + excess;
    }
};

// The steps of the largest overflow event of a run: overflowing steps at most an hour apart.
std::pair<std::size_t, std::size_t> LargestOverflowEvent(const std::vector<StepRecorder::Row>& rows,
                                                         std::size_t stepsPerHour) {
    std::pair<std::size_t, std::size_t> largest{0, 0}, current{0, 0};
    double largestVolume = 0.0, volume = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double q = rows[i].tankOverflow + rows[i].clarifierOverflow;
        if (q <= 0.0)
            continue;
        if (volume == 0.0 || i > current.second + stepsPerHour) {
            current = {i, i};
            volume = 0.0;
        }
        current.second = i;
        volume += q;
        if (volume > largestVolume) {
            largestVolume = volume;
            largest = {current.first, current.second + 1};
        }
    }
    return largest;
}

TEST_F(ScriptedTankRun, RaisedThrottleDuringRainLowersTheYearsOverflow) {
    // A year of measured rain, once with the configured 20 l/s and once with a script that
    // throttles 40 l/s in steps with more than 30 l/s inflow.
    net.ElementOf<TREG>(gauge).FileName = testing::GoerlitzSeries();
    const DateTime from = ComposeDateTime(2016, 1, 1);
    const DateTime to = ComposeDateTime(2017, 1, 1);
    auto overflow = [&] { return Tank().KUEOut.State.Total.Q + Tank().BUEOut.State.Total.Q; };
    StepRecorder plain, scripted;
    TSimulation plainRun(net.Root(), plain);
    ASSERT_EQ(plainRun.Run(from, 0.0, to, 0.0, &Tank()), TSimulation::Outcome::Finished);
    const double plainOverflow = overflow();

    SetScript(Tank(), {"begin", "  if ZUFLUSS(SELF) > 30 then QD := 40 else QD := 20", "end"});
    TSimulation scriptRun(net.Root(), scripted);
    ASSERT_EQ(scriptRun.Run(from, 0.0, to, 0.0, &Tank()), TSimulation::Outcome::Finished);
    const double scriptOverflow = overflow();

    // The tank does not act upstream: both runs see the same inflows.
    ASSERT_EQ(plain.rows.size(), scripted.rows.size());
    for (std::size_t i = 0; i < plain.rows.size(); ++i)
        ASSERT_EQ(plain.rows[i].inflow, scripted.rows[i].inflow) << i;
    const double w = scriptRun.StepVolume;
    auto flowAfter = [&](std::size_t i) { return plain.rows[i].inflow > 30.0 ? 40.0 : 20.0; };

    // Over the year, from the empty tank.
    HandTank plainHand{150.0, w, 0.0, 20.0}, scriptHand{150.0, w, 0.0, 20.0};
    double plainByHand = 0.0, scriptByHand = 0.0;
    double raisedPlain = 0.0, raisedScript = 0.0;
    for (std::size_t i = 0; i < plain.rows.size(); ++i) {
        plainHand.Step(plain.rows[i].inflow * w, 20.0);
        scriptHand.Step(plain.rows[i].inflow * w, flowAfter(i));
        if (plain.rows[i].time >= from && plain.rows[i].time < to) {
            plainByHand += plainHand.spilled;
            scriptByHand += scriptHand.spilled;
        }
        if (flowAfter(i) > 20.0) {
            raisedPlain += plain.rows[i].throttle * w;
            raisedScript += scripted.rows[i].throttle * w;
        }
    }
    EXPECT_GT(raisedScript, raisedPlain) << "throttles more while it rains";
    EXPECT_NEAR(plainOverflow, plainByHand, 1e-6 * plainOverflow);
    EXPECT_NEAR(scriptOverflow, scriptByHand, 1e-6 * plainOverflow);
    EXPECT_LT(scriptOverflow, plainOverflow);

    // The largest event by hand, from what the tanks held before it.
    const auto [begin, end] =
        LargestOverflowEvent(plain.rows, std::size_t(3600 / scriptRun.StepSeconds));
    ASSERT_GT(begin, 0u);
    HandTank p{150.0, w, plain.rows[begin - 1].storage, 20.0};
    HandTank s{150.0, w, scripted.rows[begin - 1].storage, flowAfter(begin - 1)};
    double plainEvent = 0.0, scriptEvent = 0.0, plainEventByHand = 0.0, scriptEventByHand = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        p.Step(plain.rows[i].inflow * w, 20.0);
        s.Step(plain.rows[i].inflow * w, flowAfter(i));
        plainEventByHand += p.spilled;
        scriptEventByHand += s.spilled;
        plainEvent += (plain.rows[i].tankOverflow + plain.rows[i].clarifierOverflow) * w;
        scriptEvent += (scripted.rows[i].tankOverflow + scripted.rows[i].clarifierOverflow) * w;
    }
    EXPECT_GT(plainEventByHand - scriptEventByHand, 0.0);
    EXPECT_NEAR(plainEvent - scriptEvent, plainEventByHand - scriptEventByHand,
                1e-6 * plainEventByHand);
}

} // namespace
} // namespace quelmo
