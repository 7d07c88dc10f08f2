/*
 * Runs whole simulations of a network in which a rain gauge drives a natural catchment (TAEO) of
 * two land units. It checks the catchment's water account, the hand-off of its outflow to the
 * root, the volume balance when natural water enters a combined-sewer tank, and the warnings for
 * limit parameters. SetUp builds the network, RunYears creates a new TSimulation over whole
 * calendar years, and BalanceValue reads numbers back from report rows collected by
 * RecordingOutput. The root settlement's NAM flag is set in SetUp, and one test clears it.
 */
#include "../core/run_fixture.h"
#include "core/simulation.h"
#include "schematic/network_builder.h"
#include "water/natural_catchment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quelmo {
namespace {

using testing::CatchmentParameters;
using testing::RecordingOutput;

// A gauge with the real Görlitz rain driving a natural catchment of a forest and a meadow unit,
// which drains to the root.
class NaturalCatchmentRun : public ::testing::Test {
protected:
    void SetUp() override {
        gauge = net.Add("REG", "R");
        net.ElementOf<TREG>(gauge).FileName = testing::GoerlitzSeries();
        natural = net.Add("AEO", "Hang");
        natural->SetKUE(gauge);
        TAEO& aeo = Natural();
        aeo.SetParameters(3.0, 1.0);
        aeo.AddUnit("Wald", 40.0, 55.0);
        aeo.AddUnit("Wiese", 25.0, 80.0);
        Settlement().NAM = true;
    }
    TAEO& Natural() { return net.ElementOf<TAEO>(natural); }
    TNET& Settlement() { return net.ElementOf<TNET>(net.Root()); }
    // Runs from 1 January of first to 1 January after last, so both end years are included.
    TSimulation::Outcome RunYears(int first, int last) {
        sim = std::make_unique<TSimulation>(net.Root(), output);
        return sim->Run(ComposeDateTime(first, 1, 1), 0.0, ComposeDateTime(last + 1, 1, 1), 0.0);
    }
    // Parses a report value up to its first space as a German-formatted number: dots are dropped
    // as thousands separators and the comma becomes the decimal point, so "1.234,5 m3" reads
    // 1234.5. A missing row fails the test and yields 0.
    double BalanceValue(const char* label) const {
        const auto* row = output.FindReport(label);
        EXPECT_NE(row, nullptr) << label;
        if (!row)
            return 0.0;
        std::string plain;
        for (char c : row->s2.substr(0, row->s2.find(' ')))
            if (c != '.')
                plain += c == ',' ? '.' : c;
        return std::stod(plain);
    }

    TCadModel model;
    NetworkBuilder net{model};
    TCadShape* gauge = nullptr;
    TCadShape* natural = nullptr;
    RecordingOutput output;
    // Kept after the run so GrossRain can be read from it.
    std::unique_ptr<TSimulation> sim;
};

TEST_F(NaturalCatchmentRun, ConservesWaterOverYearsOfRealRain) {
    double stored0 = 0.0;
    {
        // The storages a run starts from.
        RunContext start;
        // A separate RunStart on a throwaway context gives the start storages before the real run
        // begins.
        Natural().RunStart(start);
        stored0 = Natural().StoredWater();
    }
    ASSERT_EQ(RunYears(2010, 2012), TSimulation::Outcome::Finished);
    const TAEO& aeo = Natural();
    const TNaturalWaterAccount& a = aeo.Account;
    // Görlitz had about 2100 mm in 2010–2012 on 65 ha.
    EXPECT_GT(a.Rain, 65.0 * 10.0 * 1800.0);
    EXPECT_GT(a.Evaporation, 0.0);
    EXPECT_GT(a.Outflow, 0.0);
    EXPECT_GT(aeo.Snow + a.Runoff, 0.0);
    const double change = aeo.StoredWater() - stored0;
    // Balance in m³: rain equals evaporation plus outflow plus the change in storage, to within a
    // millionth of the rain.
    EXPECT_NEAR(a.Rain, a.Evaporation + a.Outflow + change, 1e-6 * a.Rain)
        << "Regen " << a.Rain << " Verdunstung " << a.Evaporation << " Abfluss " << a.Outflow
        << " Speicheränderung " << change;
    // Outflow is runoff plus percolation, less what the reservoir still holds at the end.
    EXPECT_NEAR(a.Outflow, a.Runoff + a.Percolation - aeo.Reservoir, 1e-6 * a.Outflow);

    // The yearly outflow is counted once: what the catchment recorded is what reached the root.
    const TElement& root = *net.Root()->Element();
    EXPECT_GT(aeo.State.Total.Q, 0.0);
    EXPECT_NEAR(aeo.State.Total.Q, root.State.Total.NaturalRunoff, 1e-9 * aeo.State.Total.Q);
    EXPECT_DOUBLE_EQ(aeo.State.Total.NaturalRunoff, aeo.State.Total.Q);
    EXPECT_EQ(root.State.Total.StormVolume, 0.0);
    // Only the first warm-up day and any water still held at the end lie between the two.
    EXPECT_LT(aeo.State.Total.Q, a.Outflow);
    // The catchment may hold at most one event start more than the output recorded.
    EXPECT_EQ(aeo.EventStarts.size() == output.events.size() ||
                  aeo.EventStarts.size() == output.events.size() + 1,
              true);
}

TEST_F(NaturalCatchmentRun, ModelOffProducesNothing) {
    Settlement().NAM = false;
    ASSERT_EQ(RunYears(2010, 2010), TSimulation::Outcome::Finished);
    const TAEO& aeo = Natural();
    EXPECT_EQ(aeo.State.Total.Q, 0.0);
    EXPECT_EQ(net.Root()->Element()->State.Total.NaturalRunoff, 0.0);
    EXPECT_EQ(aeo.Account.Rain, 0.0);
    EXPECT_EQ(aeo.Reservoir, 0.0);
}

TEST_F(NaturalCatchmentRun, VolumeBalanceStaysClosedWhenNaturalWaterEntersTheSewers) {
    // One natural catchment drains into a combined catchment, a second one straight into the
    // tank below it; the tank spills to the root.
    TCadShape* kem = net.Add("KEM", "MW");
    TCadShape* meadow = net.Add("AEO", "Aue");
    TCadShape* rub = net.Add("RUB", "RUB1");
    kem->SetKUE(gauge);
    meadow->SetKUE(gauge);
    net.ElementOf<TKEZ>(kem).Set(CatchmentParameters(20.0, 45, 60.0, 0.05));
    TAEO& aue = net.ElementOf<TAEO>(meadow);
    aue.SetParameters(1.0, 0.3);
    aue.AddUnit("Aue", 15.0, 85.0);
    natural->SetParent(kem);
    kem->SetParent(rub);
    meadow->SetParent(rub);
    rub->SetKUE(net.Root());
    rub->SetGEW(net.Root());
    auto& tank = net.ElementOf<TBauwerk>(rub);
    tank.QD = 25.0;
    tank.V = 300;
    tank.MaxQKUE = 200.0;

    ASSERT_EQ(RunYears(2010, 2011), TSimulation::Outcome::Finished);
    const double gross = sim->GrossRain();
    // Only the 9 ha paved area of the combined catchment counts for the gross rain.
    EXPECT_NEAR(gross, 9.0 * (922.5 + 616.2) * 10.0, 9.0 * 0.1 * 10.0);
    const double natural = BalanceValue("- Abfluss natürlicher Flächen");
    EXPECT_GT(natural, 0.0);
    // The rain-water runoff less the natural share must match the paved-area runoff to 1e-3 as
    // printed.
    EXPECT_NEAR(BalanceValue("Regenwasserabfluss QR") - natural,
                BalanceValue("= QR befestigter Flächen"), 1e-3);
    const double error = BalanceValue("Volumenfehler/Systeminhalt");
    // The volume error must stay below 1e-4 of the gross rain.
    EXPECT_LT(std::fabs(error), 1e-4 * gross) << "Volumenfehler " << error << " von " << gross;
    // No run message may be an error.
    for (const auto& m : output.messages)
        EXPECT_NE(m.s1, "Fehler!") << m.s2 << " " << m.s3;
}

TEST_F(NaturalCatchmentRun, LimitParametersAreReportedAsWarnings) {
    // kB = 0, kD = 0 and a CN 0 unit each raise their own warning, yet the run still finishes with
    // outflow.
    Natural().SetParameters(0.0, 0.0);
    Natural().AddUnit("Fels", 2.0, 0.0);
    ASSERT_EQ(RunYears(2010, 2010), TSimulation::Outcome::Finished);
    EXPECT_TRUE(
        output.HasMessage("Warnung", "Hang", "Fels: CN = 0, Teilfläche ohne Abflussbildung"));
    EXPECT_TRUE(output.HasMessage("Warnung", "Hang",
                                  "kB = 0: Bodenspeicher entleert sich in jedem Zeitschritt"));
    EXPECT_TRUE(
        output.HasMessage("Warnung", "Hang",
                          "kD <= Zeitschritt: Gebietsspeicher entleert sich in jedem Zeitschritt"));
    EXPECT_GT(Natural().State.Total.Q, 0.0);
}

} // namespace
} // namespace quelmo
