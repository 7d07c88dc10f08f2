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

// The throttle's hand rule for one step of the tank, in m³: what the step throttles and spills
// given the inflow In, the storage S before it and the throttle volume f.
struct TankStep {
    double throttle = 0.0;
    double overflow = 0.0;
};
TankStep HandStep(double in, double& s, double f, double volume) {
    TankStep r;
    const double spill = std::max(in - f - volume + s, 0.0);
    s += in - spill;
    r.throttle = std::min(s, f);
    s -= r.throttle;
    const double excess = std::max(s - volume, 0.0);
    s -= excess;
    r.overflow = spill + excess;
    return r;
}

TEST_F(ScriptedTankRun, RaisedThrottleDuringRainLowersTheYearsOverflow) {
    // A year of measured rain, once with the configured 20 l/s and once with a script that
    // throttles 40 l/s while more than 30 l/s flow in.
    net.ElementOf<TREG>(gauge).FileName = testing::GoerlitzSeries();
    const DateTime from = ComposeDateTime(2016, 1, 1);
    const DateTime to = ComposeDateTime(2017, 1, 1);
    StepRecorder plain, scripted;
    TSimulation plainRun(net.Root(), plain);
    ASSERT_EQ(plainRun.Run(from, 0.0, to, 0.0, &Tank()), TSimulation::Outcome::Finished);
    const double plainOverflow = Tank().KUEOut.State.Total.Q + Tank().BUEOut.State.Total.Q;
    const double plainThrottle = Tank().Throttle.Total.Q;

    SetScript(Tank(), {"begin", "  if ZUFLUSS(SELF) > 30 then QD := 40 else QD := 20", "end"});
    TSimulation scriptRun(net.Root(), scripted);
    ASSERT_EQ(scriptRun.Run(from, 0.0, to, 0.0, &Tank()), TSimulation::Outcome::Finished);
    const double scriptOverflow = Tank().KUEOut.State.Total.Q + Tank().BUEOut.State.Total.Q;
    const double scriptThrottle = Tank().Throttle.Total.Q;

    // The tank does not act upstream: both runs see the same inflows.
    ASSERT_EQ(plain.rows.size(), scripted.rows.size());
    const double w = scriptRun.StepVolume;
    const double perStep = 1.0 / scriptRun.StepVolume;
    for (std::size_t i = 0; i < plain.rows.size(); ++i)
        ASSERT_EQ(plain.rows[i].inflow, scripted.rows[i].inflow) << i;

    // Hand rule over every step from the empty tank: the script's flow of the step counts half,
    // the flow it set a step before the other half.
    double sPlain = 0.0, sScript = 0.0, qBefore = 20.0;
    double handPlain = 0.0, handScript = 0.0, raisedPlain = 0.0, raisedScript = 0.0;
    // The event with the most overflow, by hand and as run.
    std::size_t worstStart = 0, worstEnd = 0;
    double eventPlain = 0.0, eventScript = 0.0, worst = 0.0;
    std::size_t eventStart = 0;
    for (std::size_t i = 0; i < plain.rows.size(); ++i) {
        const double in = plain.rows[i].inflow * w;
        const double qAfter = in * 1000.0 / scriptRun.StepSeconds > 30.0 ? 40.0 : 20.0;
        const TankStep p = HandStep(in, sPlain, 20.0 * w, 150.0);
        const TankStep s = HandStep(in, sScript, (qBefore + qAfter) / 2.0 * w, 150.0);
        qBefore = qAfter;
        const bool counted = plain.rows[i].time >= from && plain.rows[i].time < to;
        if (counted) {
            handPlain += p.overflow;
            handScript += s.overflow;
        }
        if (qAfter > 20.0) {
            raisedPlain += plain.rows[i].throttle * w;
            raisedScript += scripted.rows[i].throttle * w;
        }
        EXPECT_NEAR(s.throttle, scripted.rows[i].throttle * w, 1e-6) << i;
        // Events of overflow in the plain run, split by a dry hour.
        const double overflowStep = (plain.rows[i].tankOverflow + plain.rows[i].clarifierOverflow);
        if (overflowStep > 0.0) {
            if (eventPlain == 0.0 && eventScript == 0.0)
                eventStart = i;
            eventPlain += overflowStep * w;
            eventScript += (scripted.rows[i].tankOverflow + scripted.rows[i].clarifierOverflow) * w;
        } else if (i > eventStart + 12 && (eventPlain > 0.0 || eventScript > 0.0)) {
            if (eventPlain > worst) {
                worst = eventPlain;
                worstStart = eventStart;
                worstEnd = i;
            }
            eventPlain = eventScript = 0.0;
        }
    }
    (void)perStep;
    ASSERT_GT(worst, 0.0);

    EXPECT_GT(raisedScript, raisedPlain) << "throttles more while it rains";
    EXPECT_LT(scriptOverflow, plainOverflow);
    EXPECT_GT(scriptThrottle, plainThrottle);
    EXPECT_NEAR(plainOverflow, handPlain, 1e-6 * plainOverflow);
    EXPECT_NEAR(scriptOverflow, handScript, 1e-6 * plainOverflow);
    EXPECT_NEAR(plainOverflow - scriptOverflow, handPlain - handScript, 1e-6 * plainOverflow);

    // One event by hand: from the storage both runs held before it, the hand rule gives the
    // overflow each run spilled in it.
    double sP = worstStart > 0 ? plain.rows[worstStart - 1].storage : 0.0;
    double sS = worstStart > 0 ? scripted.rows[worstStart - 1].storage : 0.0;
    double q0 =
        worstStart > 0 &&
                scripted.rows[worstStart - 1].inflow * w * 1000.0 / scriptRun.StepSeconds > 30.0
            ? 40.0
            : 20.0;
    double byHandPlain = 0.0, byHandScript = 0.0, runPlain = 0.0, runScript = 0.0;
    for (std::size_t i = worstStart; i < worstEnd; ++i) {
        const double in = plain.rows[i].inflow * w;
        const double q1 = in * 1000.0 / scriptRun.StepSeconds > 30.0 ? 40.0 : 20.0;
        byHandPlain += HandStep(in, sP, 20.0 * w, 150.0).overflow;
        byHandScript += HandStep(in, sS, (q0 + q1) / 2.0 * w, 150.0).overflow;
        q0 = q1;
        runPlain += (plain.rows[i].tankOverflow + plain.rows[i].clarifierOverflow) * w;
        runScript += (scripted.rows[i].tankOverflow + scripted.rows[i].clarifierOverflow) * w;
    }
    EXPECT_GT(byHandPlain - byHandScript, 0.0);
    EXPECT_NEAR(runPlain - runScript, byHandPlain - byHandScript, 1e-6 * byHandPlain);
}

} // namespace
} // namespace quelmo
