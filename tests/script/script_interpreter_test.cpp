/*
 * Tests the script interpreter on the small drawing that ScriptedTank builds (catchment, tank,
 * settlement area). It checks where variables live: locals sit on the interpreter and are cleared
 * by any preparation, while names starting with an underscore are stored upper-cased on the root
 * element. It also checks that QD and DKZ change only a structure's run throttle, and that flow
 * functions depend on the processing order and step length. A step failure is kept until the next
 * Bind. ThrottleCurve reading is tested from a table of cases, and a structure's step is tested
 * for averaging the throttle before and after the script.
 */
#include "../core/structure_test_network.h"
#include "script/throttle_curve.h"
#include "script_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quelmo {
namespace {

using testing::ScriptedTank;
using Outcome = TbbInterpreter::Outcome;

// Formats a local in the German format, where 12.5 reads "12,5". A missing name gives a marker
// text instead of failing, so tests can compare it like any value.
std::string LocalText(TbbInterpreter& interpreter, std::string_view name) {
    const TbbVariable* v = interpreter.Locals.Find(name);
    return v ? ScriptText(v->Value, GermanFormat()) : "<fehlt>";
}

TEST(ScriptBindings, GlobalsAreSharedByTheScriptsOfOneDrawing) {
    // The same script on two elements counts twice per step in one global variable.
    ScriptedTank net;
    ASSERT_TRUE(net.Prepare({"begin _n := _n + 1 end"}).empty());
    // Both elements use one prepared line list, so every run adds to the same global.
    net.Catchment().PreparedScript = net.Tank().PreparedScript;
    for (int step = 0; step < 3; ++step) {
        ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
        ASSERT_EQ(net.RunOn(net.Catchment()), Outcome::Done);
    }
    const TbbVariable* n = net.Net().Variables.Find("_N");
    ASSERT_NE(n, nullptr);
    // Three steps on two elements give 3 × 2 = 6.
    EXPECT_EQ(n->Value.number, 6.0);
    // The global created no local.
    EXPECT_EQ(net.interpreter.Locals.Count(), 0);

    // The run clears them at its start.
    net.Net().ResetForRun();
    EXPECT_EQ(net.Net().Variables.Count(), 0);
    ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
    // The cleared variable reads 0 again, so one increment gives 1.
    EXPECT_EQ(net.Net().Variables.Find("_N")->Value.number, 1.0);
}

TEST(ScriptBindings, PreparingAnyScriptClearsTheLocals) {
    ScriptedTank net;
    ASSERT_TRUE(net.Prepare({"begin x := x + 1 end"}).empty());
    for (int step = 0; step < 3; ++step)
        ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
    // x reads 0 when first used, so three runs leave 3.
    EXPECT_EQ(LocalText(net.interpreter, "x"), "3");

    std::vector<std::string> other, errors;
    // Preparing an unrelated script into a separate list still clears the interpreter's locals.
    net.interpreter.PrepareScript({"begin y := 1 end"}, other, errors);
    EXPECT_EQ(net.interpreter.Locals.Count(), 0);
    // The tank's compiled script reads the new, empty list.
    ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
    // x starts again from 0 and gives 1, not 4.
    EXPECT_EQ(LocalText(net.interpreter, "x"), "1");
}

TEST(ScriptBindings, ThrottleTargetsActOnStructuresOnly) {
    ScriptedTank net;
    net.Catchment().State.Current.Q = 30.0;
    ASSERT_TRUE(net.Prepare({"begin QD := 20; DKZ := '0,10,100,30'; x := QD(SELF) end"}).empty());
    net.Catchment().PreparedScript = net.Tank().PreparedScript;
    // The catchment is no structure, so QD and DKZ change no throttle and QD(SELF) reads 0 there.
    EXPECT_EQ(net.RunOn(net.Catchment()), Outcome::Done);
    EXPECT_EQ(net.Tank().QDRun, 10.0);
    EXPECT_EQ(LocalText(net.interpreter, "x"), "0");
    EXPECT_EQ(net.interpreter.Locals.Find("QD"), nullptr) << "a target stores nothing";
    EXPECT_EQ(net.interpreter.Locals.Find("DKZ"), nullptr);
}

TEST(ScriptBindings, UnreadableThrottleValueFailsTheRun) {
    ScriptedTank net;
    // 'viel' cannot be read as a number. Preparation passes, but the assignment fails when run and
    // QDRun keeps its 10 l/s.
    ASSERT_TRUE(net.Prepare({"begin QD := 'viel' end"}).empty());
    EXPECT_EQ(net.RunOn(net.Tank()), Outcome::Failed);
    EXPECT_EQ(net.Tank().QDRun, 10.0);
}

TEST(ScriptBindings, InflowOfAnElementDependsOnWhetherItHasSteppedYet) {
    // Order: Netz, Becken 1, settlement area. A 300 s step: 1 m³ is 10/3 l/s.
    ScriptedTank net;
    net.Catchment().State.Current.Q = 3.0;
    net.Catchment().Production.Current.Q = 1.2;
    net.Tank().Throttle.Current.Q = 1.5;
    net.Net().State.Current.Q = 9.0;
    net.Net().State.Carry = 0.6;
    ASSERT_TRUE(
        net.Prepare({"begin a := ZUFLUSS('Netz'); b := ABFLUSS('Netz');",
                     "c := ZUFLUSS('geschlossenes Siedlungsgebiet');",
                     "d := ABFLUSS('geschlossenes Siedlungsgebiet'); e := ABFLUSS(SELF)", "end"})
            .empty());
    ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
    const double perM3 = 1000.0 / 300.0;
    auto value = [&](const char* name) { return net.interpreter.Locals.Find(name)->Value.number; };
    // ZUFLUSS of the catchment subtracts its own production: (3 − 1.2) m³ = 1.8 m³ = 6 l/s.
    EXPECT_NEAR(value("a"), (3.0 - 1.2) * perM3, 1e-12) << "without the catchment's own runoff";
    // ABFLUSS reads the whole state: 3 m³ = 10 l/s.
    EXPECT_NEAR(value("b"), 3.0 * perM3, 1e-12);
    // The root has not stepped when the tank runs, so both its flows read Carry, the previous
    // step's 0.6 m³ = 2 l/s.
    EXPECT_NEAR(value("c"), 0.6 * perM3, 1e-12) << "the root steps later: last step's";
    EXPECT_NEAR(value("d"), 0.6 * perM3, 1e-12);
    // The tank's own outflow is its throttle: 1.5 m³ = 5 l/s.
    EXPECT_NEAR(value("e"), 1.5 * perM3, 1e-12);

    // Run on the root, everything has stepped: the current step's.
    net.Net().PreparedScript = net.Tank().PreparedScript;
    ASSERT_EQ(net.RunOn(net.Net()), Outcome::Done);
    // 9 m³ over 300 s is 30 l/s.
    EXPECT_NEAR(value("c"), 9.0 * perM3, 1e-12);
}

TEST(ScriptBindings, FlowsReadZeroWithoutAStep) {
    // Outside a run the step is 0 s: no flow, and a curve over the inflow takes its first y.
    ScriptedTank net;
    // Binding with no run and no drawing makes the step 0 s long.
    net.interpreter.Bind(nullptr, nullptr, {});
    net.Tank().State.Current.Q = 30.0;
    ASSERT_TRUE(net.Prepare({"begin z := ZUFLUSS(SELF); DKZ := '0,10,100,30' end"}).empty());
    ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
    EXPECT_EQ(LocalText(net.interpreter, "z"), "0");
    // The curve '0,10,100,30' at x = 0 gives 10 l/s, the same as the configured throttle.
    EXPECT_EQ(net.Tank().QDRun, 10.0);
    // Without a bound drawing, names are found in the running element's drawing.
    ASSERT_TRUE(net.Prepare({"begin v := VOLUMEN('Becken 1'); _g := 1 end"}).empty());
    ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
    EXPECT_EQ(LocalText(net.interpreter, "v"), "100");
    // The global still lands on the root of the running element's drawing.
    EXPECT_NE(net.Net().Variables.Find("_G"), nullptr);
}

TEST(ScriptBindings, ElementFunctionAnswersAsText) {
    ScriptedTank net;
    net.Tank().Storage.Current.Q = 12.5;
    net.interpreter.RunElement = &net.Tank();
    // Function names and SELF match without regard to case, and numbers come back in the German
    // format.
    EXPECT_EQ(net.interpreter.ElementFunction("INHALT", "Becken 1"), "12,5");
    EXPECT_EQ(net.interpreter.ElementFunction("inhalt", "self"), "12,5");
    // An unknown element answers "NULL" and an unknown function the empty text. VOLUMEN on the
    // catchment reads 0.
    EXPECT_EQ(net.interpreter.ElementFunction("INHALT", "nicht da"), "NULL");
    EXPECT_EQ(net.interpreter.ElementFunction("VOLUMEN", "Netz"), "0");
    EXPECT_EQ(net.interpreter.ElementFunction("GIBTESNICHT", "Netz"), "");
}

TEST(ScriptBindings, ElementResultsAddAsNumbers) {
    // Two element answers add up; as texts they would be joined.
    ScriptedTank net;
    net.Tank().Storage.Current.Q = 12.5;
    ASSERT_TRUE(net.Prepare({"begin s := INHALT(SELF) + INHALT('Becken 1');",
                             "g := INHALT(SELF) > VOLUMEN(SELF) / 10 end"})
                    .empty());
    ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
    // 12.5 + 12.5 = 25, and 12.5 > 100 / 10 is true, stored as 1.
    EXPECT_EQ(LocalText(net.interpreter, "s"), "25");
    EXPECT_EQ(LocalText(net.interpreter, "g"), "1");
}

TEST(ScriptBindings, ShowHandsItsTextOnAndKeepsTheValue) {
    ScriptedTank net;
    std::vector<std::string> shown;
    net.interpreter.OnShow = [&](const std::string& t) { shown.push_back(t); };
    // SHOW passes its argument's text to OnShow and returns the value, so 2.5 * 2 stores 5.
    ASSERT_TRUE(net.Prepare({"begin x := SHOW(2.5) * 2; SHOW('fertig') end"}).empty());
    ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
    EXPECT_EQ(shown, (std::vector<std::string>{"2,5", "fertig"}));
    EXPECT_EQ(LocalText(net.interpreter, "x"), "5");
}

TEST(ScriptBindings, ChangedPreparedLinesAreCompiledAgain) {
    ScriptedTank net;
    ASSERT_TRUE(net.Prepare({"begin QD := 20 end"}).empty());
    ASSERT_EQ(net.RunOn(net.Tank()), Outcome::Done);
    EXPECT_EQ(net.Tank().QDRun, 20.0);
    // Lines handed over from elsewhere, not through the interpreter.
    std::vector<std::string> copy, errors;
    net.interpreter.PrepareScript({"begin QD := 35 end"}, copy, errors);
    // The lines are swapped in behind the interpreter's back. RunScript must see that they differ
    // from what it compiled and apply 35, not the earlier 20.
    net.Tank().PreparedScript = copy;
    net.interpreter.RunScript(net.Tank());
    EXPECT_EQ(net.Tank().QDRun, 35.0);
}

TEST(ScriptBindings, StepFailureIsKeptUntilTheNextBind) {
    ScriptedTank net;
    ASSERT_TRUE(
        net.Prepare({"begin x := x + 1; if x > 1 then y := INHALT('weg') * 2 end"}).empty());
    net.interpreter.RunScript(net.Tank());
    EXPECT_EQ(net.interpreter.RunFailure().element, nullptr);
    net.interpreter.RunScript(net.Tank());
    EXPECT_EQ(net.interpreter.RunFailure().element, &net.Tank());
    EXPECT_EQ(net.interpreter.RunFailure().outcome, Outcome::Failed);
    // Nothing runs after a failure.
    net.interpreter.RunScript(net.Tank());
    // Had the third run executed, x would read 3.
    EXPECT_EQ(LocalText(net.interpreter, "x"), "2");
    // Bind clears the recorded failure.
    net.Bind();
    EXPECT_EQ(net.interpreter.RunFailure().element, nullptr);
}

TEST(ScriptBindings, VariablesListSortedWithoutRegardToCase) {
    TbbVariables v;
    v.SetValue("beta", ScriptValue::Float(2.0));
    v.SetValue("Alpha", ScriptValue::Text("a"));
    // Names match without case: BETA overwrites beta's value but keeps the first spelling.
    v.SetValue("BETA", ScriptValue::Float(3.0));
    EXPECT_EQ(v.GetValue("gamma").kind, ScriptKind::Integer) << "created with 0 when read";
    ASSERT_EQ(v.Count(), 3);
    EXPECT_EQ(v.NameAt(0), "Alpha");
    EXPECT_EQ(v.NameAt(1), "beta");
    EXPECT_EQ(v.ValueAt(1).number, 3.0);
    EXPECT_EQ(v.NameAt(2), "gamma");
    // Indexes outside 0 to Count − 1 give an Integer 0 instead of failing.
    EXPECT_EQ(v.ValueAt(7).kind, ScriptKind::Integer);
    EXPECT_EQ(v.ValueAt(-1).number, 0.0);
}

struct CurveCase {
    const char* name;
    const char* curve;
    double x;
    bool found;
    double y;
};

// The curve text holds x,y pairs. At interpolates linearly between them and clamps below the first
// and beyond the last x. It fails only when an item it needs is unreadable: at 150, 30 + 50/100 ×
// 30 = 45. With "0,10,100,30,5" at 200, the trailing 5 is an x without a y, and it is needed.
TEST(ThrottleCurve, ReadsAsFarAsTheFlowNeeds) {
    const CurveCase cases[] = {
        {"halfway", "0,10,100,30", 50.0, true, 20.0},
        {"below the first x", "0,10,100,30", -5.0, true, 10.0},
        {"beyond the last x", "0,10,100,30", 150.0, true, 30.0},
        {"on a point", "0,10,100,30,200,60", 100.0, true, 30.0},
        {"second segment", "0,10,100,30,200,60", 150.0, true, 45.0},
        {"blanks around numbers", " 0 , 10 , 100 , 30 ", 25.0, true, 15.0},
        {"missing y", "0,10,100", 50.0, false, 0.0},
        {"missing y, not needed", "0,10,100", -1.0, true, 10.0},
        {"letter", "0,10,x,30", 50.0, false, 0.0},
        {"empty item", "0,10,,30", 50.0, false, 0.0},
        {"empty text", "", 0.0, false, 0.0},
        {"decimal comma is no number", "0,10,100,30,5", 200.0, false, 0.0},
        {"same x twice", "0,10,0,30", 0.0, true, 10.0},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // y is only checked when the curve reports a value found.
        double y = -1.0;
        EXPECT_EQ(ThrottleCurve::Read(c.curve).At(c.x, y), c.found);
        if (c.found) {
            EXPECT_NEAR(y, c.y, 1e-12);
        }
    }
}

// Part of a storage structure's step: the script runs with this step's inflow in the storage and
// the throttle takes the mean of the flow before and after it.
TEST(ScriptedStructureStep, RaisedThrottleCountsHalfInItsStep) {
    // Both structure codes average the throttle the same way. Only the RUB's script is checked for
    // seeing the step's inflow in its storage.
    for (const char* code : {"RUB", "RU"}) {
        SCOPED_TRACE(code);
        StructureNetwork net(code);
        TbbInterpreter interpreter;
        net.run.Scripts = &interpreter;
        TBauwerk& s = net.Structure();
        s.QD = 10.0;
        s.V = 100;
        s.MaxQKUE = 0.0;
        s.ScriptActive = true;
        std::vector<std::string> errors;
        interpreter.PrepareScript({"begin seen := INHALT(SELF); QD := 30 end"}, s.PreparedScript,
                                  errors);
        ASSERT_TRUE(errors.empty());
        net.Start();
        net.Step(Water(50.0, 100, 10, 200, 300));
        // (10 + 30) / 2 l/s over 300 s.
        EXPECT_NEAR(net.ThrottleOut().Q, 6.0, 1e-12);
        EXPECT_EQ(s.QDRun, 30.0);
        if (std::string_view(code) == "RUB") {
            EXPECT_EQ(LocalText(interpreter, "seen"), "50") << "the step's inflow is in it";
        }
        net.EndStep();
        net.Step(Water(50.0, 100, 10, 200, 300));
        // The flow before this step is already 30, so the mean is 30 l/s: 9 m³.
        EXPECT_NEAR(net.ThrottleOut().Q, 9.0, 1e-12);
    }
}

} // namespace
} // namespace quelmo
