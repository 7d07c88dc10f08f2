/*
 * Tests the TableValue cell type and the helpers that move values between it and field
 * definitions. It covers construction and kind queries for every kind, and CoerceToField turning
 * input into a field's stored form or throwing std::runtime_error. It also covers CheckRange
 * against a field's bounds, ValueText's German display texts, and the
 * FormatFloatShortest/ParseFloatStrict round trip. Expected values are compared exactly: stored
 * forms with TableValue's ==, texts as whole strings.
 */
#include "store/table_value.h"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Only name, kind and width are set, so every other FieldDef member keeps its default. A width of
// 0 is passed for kinds that take none; only the String cases below give a width, and
// CoerceToField measures text against it.
FieldDef Field(FieldKind kind, int size = 0) {
    FieldDef f;
    f.name = "F";
    f.kind = kind;
    f.size = size;
    return f;
}

// Every number keeps its bits (a NaN stays a NaN) and never reads as another kind; the other
// kinds keep their values through copies and moves.
TEST(TableValue, EveryKindKeepsItsValueInEightBytes) {
    // Every kind, texts included, must fit in the same 8 bytes as a double. The NaN loop below
    // therefore checks that no double bit pattern is read back as another kind.
    static_assert(sizeof(TableValue) == 8);
    const double numbers[] = {0.0,
                              -0.0,
                              1.5,
                              -1e300,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::lowest(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const double x : numbers) {
        SCOPED_TRACE(x);
        const TableValue v(x);
        EXPECT_TRUE(v.IsFloat());
        EXPECT_FALSE(v.IsNull() || v.IsString() || v.IsInteger() || v.IsBoolean());
        // The check reads the value through a copy and compares raw bits rather than using ==, so
        // -0.0 must stay distinct from 0.0 and both infinities keep their sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(TableValue(v).Float()), std::bit_cast<uint64_t>(x));
    }
    // NaNs of any sign and payload, including those whose bits look like another kind.
    for (const uint64_t bits :
         {uint64_t(0x7FF8000000000000), uint64_t(0xFFF8000000000000), uint64_t(0xFFF9000000000000),
          uint64_t(0xFFFC123456789ABC), uint64_t(0x7FF0000000000001)}) {
        // These are quiet and signalling NaNs of both signs, some with payload bits set. The test
        // only asks that each stays a float and a NaN, not that its exact bits survive.
        const TableValue v(std::bit_cast<double>(bits));
        EXPECT_TRUE(v.IsFloat()) << std::hex << bits;
        EXPECT_TRUE(std::isnan(v.Float())) << std::hex << bits;
    }

    const TableValue values[] = {TableValue(),
                                 TableValue(int32_t(-2147483647 - 1)),
                                 TableValue(int32_t(2147483647)),
                                 TableValue(true),
                                 TableValue(false),
                                 TableValue(""),
                                 TableValue("Überlauf")};
    for (const TableValue& v : values) {
        TableValue copy(v);
        EXPECT_TRUE(copy == v);
        TableValue moved(std::move(copy));
        EXPECT_TRUE(moved == v);
        // A moved-from value is expected to read as null for every kind here, texts included.
        EXPECT_TRUE(copy.IsNull());
        // A null may report IsFloat, but none of the other non-float values here may.
        EXPECT_FALSE(v.IsFloat() && !v.IsNull());
    }
    EXPECT_EQ(values[1].Integer(), -2147483647 - 1);
    EXPECT_EQ(values[2].Integer(), 2147483647);
    EXPECT_TRUE(values[3].Boolean());
    EXPECT_FALSE(values[4].Boolean());
    EXPECT_EQ(values[5].String(), "");
    EXPECT_EQ(values[6].String(), "Überlauf");
    // Equality compares kind as well as content: integer 1 differs from true, and 0.0 differs from
    // null.
    EXPECT_FALSE(TableValue(int32_t(1)) == TableValue(true));
    EXPECT_FALSE(TableValue(0.0) == TableValue());
}

TEST(CoerceToField, ConvertsToTheStoredForm) {
    struct Case {
        FieldKind kind;
        TableValue input;
        TableValue stored;
    };
    // For Integer, halves round to even (2.5 gives 2, 3.5 gives 4) and texts are trimmed before
    // parsing. Float texts take a comma or a point, and an empty text gives null. Date drops the
    // fraction (3.75 gives 3.0). DateTime keeps days as the whole part and time as the fraction,
    // so noon gives 2.5. Memo writes numbers with a decimal comma.
    const Case cases[] = {
        {FieldKind::Integer, TableValue(2.5), TableValue(2)}, // halves to even
        {FieldKind::Integer, TableValue(3.5), TableValue(4)},
        {FieldKind::Integer, TableValue(" -17 "), TableValue(-17)},
        {FieldKind::Float, TableValue(7), TableValue(7.0)},
        {FieldKind::Float, TableValue("1,5"), TableValue(1.5)}, // German default texts
        {FieldKind::Float, TableValue("2.25"), TableValue(2.25)},
        {FieldKind::Float, TableValue("1e-7"), TableValue(1e-7)},
        {FieldKind::Float, TableValue(""), TableValue()},
        {FieldKind::Boolean, TableValue("TRUE"), TableValue(true)},
        {FieldKind::Boolean, TableValue("false"), TableValue(false)},
        {FieldKind::Date, TableValue(3.75), TableValue(3.0)},
        {FieldKind::Date, TableValue("24.12.2009"), TableValue(40171.0)},
        {FieldKind::DateTime, TableValue("01.01.1900 12:00"), TableValue(2.5)},
        {FieldKind::Memo, TableValue(12), TableValue("12")},
        {FieldKind::Memo, TableValue(0.5), TableValue("0,5")},
    };
    // The check uses TableValue's ==, so a result of the wrong kind fails even when the number
    // matches, for example integer 7 stored in a Float field.
    for (const Case& c : cases)
        EXPECT_EQ(CoerceToField(Field(c.kind), c.input), c.stored);
}

TEST(CoerceToField, RefusesWhatTheFieldCannotHold) {
    struct Case {
        FieldDef field;
        TableValue input;
    };
    // Each of these must throw std::runtime_error: text over the width, broken UTF-8, a NUL,
    // unparsable or out-of-range integers, a boolean given to an Integer field, a float text
    // mixing point and comma, an unknown boolean word, an impossible date, and any value given to
    // a Nested field.
    const Case cases[] = {
        {Field(FieldKind::String, 3), TableValue("abcd")},
        {Field(FieldKind::String, 3), TableValue("a\xC3")}, // broken UTF-8
        {Field(FieldKind::Memo), TableValue(std::string("a\0b", 3))},
        {Field(FieldKind::Integer), TableValue("12a")},
        {Field(FieldKind::Integer), TableValue(3e9)},
        {Field(FieldKind::Integer), TableValue(true)},
        {Field(FieldKind::Float), TableValue("1.234,5")},
        {Field(FieldKind::Boolean), TableValue("ja")},
        {Field(FieldKind::Date), TableValue("31.02.2003")},
        {Field(FieldKind::Nested), TableValue(1)},
    };
    for (const Case& c : cases)
        EXPECT_THROW(CoerceToField(c.field, c.input), std::runtime_error);
}

TEST(CoerceToField, StringWidthCountsCharactersNotBytes) {
    // The width counts code points. "RÜB" is 4 bytes and "€€€" 9 bytes, yet both fit a width of 3,
    // while "RÜBE" has 4 characters and is refused.
    const FieldDef typ = Field(FieldKind::String, 3);
    EXPECT_EQ(CoerceToField(typ, TableValue("RÜB")), TableValue("RÜB"));
    EXPECT_EQ(CoerceToField(typ, TableValue("€€€")), TableValue("€€€"));
    EXPECT_THROW(CoerceToField(typ, TableValue("RÜBE")), std::runtime_error);
}

// The message uses displayLabel rather than name, writes the value with a decimal comma, and gives
// both bounds. A value equal to the upper bound passes, and null is not range-checked.
TEST(CheckRange, NamesFieldAndRange) {
    FieldDef qm = Field(FieldKind::Float);
    qm.name = "QM";
    qm.displayLabel = "Mischwasserabfluss";
    qm.minValue = 0;
    qm.maxValue = 1000;
    EXPECT_NO_THROW(CheckRange(qm, TableValue(1000.0)));
    EXPECT_NO_THROW(CheckRange(qm, TableValue()));
    try {
        CheckRange(qm, TableValue(1200.5));
        FAIL() << "no range error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Der Wert 1200,5 des Feldes 'Mischwasserabfluss' liegt außerhalb "
                               "des Bereichs 0 bis 1000.");
    }
    EXPECT_THROW(CheckRange(qm, TableValue(-0.1)), std::runtime_error);
    // With minValue and maxValue both 0 no range applies, so -5.0 passes even though it lies below
    // the earlier lower bound.
    qm.maxValue = 0; // both bounds zero: unchecked
    EXPECT_NO_THROW(CheckRange(qm, TableValue(-5.0)));
}

// Floats print in plain decimal with a comma, even 1e7 and small negatives. Booleans print as
// True. A DateTime fraction of 0.75 becomes 18:00:00. Null gives an empty text.
TEST(ValueText, GermanForms) {
    EXPECT_EQ(ValueText(Field(FieldKind::Float), TableValue(1234.5)), "1234,5");
    EXPECT_EQ(ValueText(Field(FieldKind::Float), TableValue(1e7)), "10000000");
    EXPECT_EQ(ValueText(Field(FieldKind::Float), TableValue(-0.00025)), "-0,00025");
    EXPECT_EQ(ValueText(Field(FieldKind::Integer), TableValue(-3)), "-3");
    EXPECT_EQ(ValueText(Field(FieldKind::Boolean), TableValue(true)), "True");
    EXPECT_EQ(ValueText(Field(FieldKind::Date), TableValue(40171.0)), "24.12.2009");
    EXPECT_EQ(ValueText(Field(FieldKind::DateTime), TableValue(40171.0 + 0.75)),
              "24.12.2009 18:00:00");
    EXPECT_EQ(ValueText(Field(FieldKind::String, 5), TableValue()), "");
}

// Each text must parse back to the same value and the same sign, including -0.0, the smallest
// denormal and the largest double. The signbit check is needed because == alone accepts 0.0 for
// -0.0.
TEST(FloatText, ShortestFormReadsBackToTheSameBits) {
    const double values[] = {0.1,           1.0 / 3.0, 100.0,
                             -0.0,          5e-324,    1.7976931348623157e308,
                             123456789.125, 1e-7,      2.0 / 3.0 * 1e21};
    for (const double x : values) {
        const std::string text = FormatFloatShortest(x);
        const auto back = ParseFloatStrict(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(std::signbit(*back), std::signbit(x)) << text;
        EXPECT_EQ(*back, x) << text;
    }
    // Unlike ValueText, the shortest form uses a point and drops a trailing .0.
    EXPECT_EQ(FormatFloatShortest(0.1), "0.1");
    EXPECT_EQ(FormatFloatShortest(100.0), "100");
    // ParseFloatStrict refuses surrounding spaces, a comma, a leading plus, inf and nan words,
    // hex, a bare exponent and a doubled sign. It still takes an upper-case E with a signed
    // exponent.
    for (const char* bad : {"", " 1", "1 ", "1,5", "+1", "inf", "nan", "0x10", "1e", "--1"})
        EXPECT_FALSE(ParseFloatStrict(bad).has_value()) << bad;
    EXPECT_EQ(ParseFloatStrict("2.5E+3"), 2500.0);
}

} // namespace
} // namespace quelmo
