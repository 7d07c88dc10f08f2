/*
 * Tests how catchments hung below a settlement area combine. Each test builds a drawing in which
 * every shape carries an element and each catchment names its downstream follower as parent. It
 * then calls SummarizeNetwork and checks summed areas, flow times, load cases, notes, carried
 * volumes and pollution factors. Run-time checks first reset each element, then call MaxStep and
 * RunStart before stepping, in the order that ComputeProcessingOrder gives.
 */
#include "core/catchment.h"

#include "core/dry_weather_patterns.h"
#include "core/element_factory.h"
#include "core/network.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "pattern_run.h"
#include "schematic/drawing.h"
#include "schematic/shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quelmo {
namespace {

constexpr double kTolerance = 1e-9;

// A drawing with only its settlement area; catchments are added below it.
class SettlementArea : public ::testing::Test {
protected:
    // The root shape carries the NET element that every catchment below ultimately drains into.
    SettlementArea() {
        root = model.Add(std::make_unique<TCadShape>("NET", true));
        root->Name = "geschlossenes Siedlungsgebiet";
        root->SetElement(CreateElement("NET"));
    }

    // Creates the shape and its element from the same code, and parents it under the follower it
    // drains into. The static_cast assumes that code's element is the requested catchment type.
    template <class Catchment>
    Catchment& Add(const std::string& code, const std::string& name, TCadShape* follower,
                   const TKEZParameters& p) {
        TCadShape* shape = model.Add(std::make_unique<TCadShape>(code, true));
        shape->Name = name;
        shape->SetElement(CreateElement(code));
        shape->SetParent(follower);
        auto& c = static_cast<Catchment&>(*shape->Element());
        c.Set(p);
        return c;
    }

    TNET& Net() { return static_cast<TNET&>(*root->Element()); }

    TCadModel model;
    TCadShape* root = nullptr;
};

// One area of ae hectares with the given paved percentage and category, a flow time tf, and NGM 2.
TKEZParameters Paved(double ae, int pavedPercent, int category, double tf) {
    TKEZParameters p;
    p.Areas = {TAE::Make("Fläche", ae, pavedPercent, 1.0, category)};
    p.TF = tf;
    p.NGM = 2.0;
    return p;
}

TEST_F(SettlementArea, SewageIntoAStormCatchmentIsAMisconnection) {
    TKEZParameters sanitary;
    sanitary.ED = 300.0; // inhabitants
    sanitary.WS = 150.0;
    sanitary.QF = 0.5; // l/s
    // The sanitary catchment drains into the storm catchment. The storm catchment therefore gets
    // the misconnection note and carries the 300 inhabitants in its summary.
    auto& ker = Add<TKER>("KER", "Regen", root, Paved(4.0, 50, 1, 10.0));
    auto& kes = Add<TKES>("KES", "Schmutz", ker.Shape(), sanitary);
    SummarizeNetwork(root);

    // 300 × 150 / 86400 ≈ 0.5208 l/s of daily-mean sewage.
    const double qh24 = 300.0 * 150.0 / 86400.0;
    EXPECT_TRUE(kes.Notes.empty());
    ASSERT_EQ(ker.Notes.size(), 1u);
    EXPECT_EQ(ker.Notes[0], "Fehlanschlüsse!");
    EXPECT_EQ(ker.Summary.E, 300.0);
    EXPECT_NEAR(ker.Summary.QH24, qh24, kTolerance);
    EXPECT_NEAR(ker.Summary.QT24Own, qh24 + 0.5, kTolerance);
    EXPECT_NEAR(ker.Cases.Item(0).Q, qh24 + 0.5, kTolerance);

    // One dry step: the storm catchment passes the sewage on without counting it as its own.
    testing::PatternRun patterns(45010.0);
    RunContext& run = patterns.run;
    const NetworkOrder order = ComputeProcessingOrder(root);
    for (TElement* e : order.Elements)
        e->ResetForRun();
    for (TKEZ* c : {static_cast<TKEZ*>(&kes), static_cast<TKEZ*>(&ker)}) {
        c->MaxStep();
        c->RunStart(run);
        c->Rain(-0.01, run);
    }
    StepElements(order, run);
    // The factor 0.3 turns l/s into m³ over a 300-second step (300 / 1000).
    const double produced = (qh24 + 0.5) * 0.3; // m³ in 5 minutes
    EXPECT_NEAR(kes.Production.Current.Q, produced, kTolerance);
    EXPECT_NEAR(kes.State.Carry, 0.0, kTolerance);
    // The sanitary catchment keeps nothing; the storm catchment and the net both carry its whole
    // output.
    EXPECT_NEAR(ker.State.Carry, produced, kTolerance);
    EXPECT_NEAR(Net().State.Carry, produced, kTolerance);
}

TEST_F(SettlementArea, FlowTimesOfCatchmentsInSeriesAddUp) {
    TKEZParameters upper = Paved(10.0, 50, 2, 10.0);
    upper.ED = 10.0;
    TKEZParameters lower = Paved(6.0, 50, 3, 5.0);
    lower.ED = 10.0;
    auto& b = Add<TKEM>("KEM", "unten", root, lower);
    auto& a = Add<TKEM>("KEM", "oben", b.Shape(), upper);
    SummarizeNetwork(root);

    const TSUM& s = b.Summary;
    // TF adds along the chain, 10 + 5 = 15. E = 160 matches ED 10 on 10 ha plus 6 ha.
    EXPECT_NEAR(s.TF, 15.0, kTolerance);
    EXPECT_NEAR(s.LTF, 15.0, kTolerance);
    EXPECT_EQ(s.E, 160.0);
    // AE is 10 + 6 = 16 ha, Aba is 50 % of that (8 ha), and NGSum is 2 × 16 = 32.
    EXPECT_NEAR(s.AE, 16.0, kTolerance);
    EXPECT_NEAR(s.SumAE, 16.0, kTolerance);
    EXPECT_NEAR(s.Aba, 8.0, kTolerance);
    EXPECT_NEAR(s.SumAba, 8.0, kTolerance);
    EXPECT_NEAR(s.NGSum, 32.0, kTolerance);
    // Category areas of the catchment itself stay its own; the sums carry everything.
    EXPECT_EQ(s.AbaII, 0.0);
    // The lower catchment's own category-III area is 50 % of 6 ha = 3. The 5 ha of category II
    // come only from upstream.
    EXPECT_NEAR(s.AbaIII, 3.0, kTolerance);
    EXPECT_NEAR(s.SumAbaII, 5.0, kTolerance);
    EXPECT_NEAR(s.SumAbaIII, 3.0, kTolerance);
    EXPECT_NEAR(s.SumAEM3, 6.0, kTolerance);
    EXPECT_NEAR(s.SumAuM3, 3.0, kTolerance);
    EXPECT_NEAR(s.AFS63R, 530.0 * 5.0 + 760.0 * 3.0, kTolerance);
    EXPECT_EQ(s.AFS63E, 0.0);
    // ψ = 0.52 on both: 5.2 ha + 3.12 ha; the design rain for 15 minutes is 100 l/(s·ha).
    EXPECT_NEAR(s.Au, 8.32, kTolerance);
    EXPECT_NEAR(a.Summary.QRTF, 520.0, kTolerance);
    EXPECT_NEAR(s.QRTF, 832.0, kTolerance);

    // Load case 3 (2 l/(s·ha)) holds the upstream case plus the own one.
    const double qt24Upper = 100.0 * 120.0 / 86400.0;
    const double qt24Lower = 60.0 * 120.0 / 86400.0;
    // The 10 and 6 are 2 l/(s·ha) on 5 ha and 3 ha paved.
    EXPECT_NEAR(a.Cases.Item(3).Q, qt24Upper + 10.0, kTolerance);
    EXPECT_NEAR(b.Cases.Item(3).Q, qt24Upper + 10.0 + qt24Lower + 6.0, kTolerance);
    EXPECT_NEAR(s.QT24Own, qt24Upper + qt24Lower, kTolerance);
}

TEST_F(SettlementArea, TimeCoefficientMethodTakesTheGivenRainFlow) {
    // ZEBEV = 1 takes Q1 directly, so Au = 260 / 100 = 2.6 ha.
    Net().ZEBEV = 1;
    TKEZParameters p = Paved(10.0, 50, 2, 10.0);
    p.Q1 = 260.0; // l/s
    auto& c = Add<TKEM>("KEM", "direkt", root, p);
    SummarizeNetwork(root);
    EXPECT_NEAR(c.Summary.Au, 2.6, kTolerance); // 260 l/s at 100 l/(s·ha)
    EXPECT_NEAR(c.Summary.QRTF, 260.0, kTolerance);
}

TEST_F(SettlementArea, PollutionFactorFromAnnualRainAndRunoff) {
    struct Case {
        double hna;
        double psia;
        const char* code;
        double expected;
    };
    // The factor doubles when HNA or PSIA is halved from 800 and 0.7. It stays 1 for HNA 0 and for
    // the sanitary KES.
    const Case cases[] = {{800.0, 0.7, "KEM", 1.0},
                          {400.0, 0.7, "KER", 2.0},
                          {800.0, 0.35, "KEM", 2.0},
                          {0.0, 0.7, "KEM", 1.0},
                          {400.0, 0.7, "KES", 1.0}};
    RunContext run;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.code) + " HNA " + std::to_string(k.hna));
        Net().HNA = k.hna;
        Net().PSIA = k.psia;
        // Each case adds another catchment under the same root; the earlier ones remain in the
        // model.
        auto& c = Add<TKEZ>(k.code, k.code, root, Paved(1.0, 100, 1, 5.0));
        c.MaxStep();
        c.RunStart(run);
        EXPECT_NEAR(c.PollutionFactor(), k.expected, 1e-12);
    }
    // The defaults give exactly 1.
    Net().HNA = 800.0;
    Net().PSIA = 0.7;
    // This check calls RunStart without MaxStep and expects exactly 1, not just 1 within a
    // tolerance.
    auto& c = Add<TKEM>("KEM", "Standard", root, Paved(1.0, 100, 1, 5.0));
    c.RunStart(run);
    EXPECT_EQ(c.PollutionFactor(), 1.0);
}

} // namespace
} // namespace quelmo
