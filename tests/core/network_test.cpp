/*
 * Builds a small drawing by hand and checks how its elements are ordered and stepped together.
 * ComputeProcessingOrder walks the shapes below the root and lists each element after those that
 * feed it, with the root last and the gauge kept in a separate list. StepElements then passes each
 * element's current water along its follower and, for the tank, along its clarifier and tank
 * overflow links. Prepare computes the order and resets every listed element before a run. Cycle
 * reporting and the element factory's code table are checked as well.
 */
#include "core/uKlassen.h"
#include "core/water_chemistry.h"
#include "schematic/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quelmo {
namespace {

// S1, S2 -> T (overflow tank) -> P -> root; T's clarifier overflow -> X -> root; T's tank
// overflow -> Y, which S3 also follows; a gauge R named by S1's second link.
class TankNetwork : public ::testing::Test {
protected:
    // Every shape first hangs below the root; the later SetParent calls move only the shapes that
    // feed others, so the rest reach the root directly.
    void SetUp() override {
        root = Add("NET", "geschlossenes Siedlungsgebiet", CreateElement("NET"));
        p = Add("KLG", "P", std::make_unique<TElement>());
        x = Add("KEM", "X", std::make_unique<TElement>());
        y = Add("KEM", "Y", std::make_unique<TElement>());
        t = Add("RUB", "T", CreateElement("RUB"));
        s1 = Add("KEM", "S1", std::make_unique<TElement>());
        s2 = Add("KEM", "S2", std::make_unique<TElement>());
        s3 = Add("KEM", "S3", std::make_unique<TElement>());
        r = Add("REG", "R", CreateElement("REG"));
        for (TCadShape* s : {p, x, y, t, s1, s2, s3, r})
            s->SetParent(root); // new components hang below the root
        s1->SetParent(t);
        s2->SetParent(t);
        s3->SetParent(y);
        s1->SetKUE(r);
        t->SetParent(p);
        t->SetKUE(x);
        t->SetGEW(y);
        run.SetStep(5.0);
        run.Recording = true;
    }
    TCadShape* Add(const char* kind, const char* name, std::unique_ptr<TElement> e) {
        TCadShape* s = model.Add(std::make_unique<TCadShape>(kind, true));
        s->Name = name;
        s->SetElement(std::move(e));
        return s;
    }
    // The cast matches because T was created with CreateElement("RUB").
    TBauwerk& Tank() { return *static_cast<TBauwerk*>(t->Element()); }
    static TFrachten Water(double q) {
        TFrachten v;
        v.Set(q, 100 * q, 10 * q, 200 * q, 7.0 * q, 2.0 * q, 300 * q, TICFromPH(7.0, 2.0) * q, 0);
        return v;
    }
    NetworkOrder Prepare() {
        NetworkOrder order = ComputeProcessingOrder(root);
        for (TElement* e : order.Elements)
            e->ResetForRun();
        return order;
    }
    // Gives the index of the shape's element in the order, or Elements.size() when it is absent,
    // so a missing element compares as last.
    static std::size_t Position(const NetworkOrder& o, const TCadShape* s) {
        return std::size_t(std::find(o.Elements.begin(), o.Elements.end(), s->Element()) -
                           o.Elements.begin());
    }

    TCadModel model;
    RunContext run;
    TCadShape *root, *p, *x, *y, *t, *s1, *s2, *s3, *r;
};

TEST_F(TankNetwork, ProcessingOrderIsPostOrderWithRootLast) {
    const NetworkOrder o = ComputeProcessingOrder(root);
    // CycleShape stays null when the walk finds no cycle.
    EXPECT_EQ(o.CycleShape, nullptr);
    // Eight elements: all nine shapes except the gauge R, which is listed in Gauges instead.
    ASSERT_EQ(o.Elements.size(), 8u);
    ASSERT_EQ(o.Gauges.size(), 1u);
    EXPECT_EQ(o.Gauges[0], r->Element());
    EXPECT_EQ(o.Elements.back(), root->Element());
    for (TCadShape* s : {p, x, y, t, s1, s2, s3})
        EXPECT_EQ(std::count(o.Elements.begin(), o.Elements.end(), s->Element()), 1) << s->Name;
    EXPECT_LT(Position(o, s1), Position(o, t));
    EXPECT_LT(Position(o, s2), Position(o, t));
    EXPECT_LT(Position(o, t), Position(o, p));
    EXPECT_LT(Position(o, t), Position(o, x));
    // Y is linked from S3 (follower) and from T (third link): once, after both.
    EXPECT_LT(Position(o, t), Position(o, y));
    EXPECT_LT(Position(o, s3), Position(o, y));
    // After the walk every RunMark is cleared again, so a later walk starts unmarked.
    for (const auto& s : model.Shapes())
        EXPECT_FALSE(s->RunMark);
}

TEST_F(TankNetwork, OneStepPassesWaterThroughAllThreeLinks) {
    Tank().QD = 1.0;        // 0.3 m³ per 5-minute step
    Tank().MaxQKUE = 10.0;  // 3 m³ per step may leave over the clarifier overflow
    const NetworkOrder o = Prepare();
    s1->Element()->State.Current = Water(2.0);
    s2->Element()->State.Current = Water(2.0);
    s3->Element()->State.Current = Water(0.5);
    // One call steps every element in order, so water from S1 and S2 passes T and then P, X and Y
    // on its way to the root within the same call.
    StepElements(o, run);

    // 4 m³ in: what exceeds throttle (0.3) plus clarifier capacity (3) leaves over the tank
    // overflow to Y (0.7, plus S3's 0.5); 3.3 m³ enter the tank, 0.3 go to P and with V = 0 the
    // remaining 3 m³ spill over the clarifier overflow to X.
    EXPECT_NEAR(p->Element()->State.Year.Q, 0.3, 1e-12);
    EXPECT_NEAR(x->Element()->State.Year.Q, 3.0, 1e-12);
    EXPECT_NEAR(y->Element()->State.Year.Q, 1.2, 1e-12);
    // The root receives 0.3 + 3.0 + 1.2 = 4.5 m³, with CSB at 300 mg/l.
    EXPECT_NEAR(root->Element()->State.Year.Q, 4.5, 1e-12);
    EXPECT_NEAR(root->Element()->State.Year.CSB, 300 * 4.5, 1e-9);
    EXPECT_NEAR(Tank().Storage.Current.Q, 0.0, 1e-12);
    // After the step every current vector is empty again, because the water has been handed on.
    for (TElement* e : o.Elements)
        EXPECT_EQ(e->State.Current.Q, 0.0);
}

TEST_F(TankNetwork, StoredWaterSpillsOverTheClarifierOverflowInTheSameStep) {
    Tank().QD = 1.0;
    Tank().MaxQKUE = 10.0;
    Tank().V = 1;
    const NetworkOrder o = Prepare();
    s1->Element()->State.Current = Water(2.0);
    StepElements(o, run);
    // 2 m³ stored, 0.3 drawn by the throttle, 1.7 left against V = 1: 0.7 spill to X.
    EXPECT_NEAR(x->Element()->State.Year.Q, 0.7, 1e-12);
    EXPECT_NEAR(Tank().Storage.Current.Q, 1.0, 1e-12);
    // The root gets 0.3 from P plus the 0.7 spilled to X.
    EXPECT_NEAR(root->Element()->State.Year.Q, 1.0, 1e-12);
}

TEST_F(TankNetwork, UnsetLinksDropTheirFlow) {
    Tank().QD = 1.0;
    // Without the clarifier and tank overflow links, T has no target for that water.
    t->ClearKUE();
    t->ClearGEW();
    const NetworkOrder o = Prepare();
    s1->Element()->State.Current = Water(4.0);
    StepElements(o, run);
    // V = 0 and MaxQKUE = 0: throttle and tank overflow; the overflow leaves the system.
    EXPECT_NEAR(root->Element()->State.Year.Q, 0.3, 1e-12);
    // 4 − 0.3 = 3.7 m³ is still counted in T's tank overflow output.
    EXPECT_NEAR(Tank().BUEOut.State.Year.Q, 3.7, 1e-12);
}

TEST_F(TankNetwork, EmptyCurrentHandsNothingOn) {
    const NetworkOrder o = Prepare();
    s3->Element()->State.Current.CSB = 5.0; // a load without water is not passed on
    StepElements(o, run);
    // Neither S3's own Year nor Y records the 5 units, so a load without water is dropped before
    // it is recorded.
    EXPECT_EQ(y->Element()->State.Year.CSB, 0.0);
    EXPECT_EQ(s3->Element()->State.Year.CSB, 0.0);
}

TEST_F(TankNetwork, CycleIsReportedAndTheWalkEnds) {
    // X now hangs below T while T's clarifier overflow leads to X, which closes a loop.
    x->SetParent(t); // T spills to X, X flows back into T
    const NetworkOrder o = ComputeProcessingOrder(root);
    ASSERT_NE(o.CycleShape, nullptr);
    // Either shape of the loop may be reported, depending on where the walk notices it.
    EXPECT_TRUE(o.CycleShape == t || o.CycleShape == x);
}

struct FactoryCase {
    const char* code;
    const char* typeCode;
    ElementKind kind;
};

class ElementFactory : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(ElementFactory, CreatesTheClassOfTheCode) {
    const FactoryCase c = GetParam();
    const auto e = CreateElement(c.code);
    ASSERT_NE(e, nullptr);
    // TypeCode is the code of the class that was created, so the aliases KEZ, EBW and RUE report
    // KEM, RUB and RU.
    EXPECT_EQ(e->TypeCode(), c.typeCode);
    EXPECT_EQ(e->Kind(), c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCode, ElementFactory,
    ::testing::Values(FactoryCase{"NET", "NET", ElementKind::SettlementArea},
                      FactoryCase{"KEM", "KEM", ElementKind::CombinedCatchment},
                      FactoryCase{"KES", "KES", ElementKind::SanitaryCatchment},
                      FactoryCase{"KER", "KER", ElementKind::StormCatchment},
                      FactoryCase{"KEZ", "KEM", ElementKind::CombinedCatchment},
                      FactoryCase{"EBW", "RUB", ElementKind::OverflowTank},
                      FactoryCase{"RUB", "RUB", ElementKind::OverflowTank},
                      FactoryCase{"RU", "RU", ElementKind::Overflow},
                      FactoryCase{"RUE", "RU", ElementKind::Overflow},
                      FactoryCase{"RKB", "RKB", ElementKind::ClarifierTank},
                      FactoryCase{"OMA", "OMA", ElementKind::Measure},
                      FactoryCase{"KLG", "KLG", ElementKind::TreatmentPlant},
                      FactoryCase{"EST", "EST", ElementKind::DischargePoint},
                      FactoryCase{"CON", "CON", ElementKind::Connector},
                      FactoryCase{"REG", "REG", ElementKind::RainGauge},
                      FactoryCase{"AEO", "AEO", ElementKind::NaturalCatchment},
                      FactoryCase{"AEK", "AEK", ElementKind::AreaList},
                      FactoryCase{"VFL", "VFL", ElementKind::Infiltration},
                      FactoryCase{"VBE", "VBE", ElementKind::Infiltration},
                      FactoryCase{"VSC", "VSC", ElementKind::Infiltration},
                      FactoryCase{"VMU", "VMU", ElementKind::Infiltration},
                      FactoryCase{"VRI", "VRI", ElementKind::Infiltration}),
    [](const auto& param) { return std::string(param.param.code); });

TEST(ElementFactoryUnknown, GivesNoElement) {
    // An unknown code, an empty code and LIN all give null.
    EXPECT_EQ(CreateElement("XYZ"), nullptr);
    EXPECT_EQ(CreateElement(""), nullptr);
    EXPECT_EQ(CreateElement("LIN"), nullptr);
}

} // namespace
} // namespace quelmo
