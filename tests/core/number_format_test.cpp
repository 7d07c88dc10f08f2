/*
 * Pins down the number texts in both directions. Output comes from FormatFloat with masks,
 * FormatFixed and FormatNumber with a digit count, FormatPrintf with one printf-style conversion,
 * and FormatGeneral with up to 15 significant digits; ParseFloat and ParseInteger read text back.
 * The default format uses a comma for decimals and points for grouping, while InvariantFormat()
 * uses a point and no grouping. Rounding works on the exact binary value, so an exact half rounds
 * away from zero but a decimal half stored just below .5 rounds down.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quelmo {
namespace {

// Expected texts are worked out by hand from the exact decimal expansion of each double,
// e.g. 2.675 is stored as 2.67499999999999982..., 0.35 as 0.34999999999999997...,
// 999.995 as 999.99500000000000454... and 0.125 exactly.
struct MaskCase {
    const char* mask;
    double value;
    const char* expected;
};

const MaskCase kGermanMaskCases[] = {
    {"###,##0.00", 1234567.891, "1.234.567,89"},
    {"###,##0.00", 0.0, "0,00"},
    {"###,##0.00", -1234.5, "-1.234,50"},
    {"###,##0.00", -0.004, "0,00"},
    {"###,##0.00", -0.005, "-0,01"},
    {"###,##0.00", 999.995, "1.000,00"},
    {"0.00", 0.125, "0,13"},
    {"0.00", -0.125, "-0,13"},
    {"0.00", 2.675, "2,67"},
    {"0.00", 1.005, "1,00"},
    {"0.0", 0.25, "0,3"},
    {"0.0", 0.35, "0,3"},
    {"0.0", 0.05, "0,1"},
    {"0.000", 0.0005, "0,001"},
    {"##0.00", 999.995, "1000,00"},
    {"#,##0", 999.5, "1.000"},
    {"#,##0", 1e15, "1.000.000.000.000.000"},
    {"###,##0", 0.4, "0"},
    {"###,##0", -0.5, "-1"},
    {"###,###,##0.000000000", 1234567.123456789, "1.234.567,123456789"},
    {"###,##0.0000", 1234.56785, "1.234,5678"},
    {"######0.00", 12.3456, "12,35"},
    {"#0.00", 0.5, "0,50"},
    {"0.000000", 1.23456789, "1,234568"},
    {"###0.000", 12345.6789, "12345,679"},
    {"#0.000", -3.14159, "-3,142"},
    // No '0' before the point: a value below one loses its integer digit.
    {"##.000", 75.5, "75,500"},
    {"##.000", 0.25, ",250"},
    // Decimals up to the last '0' are always shown, so "#0" after the point means two.
    {"####.#0", 12.5, "12,50"},
    {"####.#0", 3.0, "3,00"},
    {"0.##", 1.0, "1"},
    {"0.##", 1.5, "1,5"},
    {"0.##", 1.996, "2"},
    {"0.00' m'", 1.5, "1,50 m"},
    {"", 0.1, "0,1"},
};

TEST(FormatFloatTest, GermanMasks) {
    for (const MaskCase& c : kGermanMaskCases)
        EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

TEST(FormatFloatTest, InvariantMasksUsePointAndNoGrouping) {
    // The invariant format drops the mask's grouping commas and writes a decimal point.
    const MaskCase cases[] = {
        {"###,##0.00", 1234567.891, "1234567.89"},
        {"0.000", -0.0005, "-0.001"},
        {"##.000", 0.25, ".250"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(FormatFloat(c.mask, c.value, InvariantFormat()), c.expected) << c.mask;
}

TEST(FormatFloatTest, NonFiniteValues) {
    // NaN and the infinities skip the mask and print as NAN, INF and -INF.
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::infinity()), "INF");
}

TEST(FormatFixedTest, FixedAndNumberForms) {
    // FormatFixed never groups and FormatNumber does; with 0 digits, -1234.5 rounds away from zero
    // to -1.235.
    EXPECT_EQ(FormatFixed(-1234.5, 2), "-1234,50");
    EXPECT_EQ(FormatNumber(-1234.5, 2), "-1.234,50");
    EXPECT_EQ(FormatNumber(-1234.5, 0), "-1.235");
    EXPECT_EQ(FormatFixed(0.125, 2, InvariantFormat()), "0.13");
    EXPECT_EQ(FormatNumber(1234.5, 1, InvariantFormat()), "1234.5");
}

TEST(FormatPrintfTest, WidthPrecisionAndConversion) {
    const MaskCase cases[] = {
        {"%8.2n", 1234.5, "1.234,50"},
        {"%8.2n", 3.14159, "    3,14"},
        {"%8.0n", 1234567.5, "1.234.568"},
        {"%8.0n", 0.5, "       1"},
        {"%.0n", -0.4, "0"},
        {"%.5n", 0.000012345, "0,00001"},
        {"%n", 1234.567, "1.234,57"},
        {"%f", 1.5, "1,500000"},
        {"%8.2f", 1234.5, " 1234,50"},
        {"%9.6f", 0.0000126, " 0,000013"},
        {"%-8.2f|", 1.5, "1,50    |"},
        {"x = %.1f %%", 2.25, "x = 2,3 %"},
        {"%s", 1.0, "%s"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(FormatPrintf(c.mask, c.value), c.expected) << c.mask << " " << c.value;
    EXPECT_EQ(FormatPrintf("%f;", -2.25, InvariantFormat()), "-2.250000;");
}

struct GeneralCase {
    double value;
    const char* expected;
};

TEST(FormatGeneralTest, FifteenDigitsFixedOrScientific) {
    // Fixed form up to 15 significant digits from 1E-5 up to below 1E15, exponent form outside
    // that range. The exponent is written with E and has neither a plus sign nor leading zeros,
    // and -0.0 prints as 0.
    const GeneralCase cases[] = {
        {0.1, "0,1"},
        {100.0, "100"},
        {0.0, "0"},
        {-0.0, "0"},
        {-2.5, "-2,5"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {0.1 + 0.2, "0,3"},
        {123456.789, "123456,789"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {1234567890123456789.0, "1,23456789012346E18"},
        {0.00001, "0,00001"},
        {0.000015, "0,000015"},
        {0.000001, "1E-6"},
        {1.5e-7, "1,5E-7"},
        {-1e-7, "-1E-7"},
    };
    for (const GeneralCase& c : cases)
        EXPECT_EQ(FormatGeneral(c.value), c.expected) << c.value;
    EXPECT_EQ(FormatGeneral(1.5e-7, InvariantFormat()), "1.5E-7");
    EXPECT_EQ(FormatGeneral(-2.5, InvariantFormat()), "-2.5");
}

struct ParseCase {
    const char* text;
    std::optional<double> expected;
};

TEST(ParseFloatTest, GermanTexts) {
    // Grouping points are accepted only between groups of three digits, so 1.5 and 1234.567 fail.
    // A bare sign or separator, a second comma, inner spaces, a missing exponent or overflow
    // (1e400) all give nullopt, while surrounding spaces are skipped.
    const ParseCase cases[] = {
        {"1.234,5", 1234.5},
        {"  -0,25 ", -0.25},
        {"+3", 3.0},
        {"12.345.678", 12345678.0},
        {"1,5E-7", 1.5e-7},
        {"1e3", 1000.0},
        {",5", 0.5},
        {"5,", 5.0},
        {"1.5", std::nullopt},
        {"1234.567", std::nullopt},
        {".123", std::nullopt},
        {"1..234", std::nullopt},
        {"1.234.", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1 234", std::nullopt},
        {"1e", std::nullopt},
        {"1e400", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {"abc", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        const std::optional<double> actual = ParseFloat(c.text);
        ASSERT_EQ(actual.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (actual) {
            EXPECT_DOUBLE_EQ(*actual, *c.expected) << c.text; // within 4 ulps
        }
    }
}

TEST(ParseFloatTest, InvariantTexts) {
    EXPECT_DOUBLE_EQ(ParseFloat("1234.5", InvariantFormat()).value(), 1234.5);
    EXPECT_DOUBLE_EQ(ParseFloat("-1.5e-7", InvariantFormat()).value(), -1.5e-7);
    // The invariant format rejects commas, including a grouping comma before the point.
    EXPECT_FALSE(ParseFloat("1,5", InvariantFormat()));
    EXPECT_FALSE(ParseFloat("1,234.5", InvariantFormat()));
}

TEST(ParseFloatTest, ReadsBackWhatFormatGeneralWrites) {
    // Fifteen significant digits keep the round trip within a relative error of 1e-14.
    for (const double value : {1.0 / 3.0, -1234567.25, 1.5e-7, 6.02e23})
        EXPECT_NEAR(ParseFloat(FormatGeneral(value)).value(), value, std::fabs(value) * 1e-14);
}

TEST(ParseIntegerTest, GroupingSignAndRange) {
    EXPECT_EQ(ParseInteger("1.234"), 1234);
    EXPECT_EQ(ParseInteger(" -42 "), -42);
    EXPECT_EQ(ParseInteger("+7"), 7);
    EXPECT_EQ(ParseInteger("2147483647"), 2147483647);
    EXPECT_EQ(ParseInteger("-2.147.483.648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ParseInteger("2.147.483.648"), std::nullopt);
    EXPECT_EQ(ParseInteger("1,5"), std::nullopt);
    EXPECT_EQ(ParseInteger("1.23"), std::nullopt);
    EXPECT_EQ(ParseInteger("12a"), std::nullopt);
    EXPECT_EQ(ParseInteger(""), std::nullopt);
    EXPECT_EQ(ParseInteger("1.234", InvariantFormat()), std::nullopt);
}

} // namespace
} // namespace quelmo
