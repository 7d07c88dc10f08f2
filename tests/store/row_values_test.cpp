#include "store/table_records.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Same kind and same bits: == on TableValue takes -0 for +0.
void ExpectIdentical(const TableValue& expected, const TableValue& actual) {
    ASSERT_EQ(expected.IsNull(), actual.IsNull());
    ASSERT_EQ(expected.IsFloat(), actual.IsFloat());
    if (expected.IsFloat())
        EXPECT_EQ(std::bit_cast<uint64_t>(expected.Float()),
                  std::bit_cast<uint64_t>(actual.Float()));
    else
        EXPECT_EQ(expected, actual);
}

void ExpectRow(const std::vector<TableValue>& expected, const RowValues& row) {
    ASSERT_EQ(row.size(), expected.size());
    const std::vector<TableValue> all = row.ToVector();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectIdentical(expected[i], row[i]);
        ExpectIdentical(expected[i], all[i]);
    }
}

struct RowCase {
    const char* name;
    std::vector<TableValue> values;
};

std::vector<RowCase> RowCases() {
    std::vector<RowCase> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one null", {TableValue()}});
    cases.push_back({"every kind",
                     {TableValue(), TableValue(0.0), TableValue(-0.0), TableValue(1.5),
                      TableValue(std::numeric_limits<double>::quiet_NaN()),
                      TableValue(-std::numeric_limits<double>::infinity()),
                      TableValue(std::numeric_limits<double>::denorm_min()),
                      TableValue(int32_t(0)), TableValue(int32_t(-2147483647 - 1)),
                      TableValue(true), TableValue(false), TableValue(""), TableValue("RÜB"),
                      TableValue(std::string(255, 'x')), TableValue(std::string(256, 'y')),
                      TableValue(std::string(70000, 'z')), TableValue()}});
    // A repeated number, -0 beside +0, and an integer with a number's low bits.
    cases.push_back({"repeats",
                     {TableValue(2.25), TableValue(-0.0), TableValue(2.25), TableValue(0.0),
                      TableValue(int32_t(0)), TableValue(-0.0), TableValue(2.25),
                      TableValue(2.2500000000000004)}});
    // More distinct numbers than are remembered, and repeats of fields beyond position 255.
    std::vector<TableValue> wide;
    for (int i = 0; i < 300; ++i)
        wide.emplace_back(double(i % 120) + 0.5);
    cases.push_back({"wide", wide});
    return cases;
}

// A packed row gives back every value with its kind and bits, field by field and as a whole,
// and so do its copies.
TEST(RowValues, PackedRowsKeepEveryValue) {
    for (const RowCase& c : RowCases()) {
        SCOPED_TRACE(c.name);
        RowValues row;
        row.Assign(c.values);
        ExpectRow(c.values, row);
        row.Pack();
        EXPECT_TRUE(row.Packed());
        ExpectRow(c.values, row);
        const RowValues copy = row;
        ExpectRow(c.values, copy);
        RowValues assigned(3);
        assigned = copy;
        ExpectRow(c.values, assigned);
    }
}

// Writing into a packed row opens it; the other values stay, and packing again keeps the new
// one, also where the old value was the one a later field repeated.
TEST(RowValues, WritingIntoAPackedRow) {
    RowValues row(4);
    ExpectRow({TableValue(), TableValue(), TableValue(), TableValue()}, row);
    row.Set(1, TableValue(7.0));
    row.Set(3, TableValue(7.0));
    row.Pack();
    row.Set(1, TableValue("neu"));
    EXPECT_FALSE(row.Packed());
    ExpectRow({TableValue(), TableValue("neu"), TableValue(), TableValue(7.0)}, row);
    row.Pack();
    ExpectRow({TableValue(), TableValue("neu"), TableValue(), TableValue(7.0)}, row);
    EXPECT_THROW(row.Set(4, TableValue(1.0)), std::out_of_range);
    // Past the last field reads as null, as a missing trailing value does.
    EXPECT_TRUE(row[9].IsNull());
}

// What a typical result row takes when packed: nulls, zeros and booleans nothing, repeats a
// byte, against eight bytes a value open.
TEST(RowValues, PackedRowsAreSmall) {
    std::vector<TableValue> values(40);
    values[0] = TableValue(int32_t(12));
    values[1] = TableValue("RÜB3");
    values[2] = TableValue(0.5);
    values[3] = TableValue(0.5);
    for (int i = 4; i < 30; ++i)
        values[std::size_t(i)] = TableValue(0.0);
    RowValues row;
    row.Assign(values);
    row.Pack();
    // the counts, 15 code bytes (the trailing nulls have none), the integer, the text with its
    // length, one number, one repeat
    EXPECT_EQ(row.HeapBytes(), 4u + 15u + 4u + 6u + 8u + 1u);
    EXPECT_EQ(row.size(), 40u);
    EXPECT_TRUE(row[39].IsNull());
    static_assert(sizeof(RowValues) == sizeof(void*));
}

} // namespace
} // namespace quelmo
