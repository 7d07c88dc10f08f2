#include "store/data_table.h"
#include "store/table_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

// Long seeded random runs of the row layer against plain vectors of values: every value read
// back with its kind and bits, the order, positions and serials, after inserts, deletes, writes
// into full groups and clearing.

namespace quelmo {
namespace {

// Kind and bits of a value, so that -0 differs from +0 and a failure shows both sides.
std::string Bits(const TableValue& v) {
    char buffer[40];
    if (v.IsNull())
        return "null";
    if (v.IsString())
        return "text '" + std::string(v.String()) + "'";
    if (v.IsInteger())
        return "integer " + std::to_string(v.Integer());
    if (v.IsBoolean())
        return v.Boolean() ? "true" : "false";
    std::snprintf(buffer, sizeof buffer, "float %016llx",
                  static_cast<unsigned long long>(std::bit_cast<uint64_t>(v.Float())));
    return buffer;
}

// Same kind and bits (texts by content); the message shows both.
::testing::AssertionResult SameBits(const TableValue& expected, const TableValue& actual) {
    bool same = false;
    if (expected.IsString() || actual.IsString())
        same = expected.IsString() && actual.IsString() && expected.String() == actual.String();
    else if (expected.IsFloat() && actual.IsFloat())
        same = std::bit_cast<uint64_t>(expected.Float()) == std::bit_cast<uint64_t>(actual.Float());
    else
        same = expected == actual; // null, integer, boolean: same kind and payload
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Bits(actual) << " instead of " << Bits(expected);
}

// --- RecordList against vectors

// Columns of the kinds result tables have; each one's distribution makes a full group take
// another of the kept forms.
constexpr int kFields = 12;
constexpr int kNestedField = 11;
constexpr RowId kGroup = 4096;

// The values of a row numbered n (rows appended in a run are numbered in turn, so runs and the
// group-wise alternation of column 8 follow the groups).
std::vector<TableValue> RowValuesOf(uint64_t n, std::mt19937_64& random) {
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<TableValue> row(kFields);
    // Runs, among them +0 next to -0.
    const uint64_t run = n / 160;
    row[0] = TableValue(run % 3 == 0 ? 0.0 : run % 3 == 1 ? -0.0 : double(run));
    // More values than a byte codes, +0 and -0 among them.
    const uint64_t code = n * 7919 % 700;
    row[1] = TableValue(code == 0 ? ((n / 700) % 2 == 0 ? 0.0 : -0.0) : double(code) / 4);
    row[2] = TableValue("RÜB" + std::to_string(n * 31 % 40)); // few texts
    const int p3 = percent(random);
    row[3] = TableValue(p3 < 75 ? 0.0 : p3 < 80 ? -0.0 : any(random));        // mostly +0
    row[4] = percent(random) < 97 ? TableValue(2.5) : TableValue(int32_t(n)); // mostly one value
    row[5] = TableValue(any(random));                                         // every value its own
    // Mostly the same as column 5.
    const int p6 = percent(random);
    if (p6 < 65)
        row[6] = row[5];
    else if (p6 < 80)
        row[6] = TableValue(std::nextafter(row[5].Float(), 0.0));
    else if (p6 < 85)
        row[6] = TableValue(std::numeric_limits<double>::quiet_NaN());
    else
        row[6] = TableValue(any(random));
    switch (n % 6) { // every kind
    case 0:
        break;
    case 1:
        row[7] = TableValue(-std::numeric_limits<double>::quiet_NaN());
        break;
    case 2:
        row[7] = TableValue(n % 4 == 0);
        break;
    case 3:
        row[7] = TableValue(std::string(300 + n % 7, char('a' + n % 26)));
        break;
    case 4:
        row[7] = TableValue(-std::numeric_limits<double>::denorm_min());
        break;
    default:
        row[7] = TableValue(int32_t(n % 12 == 5 ? std::numeric_limits<int32_t>::min() : -1));
        break;
    }
    // From group to group: one text; mostly null; column 3 with -0 for some of its +0.
    const int p8 = percent(random);
    switch ((n / kGroup) % 3) {
    case 0:
        row[8] = TableValue("Konstante");
        break;
    case 1:
        if (p8 < 5)
            row[8] = TableValue(n % 2 == 0);
        break;
    default:
        if (p8 >= 90)
            row[8] = TableValue(any(random));
        else if (p8 < 8 && std::bit_cast<uint64_t>(row[3].Float()) == 0)
            row[8] = TableValue(-0.0);
        else
            row[8] = row[3];
        break;
    }
    // Texts mostly equal to column 2's, each its own copy.
    row[9] = percent(random) < 80 ? TableValue(std::string(row[2].String()))
                                  : TableValue("anders " + std::to_string(n));
    row[10] = TableValue("Ereignis " + std::to_string(n / 500)); // runs of texts
    // row[kNestedField] stays null: nested fields hold no value.
    return row;
}

struct ModelRow {
    RowId id = kNoRow;
    uint64_t serial = 0;
    std::vector<TableValue> values;
    const RecordList* children = nullptr; // as first handed out
    std::vector<std::vector<TableValue>> childRows;
};

class RecordListModel {
public:
    RecordListModel() {
        child_.AddFloat("Q");
        child_.AddString("Name", 40);
    }

    void Append(std::vector<TableValue> values) {
        const RowId id = list_.Append(values);
        values.resize(kFields);
        Added(rows_.size(), id, std::move(values));
    }

    void InsertNulls(std::size_t position) {
        const RowId id = list_.InsertNulls(position);
        Added(position, id, std::vector<TableValue>(kFields));
    }

    void Erase(std::size_t position) {
        list_.Erase(position);
        erased_.push_back(rows_[position].id);
        rows_.erase(rows_.begin() + std::ptrdiff_t(position));
    }

    void SetValue(std::size_t position, int field, TableValue value) {
        list_.SetValue(rows_[position].id, field, value);
        rows_[position].values[std::size_t(field)] = std::move(value);
    }

    void SetValues(std::size_t position, std::vector<TableValue> values) {
        list_.SetValues(rows_[position].id, values);
        values.resize(kFields);
        rows_[position].values = std::move(values);
    }

    void AddChild(std::size_t position, std::vector<TableValue> values) {
        ModelRow& row = rows_[position];
        RecordList& children = list_.ChildRows(row.id, 0, child_);
        if (!row.children)
            row.children = &children;
        ASSERT_EQ(row.children, &children) << "child rows of row " << position << " moved";
        children.Append(values);
        values.resize(2);
        row.childRows.push_back(std::move(values));
    }

    void Clear() {
        list_.clear();
        rows_.clear();
        erased_.clear();
    }

    std::size_t size() const { return rows_.size(); }

    // Everything the list tells, compared with the vectors.
    void Check(const std::string& when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(list_.size(), rows_.size());
        ASSERT_EQ(list_.empty(), rows_.empty());
        std::size_t position = 0;
        for (const RowId id : list_.Order()) {
            ASSERT_LT(position, rows_.size());
            ASSERT_EQ(id, rows_[position].id) << "at position " << position;
            ++position;
        }
        ASSERT_EQ(position, rows_.size());
        std::unordered_set<uint64_t> serials;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            const ModelRow& row = rows_[r];
            ASSERT_EQ(list_[r], row.id);
            // A search: some rows, the first and the last.
            if (r % 97 == 0 || r + 1 == rows_.size()) {
                ASSERT_EQ(list_.PositionOf(row.id), r);
            }
            ASSERT_EQ(list_.Serial(row.id), row.serial) << "row " << r;
            ASSERT_TRUE(serials.insert(row.serial).second) << "row " << r;
            const std::vector<TableValue> values = list_.Values(row.id);
            ASSERT_EQ(values.size(), std::size_t(kFields));
            for (int f = 0; f < kFields; ++f)
                ASSERT_TRUE(SameBits(row.values[std::size_t(f)], values[std::size_t(f)]))
                    << ", row " << r << " (id " << row.id << ") field " << f;
            const RecordList* children = list_.Children(row.id, 0);
            ASSERT_EQ(children, row.children) << "row " << r;
            if (!children)
                continue;
            ASSERT_EQ(children->size(), row.childRows.size()) << "row " << r;
            std::size_t c = 0;
            for (const RowId child : children->Order()) {
                for (int f = 0; f < 2; ++f)
                    ASSERT_TRUE(
                        SameBits(row.childRows[c][std::size_t(f)], children->Value(child, f)))
                        << ", row " << r << " child " << c << " field " << f;
                ++c;
            }
        }
        for (std::size_t e = erased_.size() > 20 ? erased_.size() - 20 : 0; e < erased_.size(); ++e)
            ASSERT_EQ(list_.PositionOf(erased_[e]), list_.size()) << "erased id " << erased_[e];
        if (!rows_.empty()) {
            ASSERT_EQ(list_.back(), rows_.back().id);
        }
    }

private:
    void Added(std::size_t position, RowId id, std::vector<TableValue> values) {
        ModelRow row;
        row.id = id;
        row.serial = list_.Serial(id);
        // Unique for the process lifetime: never handed out before, not even before a clear.
        EXPECT_TRUE(everSerial_.insert(row.serial).second) << "serial of id " << id << " reused";
        row.values = std::move(values);
        rows_.insert(rows_.begin() + std::ptrdiff_t(position), std::move(row));
    }

    TableSchema child_;
    RecordList list_{kFields, 1};
    std::vector<ModelRow> rows_;
    std::vector<RowId> erased_;
    std::unordered_set<uint64_t> everSerial_;
};

// One operation of a random run: mostly appends, some inserts (at the end too, where the rows
// stay in id order), deletes, writes, child rows.
class RandomRun {
public:
    explicit RandomRun(uint64_t seed) : random_(seed) {}

    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    void Append() { model.Append(RowValuesOf(numbered_++, random_)); }

    void Operation(int op) {
        const std::size_t n = model.size();
        const std::size_t kind = Pick(100);
        if (kind < 72 || n == 0) {
            Append();
        } else if (kind < 76) {
            model.Append(Shortened(RowValuesOf(numbered_++, random_)));
        } else if (kind < 80) {
            // At the end, before the last row, anywhere; mostly filled at once, as a cursor's
            // insert is.
            const std::size_t at = kind == 76 ? n : kind == 77 ? n - 1 : Pick(n + 1);
            model.InsertNulls(at);
            if (Pick(8) != 0)
                model.SetValues(at, RowValuesOf(numbered_, random_));
        } else if (kind < 85) {
            // A fifth of the deletes near the end, where rows were just added.
            model.Erase(kind % 5 == 0 ? n - 1 - Pick(std::min<std::size_t>(n, 300)) : Pick(n));
        } else if (kind < 89) {
            const int field = int(Pick(kNestedField));
            model.SetValue(Pick(n), field, RowValuesOf(numbered_, random_)[std::size_t(field)]);
        } else if (kind < 91) {
            std::vector<TableValue> values = RowValuesOf(numbered_, random_);
            model.SetValues(Pick(n), kind % 2 == 0 ? Shortened(std::move(values)) : values);
        } else if (kind < 97) {
            std::vector<TableValue> child{TableValue(kind % 3 == 0 ? -0.0 : double(op)),
                                          TableValue("Zufluss " + std::to_string(op))};
            model.AddChild(Pick(n), kind % 2 == 0 ? std::vector<TableValue>{child[0]} : child);
        } else {
            // Writes at the tail and in the group before it, as an edit loop does.
            const std::size_t at = n - 1 - Pick(std::min<std::size_t>(n, 2 * kGroup));
            model.SetValue(at, 3, TableValue(kind % 2 == 0 ? -0.0 : 0.0));
        }
    }

    void Clear() {
        model.Clear();
        numbered_ = 0;
    }

    RecordListModel model;

private:
    // Missing values at the end, where short value lists leave them.
    std::vector<TableValue> Shortened(std::vector<TableValue> values) {
        values.resize(kFields - 1 - Pick(6));
        return values;
    }

    std::mt19937_64 random_;
    uint64_t numbered_ = 0;
};

// A result table's run of appends, then appends mixed with everything else: inserts, deletes
// and writes land in full groups and in the open tail alike, and a write to a full group opens
// it again until groups after it are filled.
TEST(RecordListModel, RandomOperationsKeepEveryBitOrderAndSerial) {
    RandomRun run(20261213);
    constexpr int kAppendsFirst = 5000;
    constexpr int kOperations = 28000;
    constexpr int kClearAt = 20000;
    std::size_t largest = 0;
    for (int op = 1; op <= kOperations; ++op) {
        if (op == kClearAt) {
            largest = std::max(largest, run.model.size());
            run.Clear();
        }
        if (op <= kAppendsFirst)
            run.Append();
        else
            run.Operation(op);
        if (op % 600 == 0 || op == kClearAt - 1 || op == kClearAt)
            run.model.Check("after operation " + std::to_string(op));
        if (::testing::Test::HasFatalFailure())
            return;
    }
    run.model.Check("at the end");
    EXPECT_GT(largest, std::size_t(3 * kGroup));
    EXPECT_GT(run.model.size(), std::size_t(kGroup));
}

// Many short runs from an empty list, checked after every operation: rows kept in id order
// until the first insert before the end or delete, and from then on by their order.
TEST(RecordListModel, ShortRunsFromAnEmptyList) {
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        RandomRun run(seed);
        for (int op = 1; op <= 40; ++op) {
            run.Operation(op);
            run.model.Check("run " + std::to_string(seed) + " operation " + std::to_string(op));
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// --- TDataTable against a vector of rows

// Fields of the table: a unique key, runs, few texts, numbers with +0, -0 and nulls.
enum BigTableField { kId, kNr, kName, kQ, kTableFields };

struct TableModel {
    std::vector<std::vector<TableValue>> rows; // in insertion order
    std::string index;                         // "" or names ending in "Id": a total order
    std::optional<std::string> filter;         // the text, while filtered

    std::size_t Find(int32_t id) const {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i][kId].Integer() == id)
                return i;
        return rows.size();
    }

    bool Accepts(const std::vector<TableValue>& row) const {
        if (!filter)
            return true;
        if (*filter == "Q >= '0'")
            return row[kQ].IsFloat() && row[kQ].Float() >= 0.0; // -0 too
        const std::string name(row[kName].IsString() ? row[kName].String() : "");
        if (*filter == "Name = 'RÜB7'")
            return name == "RÜB7";
        return name == "RÜB3" || name == "RÜB17";
    }

    // Null first, numbers by value (-0 = +0), texts by code point, then the key.
    static int Compare(const TableValue& a, const TableValue& b) {
        if (a.IsNull() || b.IsNull())
            return int(b.IsNull()) - int(a.IsNull());
        if (a.IsString())
            return std::string_view(a.String()).compare(b.String()) < 0   ? -1
                   : std::string_view(a.String()).compare(b.String()) > 0 ? 1
                                                                          : 0;
        const double x = a.IsInteger() ? a.Integer() : a.Float();
        const double y = b.IsInteger() ? b.Integer() : b.Float();
        return x < y ? -1 : x > y ? 1 : 0;
    }

    // What the filtered and ordered cursor shows.
    std::vector<const std::vector<TableValue>*> View() const {
        std::vector<const std::vector<TableValue>*> view;
        for (const auto& row : rows)
            if (Accepts(row))
                view.push_back(&row);
        std::vector<int> keys;
        if (index == "Q;Id")
            keys = {kQ, kId};
        else if (index == "Name;Id")
            keys = {kName, kId};
        else if (index == "Id")
            keys = {kId};
        std::stable_sort(view.begin(), view.end(), [&](const auto* a, const auto* b) {
            for (const int k : keys)
                if (const int c = Compare((*a)[std::size_t(k)], (*b)[std::size_t(k)]); c != 0)
                    return c < 0;
            return false;
        });
        return view;
    }
};

std::vector<TableValue> CurrentRow(const TDataTable& table) {
    std::vector<TableValue> row;
    for (int f = 0; f < kTableFields; ++f)
        row.push_back(table.Value(f));
    return row;
}

void ExpectSameRow(const std::vector<TableValue>& expected, const std::vector<TableValue>& actual,
                   const std::string& at) {
    for (int f = 0; f < kTableFields; ++f)
        ASSERT_TRUE(SameBits(expected[std::size_t(f)], actual[std::size_t(f)]))
            << ", " << at << " field " << f;
}

// Walks a cursor through its view, which leaves it on the last row.
void ExpectCursorShows(TDataTable& table, const std::vector<const std::vector<TableValue>*>& view,
                       const std::string& what) {
    ASSERT_EQ(table.RecordCount(), int(view.size())) << what;
    std::size_t i = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        ASSERT_LT(i, view.size()) << what;
        ExpectSameRow(*view[i], CurrentRow(table), what + " row " + std::to_string(i + 1));
        ++i;
    }
    ASSERT_EQ(i, view.size()) << what;
}

// A result-size table edited through two cursors, one ordered and filtered: every row each
// cursor shows, with its bits, is what a vector of rows edited alike holds.
TEST(RecordListModel, TwoCursorsOnABigTableMatchAVectorOfRows) {
    TDataTable table("CDSEreignisseBauwerke");
    table.Schema().AddInteger("Id");
    table.Schema().AddInteger("Nr");
    table.Schema().AddString("Name", 20);
    table.Schema().AddFloat("Q");
    table.CreateDataSet();
    TDataTable clone("Zweiter Cursor");
    clone.CloneCursor(table);

    std::mt19937_64 random(17);
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    int32_t nextId = 0;
    const auto newRow = [&](int32_t number) {
        const std::size_t q = pick(10);
        return std::vector<TableValue>{TableValue(nextId++), TableValue(int32_t(number / 40)),
                                       TableValue("RÜB" + std::to_string(number % 40)),
                                       q < 4    ? TableValue(0.0)
                                       : q == 4 ? TableValue(-0.0)
                                       : q == 5 ? TableValue()
                                                : TableValue(0.1 * number)};
    };
    const auto setAll = [](TDataTable& cursor, const std::vector<TableValue>& values) {
        for (int f = 0; f < kTableFields; ++f)
            cursor.SetValueUnchecked(f, values[std::size_t(f)]);
    };

    TableModel model;
    constexpr int kRows = 10500;
    for (int i = 0; i < kRows; ++i) {
        model.rows.push_back(newRow(i));
        table.AppendRecordUnchecked(model.rows.back());
    }
    ExpectCursorShows(table, model.View(), "after the appends");
    ExpectCursorShows(clone, model.View(), "second cursor after the appends");

    const char* const indexes[] = {"", "Q;Id", "Name;Id", "Id"};
    const char* const filters[] = {"Q >= '0'", "Name = 'RÜB7'",
                                   "(Name = 'RÜB3' or Name = 'RÜB17')"};
    constexpr int kOperations = 1000;
    for (int op = 1; op <= kOperations; ++op) {
        const std::string at = "operation " + std::to_string(op);
        const std::size_t kind = pick(100);
        // Operations at a row: the cursor is put on a random row of its view, and the model
        // finds that row by its key.
        const bool onClone = kind >= 92;
        TDataTable& cursor = onClone ? clone : table;
        const int count = cursor.RecordCount();
        std::size_t current = model.rows.size();
        if (count > 0) {
            cursor.SetRecNo(int(pick(std::size_t(count))) + 1);
            current = model.Find(cursor.Value(kId).Integer());
            ASSERT_LT(current, model.rows.size()) << at;
            ExpectSameRow(model.rows[current], CurrentRow(cursor), at);
        }
        const bool hasCurrent = current < model.rows.size();
        const std::size_t choice = onClone ? pick(4) : kind;
        if (onClone && choice == 0 && hasCurrent) {
            clone.Delete();
            model.rows.erase(model.rows.begin() + std::ptrdiff_t(current));
        } else if (onClone && choice == 1 && hasCurrent) {
            clone.Edit();
            std::vector<TableValue> values = newRow(int32_t(pick(kRows)));
            values[kId] = model.rows[current][kId];
            setAll(clone, values);
            clone.Post();
            model.rows[current] = values;
        } else if (onClone) {
            model.rows.push_back(newRow(int32_t(pick(kRows))));
            clone.AppendRecordUnchecked(model.rows.back());
        } else if (kind < 30) {
            model.rows.push_back(newRow(int32_t(pick(kRows))));
            table.AppendRecordUnchecked(model.rows.back());
        } else if (kind < 42) {
            // Before the current row, or at the end where there is none.
            const std::vector<TableValue> values = newRow(int32_t(pick(kRows)));
            table.Insert();
            setAll(table, values);
            if (kind % 3 == 0) {
                table.Cancel();
            } else {
                table.Post();
                model.rows.insert(model.rows.begin() + std::ptrdiff_t(current), values);
            }
        } else if (kind < 54 && hasCurrent) {
            // An edit given up restores the bits it replaced, -0 included.
            table.Edit();
            table.SetValueUnchecked(kQ,
                                    TableValue(model.rows[current][kQ].IsFloat() &&
                                                       std::signbit(model.rows[current][kQ].Float())
                                                   ? 0.0
                                                   : -0.0));
            table.SetValueUnchecked(kName, TableValue("verworfen"));
            table.Cancel();
            ExpectSameRow(model.rows[current], CurrentRow(table), at + " after cancel");
        } else if (kind < 70 && hasCurrent) {
            table.Edit();
            std::vector<TableValue> values = newRow(int32_t(pick(kRows)));
            values[kId] = model.rows[current][kId];
            setAll(table, values);
            table.Post();
            model.rows[current] = values;
        } else if (kind < 82 && hasCurrent) {
            table.Delete();
            model.rows.erase(model.rows.begin() + std::ptrdiff_t(current));
        } else if (kind < 86) {
            model.index = indexes[pick(std::size(indexes))];
            table.SetIndexFieldNames(model.index);
        } else {
            if (model.filter) {
                model.filter.reset();
                table.SetFiltered(false);
            } else {
                model.filter = filters[pick(std::size(filters))];
                table.SetFilter(*model.filter);
                table.SetFiltered(true);
            }
        }
        if (::testing::Test::HasFatalFailure())
            return;
        if (op % 200 == 0) {
            ExpectCursorShows(table, model.View(), at);
            TableModel all = model;
            all.index.clear();
            all.filter.reset();
            ExpectCursorShows(clone, all.View(), "second cursor, " + at);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(model.rows.size(), std::size_t(10000));
}

} // namespace
} // namespace quelmo
