/*
 * Unit tests for small numeric, text, date and hydraulic helpers, each checked against
 * hand-computed values and against its edge cases: tiny divisors, empty input, indices out of
 * range, invalid dates, and a profile with no geometry. The expected numbers are worked out in the
 * comments beside them, so a changed formula shows up as a concrete mismatch.
 */
#include "core/binomial_table.h"
#include "core/date_time.h"
#include "core/profile.h"
#include "core/reciprocal.h"
#include "core/text_utils.h"
#include "core/vektor.h"
#include "core/water_chemistry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quelmo {
namespace {

// Values as small as ±1e-11 give 0, while -2e-11 already lies past the cutoff and gives the plain
// 1/x = -5e10.
TEST(Reciprocal, TinyValuesGiveZero) {
    EXPECT_EQ(Reciprocal(0.0), 0.0);
    EXPECT_EQ(Reciprocal(1e-11), 0.0);
    EXPECT_EQ(Reciprocal(-1e-11), 0.0);
    EXPECT_DOUBLE_EQ(Reciprocal(4.0), 0.25);
    EXPECT_DOUBLE_EQ(Reciprocal(-2e-11), -5e10);
}

TEST(WaterChemistry, HandComputedValues) {
    // 14.60307 - 0.4021469*20 + 0.00768703*400 - 0.0000692575*8000 = 9.080884
    EXPECT_NEAR(O2Saturation(20, 0), 9.080884, 1e-6);
    // With 7991.0185 as the second argument, the expected saturation is the zero-argument value
    // divided by e.
    EXPECT_NEAR(O2Saturation(20, 7991.0185), 9.080884 / std::exp(1.0), 1e-6);
    // The temperature enters as 20 + 273.2 = 293.2.
    EXPECT_NEAR(PKaNH4(20), 0.09018 + 2729.92 / 293.2, 1e-12);
    // 2 * (10^-7 / 10^-6.3 + 1) = 2 * (10^-0.7 + 1)
    EXPECT_NEAR(TICFromPH(7.0, 2.0), 2.0 * (std::pow(10.0, -0.7) + 1.0), 1e-12);
    // Day 180 at 20 °C, 51.13° N, evaluated step by step from the formula: 4.32658 mm/d.
    EXPECT_NEAR(PotentialEvaporation(180, 20, 51.13), 4.3265829, 1e-6);
    // A temperature below zero gives no evaporation at all, not a negative value.
    EXPECT_EQ(PotentialEvaporation(180, -10, 51.13), 0.0);
}

TEST(Regression, PerfectLineAndEmptyInput) {
    TVektor x, y;
    for (int i = 1; i <= 4; ++i) {
        x.Append(i);
        y.Append(2.0 * i + 1.0);
    }
    // Starting at -1 shows whether Regression actually writes slope and intercept.
    double slope = -1, intercept = -1;
    // Points exactly on y = 2x + 1 give a result of 1, and with n = 0 it returns 0. Sum(3, y) adds
    // only the first three entries: 3 + 5 + 7 = 15.
    EXPECT_NEAR(Regression(4, x, y, slope, intercept), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(slope, 2.0);
    EXPECT_DOUBLE_EQ(intercept, 1.0);
    EXPECT_EQ(Regression(0, x, y, slope, intercept), 0.0);
    EXPECT_DOUBLE_EQ(Sum(3, y), 3 + 5 + 7);
}

TEST(Vektor, SortAndRangeCheck) {
    TVektor v;
    for (double x : {3.0, 1.0, 2.0})
        v.Append(x);
    // Sort(true) orders ascending and Sort(false) descending; Get past the last index throws
    // rather than reading beyond the end.
    v.Sort(true);
    EXPECT_EQ(v.Get(0), 1.0);
    EXPECT_EQ(v.Get(2), 3.0);
    v.Sort(false);
    EXPECT_EQ(v.Get(0), 3.0);
    EXPECT_THROW(v.Get(3), std::out_of_range);
}

TEST(Binomial, PascalTriangle) {
    EXPECT_EQ(Binomial(0, 0), 1.0);
    EXPECT_EQ(Binomial(5, 2), 10.0);
    EXPECT_EQ(Binomial(30, 15), 155117520.0);
    // The table reaches n = 30, so C(30,15) = 155117520 is the largest row tested, and n = 31
    // throws out_of_range.
    EXPECT_THROW(Binomial(31, 1), std::out_of_range);
}

TEST(TextUtils, SplitToFloatWithoutExtension) {
    std::string text = "a;b;c", head;
    // The part before the first separator moves into head and the rest stays in text. Without a
    // separator, head takes everything and text becomes empty.
    SplitAt(";", text, head);
    EXPECT_EQ(head, "a");
    EXPECT_EQ(text, "b;c");
    text = "abc";
    SplitAt(";", text, head);
    EXPECT_EQ(head, "abc");
    EXPECT_EQ(text, "");

    // Surrounding blanks are trimmed, a comma counts as the decimal point and exponents are
    // accepted. Empty text, trailing characters, inf and nan all yield the given default.
    EXPECT_EQ(ToFloat(" 12.5 ", -1), 12.5);
    EXPECT_EQ(ToFloat("12,5", -1), 12.5);
    EXPECT_EQ(ToFloat("-3", -1), -3.0);
    EXPECT_EQ(ToFloat("1e3", -1), 1000.0);
    EXPECT_EQ(ToFloat("", -1), -1.0);
    EXPECT_EQ(ToFloat("12x", -1), -1.0);
    EXPECT_EQ(ToFloat("inf", -1), -1.0);
    EXPECT_EQ(ToFloat("nan", -1), -1.0);

    // Only the last extension of the final path component is removed; a dot in a folder name is
    // left alone.
    EXPECT_EQ(WithoutExtension("/a/b/Projekt.Q21"), "/a/b/Projekt");
    EXPECT_EQ(WithoutExtension("/a.b/Projekt"), "/a.b/Projekt");
    EXPECT_EQ(WithoutExtension("x.tar.gz"), "x.tar");
}

TEST(DateTime, ComposeAndDecode) {
    // Serial days count from 30 December 1899 = 0, and the time of day is the fraction, so 12:00
    // adds 0.5.
    EXPECT_EQ(ComposeDateTime(1899, 12, 30), 0.0);
    EXPECT_EQ(ComposeDateTime(1900, 1, 1), 2.0);
    EXPECT_EQ(ComposeDateTime(2000, 1, 1), 36526.0); // a well-known serial date
    EXPECT_DOUBLE_EQ(ComposeDateTime(2000, 1, 1, 12), 36526.5);
    const DateTimeParts p = DecodeDateTime(ComposeDateTime(2024, 2, 29, 23, 59, 58, 999));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 58);
    EXPECT_EQ(p.millisecond, 999);
    EXPECT_THROW(ComposeDateTime(2023, 2, 29), std::invalid_argument);
    EXPECT_THROW(ComposeDateTime(2023, 1, 1, 24), std::invalid_argument);
}

TEST(DateTime, DayOfYearDaysBetweenRounding) {
    // 23:00 on 31 December 2023 is still day 365; leap year 2024 ends on day 366.
    EXPECT_EQ(DayOfYear(ComposeDateTime(2023, 12, 31, 23)), 365);
    EXPECT_EQ(DayOfYear(ComposeDateTime(2024, 12, 31)), 366);
    EXPECT_EQ(DayOfYear(ComposeDateTime(2024, 1, 1, 0, 0, 1)), 1);
    EXPECT_EQ(WholeDaysBetween(ComposeDateTime(2024, 1, 1), ComposeDateTime(2025, 1, 1)), 366);
    // Only complete days count: 1.5 days between the two times gives 1.
    EXPECT_EQ(WholeDaysBetween(ComposeDateTime(2024, 1, 1, 12), ComposeDateTime(2024, 1, 3)), 1);
    // Exact halves go to the even neighbour, for negative values too.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.4), 2);
}

TEST(Profile, CirclePipeCapacity) {
    // D = 1 m, kb = 1.5 mm, I = 1 ‰: A = 3.142/4, R = A / (6.283/2) = 0.2500398,
    // s = sqrt(8 g R I) = 0.1400586, v = -2 s log10(3.2881e-6/(4 R s) + kb/(14.84 R)) = 0.94367
    TProfil p;
    p.Init(0, 0.0015, 1.0, 100.0, 0.0, 0.1);
    // The expected values follow from A = 3.142/4 = 0.7855 and QFull = A · VFull · 1000 = 0.7855 ×
    // 0.94367 × 1000 ≈ 741.25 l/s.
    p.Capacity();
    EXPECT_NEAR(p.Area, 0.7855, 1e-12);
    EXPECT_NEAR(p.VFull, 0.9436701, 1e-6);
    EXPECT_NEAR(p.QFull, 741.25283, 1e-4);
}

TEST(Profile, OpenChannelBankFullAndIteration) {
    // Trapezoid: bottom 2 m, top 4 m at 1 m depth (m = 1), kSt 30, I = 1 ‰:
    // A = 3 m², U = 2 + 2√2, v = 30 R^(2/3) √I = 0.690767 m/s, Q = 2072.30 l/s.
    TProfil p;
    p.Init(TProfil::kOpenChannel, 30.0, 2.0, 1000.0, 0.0, 1.0);
    p.Depth = 1.0;
    p.TopWidth = 4.0;
    // QFull = 3 m² × 0.690767 m/s × 1000 ≈ 2072.30 l/s.
    p.Capacity();
    EXPECT_NEAR(p.QFull, 2072.3013, 1e-3);
    // A flow above QFull returns the bank-full depth, with MeanDepth = A / TopWidth = 3 / 4 =
    // 0.75.
    const TDepthResult full = p.DepthForFlow(5000.0);
    EXPECT_EQ(full.Depth, 1.0);
    EXPECT_EQ(p.DepthIter, 0.0); // bank-full answers without iterating
    EXPECT_NEAR(full.MeanDepth, 0.75, 1e-12);

    // A partial flow iterates to a depth inside the channel whose FlowForDepth gives back 500 l/s
    // within 0.05. DepthIter keeps that depth.
    const TDepthResult half = p.DepthForFlow(500.0);
    EXPECT_GT(half.Depth, 0.0);
    EXPECT_LT(half.Depth, 1.0);
    EXPECT_NEAR(p.FlowForDepth(half.Depth), 500.0, 0.05);
    EXPECT_EQ(p.DepthIter, half.Depth);
    EXPECT_EQ(TProfil().DepthForFlow(10.0).Depth, 0.0); // no geometry: all zero
}

} // namespace
} // namespace quelmo
