#include "core/simulation.h"
#include "run_fixture.h"
#include "schematic/network_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quelmo {
namespace {

using testing::CatchmentParameters;
using testing::MLine;
using testing::RecordingOutput;

// A gauge and a combined, a sanitary and a storm catchment draining to the root.
class ThreeCatchments : public ::testing::Test {
protected:
    void SetUp() override {
        gauge = net.Add("REG", "R");
        kem = net.Add("KEM", "MW");
        kes = net.Add("KES", "SW");
        ker = net.Add("KER", "RW");
        for (TCadShape* s : {kem, kes, ker})
            s->SetKUE(gauge);
        net.ElementOf<TKEZ>(kem).Set(CatchmentParameters(20.0, 45, 60.0, 0.05));
        TKEZParameters sanitary;
        sanitary.ED = 800;
        sanitary.QF = 1.0;
        net.ElementOf<TKEZ>(kes).Set(sanitary);
        net.ElementOf<TKEZ>(ker).Set(CatchmentParameters(8.0, 70, 0.0, 0.0));
        dir = std::filesystem::temp_directory_path() /
              ("quelmo_net_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    TSimulation::Outcome RunYears(int first, int last, TElement* animation = nullptr) {
        sim = std::make_unique<TSimulation>(net.Root(), output);
        return sim->Run(ComposeDateTime(first, 1, 1), 0.0, ComposeDateTime(last + 1, 1, 1), 0.0,
                        animation);
    }
    double BalanceValue(const char* label) const {
        const auto* row = output.FindReport(label);
        EXPECT_NE(row, nullptr) << label;
        if (!row)
            return 0.0;
        std::string text = row->s2.substr(0, row->s2.find(' '));
        std::string plain;
        for (char c : text)
            if (c != '.')
                plain += c == ',' ? '.' : c;
        return std::stod(plain);
    }

    TCadModel model;
    NetworkBuilder net{model};
    TCadShape *gauge, *kem, *kes, *ker;
    std::filesystem::path dir;
    RecordingOutput output;
    std::unique_ptr<TSimulation> sim;
};

TEST_F(ThreeCatchments, VolumeBalanceClosesOnRealRain) {
    net.ElementOf<TREG>(gauge).FileName = testing::GoerlitzSeries();
    ASSERT_EQ(RunYears(2010, 2011), TSimulation::Outcome::Finished);
    const double gross = sim->GrossRain();
    // Paved area 9 + 5.6 ha; 2010 and 2011 had 922.5 + 616.2 mm at Görlitz.
    EXPECT_NEAR(gross, 14.6 * (922.5 + 616.2) * 10.0, 14.6 * 0.1 * 10.0);
    const double error = BalanceValue("Volumenfehler/Systeminhalt");
    EXPECT_LT(std::fabs(error), 1e-4 * gross) << "Volumenfehler " << error << " von " << gross;
    EXPECT_NEAR(BalanceValue("Brutto-Niederschlag"), gross, 1e-6 * gross);
    // Everything that ran off reached the root as storm water; no overflows exist here.
    EXPECT_NEAR(BalanceValue("+ Überleitung extern"), 0.0, 1e-9);
    for (const auto& [name, label] : output.yearRows)
        EXPECT_TRUE(label == "2010" || label == "2011") << name << " " << label;
    // The end of every step, the last one included, clears the step vectors.
    for (TCadShape* s : {kem, kes, ker})
        EXPECT_EQ(net.ElementOf<TKEZ>(s).State.Current.Q, 0.0) << s->Name;
    EXPECT_FALSE(output.events.empty());
    for (const auto& e : output.events)
        EXPECT_LE(e.begin, e.end);
}

TEST_F(ThreeCatchments, SixHourGapSplitsEventsAndWetFlowBridgesThem) {
    // 2 mm at 10:00 and 15:30: runoff in between keeps one event; 2 mm at 23:00 after a dry gap
    // of more than six hours (and after the runoff has ended) opens a second one.
    const std::string rain = testing::WriteMSeries(
        dir, "r.REG", 2021, 2021,
        {MLine(10, 6, 2021, 10, {2000}), MLine(10, 6, 2021, 15, {0, 0, 0, 0, 0, 0, 2000}),
         MLine(11, 6, 2021, 5, {2000})});
    net.ElementOf<TREG>(gauge).FileName = rain;
    net.ElementOf<TKEZ>(kem).Set(CatchmentParameters(20.0, 45, 0.0, 0.0));
    ASSERT_EQ(RunYears(2021, 2021), TSimulation::Outcome::Finished);
    ASSERT_EQ(output.events.size(), 2u);
    EXPECT_EQ(output.events[0].begin, ComposeDateTime(2021, 6, 10, 10));
    EXPECT_GT(output.events[0].end, ComposeDateTime(2021, 6, 10, 15, 30));
    EXPECT_EQ(output.events[1].begin, ComposeDateTime(2021, 6, 11, 5));
    EXPECT_EQ(output.events[0].number, 1);
    EXPECT_EQ(output.events[1].number, 2);
    EXPECT_FALSE(output.events[0].overflow);
}

TEST_F(ThreeCatchments, RainAbsorbedByWettingMakesNoEvent) {
    // 0.2 mm stays below the wetting loss of 0.3 mm: no wet-weather flow, no event row.
    net.ElementOf<TREG>(gauge).FileName =
        testing::WriteMSeries(dir, "r.REG", 2021, 2021, {MLine(10, 6, 2021, 10, {200})});
    ASSERT_EQ(RunYears(2021, 2021), TSimulation::Outcome::Finished);
    EXPECT_TRUE(output.events.empty());
}

TEST_F(ThreeCatchments, AbortLeavesTheSumsWithTheirPHCurrent) {
    // Aborted on 3 January after rain on the 2nd: the yearly sums hold water, and their pH is left
    // current, as a year close leaves it.
    net.ElementOf<TREG>(gauge).FileName =
        testing::WriteMSeries(dir, "r.REG", 2021, 2021, {MLine(2, 1, 2021, 10, {900, 900})});
    testing::CountingObserver observer;
    observer.abortAfter = 4;
    sim = std::make_unique<TSimulation>(net.Root(), output, &observer);
    ASSERT_EQ(sim->Run(ComposeDateTime(2021, 1, 1), 0.0, ComposeDateTime(2022, 1, 1), 0.0),
              TSimulation::Outcome::Aborted);
    for (TCadShape* s : {kem, kes, ker}) {
        const TKEZ& c = net.ElementOf<TKEZ>(s);
        EXPECT_EQ(c.State.Current.Q, 0.0) << s->Name;
        EXPECT_GT(c.State.Year.Q, 0.0) << s->Name;
        EXPECT_FALSE(c.State.Year.PHPending()) << s->Name;
        EXPECT_FALSE(c.Production.Year.PHPending()) << s->Name;
    }
}

TEST_F(ThreeCatchments, EventOpenAtTheEndKeepsTheLoopRunning) {
    net.ElementOf<TREG>(gauge).FileName =
        testing::WriteMSeries(dir, "r.REG", 2021, 2021,
                              {MLine(31, 12, 2021, 23, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5000})});
    ASSERT_EQ(RunYears(2021, 2021), TSimulation::Outcome::Finished);
    ASSERT_EQ(output.events.size(), 1u);
    EXPECT_EQ(output.events[0].begin, ComposeDateTime(2021, 12, 31, 23, 55));
    EXPECT_GT(sim->Time, ComposeDateTime(2022, 1, 1, 6));
    // Steps after the end are not recorded: no year row for 2022.
    for (const auto& [name, label] : output.yearRows)
        EXPECT_EQ(label, "2021");
}

TEST_F(ThreeCatchments, ShortStorageConstantForcesQuarterMinuteGrid) {
    TKEZParameters p = CatchmentParameters(20.0, 45, 60.0, 0.05);
    p.K = 2.0;
    net.ElementOf<TKEZ>(kem).Set(p);
    net.ElementOf<TREG>(gauge).FileName =
        testing::WriteMSeries(dir, "r.REG", 2021, 2021, {MLine(10, 6, 2021, 10, {2000})});
    sim = std::make_unique<TSimulation>(net.Root(), output);
    ASSERT_EQ(sim->Run(ComposeDateTime(2021, 1, 1), 0.0, ComposeDateTime(2021, 3, 1), 0.0,
                       &net.ElementOf<TREG>(gauge)),
              TSimulation::Outcome::Finished);
    EXPECT_EQ(sim->StepSeconds, 75);
    EXPECT_EQ(sim->SubSteps, 4);
    ASSERT_GT(output.animationTimes.size(), 60000u);
    for (DateTime t : output.animationTimes)
        ASSERT_EQ(ToMilliseconds(t) % 15000, 0) << FormatDateTime("dd.mm.yy hh:nn:ss", t);
    EXPECT_EQ(output.FindReport("letztes Intervall")->s2, "01.03.21 00:00:00");
}

TEST_F(ThreeCatchments, StoredSewageDoesNotMakeEventsEndBeforeTheyBegin) {
    // A tank that throttles less than the dry-weather flow is wet in every step.
    TCadShape* tank = net.Add("RUB", "Becken");
    kes->SetParent(tank);
    kem->SetParent(tank);
    auto& rub = net.ElementOf<TBauwerk>(tank);
    rub.QD = 1.0;
    rub.V = 100000;
    net.ElementOf<TREG>(gauge).FileName = testing::GoerlitzSeries();
    ASSERT_EQ(RunYears(2012, 2012), TSimulation::Outcome::Finished);
    ASSERT_FALSE(output.events.empty());
    for (const auto& e : output.events)
        EXPECT_LE(e.begin, e.end) << FormatDateTime("dd.mm.yy hh:nn:ss", e.begin);
}

} // namespace
} // namespace quelmo

namespace quelmo {
namespace {

// The sanitary catchment drains into the combined one: the combined catchment's yearly sums
// hold its own production and that inflow, the sanitary one's exactly its production without the
// losses.
TEST_F(ThreeCatchments, CatchmentYearsHoldTheirProductionAndTheirInflow) {
    kes->SetParent(kem);
    net.ElementOf<TREG>(gauge).FileName = testing::GoerlitzSeries();
    ASSERT_EQ(RunYears(2012, 2012), TSimulation::Outcome::Finished);
    const TKEZ& upstream = net.ElementOf<TKEZ>(kes);
    const TKEZ& below = net.ElementOf<TKEZ>(kem);
    const double own = below.Production.Total.Q;
    const double inflow = upstream.Production.Total.Q;
    ASSERT_GT(own, 0.0);
    ASSERT_GT(inflow, 0.0);
    EXPECT_NEAR(below.State.Total.Q, own + inflow, 1e-9 * (own + inflow));
    EXPECT_NEAR(below.State.Total.SewageVolume,
                below.Production.Total.SewageVolume + upstream.Production.Total.SewageVolume,
                1e-9 * (own + inflow));
    EXPECT_EQ(below.State.Total.Stat2, 0.0);
    EXPECT_GT(below.Production.Total.Stat2, 0.0) << "the losses stay with the production";
    EXPECT_EQ(upstream.State.Total.Q, inflow);
    EXPECT_EQ(upstream.State.Total.CSB, upstream.Production.Total.CSB);
    EXPECT_EQ(upstream.State.Total.PHQ, upstream.Production.Total.PHQ);
}

TEST_F(ThreeCatchments, StoreThatNeverDrainsCannotKeepTheRunGoing) {
    TCadShape* tank = net.Add("RUB", "Becken ohne Drossel");
    kes->SetParent(tank);
    auto& rub = net.ElementOf<TBauwerk>(tank);
    rub.QD = 0.0;
    rub.V = 100000;
    net.ElementOf<TREG>(gauge).FileName =
        testing::WriteMSeries(dir, "r.REG", 2021, 2021, {MLine(10, 12, 2021, 10, {2000})});
    sim = std::make_unique<TSimulation>(net.Root(), output);
    ASSERT_EQ(sim->Run(ComposeDateTime(2021, 12, 1), 0.0, ComposeDateTime(2022, 1, 1), 0.0),
              TSimulation::Outcome::Finished);
    EXPECT_LE(sim->Time, ComposeDateTime(2022, 1, 31, 1));
    ASSERT_EQ(output.events.size(), 1u);
}

TEST_F(ThreeCatchments, RainOfTheStepAtTheEndOpensNoEvent) {
    // The 10:00 line rains from 10:30 on; the period ends at 10:30.
    net.ElementOf<TREG>(gauge).FileName = testing::WriteMSeries(
        dir, "r.REG", 2021, 2021, {MLine(10, 6, 2021, 10, {0, 0, 0, 0, 0, 0, 3000, 3000})});
    sim = std::make_unique<TSimulation>(net.Root(), output);
    ASSERT_EQ(sim->Run(ComposeDateTime(2021, 6, 1), 0.0, ComposeDateTime(2021, 6, 10),
                       ComposeDateTime(1899, 12, 30, 10, 30)),
              TSimulation::Outcome::Finished);
    EXPECT_TRUE(output.events.empty());
    EXPECT_EQ(net.ElementOf<TREG>(gauge).State.Total.Q, 0.0);
}

} // namespace
} // namespace quelmo
