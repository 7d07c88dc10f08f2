/*
 * Tests the summary record TSUM: how AddTo folds one summary into a downstream accumulator, how
 * CopyFrom and Clear treat the location, which quantities it derives, and how it is exported.
 * Tables of member pointers drive the loops, so one test covers every field of a group.
 * DistinctSummary gives each field its own value, so a field that is skipped, swapped or
 * double-counted shows up as a wrong number. Flow-time cases use the built-in rain series, because
 * AddTo recomputes the design rain flow from it.
 */
#include "core/summary_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quelmo {
namespace {

// Absolute tolerance for the flow-time and deposit-factor checks, whose expected values come from
// products of decimals.
constexpr double kTolerance = 1e-9;

using Field = double TSUM::*;

// Fields added one to one when a summary is combined downstream.
constexpr Field kSummedFields[] = {
    &TSUM::E,       &TSUM::QH,       &TSUM::QH24,      &TSUM::QG,       &TSUM::QG24,
    &TSUM::QF,      &TSUM::QT24Own,  &TSUM::QR15,      &TSUM::QRTr,     &TSUM::NGSum,
    &TSUM::QDr,     &TSUM::VErf,     &TSUM::AE,        &TSUM::Aba,      &TSUM::AbaI,
    &TSUM::AbaII,   &TSUM::AbaIII,   &TSUM::AuOwn,     &TSUM::SumAE,    &TSUM::SumAba,
    &TSUM::SumAbaI, &TSUM::SumAbaII, &TSUM::SumAbaIII, &TSUM::SumAbaFD, &TSUM::AFS63R,
    &TSUM::AFS63E};

// Fields the combination must leave alone in the accumulator.
constexpr Field kUncombinedFields[] = {&TSUM::RW,      &TSUM::HW,      &TSUM::Gelaende,
                                       &TSUM::SumAEM3, &TSUM::SumAuM3, &TSUM::Unused1,
                                       &TSUM::Unused2};

// Every floating field, in declaration order.
constexpr Field kAllDoubleFields[] = {
    &TSUM::E,         &TSUM::QH,       &TSUM::QH24,   &TSUM::QG,      &TSUM::QG24,
    &TSUM::QF,        &TSUM::QT24Own,  &TSUM::QR15,   &TSUM::QRTF,    &TSUM::QRTr,
    &TSUM::NGSum,     &TSUM::TF,       &TSUM::LTF,    &TSUM::QDr,     &TSUM::VErf,
    &TSUM::Unused1,   &TSUM::Unused2,  &TSUM::RW,     &TSUM::HW,      &TSUM::Gelaende,
    &TSUM::AE,        &TSUM::Aba,      &TSUM::AbaI,   &TSUM::AbaII,   &TSUM::AbaIII,
    &TSUM::AuOwn,     &TSUM::SumAE,    &TSUM::SumAba, &TSUM::SumAbaI, &TSUM::SumAbaII,
    &TSUM::SumAbaIII, &TSUM::SumAbaFD, &TSUM::Au,     &TSUM::SumAEM3, &TSUM::SumAuM3,
    &TSUM::AFS63R,    &TSUM::AFS63E};

// A summary whose fields all differ: field k holds base + k.
TSUM DistinctSummary(double base) {
    TSUM s;
    double value = base;
    // Field k gets base + k, so base 1 fills 1 to 37 and base 100 fills 100 to 136, and no value
    // of one summary matches a value of the other.
    for (Field f : kAllDoubleFields)
        s.*f = value++;
    // SumV is an integer field outside the double table, so it gets its own distinct value, 1001
    // for base 1.
    s.SumV = static_cast<std::int32_t>(base) + 1000;
    // A different street per base shows whether a combination kept or overwrote the text.
    s.Strasse = "Hauptstraße " + std::to_string(static_cast<int>(base));
    return s;
}

// r(20) = 142.7, r(25) = 124.35, r(30) = 106.0 l/(s·ha).
const TSpenden& MusterSeries() {
    // The static looks the series up in the built-in list once; the tests rely on that name being
    // present.
    static const TSpenden series = *TKostraList::WithBuiltIns().Find("Muster A138 (n=0,1)");
    return series;
}

TEST(TSUMAddTo, SumsTotalsAndLeavesLocationAlone) {
    const TSUM src = DistinctSummary(1);
    TSUM dst = DistinctSummary(100);
    const TSUM before = dst;

    src.AddTo(dst, MusterSeries());

    // TF, Au, QRTF and LTF are in neither list because they do not combine by plain addition; the
    // tests below cover them.
    for (Field f : kSummedFields)
        EXPECT_DOUBLE_EQ(dst.*f, before.*f + src.*f);
    for (Field f : kUncombinedFields)
        EXPECT_EQ(dst.*f, before.*f);
    EXPECT_EQ(dst.SumV, before.SumV + src.SumV);
    EXPECT_EQ(dst.Strasse, before.Strasse);
    // LTF is field 12, so src has 13 and dst has 112; the maximum leaves dst's 112 unchanged.
    EXPECT_EQ(dst.LTF, before.LTF);
}

// 40 replaces 12, and a later 5 does not lower it, so LTF holds the maximum over every summary
// added.
TEST(TSUMAddTo, LongestFlowTimeIsTheMaximum) {
    TSUM dst;
    dst.LTF = 12;
    TSUM src;
    src.LTF = 40;
    src.AddTo(dst, MusterSeries());
    EXPECT_EQ(dst.LTF, 40);
    TSUM shorter;
    shorter.LTF = 5;
    shorter.AddTo(dst, MusterSeries());
    EXPECT_EQ(dst.LTF, 40);
}

// Inputs for one AddTo call, with the TF, Au and QRTF expected afterwards in the accumulator.
struct FlowTimeCase {
    const char* what;
    double dstTF, dstAu, srcTF, srcAu, srcQRTF;
    double expectedTF, expectedAu, expectedQRTF;
};

// Case two: TF = (10·1 + 30·3)/(1 + 3) = 25, Au = 4, QRTF = r(25)·4 = 497.4. Case one: the
// element's TF 0 keeps 20, Au 3 gives r(20)·3 = 428.1, which beats the element's 50. Case four: no
// area gives a recomputed 0, so the element's 300 wins. Case five: TF needs an area weight, so
// zero Au gives TF 0.
TEST(TSUMAddTo, FlowTimeAreaAndDesignRainFlow) {
    const FlowTimeCase cases[] = {
        {"element without flow time keeps the accumulator's", 20, 2, 0, 1, 50, 20, 3, 142.7 * 3},
        {"flow times weighted by area", 10, 1, 30, 3, 0, 25, 4, 124.35 * 4},
        {"accumulator without flow time takes the element's", 0, 0, 20, 2, 285.4, 20, 2, 142.7 * 2},
        {"larger element flow wins over the recomputed one", 0, 0, 0, 0, 300, 0, 0, 300},
        {"flow times without area give no time", 10, 0, 30, 0, 0, 0, 0, 0},
    };
    for (const FlowTimeCase& c : cases) {
        TSUM dst;
        dst.TF = c.dstTF;
        dst.Au = c.dstAu;
        // No case expects 999, not even case four, so the accumulator's previous QRTF never takes
        // part in the result.
        dst.QRTF = 999; // always recomputed
        TSUM src;
        src.TF = c.srcTF;
        src.Au = c.srcAu;
        src.QRTF = c.srcQRTF;
        src.AddTo(dst, MusterSeries());
        EXPECT_NEAR(dst.TF, c.expectedTF, kTolerance) << c.what;
        EXPECT_NEAR(dst.Au, c.expectedAu, kTolerance) << c.what;
        EXPECT_NEAR(dst.QRTF, c.expectedQRTF, kTolerance) << c.what;
    }
}

// AuOwn is in the summed list; two calls check that it keeps adding up across elements: 2 + 3 = 5.
TEST(TSUMAddTo, OwnEffectiveAreasAccumulate) {
    TSUM acc;
    TSUM first;
    first.AuOwn = 2;
    TSUM second;
    second.AuOwn = 3;
    first.AddTo(acc, MusterSeries());
    second.AddTo(acc, MusterSeries());
    EXPECT_DOUBLE_EQ(acc.AuOwn, 5);
}

// Everything comes from src except the location (RW, HW, Gelaende, Strasse), Au and the two M3
// network totals. That includes SumV and LTF. Comparing whole records catches any other field that
// was left out.
TEST(TSUMCopyFrom, KeepsLocationAuAndNetworkTotals) {
    const TSUM src = DistinctSummary(1);
    TSUM dst = DistinctSummary(100);
    const TSUM before = dst;

    dst.CopyFrom(src);

    TSUM expected = src;
    expected.RW = before.RW;
    expected.HW = before.HW;
    expected.Gelaende = before.Gelaende;
    expected.Strasse = before.Strasse;
    expected.Au = before.Au;
    expected.SumAEM3 = before.SumAEM3;
    expected.SumAuM3 = before.SumAuM3;
    EXPECT_EQ(dst, expected);
}

// After Clear the record must equal a default one that has only the same location set.
TEST(TSUM, ClearKeepsOnlyTheLocation) {
    TSUM s = DistinctSummary(1);
    s.SetLocation(3500000, 5700000, 212.5, "Am Bach");
    s.Clear();
    TSUM expected;
    expected.SetLocation(3500000, 5700000, 212.5, "Am Bach");
    EXPECT_EQ(s, expected);
}

// With all inputs at zero the ratios must give 0 instead of NaN. Tm falls to its flat, lightly
// paved value of 15. R returns its argument because TF 0 is below 15 minutes.
TEST(TSUM, EmptySummaryDerivesZerosWithoutFault) {
    const TSUM empty;
    EXPECT_EQ(empty.NGm(), 0);
    EXPECT_EQ(empty.FD(), 0);
    EXPECT_EQ(empty.Aa(), 0);
    EXPECT_EQ(empty.QBem(), 0);
    EXPECT_EQ(empty.Tm(), 15);
    EXPECT_EQ(empty.R(100), 100);
}

// QH 5, QG 2, QF 1, QH24 2, QG24 1 l/s; 10 ha catchment, 8 ha paved of which fD gives 4 ha.
TSUM SmallTownSummary() {
    TSUM s;
    s.QH = 5;
    s.QG = 2;
    s.QF = 1;
    s.QH24 = 2;
    s.QG24 = 1;
    s.QR15 = 7;
    s.QRTF = 300;
    s.QRTr = 11;
    s.TF = 20;
    s.Au = 2.5;
    s.NGSum = 15;
    s.SumAE = 10;
    s.SumAba = 8;
    s.SumAbaFD = 4;
    s.SumAbaI = 1;
    s.SumAbaII = 2;
    s.SumAbaIII = 0.5;
    return s;
}

// QS = QH + QG = 7 and QT = QS + QF = 8. The 24-hour pair gives 3 and 4. QBem adds QT24, QR15,
// QRTF and QRTr. NGm = NGSum/SumAE = 1.5 and FD = SumAbaFD/SumAba = 0.5. The area categories weigh
// 1, 2 and 0.5 ha at 280, 530 and 760.
TEST(TSUM, DerivedFlowsAndAreas) {
    const TSUM s = SmallTownSummary();
    EXPECT_DOUBLE_EQ(s.QS(), 7);
    EXPECT_DOUBLE_EQ(s.QT(), 8);
    EXPECT_DOUBLE_EQ(s.QS24(), 3);
    EXPECT_DOUBLE_EQ(s.QT24(), 4);
    EXPECT_DOUBLE_EQ(s.QBem(), 4 + 7 + 300 + 11);
    EXPECT_DOUBLE_EQ(s.NGm(), 1.5);
    EXPECT_DOUBLE_EQ(s.FD(), 0.5);
    EXPECT_DOUBLE_EQ(s.AFS63Categories(), 280 + 1060 + 380);
    // TF 20 is not below 15, so R is QRTF/Au = 300/2.5.
    EXPECT_DOUBLE_EQ(s.R(100), 120); // 300 l/s on 2.5 ha
}

// Below 15 minutes R returns the given settlement rate unchanged; from exactly 15 it switches to
// QRTF/Au.
TEST(TSUM, DesignRainBelowFifteenMinutesIsTheSettlementSpend) {
    TSUM s = SmallTownSummary();
    s.TF = 14.9;
    EXPECT_EQ(s.R(130), 130);
    s.TF = 15;
    EXPECT_DOUBLE_EQ(s.R(130), 120);
}

// Gradient sum, catchment and paved area of one case, with the mean flow time in minutes expected
// from them.
struct TmCase {
    double ngSum, sumAE, sumAba;
    double expectedMin;
};

// The rows check the edges of each step: 15 only at NGm 1 with at most half the area paved, 5 only
// at NGm 4 with more than half paved, and 10 for the rows between.
TEST(TSUM, MeanFlowTimeByGradientAndPaving) {
    const TmCase cases[] = {
        {10, 10, 5, 15}, // flat (NGm 1), exactly half paved
        {5, 10, 2, 15},  // flat, lightly paved
        {10, 10, 6, 10}, // flat, more than half paved
        {20, 10, 3, 10}, // NGm 2
        {30, 10, 8, 10}, // NGm 3, more than half paved
        {40, 10, 5, 10}, // NGm 4, half paved
        {40, 10, 6, 5},  // NGm 4, more than half paved
    };
    for (const TmCase& c : cases) {
        TSUM s;
        s.NGSum = c.ngSum;
        s.SumAE = c.sumAE;
        s.SumAba = c.sumAba;
        EXPECT_EQ(s.Tm(), c.expectedMin)
            << "NGSum " << c.ngSum << ", SumAE " << c.sumAE << ", SumAba " << c.sumAba;
    }
}

TEST(TSUM, SewerDepositFactor) {
    TSUM s = SmallTownSummary();
    // (QT/QT24)² = 4, QT24/(SumAba·fD) = 1, (NGm − 1)·2 + 1 = 2: 4 · (2 − 0.86) / 10.
    EXPECT_NEAR(s.Aa(), 0.456, kTolerance);

    // QT24 = 32 l/s on 4 ha: 8^0.45 = 2^1.35; with NGm 1 the factor is 4·(2 − 0.43·2^1.35)/10.
    s.QF = 29; // QT 36, QT24 32: (36/32)² = 1.265625
    // NGSum 10 on 10 ha gives NGm 1, so the gradient term is 1.
    s.NGSum = 10;
    EXPECT_NEAR(s.Aa(), 1.265625 * (2 - 0.43 * std::pow(2.0, 1.35)) / 10, kTolerance);

    // Steep catchment: the bracket turns negative and the factor is held at 0.
    s.QF = 1;
    // NGm 4 makes the gradient term 7. With QT24 back at 4 the flow term is 1, so 2 − 0.43·7 =
    // −1.01.
    s.NGSum = 40;
    EXPECT_EQ(s.Aa(), 0);
}

TEST(TSUM, SewerDepositFactorIsZeroOnNumericFailure) {
    TSUM s = SmallTownSummary();
    // QT24 becomes 3 − 10 = −7, so the flow ratio is negative before the 0.45 power.
    s.QF = -10; // negative dry-weather flow: fractional power of a negative number
    EXPECT_EQ(s.Aa(), 0);
    s = SmallTownSummary();
    // An infinite QT makes (QT/QT24)² infinite; Aa must give 0 instead.
    s.QH = std::numeric_limits<double>::infinity();
    EXPECT_EQ(s.Aa(), 0);
}

// Three text columns, the numbers, then the street: 3 + 28 + 1 = 32 names.
TEST(TSUMExport, HeaderMatchesTheValueColumns) {
    const std::vector<std::string> names = TSUM::ExportHeaderNames();
    ASSERT_EQ(names.size(), 3u + TSUM::kExportNumberCount + 1u);
    const std::vector<std::string> expected = {
        "ELEMENT",     "FOLGEELEMENT", "KLASSE", "E",      "QHx",    "QGx",       "QSx",
        "QF",          "QTx",          "QH24",   "QG24",   "QS24",   "QT24",      "QR15",
        "QR",          "AE",           "Au",     "Sum AE", "Sum Au", "Sum Au M3", "NGm",
        "Sum TF",      "l TF",         "QRT24",  "Sum QD", "Sum V",  "CSB",       "BSCSB",
        "QT24 direkt", "RW",           "HW",     "STRASSE"};
    EXPECT_EQ(names, expected);
}

TEST(TSUMExport, NumbersInColumnOrder) {
    TSUM s = SmallTownSummary();
    s.E = 1200;
    s.AE = 3;
    s.Aba = 1.5;
    s.SumAuM3 = 6;
    s.LTF = 35;
    s.QDr = 40;
    s.VErf = 850;
    s.QT24Own = 0.75;
    s.SetLocation(3500000, 5700000, 212.5, "Am Bach");
    // The Au and Sum Au columns carry Aba (1.5) and SumAba (8), QR carries QRTF and QRT24 carries
    // QRTr. CSB and BSCSB are 0 here, and neither Au (2.5) nor Gelaende (212.5) appears among the
    // numbers.
    const std::array<double, TSUM::kExportNumberCount> expected = {
        1200, 5, 2, 7,   1,  8,  2,  1,  3,   4, 7, 300,  3,       1.5,
        10,   8, 6, 1.5, 20, 35, 11, 40, 850, 0, 0, 0.75, 3500000, 5700000};
    EXPECT_EQ(s.ExportNumbers(), expected);
    EXPECT_EQ(s.ExportStreet(), "Am Bach");
}

} // namespace
} // namespace quelmo
