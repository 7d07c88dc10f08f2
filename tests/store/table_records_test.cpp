#include "store/table_records.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Same kind and same bits: == on TableValue takes -0 for +0.
void ExpectIdentical(const TableValue& expected, const TableValue& actual, const std::string& at) {
    ASSERT_EQ(expected.IsNull(), actual.IsNull()) << at;
    ASSERT_EQ(expected.IsFloat(), actual.IsFloat()) << at;
    if (expected.IsFloat())
        EXPECT_EQ(std::bit_cast<uint64_t>(expected.Float()),
                  std::bit_cast<uint64_t>(actual.Float()))
            << at;
    else
        EXPECT_EQ(expected, actual) << at;
}

// Columns shaped like result rows, one for each way a full group can be kept: one value, few
// values, few values but more than a byte codes, mostly one value, mostly zero, mostly the
// same as an earlier column (with -0 where that column has +0), every value its own, texts, and
// every kind at once.
constexpr int kFields = 10;

std::vector<TableValue> RowOf(uint32_t i, std::mt19937_64& random) {
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    const double own = any(random);
    std::vector<TableValue> row(kFields);
    row[0] = TableValue(int32_t(7));
    row[1] = TableValue(double(i / 160));
    row[2] = TableValue(int32_t(i % 700));
    row[3] = i % 97 == 0 ? TableValue(own) : TableValue(2.5);
    row[4] = i % 5 == 0 ? TableValue(own) : TableValue(0.0);
    row[5] = TableValue(own);
    row[6] = i % 3 == 0 ? TableValue(any(random)) : i % 7 == 0 ? TableValue(-0.0) : row[5];
    row[7] = TableValue("RÜB" + std::to_string(i % 160));
    switch (i % 6) {
    case 0:
        break; // null
    case 1:
        row[8] = TableValue(std::numeric_limits<double>::quiet_NaN());
        break;
    case 2:
        row[8] = TableValue(i % 2 == 0);
        break;
    case 3:
        row[8] = TableValue(std::string(300, char('a' + i % 26)));
        break;
    case 4:
        row[8] = TableValue(-std::numeric_limits<double>::denorm_min());
        break;
    default:
        row[8] = TableValue(int32_t(-2147483647 - 1));
        break;
    }
    // row[9] stays null: a trailing null column
    return row;
}

void ExpectRows(const RecordList& list, const std::vector<std::vector<TableValue>>& rows) {
    ASSERT_EQ(list.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const RowId id = list[r];
        const std::vector<TableValue> all = list.Values(id);
        for (int f = 0; f < kFields; ++f) {
            const std::string at = "row " + std::to_string(r) + " field " + std::to_string(f);
            ExpectIdentical(rows[r][std::size_t(f)], list.Value(id, f), at);
            ExpectIdentical(rows[r][std::size_t(f)], all[std::size_t(f)], at);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

struct ManyRows : ::testing::Test {
    void SetUp() override {
        std::mt19937_64 random(17);
        for (uint32_t i = 0; i < 3 * 4096 + 100; ++i) {
            rows.push_back(RowOf(i, random));
            list.Append(rows.back());
        }
    }

    RecordList list{kFields, 0};
    std::vector<std::vector<TableValue>> rows;
};

// Full groups keep every value with its kind and bits, in much less than plain values take.
TEST_F(ManyRows, FullGroupsKeepEveryValueInLittleSpace) {
    ExpectRows(list, rows);
    std::size_t plain = 0;
    for (const auto& row : rows)
        for (const TableValue& v : row)
            plain += sizeof(TableValue) + v.HeapBytes();
    EXPECT_LT(list.HeapBytes(), plain / 2);
}

// Writing into a full group, into several of them, deleting and inserting rows: the rest keep
// their values, ids stay valid, and a group written to takes its small form again later.
TEST_F(ManyRows, WritingDeletingAndInsertingAmongFullGroups) {
    const std::size_t small = list.HeapBytes();
    // One value in each full group, the last one an earlier column repeated a row before.
    for (std::size_t r : {std::size_t(5), std::size_t(4096 + 3), std::size_t(2 * 4096 + 4095)}) {
        const TableValue text("geändert");
        list.SetValue(list[r], 7, text);
        rows[r][7] = text;
        list.SetValue(list[r], 5, TableValue(-0.0));
        rows[r][5] = TableValue(-0.0);
    }
    ExpectRows(list, rows);
    // A whole row, then the rows around a group's border removed and new ones put in.
    list.SetValues(list[4096], std::vector<TableValue>{TableValue(1.0)});
    rows[4096] = std::vector<TableValue>(kFields);
    rows[4096][0] = TableValue(1.0);
    for (std::size_t r : {rows.size() - 1, std::size_t(4095), std::size_t(0)}) {
        list.Erase(r);
        rows.erase(rows.begin() + std::ptrdiff_t(r));
    }
    const RowId inserted = list.InsertNulls(4000);
    rows.insert(rows.begin() + 4000, std::vector<TableValue>(kFields));
    list.SetValue(inserted, 2, TableValue(int32_t(42)));
    rows[4000][2] = TableValue(int32_t(42));
    EXPECT_EQ(list.PositionOf(inserted), 4000u);
    ExpectRows(list, rows);
    // Rows enough for a new group: the groups written to take their small form again.
    std::mt19937_64 random(3);
    for (uint32_t i = 0; i < 4096; ++i) {
        rows.push_back(RowOf(i, random));
        list.Append(rows.back());
    }
    ExpectRows(list, rows);
    EXPECT_LT(list.HeapBytes(), small + small / 2);
}

TEST_F(ManyRows, ClearingStartsAnewWithOtherSerials) {
    const uint64_t first = list.Serial(list[0]);
    list.clear();
    EXPECT_TRUE(list.empty());
    const RowId row = list.Append(std::vector<TableValue>{TableValue(1.5)});
    EXPECT_NE(list.Serial(row), first);
    EXPECT_TRUE(list.Value(row, 1).IsNull());
    EXPECT_THROW(list.Append(std::vector<TableValue>(kFields + 1)), std::out_of_range);
    EXPECT_THROW(list.SetValue(row, kFields, TableValue(1.0)), std::out_of_range);
}

// Child rows belong to their row: created on first use, gone with it.
TEST(RecordList, ChildRowsFollowTheirRow) {
    TableSchema child;
    FieldDef x;
    x.name = "X";
    x.kind = FieldKind::Float;
    child.AddField(x);
    RecordList list(3, 1);
    const RowId a = list.Append();
    const RowId b = list.Append();
    EXPECT_EQ(list.Children(a, 0), nullptr);
    list.ChildRows(b, 0, child).Append(std::vector<TableValue>{TableValue(2.0)});
    ASSERT_NE(list.Children(b, 0), nullptr);
    EXPECT_EQ(list.Children(b, 0)->size(), 1u);
    list.Erase(0);
    EXPECT_EQ(list.PositionOf(a), list.size());
    ASSERT_NE(list.Children(b, 0), nullptr);
    list.Erase(0);
    EXPECT_EQ(list.Children(b, 0), nullptr);
    EXPECT_THROW(list.Children(b, 1), std::out_of_range);
}

// A file may hold rows without fields (a nested field without fields too): they are rows all
// the same, also beyond a full group and after writes into it.
TEST(RecordList, RowsWithoutFields) {
    RecordList list(0, 0);
    for (int i = 0; i < 4096 + 10; ++i)
        list.Append();
    list.SetValues(list[7], {});
    list.Erase(0);
    const RowId inserted = list.InsertNulls(3);
    EXPECT_EQ(list.size(), 4096u + 10u);
    EXPECT_EQ(list.PositionOf(inserted), 3u);
    EXPECT_TRUE(list.Values(list[5]).empty());
}

} // namespace
} // namespace quelmo
