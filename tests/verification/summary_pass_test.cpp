#include "core/network.h"

#include "core/connector.h"
#include "core/element_factory.h"
#include "core/measure.h"
#include "core/overflow_structures.h"
#include "core/rain_gauge.h"
#include "core/settlement_area.h"
#include "schematic/drawing.h"
#include "water/discharge_point.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace quelmo {
namespace {

constexpr double kTolerance = 1e-9;

// A plain element with a preset own contribution, combined like a catchment's onto what the pass
// hands it; it keeps the accumulator it was given.
class TProbe : public TElement {
public:
    TSUM Own;
    TParameterArray OwnCases;
    TSUM SeenAcc;

    void Summarize(const TElement& acc) override {
        SeenAcc = acc.Summary;
        TElement::Summarize(acc);
        Summary.Au = acc.Summary.Au;
        Summary.SumAEM3 = acc.Summary.SumAEM3 + Own.SumAEM3;
        Summary.SumAuM3 = acc.Summary.SumAuM3 + Own.SumAuM3;
        Own.AddTo(Summary, SettlementAreaOf(*this)->Spenden);
        OwnCases.AddTo(Cases);
    }
};

// An element of kind Base whose summary (and overflow outputs) the test sets and the pass leaves
// alone.
template <class Base> class TFixed : public Base {
public:
    void Summarize(const TElement&) override {}
};

// A drawing with its settlement area, designed on the sample series "Muster A138 (n=0,1)":
// r(≤15) = 176.4, r(25) = 124.35, r(30) = 106.0 l/(s·ha).
class NetworkFixture : public ::testing::Test {
protected:
    NetworkFixture() {
        root_ = AddShape("geschlossenes Siedlungsgebiet", CreateElement("NET"), nullptr);
        Net().Spenden = *TKostraList::WithBuiltIns().Find("Muster A138 (n=0,1)");
    }

    TNET& Net() { return static_cast<TNET&>(*root_->Element()); }

    TCadShape* AddShape(std::string name, std::unique_ptr<TElement> element, TCadShape* follower) {
        auto shape = std::make_unique<TCadShape>(std::string(element->TypeCode()), true);
        shape->Name = std::move(name);
        shape->SetElement(std::move(element));
        TCadShape* added = model_.Add(std::move(shape));
        added->SetParent(follower);
        return added;
    }

    template <class T> T& Add(std::string name, TCadShape* follower) {
        TCadShape* shape = AddShape(std::move(name), std::make_unique<T>(), follower);
        return static_cast<T&>(*shape->Element());
    }

    TCadShape* ShapeOf(const TElement& e) { return e.Shape(); }

    TCadModel model_;
    TCadShape* root_ = nullptr;
};

class PlainElements : public NetworkFixture {};

// A (TF 10 min on 1 ha), B (TF 30 min on 3 ha) and D (no flow time, 2 ha) drain through C to the
// root; a rain gauge hangs below the root as every shape does.
TEST_F(PlainElements, SumsMaximaAndFlowTimesCombineDownstream) {
    TProbe& c = Add<TProbe>("C", root_);
    TProbe& a = Add<TProbe>("A", ShapeOf(c));
    TProbe& b = Add<TProbe>("B", ShapeOf(c));
    TProbe& d = Add<TProbe>("D", ShapeOf(c));
    auto& gauge = Add<TFixed<TREG>>("Regenschreiber", root_);
    a.Own.E = 100;
    a.Own.QH = 1.0;
    a.Own.AE = a.Own.SumAE = 2;
    a.Own.NGSum = 4;
    a.Own.AuOwn = 1;
    a.Own.TF = a.Own.LTF = 10;
    a.Own.Au = 1;
    a.OwnCases.Item(9).Q = 10;
    b.Own.E = 50;
    b.Own.QH = 0.5;
    b.Own.AE = b.Own.SumAE = 4;
    b.Own.NGSum = 12;
    b.Own.AuOwn = 3;
    b.Own.TF = b.Own.LTF = 30;
    b.Own.Au = 3;
    b.OwnCases.Item(9).Q = 20;
    d.Own.E = 5;
    d.Own.AE = d.Own.SumAE = 2;
    d.Own.Au = 2;
    gauge.Summary.E = 1000;

    SummarizeNetwork(root_);

    const TSUM& atC = c.SeenAcc;
    EXPECT_EQ(atC.E, 155);
    EXPECT_EQ(atC.QH, 1.5);
    EXPECT_EQ(atC.AE, 8);
    EXPECT_EQ(atC.NGSum, 16);
    EXPECT_EQ(atC.AuOwn, 4);
    EXPECT_EQ(atC.LTF, 30);
    EXPECT_NEAR(atC.TF, 25, kTolerance) << "(1·10 + 3·30) / 4; D has no flow time of its own";
    EXPECT_EQ(atC.Au, 6);
    EXPECT_NEAR(atC.QRTF, 124.35 * 6, kTolerance) << "r(25) on the whole area";
    EXPECT_EQ(c.Cases.Item(9).Q, 30);

    const TSUM& atRoot = Net().Summary;
    EXPECT_EQ(atRoot.E, 155) << "a rain gauge adds nothing";
    EXPECT_EQ(atRoot.LTF, 30);
    EXPECT_NEAR(atRoot.TF, 25, kTolerance);
    EXPECT_NEAR(atRoot.QRTF, 124.35 * 6, kTolerance);
    EXPECT_NEAR(atRoot.NGm(), 2, kTolerance);
    EXPECT_EQ(Net().Cases.Item(9).Q, 30);
    for (const auto& shape : model_.Shapes())
        EXPECT_FALSE(shape->Visited) << shape->Name;
}

class StructureOutputs : public NetworkFixture {};

// S throttles to T, spills its clarifier overflow to K and its tank overflow to G; a measure M, a
// connector N, a discharge point P and a structure X that links K twice are around them.
TEST_F(StructureOutputs, OverflowsReachTheirTargetsWithTheAreaTotals) {
    TProbe& t = Add<TProbe>("T", root_);
    TProbe& k = Add<TProbe>("K", root_);
    TProbe& g = Add<TProbe>("G", root_);
    auto& s = Add<TFixed<TRUB>>("S", ShapeOf(t));
    ShapeOf(s)->SetKUE(ShapeOf(k));
    ShapeOf(s)->SetGEW(ShapeOf(g));
    s.Summary.E = 40;
    s.Summary.QDr = 5;
    s.Summary.SumAEM3 = 7;
    s.Summary.SumAuM3 = 3;
    s.KUEOut.Summary.QR15 = 11;
    s.BUEOut.Summary.QR15 = 13;
    auto& m = Add<TFixed<TOMA>>("M", ShapeOf(t));
    ShapeOf(m)->SetKUE(ShapeOf(k));
    m.Summary.E = 1;
    m.Summary.SumAEM3 = 100;
    m.KUEOut.Summary.QRTr = 2;
    auto& n = Add<TFixed<TCON>>("N", ShapeOf(t));
    ShapeOf(n)->SetKUE(ShapeOf(k));
    ShapeOf(n)->SetGEW(ShapeOf(g));
    n.Summary.E = 3;
    n.Summary.SumAEM3 = 0.5;
    n.Summary.SumAuM3 = 0.25;
    auto& p = Add<TFixed<TEST>>("P", ShapeOf(t));
    p.Summary.E = 2;
    p.Summary.SumAEM3 = 20;
    p.Summary.SumAuM3 = 8;
    auto& x = Add<TFixed<TRUB>>("X", ShapeOf(k));
    ShapeOf(x)->SetKUE(ShapeOf(k));
    x.Summary.E = 1000;
    x.KUEOut.Summary.QR15 = 0.5;
    auto& q = Add<TFixed<TEST>>("Q", root_);
    q.Summary.SumAEM3 = 30;
    q.Summary.SumAuM3 = 12;

    SummarizeNetwork(root_);

    EXPECT_EQ(t.SeenAcc.E, 40 + 1 + 3 + 2) << "throttled flows of S and M, connector, point";
    EXPECT_EQ(t.SeenAcc.QDr, 5);
    EXPECT_EQ(t.SeenAcc.SumAEM3, 0.5 + 20) << "only connector and discharge point bring totals";
    EXPECT_EQ(t.SeenAcc.SumAuM3, 0.25 + 8);

    EXPECT_EQ(k.SeenAcc.E, 3 + 1000) << "X counted once although it links K twice";
    EXPECT_EQ(k.SeenAcc.QR15, 11 + 0.5);
    EXPECT_EQ(k.SeenAcc.QRTr, 2);
    EXPECT_EQ(k.SeenAcc.SumAEM3, 0.5);

    EXPECT_EQ(g.SeenAcc.E, 3);
    EXPECT_EQ(g.SeenAcc.QR15, 13);
    EXPECT_EQ(g.SeenAcc.SumAEM3, 7 + 0.5) << "third-link sources bring their totals";
    EXPECT_EQ(g.SeenAcc.SumAuM3, 3 + 0.25);

    EXPECT_EQ(Net().Summary.SumAEM3, 30);
    EXPECT_EQ(Net().Summary.SumAba, 12) << "the root's paved area is the pass's total";
}

// Every summary and load case of the network, by element.
using Snapshot = std::map<const TElement*, std::pair<TSUM, TParameterArray>>;

Snapshot Take(const TCadModel& model) {
    Snapshot snap;
    for (const auto& shape : model.Shapes())
        if (const TElement* e = shape->Element())
            snap[e] = {e->Summary, e->Cases};
    return snap;
}

void ExpectSameCases(const TParameterArray& a, const TParameterArray& b, const std::string& who) {
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        const TParameter& u = a.Item(i);
        const TParameter& v = b.Item(i);
        const std::string where = who + " case " + std::to_string(i);
        EXPECT_EQ(u.Q, v.Q) << where;
        EXPECT_EQ(u.BSB5, v.BSB5) << where;
        EXPECT_EQ(u.NH4N, v.NH4N) << where;
        EXPECT_EQ(u.AFS, v.AFS) << where;
        EXPECT_EQ(u.CSB, v.CSB) << where;
        EXPECT_EQ(u.Alk, v.Alk) << where;
        EXPECT_EQ(u.PHQ, v.PHQ) << where;
        EXPECT_EQ(u.TIC, v.TIC) << where;
        EXPECT_EQ(u.O2, v.O2) << where;
    }
}

// A to C to T to the root with a structure S above T spilling to K and G, a connector N feeding T,
// K and G, a discharge point P and a rain gauge; K and G are reached from S and N only through
// their second and third links. Parameterised by the element that changes.
class PartialRecomputation : public NetworkFixture,
                             public ::testing::WithParamInterface<std::string> {
protected:
    void Build() {
        TProbe& t = Add<TProbe>("T", root_);
        TProbe& c = Add<TProbe>("C", ShapeOf(t));
        TProbe& a = Add<TProbe>("A", ShapeOf(c));
        TProbe& k = Add<TProbe>("K", root_);
        TProbe& g = Add<TProbe>("G", root_);
        auto& s = Add<TFixed<TRUB>>("S", ShapeOf(t));
        ShapeOf(s)->SetKUE(ShapeOf(k));
        ShapeOf(s)->SetGEW(ShapeOf(g));
        auto& n = Add<TFixed<TCON>>("N", ShapeOf(t));
        ShapeOf(n)->SetKUE(ShapeOf(k));
        ShapeOf(n)->SetGEW(ShapeOf(g));
        auto& p = Add<TFixed<TEST>>("P", ShapeOf(c));
        Add<TFixed<TREG>>("R", root_);

        double base = 1;
        for (TProbe* probe : {&t, &c, &a, &k, &g}) {
            probe->Own.E = 10 * base;
            probe->Own.AE = probe->Own.SumAE = base;
            probe->Own.Au = 0.5 * base;
            probe->Own.TF = probe->Own.LTF = 5 + 4 * base;
            probe->Own.SumAEM3 = base;
            probe->OwnCases.Item(2).Q = base;
            base += 1;
        }
        for (TElement* e : {static_cast<TElement*>(&s), &s.KUEOut, &s.BUEOut,
                            static_cast<TElement*>(&n), static_cast<TElement*>(&p)}) {
            e->Summary.E = base;
            e->Summary.Au = 0.25 * base;
            e->Summary.TF = e->Summary.LTF = 3 * base;
            e->Summary.SumAEM3 = e->Summary.SumAuM3 = base;
            e->Cases.Item(5).Q = base;
            base += 1;
        }
    }

    static void Bump(TElement& e) {
        e.Summary.E += 10;
        e.Summary.TF += 2;
        e.Summary.SumAEM3 += 1;
        e.Cases.Item(4).Q += 3;
    }

    static void Change(TElement& e) {
        if (auto* probe = dynamic_cast<TProbe*>(&e)) {
            probe->Own.E += 10;
            probe->Own.TF += 5;
            probe->Own.Au += 1;
            probe->OwnCases.Item(4).Q += 3;
            return;
        }
        Bump(e);
        if (IsStructureKind(e.Kind()))
            Bump(static_cast<TBauwerk&>(e).KUEOut);
    }
};

TEST_P(PartialRecomputation, GivesTheSameSummariesAsAFullPass) {
    Build();
    SummarizeNetwork(root_);
    const double rootEBefore = Net().Summary.E;
    TCadShape* changed = model_.Find(GetParam());
    ASSERT_NE(changed, nullptr);
    Change(*changed->Element());

    SummarizeDownstream(changed);
    const Snapshot partial = Take(model_);
    EXPECT_NE(Net().Summary.E, rootEBefore) << "the change must reach the root";
    SummarizeNetwork(root_);
    const Snapshot full = Take(model_);

    for (const auto& [element, values] : full) {
        const std::string who = element->Name();
        EXPECT_TRUE(partial.at(element).first == values.first) << who;
        ExpectSameCases(partial.at(element).second, values.second, who);
    }
}

INSTANTIATE_TEST_SUITE_P(ChangedElement, PartialRecomputation,
                         ::testing::Values("A", "C", "G", "S", "N", "P"),
                         [](const auto& row) { return row.param; });

} // namespace
} // namespace quelmo
