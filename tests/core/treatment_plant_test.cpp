/*
 * Tests the treatment plant element TKLG. A step replaces the quality of whatever flows in with
 * the plant's own effluent while keeping the volumes and the duration, hands the result to the
 * downstream element and adds it to the year. Rain water above a threshold marks the step wet.
 * Summarize fills the plant's summary and load cases from an upstream accumulator, and the export
 * reads effluent values partly from the settlement area.
 */
#include "hand_network.h"

#include <gtest/gtest.h>

#include <string>

namespace quelmo {
namespace {

using testing::HandNetwork;

constexpr double kTolerance = 1e-9;
// TICFromPH(7.2, 2.5) = 2.5 · (10^(6.3 − 7.2) + 1), mmol/l.
constexpr double kEffluentTIC = 2.8147313529485416;

// P -> D -> root; the settlement area treats to 20 mg/l AFS and 80 mg/l CSB, the plant's own
// effluent is 10 mg/l BSB5, 2 mg/l NH4-N, pH 7.2, 2.5 mmol/l alkalinity and 80 % oxygen.
class PlantToSink : public HandNetwork {
protected:
    // sink is declared before plant, so it is built first and plant can link to it.
    PlantToSink() : sink(Add("KEM", "D")), plant(Add<TKLG>("KLG", "P", &sink)) {
        Net().AFSOut = 20;
        Net().CSBOut = 80;
        Net().O2Sat0 = 9;
        // Per the AssignFrom test the arguments are O2 80 %, alkalinity 2.5, pH 7.2, NH4-N 2 and
        // BSB5 10.
        plant.Set(80, 2.5, 7.2, 2, 10);
        ResetAll();
        // The step's saturation of 8 differs from the area's 9, so each check shows which one was
        // used.
        run_.O2Sat = 8;
        run_.Recording = true;
    }

    TElement& sink;
    TKLG& plant;
};

// At 100 m³: BSB5 10·100 = 1000 g, AFS 20·100 = 2000 g from the area, CSB 8000 g, alkalinity 250,
// O2 100·0.8·8 = 640. The plant's own output, the sink's input and the year total must all agree
// after a single step.
TEST_F(PlantToSink, OutflowCarriesTheEffluentQualityWhateverCameIn) {
    TFrachten in = Water(100);
    in.StormVolume = 70;
    in.SewageVolume = 30;
    in.Duration = 0.5;
    plant.State.Current = in;
    plant.Step(run_);

    for (const TFrachten* v : {&plant.Out, &sink.State.Current, &plant.State.Year}) {
        EXPECT_NEAR(v->Q, 100, kTolerance);
        EXPECT_NEAR(v->BSB5, 1000, kTolerance);
        EXPECT_NEAR(v->NH4N, 200, kTolerance);
        EXPECT_NEAR(v->AFS, 2000, kTolerance);
        EXPECT_NEAR(v->CSB, 8000, kTolerance);
        EXPECT_NEAR(v->Alk, 250, kTolerance);
        EXPECT_NEAR(v->TIC, 100 * kEffluentTIC, kTolerance);
        EXPECT_NEAR(v->PH(), 7.2, kTolerance);
        EXPECT_NEAR(v->O2, 100 * 0.8 * 8, kTolerance) << "oxygen at the step's saturation";
        EXPECT_NEAR(v->StormVolume, 70, kTolerance);
        EXPECT_NEAR(v->SewageVolume, 30, kTolerance);
        EXPECT_NEAR(v->Duration, 0.5, kTolerance);
    }
    EXPECT_TRUE(run_.WetFlag);
}

struct WetCase {
    const char* name;
    double q;           // m³
    double stormVolume; // m³
    bool wet;
};

class PlantWetFlag : public PlantToSink, public ::testing::WithParamInterface<WetCase> {};

TEST_P(PlantWetFlag, OnlyRainWaterAboveTheThresholdMakesTheStepWet) {
    const WetCase c = GetParam();
    plant.State.Current.Q = c.q;
    plant.State.Current.StormVolume = c.stormVolume;
    plant.Step(run_);
    EXPECT_EQ(run_.WetFlag, c.wet);
    // Even a dry step passes the full volume downstream at the effluent's 10 mg/l BSB5.
    EXPECT_NEAR(sink.State.Current.Q, c.q, kTolerance);
    EXPECT_NEAR(sink.State.Current.BSB5, 10 * c.q, kTolerance);
    EXPECT_NEAR(plant.State.Year.Q, c.q, kTolerance);
}

// θ is 0.005 m³ at 5-minute steps.
INSTANTIATE_TEST_SUITE_P(Inflows, PlantWetFlag,
                         ::testing::Values(WetCase{"NoWater", 0, 0, false},
                                           WetCase{"DryWeather", 30, 0, false},
                                           WetCase{"RainAtTheThreshold", 30, 0.005, false},
                                           WetCase{"RainAboveTheThreshold", 30, 10, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// The accumulator's QH24 + QG24 + QF is 10 l/s. Only case 3 is filled, so case 0 must stay empty.
// The old note must be gone after Summarize.
TEST_F(PlantToSink, SummaryGivesEffluentCasesAndTheRainWaterSolids) {
    TElement acc;
    acc.Summary.E = 1000;
    acc.Summary.QH24 = 6;
    acc.Summary.QG24 = 2;
    acc.Summary.QF = 2;
    acc.Summary.QT24Own = 4;
    acc.Summary.TF = 15;
    acc.Summary.LTF = 30;
    acc.Summary.SumAba = 5;
    acc.Summary.AFS63E = 300;
    acc.Cases.Item(3) = Water(40);
    plant.Notes = {"alt"};
    plant.Summarize(acc);

    EXPECT_EQ(plant.Summary.E, 1000);
    EXPECT_EQ(plant.Summary.QT24Own, 0);
    EXPECT_EQ(plant.Summary.TF, 0);
    EXPECT_EQ(plant.Summary.LTF, 0);
    // 10 l/s · 3.1536e7 s · 15 mg/l = 4730.4 kg/a, + 280 · 5 ha, − 300 discharged upstream.
    EXPECT_NEAR(plant.Summary.AFS63R, 4730.4 + 1400 - 300, 1e-6);
    EXPECT_TRUE(plant.Notes.empty());

    const TParameter& c = plant.Cases.Item(3);
    EXPECT_NEAR(c.Q, 40, kTolerance);
    EXPECT_NEAR(c.BSB5, 400, kTolerance);
    EXPECT_NEAR(c.NH4N, 80, kTolerance);
    EXPECT_NEAR(c.AFS, 800, kTolerance);
    EXPECT_NEAR(c.CSB, 3200, kTolerance);
    EXPECT_NEAR(c.PHQ, 40 * 7.2, kTolerance);
    EXPECT_NEAR(c.Alk, 100, kTolerance);
    EXPECT_NEAR(c.TIC, 40 * kEffluentTIC, kTolerance);
    // Cases use the area's O2Sat0 of 9, not the run's 8.
    EXPECT_NEAR(c.O2, 40 * 0.8 * 9, kTolerance) << "settlement area's saturation";
    EXPECT_EQ(plant.Cases.Item(0).BSB5, 0);
}

TEST_F(PlantToSink, ExportShowsTheSettlementAreasSolidsAndCSB) {
    EXPECT_EQ(plant.ExportHeader("\t"),
              "ELEMENT\teta BSB5\teta NH4-N\teta AFS\teta CSB\teta pH\teta ALK");
    // Numbers use a decimal comma. AFS 20 and CSB 80 come from the settlement area, not from Set.
    EXPECT_EQ(plant.ExportValues("\t"), "10\t2\t20\t80\t7,2\t2,5");
    EXPECT_EQ(plant.EffluentAFS(), 20);
    EXPECT_EQ(plant.EffluentCSB(), 80);
}

// A plant that is not placed in a drawing falls back to 15 mg/l AFS and 70 mg/l CSB. AssignFrom
// carries over all five values given to Set.
TEST(TreatmentPlant, AssignCopiesTheEffluentAndDefaultsServeWithoutDrawing) {
    TKLG a;
    a.Set(60, 3, 7.5, 1, 8);
    TKLG b;
    b.AssignFrom(a);
    EXPECT_EQ(b.Effluent.O2, 60);
    EXPECT_EQ(b.Effluent.Alk, 3);
    EXPECT_EQ(b.Effluent.PHQ, 7.5);
    EXPECT_EQ(b.Effluent.NH4N, 1);
    EXPECT_EQ(b.Effluent.BSB5, 8);
    EXPECT_EQ(b.EffluentAFS(), 15);
    EXPECT_EQ(b.EffluentCSB(), 70);
}

} // namespace
} // namespace quelmo
