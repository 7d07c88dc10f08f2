/*
 * Runs a three-year simulation of the tank, connector and plant network built by
 * AddTankConnectorPlant, once with the overflows of the tank and the measure linked to the
 * receiving water "Bach" and once with them unset. Each run must close its volume balance within
 * 1e-4 of gross rain. The plant's Stat2 must equal the tank's overflows and its Stat3 the tank's
 * inflow less sewage and infiltration volume, with fixed effluent concentrations. External
 * transfer must appear only when the overflows are unset.
 */
#include "core/simulation.h"
#include "plant_network.h"
#include "run_fixture.h"
#include "schematic/network_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quelmo {
namespace {

using testing::RecordingOutput;

// The tank, connector and plant network, with the catchments' receiving water "Bach"; the
// overflows go to it, or are left unset.
class TankConnectorPlant : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const testing::TankConnectorPlantShapes s = testing::AddTankConnectorPlant(net);
        tank = s.tank;
        plant = s.plant;
        measure = s.measure;
        TCadShape* river = net.Add("EST", "Bach");
        for (TCadShape* c : s.catchments)
            c->SetGEW(river);
        // The parameter is true for the "Linked" case, where both overflow targets and the
        // receiving water of the tank and the measure are the river.
        if (GetParam()) {
            tank->SetKUE(river);
            tank->SetGEW(river);
            measure->SetKUE(river);
            measure->SetGEW(river);
        }
    }

    TCadModel model;
    NetworkBuilder net{model};
    TCadShape *tank, *plant, *measure;
    RecordingOutput output;
};

TEST_P(TankConnectorPlant, BalanceClosesAndPlantGetsTheUpstreamOverflows) {
    TSimulation sim(net.Root(), output);
    ASSERT_EQ(sim.Run(ComposeDateTime(2010, 1, 1), 0.0, ComposeDateTime(2013, 1, 1), 0.0),
              TSimulation::Outcome::Finished);
    const double gross = sim.GrossRain();
    ASSERT_GT(gross, 0.0);
    const auto* errorRow = output.FindReport("Volumenfehler/Systeminhalt");
    ASSERT_NE(errorRow, nullptr);
    std::string text;
    // Parses the German-formatted number before the first space by dropping thousands dots and
    // turning the decimal comma into a point; "1.234,5" becomes 1234.5.
    for (char c : errorRow->s2.substr(0, errorRow->s2.find(' ')))
        if (c != '.')
            text += c == ',' ? '.' : c;
    EXPECT_LT(std::fabs(std::stod(text)), 1e-4 * gross) << errorRow->s2;

    const auto& rub = net.ElementOf<TBauwerk>(tank);
    const auto& klg = net.ElementOf<TKLG>(plant);
    const double overflow = rub.KUEOut.State.Total.Q + rub.BUEOut.State.Total.Q;
    ASSERT_GT(overflow, 0.0);
    EXPECT_NEAR(klg.State.Total.Stat2, overflow, 1e-9 * overflow);
    const TFrachten& in = rub.State.Total;
    // The tank inflow less its sewage and infiltration volume, i.e. the rain-driven share, must
    // arrive at the plant as Stat3.
    EXPECT_NEAR(klg.State.Total.Stat3, in.Q - in.SewageVolume - in.InfiltrationVolume, 1e-9 * in.Q);
    // Effluent quality whatever came in: 10 mg/l BSB5, 15 mg/l AFS, 70 mg/l CSB.
    EXPECT_NEAR(klg.State.Total.ConcBSB5(), 10.0, 1e-9);
    EXPECT_NEAR(klg.State.Total.ConcAFS(), 15.0, 1e-9);
    EXPECT_NEAR(klg.State.Total.ConcCSB(), 70.0, 1e-9);
    const auto& oma = net.ElementOf<TBauwerk>(measure);
    EXPECT_GT(oma.KUEOut.State.Total.Q + oma.BUEOut.State.Total.Q, 0.0);
    // Unset overflow targets send the overflow volume out of the system as external transfer.
    if (!GetParam())
        EXPECT_GT(sim.ExternalTransfer, 0.0);
    else
        EXPECT_EQ(sim.ExternalTransfer, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Overflows, TankConnectorPlant, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Linked" : "Unset"; });

} // namespace
} // namespace quelmo
