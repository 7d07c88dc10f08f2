#include "core/overflow_structures.h"
#include "tests/core/structure_test_network.h"

#include <gtest/gtest.h>

#include <string>

namespace quelmo {
namespace {

constexpr double kTolerance = 1e-9;

// A 5-minute step turns l/s into m³ with 0.3, so QD = 10 l/s throttles 3 m³ per step.

struct TankArrangement {
    const char* code;
    bool bypass;
};

class EmptyTankTest : public ::testing::TestWithParam<TankArrangement> {};

TEST_P(EmptyTankTest, PassesTheThrottleVolumeAndSpillsTheRestOverTheTankOverflow) {
    StructureNetwork net(GetParam().code);
    TBauwerk& s = net.Structure();
    s.QD = 10.0;
    s.V = 0;
    s.MaxQKUE = 0.0;
    s.Ased = 100.0;
    s.Nebenschluss = GetParam().bypass;
    net.Start();

    net.Step(Water(30.0, 200.0, 30.0, 100.0, 400.0));

    EXPECT_NEAR(net.ThrottleOut().Q, 3.0, kTolerance);
    EXPECT_NEAR(net.ThrottleOut().CSB, 3.0 * 400.0, kTolerance);
    EXPECT_NEAR(net.TankOut().Q, 27.0, kTolerance);
    EXPECT_NEAR(net.TankOut().AFS, 27.0 * 100.0, kTolerance);
    EXPECT_EQ(net.ClarifierOut().Q, 0.0);
    EXPECT_NEAR(s.Storage.Current.Q, 0.0, kTolerance);
    EXPECT_EQ(s.SettledAFS, 0.0);
    EXPECT_TRUE(net.run.EventOverflow);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EmptyTankTest,
    ::testing::Values(TankArrangement{"RUB", false}, TankArrangement{"RUB", true},
                      TankArrangement{"RKB", false}, TankArrangement{"RKB", true}),
    [](const auto& row) {
        return std::string(row.param.code) + (row.param.bypass ? "_Bypass" : "_Inline");
    });

// A tank holding 100 m³ of clean water receives 10 m³ with CSB 100 mg/l.
TEST(TankArrangement, BypassThrottlesTheInflowAndInlineThrottlesTheMixedStorage) {
    struct Case {
        bool bypass;
        double throttleCSB; // g
        double storedCSB;   // g
    };
    const Case cases[] = {
        {true, 3.0 * 100.0, 7.0 * 100.0}, // 3 m³ pass by, 7 m³ enter the tank
        {false, 1000.0 * 3.0 / 110.0, 1000.0 * 107.0 / 110.0}, // 3 of 110 mixed m³ leave
    };
    for (const Case& c : cases) {
        StructureNetwork net("RUB");
        TBauwerk& s = net.Structure();
        s.QD = 10.0;
        s.V = 1000;
        s.Nebenschluss = c.bypass;
        net.Start();
        s.Storage.Current = Water(100.0, 0.0, 0.0, 0.0, 0.0);

        net.Step(Water(10.0, 0.0, 0.0, 0.0, 100.0));

        SCOPED_TRACE(c.bypass ? "bypass" : "inline");
        EXPECT_NEAR(net.ThrottleOut().Q, 3.0, kTolerance);
        EXPECT_NEAR(net.ThrottleOut().CSB, c.throttleCSB, kTolerance);
        EXPECT_NEAR(s.Storage.Current.Q, 107.0, kTolerance);
        EXPECT_NEAR(s.Storage.Current.CSB, c.storedCSB, kTolerance);
        EXPECT_EQ(net.TankOut().Q + net.ClarifierOut().Q, 0.0);
    }
}

// What a store keeps after the throttle or the clarifier overflow drew from it. 49 m³ is a volume
// whose share 49 · (1/49) falls an ulp short of 1.
struct StoreRestCase {
    const char* name;
    double stored;  // m³ before the step
    double qd;      // l/s; 0.3 m³ per step for each l/s
    int volume;     // m³
    double drawn;   // m³ throttled
    double spilled; // m³ over the clarifier overflow
    double kept;    // m³ stored after the step
};

class StoreRest : public ::testing::TestWithParam<StoreRestCase> {};

TEST_P(StoreRest, BelowTheTailTheStoreEmptiesExactly) {
    const StoreRestCase& c = GetParam();
    StructureNetwork net("RUB");
    TBauwerk& s = net.Structure();
    s.QD = c.qd;
    s.V = c.volume;
    s.MaxQKUE = 1000.0;
    net.Start();
    s.Storage.Current = Water(c.stored, 200.0, 30.0, 100.0, 400.0);

    net.Step(TFrachten());

    EXPECT_NEAR(net.ThrottleOut().Q + net.ClarifierOut().Q + s.Storage.Current.Q, c.stored, 1e-12)
        << "no water is lost";
    EXPECT_NEAR(net.ThrottleOut().Q, c.drawn, 1e-12);
    EXPECT_NEAR(net.ClarifierOut().Q, c.spilled, 1e-12);
    if (c.kept == 0.0) {
        EXPECT_EQ(s.Storage.Current.Q, 0.0);
        EXPECT_EQ(s.Storage.Current.CSB, 0.0);
    } else {
        EXPECT_NEAR(s.Storage.Current.Q, c.kept, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRest,
    ::testing::Values(StoreRestCase{"ThrottleTakesAll", 49.0, 200.0, 1000, 49.0, 0.0, 0.0},
                      StoreRestCase{"RestBelowTheTail", 3.0 + 4e-10, 10.0, 1000, 3.0 + 4e-10, 0.0,
                                    0.0},
                      StoreRestCase{"BelowTheReciprocalCutOff", 1e-12, 10.0, 1000, 1e-12, 0.0, 0.0},
                      StoreRestCase{"SpillOfATankWithoutVolume", 49.0, 0.0, 0, 0.0, 49.0, 0.0},
                      StoreRestCase{"RealRestStays", 5.0, 10.0, 1000, 3.0, 0.0, 2.0}),
    [](const ::testing::TestParamInfo<StoreRestCase>& p) { return p.param.name; });

TEST(StoreRest, AStoreThatRanDryThrottlesNothingInTheNextStepWithoutInflow) {
    for (const char* code : {"RUB", "RKB"}) {
        StructureNetwork net(code);
        TBauwerk& s = net.Structure();
        s.QD = 10.0;
        s.V = 1000;
        s.MaxQKUE = 1000.0;
        s.Ased = 100.0;
        net.Start();
        s.Storage.Current = Water(2.0, 200.0, 30.0, 100.0, 400.0);
        net.Step(TFrachten()); // the throttle's 3 m³ take the 2 m³ stored
        ASSERT_NEAR(net.ThrottleOut().Q, 2.0, 1e-12) << code;
        net.EndStep();

        net.Step(TFrachten());

        EXPECT_EQ(s.Throttle.Current.Q, 0.0) << code;
        EXPECT_EQ(s.Throttle.Current.CSB, 0.0) << code;
        EXPECT_EQ(net.ThrottleOut().Q, 0.0) << code;
    }
}

// During an event the throttle counts hours only for rain water beyond its dry part; a
// difference of rounding size is none.
TEST(ThrottleHours, CountOnlyRainWaterBeyondTheZeroThreshold) {
    struct Case {
        const char* what;
        double beyondDryPart; // m³
        double hours;
    };
    const Case cases[] = {{"dry weather", 0.0, 0.0},
                          {"dry weather with rounding", 1e-12, 0.0},
                          {"rain water", 1.0, 5.0 / 60.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StructureNetwork net("RUB");
        TBauwerk& s = net.Structure();
        s.QD = 100.0;
        s.V = 100;
        s.Nebenschluss = true;
        net.Start();
        net.run.EventWet = true;
        TFrachten in = Water(0.3, 200.0, 30.0, 100.0, 400.0);
        in.SewageVolume = 0.2;
        in.InfiltrationVolume = 0.1;
        in.Q = in.DryPart() + c.beyondDryPart;

        net.Step(in);

        EXPECT_NEAR(net.ThrottleOut().Q, in.Q, 1e-12);
        EXPECT_EQ(s.Throttle.Year.Duration, c.hours);
        EXPECT_EQ(s.Throttle.EventSum.Duration, c.hours);
    }
}

TEST(CombinedSewerOverflow, NeverOverflowsWhenTheThrottleExceedsEveryInflow) {
    StructureNetwork net("RU");
    TBauwerk& s = net.Structure();
    s.QD = 100.0; // 30 m³ per step
    net.Start();
    double throttled = 0.0;
    for (double q : {3.0, 12.0, 29.9, 0.5, 29.99}) {
        net.Step(Water(q, 200.0, 30.0, 100.0, 400.0));
        throttled += net.ThrottleOut().Q;
        EXPECT_EQ(net.ClarifierOut().Q, 0.0);
        net.EndStep();
    }
    EXPECT_NEAR(throttled, 3.0 + 12.0 + 29.9 + 0.5 + 29.99, kTolerance);
    EXPECT_EQ(s.KUEOut.State.Year.Q, 0.0);
    EXPECT_FALSE(net.run.EventOverflow);
}

// Step 1 fills a 10 m³ clarifier tank without throttle: 40 m³ with AFS 100 mg/l arrive, 30 m³
// overflow. Surface load q_A = 30 m³ / (1/12 h) / 100 m² = 3.6 m/h, so
// eta = 0.667 * exp(-0.1279 * 3.6) = 0.420880963 of the overflow's 3000 g settle: 1262.642890 g.
// Steps 2 to 4 have no throttle; step 5 throttles 3 of the 10 m³ stored (300 g) and releases
// the settled solids with them.
TEST(ClarifierTank, SettledSolidsLeaveWithTheNextThrottledOutflow) {
    StructureNetwork net("RKB");
    TBauwerk& s = net.Structure();
    s.QD = 0.0;
    s.V = 10;
    s.MaxQKUE = 1000.0;
    s.Ased = 100.0;
    net.Start();
    constexpr double kSettled = 1262.6428895461986;

    net.Step(Water(40.0, 0.0, 0.0, 100.0, 0.0));
    EXPECT_NEAR(net.ClarifierOut().Q, 30.0, kTolerance);
    EXPECT_NEAR(net.ClarifierOut().AFS, 3000.0 - kSettled, 1e-6);
    EXPECT_NEAR(s.SettledAFS, kSettled, 1e-6);
    net.EndStep();

    for (int i = 0; i < 3; ++i) {
        net.Step(TFrachten());
        EXPECT_EQ(net.ThrottleOut().Q, 0.0);
        EXPECT_EQ(net.ThrottleOut().AFS, 0.0);
        net.EndStep();
    }

    s.QDRun = 10.0;
    net.Step(TFrachten());
    EXPECT_NEAR(net.ThrottleOut().Q, 3.0, kTolerance);
    EXPECT_NEAR(net.ThrottleOut().AFS, 300.0 + kSettled, 1e-6);
    EXPECT_EQ(s.SettledAFS, 0.0);
    EXPECT_NEAR(s.Storage.Current.AFS, 700.0, 1e-6);
}

// Stands in for the script interpreter: sets the throttle flow and notes the storage it saw.
class ThrottleScript : public ScriptHost {
public:
    explicit ThrottleScript(double qd) : qd_(qd) {}
    void RunScript(TElement& element) override {
        auto& s = static_cast<TBauwerk&>(element);
        seenStorage = s.Storage.Current.Q;
        s.QDRun = qd_;
        ++runs;
    }
    double seenStorage = -1.0;
    int runs = 0;

private:
    double qd_;
};

// A script raising QDRun from 10 to 30 l/s throttles (10 + 30) / 2 * 0.3 = 6 m³ in that step.
// The tanks hold 50 m³ and receive 20 m³; the script sees the storage with the step's tank
// inflow (70 m³ inline, 67 m³ when 3 m³ bypass it).
TEST(StructureScript, ThrottleVolumeOfTheStepIsTheMeanOfOldAndNewFlow) {
    struct Case {
        const char* code;
        bool bypass;
        double seenStorage; // m³
        double overflow;    // m³ over the clarifier overflow
    };
    const Case cases[] = {{"RUB", false, 70.0, 0.0},
                          {"RUB", true, 67.0, 0.0},
                          {"RKB", false, 70.0, 0.0},
                          {"RU", false, -1.0, 14.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.bypass ? " bypass" : ""));
        StructureNetwork net(c.code);
        TBauwerk& s = net.Structure();
        s.QD = 10.0;
        s.V = 1000;
        s.Nebenschluss = c.bypass;
        s.ScriptActive = true;
        s.PreparedScript = {"BEGIN QD := 30 END"};
        ThrottleScript script(30.0);
        net.run.Scripts = &script;
        net.Start();
        if (s.Kind() != ElementKind::Overflow)
            s.Storage.Current = Water(50.0, 0.0, 0.0, 0.0, 0.0);

        net.Step(Water(20.0, 0.0, 0.0, 0.0, 100.0));

        EXPECT_EQ(script.runs, 1);
        EXPECT_NEAR(net.ThrottleOut().Q, 6.0, kTolerance);
        EXPECT_NEAR(net.ClarifierOut().Q, c.overflow, kTolerance);
        EXPECT_DOUBLE_EQ(s.QDRun, 30.0);
        if (s.Kind() != ElementKind::Overflow) {
            EXPECT_NEAR(script.seenStorage, c.seenStorage, kTolerance);
            EXPECT_NEAR(s.Storage.Current.Q, 64.0, kTolerance);
        }
    }
}

TEST(StructureScript, InactiveScriptDoesNotRun) {
    StructureNetwork net("RUB");
    TBauwerk& s = net.Structure();
    s.QD = 10.0;
    s.V = 1000;
    s.PreparedScript = {"BEGIN QD := 30 END"};
    ThrottleScript script(30.0);
    net.run.Scripts = &script;
    net.Start();
    net.Step(Water(20.0, 0.0, 0.0, 0.0, 100.0));
    EXPECT_EQ(script.runs, 0);
    EXPECT_NEAR(net.ThrottleOut().Q, 3.0, kTolerance);
}

TEST(StructureRunStart, ClearsRunStateAndRestoresTheThrottleFlow) {
    StructureNetwork net("RKB");
    TBauwerk& s = net.Structure();
    s.QD = 12.0;
    s.QDRun = 40.0;
    s.SettledAFS = 55.0;
    s.Storage.Current = Water(5.0, 1.0, 1.0, 1.0, 1.0);
    s.Throttle.Year.Q = 3.0;
    s.KUEOut.State.Year.Q = 2.0;
    s.BUEOut.State.EventSum.Q = 1.0;

    net.Start();

    EXPECT_EQ(s.QDRun, 12.0);
    EXPECT_EQ(s.SettledAFS, 0.0);
    EXPECT_EQ(s.Storage.Current.Q, 0.0);
    EXPECT_EQ(s.Throttle.Year.Q, 0.0);
    EXPECT_EQ(s.KUEOut.State.Year.Q, 0.0);
    EXPECT_EQ(s.BUEOut.State.EventSum.Q, 0.0);
}

void SetParameters(TBauwerk& s) {
    s.QD = 12.5;
    s.QDRun = 17.0;
    s.MaxQKUE = 80.0;
    s.V = 640;
    s.Nebenschluss = true;
    s.rkrit = 15.5;
    s.Ased = 210.0;
    s.O2DefizitBUE = 60.0;
    s.O2DefizitKUE = 70.0;
    s.xDI = 0.004;
    s.ScriptActive = true;
    s.Script = {"BEGIN", "END"};
}

TEST(StructureAssignFrom, CopiesParametersAndRunThrottle) {
    for (const char* code : {"RUB", "RU", "RKB"}) {
        SCOPED_TRACE(code);
        StructureNetwork from(code);
        StructureNetwork to(code);
        SetParameters(from.Structure());
        TBauwerk& s = to.Structure();
        s.AssignFrom(from.Structure());
        EXPECT_EQ(s.QD, 12.5);
        EXPECT_EQ(s.QDRun, 17.0);
        EXPECT_EQ(s.MaxQKUE, 80.0);
        EXPECT_EQ(s.V, 640);
        EXPECT_TRUE(s.Nebenschluss);
        EXPECT_EQ(s.rkrit, 15.5);
        EXPECT_EQ(s.Ased, 210.0);
        EXPECT_EQ(s.O2DefizitBUE, 60.0);
        EXPECT_EQ(s.O2DefizitKUE, 70.0);
        EXPECT_TRUE(s.ScriptActive);
        EXPECT_EQ(s.Script.size(), 2u);
        // Only the overflow tank's check reads the slope value.
        EXPECT_EQ(s.xDI, s.Kind() == ElementKind::OverflowTank ? 0.004 : 0.0);
    }
}

TEST(StructureTable, ColumnsInTableOrder) {
    const std::string_view expected[] = {
        "ID",           "QM",           "V",     "Nebenschluss", "MaxQKUE", "Ased",
        "O2DefizitBUE", "O2DefizitKUE", "rkrit", "xDI"};
    ASSERT_EQ(kStructureTableColumns.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(kStructureTableColumns[i], expected[i]);
}

} // namespace
} // namespace quelmo
