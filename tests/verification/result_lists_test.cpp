/*
 * Checks which result lists ElementResultLists returns for each element kind, and how their rows
 * are computed and formatted from an element's summary and its settlement area. The fixture builds
 * a drawing with one shape per code, runs SummarizeNetwork once, and tests then pick elements by
 * name. The standalone tests fill a TSUM by hand instead. Rows are compared as formatted text,
 * with a decimal comma and a dot as the thousands separator.
 */
#include "verification/result_lists.h"

#include "core/catchment.h"
#include "core/element.h"
#include "core/network.h"
#include "core/settlement_area.h"
#include "schematic/component_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelmo {
namespace {

// Keeps the kinds in the order the lists came back, so comparing against an expected vector also
// checks that order.
std::vector<ResultListKind> KindsOf(const std::vector<ResultList>& lists) {
    std::vector<ResultListKind> kinds;
    for (const ResultList& l : lists)
        kinds.push_back(l.Kind);
    return kinds;
}

// Scans the lists in order and returns the first row with this symbol in any list of the given
// kind, or nullptr if there is none. The pointer points into lists, so that vector must outlive
// it.
const ResultRow* Row(const std::vector<ResultList>& lists, ResultListKind kind,
                     const std::string& symbol) {
    for (const ResultList& l : lists)
        if (l.Kind == kind)
            for (const ResultRow& r : l.Rows)
                if (r.Symbol == symbol)
                    return &r;
    return nullptr;
}

// One component of every kind that has lists of its own, below a settlement area.
class EveryListKind : public ::testing::Test {
protected:
    void SetUp() override {
        // Area() casts this root's element to TNET, so the root must stay a NET shape.
        root = drawing.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
        // Each shape is named after its own code, which is the name ElementOf looks up.
        for (const char* code : {"KEM", "KES", "KER", "RU", "RUB", "RKB", "EST", "KLG", "CON"})
            drawing.CreateShape(code, code, 100, 100);
        SummarizeNetwork(root);
    }
    // Precondition: the name exists in the drawing, because the lookup result is dereferenced
    // directly.
    TElement* ElementOf(const char* name) { return drawing.FindByName(name)->Element(); }
    TNET* Area() { return static_cast<TNET*>(root->Element()); }

    ComponentDrawing drawing;
    TCadShape* root = nullptr;
};

TEST_F(EveryListKind, EachKindShowsItsLists) {
    using K = ResultListKind;
    const struct {
        const char* name;
        std::vector<K> lists;
    } cases[] = {
        {"geschlossenes Siedlungsgebiet", {K::DryWeather, K::RainWater, K::SettlementArea}},
        {"KEM", {K::DryWeather, K::RainWater, K::Catchment}},
        {"KES", {K::DryWeather, K::RainWater, K::Catchment}},
        {"KER", {K::DryWeather, K::RainWater, K::Catchment}},
        {"RU", {K::DryWeather, K::RainWater, K::Overflow}},
        {"RUB", {K::OverflowTank}},
        {"RKB", {K::ClarifierTank}},
        {"EST", {}},
        {"KLG", {K::DryWeather, K::RainWater}},
        {"CON", {K::DryWeather, K::RainWater}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EST expects no lists at all, so an empty vector is a real expectation here.
        EXPECT_EQ(KindsOf(ElementResultLists(ElementOf(c.name), Area())), c.lists);
    }
}

TEST_F(EveryListKind, NothingSelectedHidesEveryListAndAnInflowSumShowsTheSummaryLists) {
    // With no element selected the call yields no lists, even when an area is given.
    EXPECT_TRUE(ElementResultLists(nullptr, Area()).empty());
    TElement inflows;
    // The gathered inflows sit in a plain TElement, which gets only the two summary lists; the RUB
    // shape itself gets only OverflowTank.
    GatherInflows(*drawing.FindByName("RUB"), inflows);
    EXPECT_EQ(KindsOf(ElementResultLists(&inflows, Area())),
              (std::vector{ResultListKind::DryWeather, ResultListKind::RainWater}));
}

TEST_F(EveryListKind, CatchmentRunoffFactorFromTheSettlementArea) {
    // f_R = 560 / (h_N,aM · Psi_a) = 560 / (800 · 0.7) = 1.
    Area()->HNA = 800;
    Area()->PSIA = 0.7;
    const std::vector<ResultList> lists = ElementResultLists(ElementOf("KEM"), Area());
    const ResultRow* fr = Row(lists, ResultListKind::Catchment, "f_R");
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(*fr, (ResultRow{"f_R", "1,00", "-"}));
    // Without a settlement area the factor has no divisor and reads 0.
    const std::vector<ResultList> alone = ElementResultLists(ElementOf("KEM"), nullptr);
    EXPECT_EQ(Row(alone, ResultListKind::Catchment, "f_R")->Value, "0,00");
}

TEST(ResultLists, SummaryRowsAreFormedFromTheSummaryInTheirNumberForms) {
    TElement e;
    TSUM& s = e.Summary;
    // E is shown with no decimals and a thousands dot: 1234.4 gives "1.234". AFS63R 12345.6
    // likewise becomes "12.346".
    s.E = 1234.4;
    s.QH = 1.5;
    s.QG = 0.25;
    s.QF = 0.5;
    s.QH24 = 1.0;
    s.QG24 = 0.125;
    s.QR15 = 10;
    s.QRTF = 2000;
    s.QRTr = 3;
    s.TF = 20;
    s.Au = 16;
    s.SumAba = 20;
    s.SumAbaFD = 17;
    s.AFS63R = 12345.6;
    TNET area;
    // Expected values: Q_S = QH + QG = 1.5 + 0.25 = 1.75. Q_T = Q_S + QF = 2.25. Q_T,24 = 1.125 +
    // 0.5 = 1.625, shown as "1,63". f_D = SumAbaFD / SumAba = 17 / 20 = 0.85.
    const std::vector<ResultList> lists = ElementResultLists(&e, &area);
    const struct {
        ResultListKind list;
        ResultRow row;
    } expected[] = {
        {ResultListKind::DryWeather, {"E", "1.234", "-"}},
        {ResultListKind::DryWeather, {"Q_S", "1,75", "l/s"}},
        {ResultListKind::DryWeather, {"Q_T", "2,25", "l/s"}},
        // Q_S,24 = 1.125 l/s: two decimals, halves away from zero.
        {ResultListKind::DryWeather, {"Q_S,24", "1,13", "l/s"}},
        {ResultListKind::DryWeather, {"Q_T,24", "1,63", "l/s"}},
        // Q_Bem = Q_T,24 + uQ_R + Q_R + Q_R,Tr = 1.625 + 10 + 2000 + 3.
        {ResultListKind::RainWater, {"Q_Bem", "2.014,63", "l/s"}},
        // The flow time of 20 minutes gives r = Q_R / A_u = 2000 / 16.
        {ResultListKind::RainWater, {"r", "125,00", "l/(s*ha)"}},
        {ResultListKind::RainWater, {"AFS63_R", "12.346", "kg"}},
        {ResultListKind::RainWater, {"f_D", "0,85", "-"}},
    };
    for (const auto& x : expected) {
        SCOPED_TRACE(x.row.Symbol);
        const ResultRow* r = Row(lists, x.list, x.row.Symbol);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(*r, x.row);
    }
}

TEST(ResultLists, ShortFlowTimesTakeTheDesignRainOfTheSettlementArea) {
    TElement e;
    e.Summary.TF = 10;
    e.Summary.QRTF = 2000;
    e.Summary.Au = 16;
    TNET area;
    // With TF 10 the r row takes the area's Spends[2] (111.5) instead of QRTF / Au = 125, still
    // shown with two decimals.
    area.Spenden.Spends[2] = 111.5; // r15
    const std::vector<ResultList> lists = ElementResultLists(&e, &area);
    EXPECT_EQ(Row(lists, ResultListKind::RainWater, "r")->Value, "111,50");
}

} // namespace
} // namespace quelmo
