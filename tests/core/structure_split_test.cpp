#include "core/overflow_structures.h"
#include "tests/core/structure_test_network.h"

#include <gtest/gtest.h>

#include <string>

namespace quelmo {
namespace {

constexpr double kTolerance = 1e-9;
constexpr double kO2Sat = 9.0; // mg/l, set on the settlement area

// Ten upstream cases of 5, 15, ..., 95 l/s with loads of 2, 0.5, 3, 4, 0.1, 0.12 and 0.8 per
// l/s (BSB5, NH4-N, AFS, CSB, alkalinity, TIC, O2) and pH 7.
void SetUpstreamCases(TElement& acc) {
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        const double q = 10.0 * double(i) + 5.0;
        acc.Cases.Item(i).Set(q, 2.0 * q, 0.5 * q, 3.0 * q, 7.0 * q, 0.1 * q, 4.0 * q, 0.12 * q,
                              0.8 * q);
    }
}

void ExpectShare(const TParameter& p, double q, double o2, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(p.Q, q, kTolerance);
    EXPECT_NEAR(p.BSB5, 2.0 * q, kTolerance);
    EXPECT_NEAR(p.NH4N, 0.5 * q, kTolerance);
    EXPECT_NEAR(p.AFS, 3.0 * q, kTolerance);
    EXPECT_NEAR(p.CSB, 4.0 * q, kTolerance);
    EXPECT_NEAR(p.Alk, 0.1 * q, kTolerance);
    EXPECT_NEAR(p.PHQ, 7.0 * q, kTolerance);
    EXPECT_NEAR(p.TIC, 0.12 * q, kTolerance);
    EXPECT_NEAR(p.O2, o2, kTolerance);
}

struct SplitCase {
    const char* code;
    double qd;
    double maxQKUE;
    // Throttle, clarifier-overflow and tank-overflow flow of each upstream case, l/s.
    double parts[kLoadCases][3];
};

// The throttle takes up to QD, the clarifier overflow up to MaxQKUE, the tank overflow the rest.
// The overflows carry the oxygen of their O2 deficit setting instead of the inflow's:
// clarifier 50 % and tank 80 % of 9 mg/l.
const SplitCase kSplitCases[] = {
    {"RUB",
     20.0,
     30.0,
     {{5, 0, 0},
      {15, 0, 0},
      {20, 5, 0},
      {20, 15, 0},
      {20, 25, 0},
      {20, 30, 5},
      {20, 30, 15},
      {20, 30, 25},
      {20, 30, 35},
      {20, 30, 45}}},
    // A combined sewer overflow sends everything above QD over its clarifier overflow.
    {"RU",
     30.0,
     999999.0,
     {{5, 0, 0},
      {15, 0, 0},
      {25, 0, 0},
      {30, 5, 0},
      {30, 15, 0},
      {30, 25, 0},
      {30, 35, 0},
      {30, 45, 0},
      {30, 55, 0},
      {30, 65, 0}}},
};

TEST(StructureSplit, LoadCasesGoToThrottleThenClarifierThenTankOverflow) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.code);
        StructureNetwork net(c.code);
        net.Net().O2Sat0 = kO2Sat;
        TBauwerk& s = net.Structure();
        s.QD = c.qd;
        s.MaxQKUE = c.maxQKUE;
        s.O2DefizitKUE = 50.0;
        s.O2DefizitBUE = 80.0;

        TElement acc;
        SetUpstreamCases(acc);
        s.Summarize(acc);

        for (std::size_t i = 0; i < kLoadCases; ++i) {
            const double* p = c.parts[i];
            const std::string n = " case " + std::to_string(i);
            ExpectShare(s.Cases.Item(i), p[0], 0.8 * p[0], "throttle" + n);
            ExpectShare(s.KUEOut.Cases.Item(i), p[1], p[1] * kO2Sat * 0.5, "clarifier" + n);
            ExpectShare(s.BUEOut.Cases.Item(i), p[2], p[2] * kO2Sat * 0.8, "tank" + n);
        }
    }
}

TSUM UpstreamSummary() {
    TSUM acc;
    acc.E = 1000.0;
    acc.QH = 20.0;
    acc.QG = 5.0;
    acc.QF = 5.0; // QT = 30
    acc.QH24 = 10.0;
    acc.QG24 = 2.0; // QT24 = 17
    acc.QRTr = 4.0;
    acc.QR15 = 50.0;
    acc.QRTF = 40.0;
    acc.TF = 12.0;
    acc.LTF = 25.0;
    acc.NGSum = 60.0;
    acc.SumAE = 30.0;
    acc.SumAba = 20.0;
    acc.SumAbaI = 5.0;
    acc.SumAbaII = 10.0;
    acc.SumAbaIII = 5.0;
    acc.SumAbaFD = 18.0;
    acc.Au = 16.0;
    acc.Aba = 3.0;
    acc.AE = 4.0;
    acc.QT24Own = 2.0;
    return acc;
}

struct FlowRecord {
    double QH, QG, QF, QH24, QG24, QRTr, QR15;
};

void ExpectFlows(const TSUM& s, const FlowRecord& f, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(s.QH, f.QH, kTolerance);
    EXPECT_NEAR(s.QG, f.QG, kTolerance);
    EXPECT_NEAR(s.QF, f.QF, kTolerance);
    EXPECT_NEAR(s.QH24, f.QH24, kTolerance);
    EXPECT_NEAR(s.QG24, f.QG24, kTolerance);
    EXPECT_NEAR(s.QRTr, f.QRTr, kTolerance);
    EXPECT_NEAR(s.QR15, f.QR15, kTolerance);
    EXPECT_EQ(s.QRTF, 0.0); // below a structure all design rain travels as QR15
    EXPECT_EQ(s.Au, 0.0);
}

struct SummarySplitCase {
    const char* name;
    double qd;
    double maxQKUE;
    FlowRecord own, clarifier, tank;
};

// Upstream: QT 30, QT24 17, QRTr 4, QR15 50, QRTF 40 l/s.
// QD 15, MaxQKUE 6: b = 15/30 = 0.5; own QT24 = 8.5 leaves 6.5 for QRTr 4 and QR15 2.5.
//   l = 0.5 * min(1, 6 / (30 - 15)) = 0.2; the clarifier's QT24 3.4 leaves 2.6 of MaxQKUE
//   for QR15. f = 0.3; the tank overflow takes QR15 50 - 2.5 - 2.6 = 44.9 plus QRTF 40.
// QD 80, MaxQKUE 40: b = 1 keeps all dry weather; own capacity 80 - 17 = 63 takes QRTr 4,
//   QR15 50 and QRTF 9; the clarifier overflow takes the QRTF rest 31; the tank nothing.
const SummarySplitCase kSummaryCases[] = {
    {"PartialThrottle",
     15.0,
     6.0,
     {10, 2.5, 2.5, 5, 1, 4, 2.5},
     {4, 1, 1, 2, 0.4, 0, 2.6},
     {6, 1.5, 1.5, 3, 0.6, 0, 84.9}},
    {"ThrottleAboveDryWeather",
     80.0,
     40.0,
     {20, 5, 5, 10, 2, 4, 59},
     {0, 0, 0, 0, 0, 0, 31},
     {0, 0, 0, 0, 0, 0, 0}},
};

TEST(StructureSplit, SummaryFlowsFillThrottleThenClarifierThenTankOverflow) {
    for (const SummarySplitCase& c : kSummaryCases) {
        SCOPED_TRACE(c.name);
        StructureNetwork net("RUB");
        TBauwerk& s = net.Structure();
        s.QD = c.qd;
        s.MaxQKUE = c.maxQKUE;
        TElement acc;
        acc.Summary = UpstreamSummary();

        s.Summarize(acc);

        ExpectFlows(s.Summary, c.own, "throttle");
        ExpectFlows(s.KUEOut.Summary, c.clarifier, "clarifier overflow");
        ExpectFlows(s.BUEOut.Summary, c.tank, "tank overflow");

        const TSUM& own = s.Summary;
        EXPECT_EQ(own.E, 1000.0);
        EXPECT_EQ(own.NGSum, 60.0);
        EXPECT_EQ(own.LTF, 25.0);
        EXPECT_EQ(own.SumAE, 30.0);
        EXPECT_EQ(own.SumAba, 20.0);
        EXPECT_EQ(own.SumAbaI, 5.0);
        EXPECT_EQ(own.SumAbaII, 10.0);
        EXPECT_EQ(own.SumAbaIII, 5.0);
        EXPECT_EQ(own.SumAbaFD, 18.0);
        EXPECT_EQ(own.TF, 0.0);
        EXPECT_EQ(own.Aba, 0.0);
        EXPECT_EQ(own.AE, 0.0);
        EXPECT_EQ(own.QT24Own, 0.0);
        for (const TSUM* overflow : {&s.KUEOut.Summary, &s.BUEOut.Summary}) {
            EXPECT_EQ(overflow->TF, 12.0);
            EXPECT_EQ(overflow->NGSum, 0.0);
            EXPECT_EQ(overflow->E, 0.0);
            EXPECT_EQ(overflow->SumAba, 0.0);
        }
    }
}

TEST(StructureSplit, SummarizeReplacesTheNotesOfTheLastCheck) {
    StructureNetwork net("RU");
    TBauwerk& s = net.Structure();
    s.Notes = {"alt"};
    s.QD = 1.0;
    TElement acc;
    acc.Summary = UpstreamSummary();
    s.Summarize(acc);
    ASSERT_FALSE(s.Notes.empty());
    EXPECT_NE(s.Notes.front(), "alt");
}

} // namespace
} // namespace quelmo
