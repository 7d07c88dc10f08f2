/*
 * Stores a table's rows in groups of 4096 consecutive row ids. The newest group and a few recently
 * edited ones stay as row-major cell arrays, and every other full group is encoded column by
 * column. NewSlot hands out ids in sequence, so a row's group is its id shifted right by
 * kGroupShift and its place in the group is its low 12 bits; starting a new group seals the
 * previous one and any reopened groups. Reads take the cells of an open group or decode through
 * SealedValue, and writes go through Writable, which reopens a sealed group and reseals the oldest
 * once more than two are open. Row order is kept apart from ids: while rows are only appended the
 * position is the id, and the first insert in the middle or erase builds order_ explicitly.
 */
#include "store/table_records.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <stdexcept>

namespace quelmo {

namespace {

// 4096 rows per group; the ids of one group share every bit above the low 12.
constexpr unsigned kGroupShift = 12;
constexpr RowId kGroupRows = RowId(1) << kGroupShift;
// 64 mask words of 64 bits cover one group.
constexpr unsigned kWords = kGroupRows / 64;
// Beyond this many distinct values a dictionary is no smaller than the values themselves.
constexpr unsigned kMaxDictionary = 2048;
// Full groups written to that stay open until the next group starts: a loop editing row after
// row opens each group once.
constexpr std::size_t kReopenedGroups = 2;

// Counts the lists created or cleared in the process; each takes the next count as the upper 32
// bits of its serials.
std::atomic<uint64_t> lastList{0};

uint64_t NewSerialBase() {
    // Serials are base | row, so the 32-bit row ids fill the low half without touching the list's
    // count.
    return ++lastList << 32;
}

std::size_t StoredBytes(const TableValue& v) {
    // Cost of one value in a column: the value plus what it holds on the heap, used to price every
    // form in CodeColumn.
    return sizeof(TableValue) + v.HeapBytes();
}

// The distinct values of a column of a group, in order of first appearance.
class Distinct {
public:
    // At most 2048 codes in 8192 slots keeps the table no more than a quarter full, so probing
    // always reaches an empty slot.
    Distinct() { std::fill(std::begin(table_), std::end(table_), kEmpty); }

    // The code of the value at row, or -1 once there are too many to code.
    int Code(const TableValue& value, unsigned row, const TableValue* cells, std::size_t stride) {
        // Linear probing: each slot holds a code, and the value at that code's first row in cells
        // (a column read with stride between rows) is compared, so no value is copied into the
        // table.
        std::size_t slot = value.Hash() & (kSlots - 1);
        for (;; slot = (slot + 1) & (kSlots - 1)) {
            const uint16_t code = table_[slot];
            if (code == kEmpty)
                break;
            if (cells[std::size_t(first_[code]) * stride].Identical(value)) {
                ++count_[code];
                return code;
            }
        }
        // When the dictionary is full the empty slot found stays unused and the caller gives up
        // coding the column.
        if (size_ == kMaxDictionary)
            return -1;
        // Codes run from 0 to 2047 and never reach kEmpty.
        table_[slot] = uint16_t(size_);
        first_[size_] = row;
        count_[size_] = 1;
        return int(size_++);
    }

    unsigned Size() const { return size_; }
    unsigned FirstRow(unsigned code) const { return first_[code]; }
    unsigned Count(unsigned code) const { return count_[code]; }

private:
    static constexpr unsigned kSlots = 4 * kMaxDictionary;
    static constexpr uint16_t kEmpty = 0xFFFF;
    uint16_t table_[kSlots];
    unsigned first_[kMaxDictionary];
    unsigned count_[kMaxDictionary];
    unsigned size_ = 0;
};

} // namespace

// Which rows of a group hold their own value in an exceptions column, with the count of such
// rows before each word so a row finds its value at once.
struct Mask {
    uint64_t bits[kWords];
    // before[w] counts the set bits in words 0 to w-1; at most 4032, so 16 bits suffice.
    uint16_t before[kWords];
};

struct RecordList::Column {
    enum class Form : uint8_t { Constant, Runs, Codes8, Codes16, Exceptions, Every };
    Form form = Form::Constant;
    int sameAs = -1;                // Exceptions: the earlier column the other rows repeat, or -1
    TableValue base;                // Constant, and Exceptions without sameAs
    std::vector<TableValue> values; // runs, dictionary, exceptions in row order, or every row's
    std::unique_ptr<uint16_t[]> starts; // Runs: the first row of each
    // Codes8: one byte per row; Codes16: two bytes per row, low byte first.
    std::unique_ptr<uint8_t[]> codes;
    std::unique_ptr<Mask> mask;
};

struct RecordList::Group {
    // Ids handed out in this group, erased ones included; a group is sealed only once this reaches
    // kGroupRows.
    unsigned rows = 0;
    bool sealed = false;
    std::vector<TableValue> cells; // open: row after row, every field
    std::vector<Column> columns;   // sealed: one per field
};

RecordList::RecordList(int fieldCount, int nestedCount)
    : fieldCount_(fieldCount), nestedCount_(nestedCount), serialBase_(NewSerialBase()),
      children_(std::size_t(std::max(nestedCount, 0))) {
    // children_ is sized with max(..., 0) because members are built before this check, so a
    // negative count throws here rather than in the vector.
    if (fieldCount < 0 || nestedCount < 0 || nestedCount > fieldCount)
        throw std::invalid_argument("field counts of a row list");
}

RecordList::~RecordList() = default;

RowId RecordList::NewSlot() {
    // kNoRow itself is never handed out as an id.
    if (slots_ == kNoRow)
        throw std::length_error("too many rows for a table");
    // A full newest group is sealed before the next starts, and so are the reopened groups, so
    // afterwards only the new group is open.
    if (groups_.empty() || groups_.back()->rows == kGroupRows) {
        if (!groups_.empty())
            Seal(*groups_.back());
        for (const std::size_t index : reopened_)
            Seal(*groups_[index]);
        reopened_.clear();
        groups_.push_back(std::make_unique<Group>());
        // A list past its first group is a big one: its groups fill up.
        if (groups_.size() > 1)
            groups_.back()->cells.reserve(std::size_t(kGroupRows) * std::size_t(fieldCount_));
    }
    Group& group = *groups_.back();
    // Grows by one row of default (null) cells; in a reserved group this does not reallocate.
    group.cells.resize(group.cells.size() + std::size_t(fieldCount_));
    ++group.rows;
    // Child slots are indexed by row id, so every slot gains an empty entry for each id.
    for (auto& slot : children_)
        slot.emplace_back();
    return slots_++;
}

RowId RecordList::Append(std::span<const TableValue> values) {
    if (values.size() > std::size_t(fieldCount_))
        throw std::out_of_range("more values than fields");
    const RowId row = NewSlot();
    // Once order_ is in use every new row must be listed in it; while sequential, the id is the
    // position.
    if (!sequential_)
        order_.push_back(row);
    // The new row lies in the newest group, which NewSlot has just left open.
    TableValue* cells = Cell(*groups_.back(), row, 0);
    std::copy(values.begin(), values.end(), cells);
    return row;
}

RowId RecordList::InsertNulls(std::size_t position) {
    if (position > size())
        throw std::out_of_range("row position");
    // Inserting at the end keeps ids in order; anywhere else needs an explicit order.
    if (position < size())
        Unsequence();
    const RowId row = NewSlot();
    if (!sequential_)
        order_.insert(order_.begin() + std::ptrdiff_t(position), row);
    return row;
}

// Switches once to an explicit order listing every id so far, on the first insert in the middle or
// erase.
void RecordList::Unsequence() {
    if (!sequential_)
        return;
    order_.resize(slots_);
    for (RowId i = 0; i < slots_; ++i)
        order_[i] = i;
    sequential_ = false;
}

void RecordList::Erase(std::size_t position) {
    Unsequence();
    // at() throws for a position past the end.
    const RowId row = order_.at(position);
    order_.erase(order_.begin() + std::ptrdiff_t(position));
    // The id stays allocated; only its children and, in an open group, its cell values are freed.
    for (auto& slot : children_)
        slot[row].reset();
    // An open group lets go of the row's texts; a sealed one is left as it is.
    Group& group = *groups_[row >> kGroupShift];
    if (!group.sealed)
        std::fill_n(Cell(group, row, 0), fieldCount_, TableValue());
}

std::size_t RecordList::PositionOf(RowId row) const {
    // Position equals id; any id not yet handed out maps to size().
    if (sequential_)
        return row < slots_ ? row : slots_;
    for (std::size_t i = order_.size(); i-- > 0;)
        if (order_[i] == row)
            return i;
    return order_.size();
}

void RecordList::clear() {
    // Assigning fresh containers also releases their capacity.
    groups_ = decltype(groups_)();
    order_ = decltype(order_)();
    sequential_ = true;
    reopened_.clear();
    for (auto& slot : children_)
        slot = std::vector<std::unique_ptr<RecordList>>();
    slots_ = 0;
    // A new serial base, so serials of the old rows never match rows numbered from 0 again.
    serialBase_ = NewSerialBase();
}

TableValue* RecordList::Cell(Group& group, RowId row, int field) {
    // By pointer: rows without fields have no cells to index.
    return group.cells.data() + std::size_t(row & (kGroupRows - 1)) * std::size_t(fieldCount_) +
           std::size_t(field);
}

// Neither row nor field is bounds-checked.
TableValue RecordList::Value(RowId row, int field) const {
    const Group& group = *groups_[row >> kGroupShift];
    const unsigned index = row & (kGroupRows - 1);
    if (!group.sealed)
        return group.cells[std::size_t(index) * std::size_t(fieldCount_) + std::size_t(field)];
    return SealedValue(group, field, index);
}

TableValue RecordList::SealedValue(const Group& group, int field, unsigned index) const {
    const Column& c = group.columns[std::size_t(field)];
    switch (c.form) {
    case Column::Form::Constant:
        return c.base;
    // starts holds one entry per run, beginning at 0; the last start not after index names the
    // run, e.g. starts {0, 10, 300} with index 150 gives run 1.
    case Column::Form::Runs: {
        const uint16_t* starts = c.starts.get();
        return c.values[std::size_t(
            std::upper_bound(starts, starts + c.values.size(), uint16_t(index)) - starts - 1)];
    }
    case Column::Form::Codes8:
        return c.values[c.codes[index]];
    case Column::Form::Codes16:
        // Two bytes per row, low byte first, as CodeColumn writes them.
        return c.values[unsigned(c.codes[2 * index]) | unsigned(c.codes[2 * index + 1]) << 8];
    case Column::Form::Every:
        return c.values[index];
    case Column::Form::Exceptions:
        break;
    }
    // A set bit means the row's value is stored; its place is the count before its word plus the
    // set bits below it, e.g. index 130 is bit 2 of word 2, so before[2] plus bits 0 and 1 of that
    // word.
    const uint64_t word = c.mask->bits[index / 64];
    const unsigned bit = index % 64;
    if ((word >> bit) & 1)
        return c.values[c.mask->before[index / 64] +
                        unsigned(std::popcount(word & ((uint64_t(1) << bit) - 1)))];
    // Other rows repeat an earlier column, decoded recursively; sameAs is always a lower field, so
    // the recursion ends.
    return c.sameAs >= 0 ? SealedValue(group, c.sameAs, index) : c.base;
}

std::vector<TableValue> RecordList::Values(RowId row) const {
    std::vector<TableValue> values;
    values.reserve(std::size_t(fieldCount_));
    for (int f = 0; f < fieldCount_; ++f)
        values.push_back(Value(row, f));
    return values;
}

// Returns the row's group ready for writing; a sealed one is decoded into cells and queued, and
// with more than two queued the oldest is sealed again. The reference stays valid because groups
// are held by pointer.
RecordList::Group& RecordList::Writable(RowId row) {
    const std::size_t index = row >> kGroupShift;
    Group& group = *groups_[index];
    if (group.sealed) {
        Open(group);
        // An index joins reopened_ only when its group is opened from sealed and leaves when
        // sealed, so none is listed twice.
        reopened_.push_back(index);
        if (reopened_.size() > kReopenedGroups) {
            Seal(*groups_[reopened_.front()]);
            reopened_.erase(reopened_.begin());
        }
    }
    return group;
}

void RecordList::SetValue(RowId row, int field, TableValue value) {
    // The field is checked, the row is not.
    if (field < 0 || field >= fieldCount_)
        throw std::out_of_range("field index");
    *Cell(Writable(row), row, field) = std::move(value);
}

void RecordList::SetValues(RowId row, std::span<const TableValue> values) {
    if (values.size() > std::size_t(fieldCount_))
        throw std::out_of_range("more values than fields");
    TableValue* cells = Cell(Writable(row), row, 0);
    std::copy(values.begin(), values.end(), cells);
    // Values past those given become null.
    std::fill(cells + values.size(), cells + fieldCount_, TableValue());
}

const RecordList* RecordList::Children(RowId row, int slot) const {
    // at() checks the slot; the row is unchecked, and the result is null until ChildRows creates
    // the list.
    return children_.at(std::size_t(slot))[row].get();
}

RecordList* RecordList::Children(RowId row, int slot) {
    return children_.at(std::size_t(slot))[row].get();
}

RecordList& RecordList::ChildRows(RowId row, int slot, const TableSchema& child) {
    auto& rows = children_.at(std::size_t(slot))[row];
    if (!rows)
        rows = std::make_unique<RecordList>(child);
    return *rows;
}

void RecordList::Open(Group& group) {
    // Decodes every row of a sealed, hence full, group back into row-major cells, one SealedValue
    // call per cell, and drops the columns.
    std::vector<TableValue> cells(std::size_t(kGroupRows) * std::size_t(fieldCount_));
    for (unsigned i = 0; i < kGroupRows; ++i)
        for (int f = 0; f < fieldCount_; ++f)
            cells[std::size_t(i) * std::size_t(fieldCount_) + std::size_t(f)] =
                SealedValue(group, f, i);
    group.cells = std::move(cells);
    group.columns = std::vector<Column>();
    group.sealed = false;
}

void RecordList::Seal(Group& group) {
    // Partly filled groups stay open, and sealing twice does nothing.
    if (group.sealed || group.rows != kGroupRows)
        return;
    std::vector<Column> columns;
    columns.reserve(std::size_t(fieldCount_));
    // CodeColumn reads the raw cells of earlier fields, so all columns are coded before the cells
    // are dropped.
    for (int f = 0; f < fieldCount_; ++f)
        columns.push_back(CodeColumn(group.cells.data(), f));
    group.columns = std::move(columns);
    group.cells = std::vector<TableValue>();
    group.sealed = true;
}

// Prices each encoding of one field over the group's rows in bytes and builds the cheapest,
// starting from storing every value; a form replaces the best only when strictly cheaper, so ties
// keep the earlier choice.
RecordList::Column RecordList::CodeColumn(const TableValue* cells, int field) const {
    const std::size_t stride = std::size_t(fieldCount_);
    const TableValue* column = cells + field;
    const auto at = [&](unsigned i) -> const TableValue& {
        return column[std::size_t(i) * stride];
    };

    // Every form's cost in bytes, and the cheapest.
    enum class Choice { Runs, Codes, Exceptions, SameAs, Every };
    Choice best = Choice::Every;
    std::size_t bestBytes = 0;
    for (unsigned i = 0; i < kGroupRows; ++i)
        bestBytes += StoredBytes(at(i));
    const auto consider = [&](Choice choice, std::size_t bytes) {
        if (bytes < bestBytes) {
            best = choice;
            bestBytes = bytes;
        }
    };

    // Runs of one value: rows of one event follow each other.
    {
        // A run costs its value plus a 2-byte start; a run begins wherever a row differs from the
        // one before.
        std::size_t bytes = StoredBytes(at(0)) + sizeof(uint16_t);
        for (unsigned i = 1; i < kGroupRows; ++i)
            if (!at(i).Identical(at(i - 1)))
                bytes += StoredBytes(at(i)) + sizeof(uint16_t);
        consider(Choice::Runs, bytes);
    }

    // Distinct holds about 32 KB of arrays, so it lives on the heap.
    auto distinct = std::make_unique<Distinct>();
    std::vector<uint16_t> codes(kGroupRows);
    bool coded = true;
    // Stops at the first row the dictionary cannot take; coded then stays false and codes goes
    // unused.
    for (unsigned i = 0; i < kGroupRows && coded; ++i) {
        const int code = distinct->Code(at(i), i, column, stride);
        coded = code >= 0;
        codes[i] = uint16_t(code);
    }
    // One value in every row becomes Constant outright, without pricing.
    if (coded && distinct->Size() == 1) {
        Column c;
        c.base = at(0);
        return c;
    }

    // Exceptions to one value: the commonest, +0 or null.
    const auto exceptionBytes = [&](auto&& same) {
        std::size_t bytes = sizeof(Mask);
        for (unsigned i = 0; i < kGroupRows; ++i)
            if (!same(i))
                bytes += StoredBytes(at(i));
        return bytes;
    };
    TableValue base;
    // The first candidate base is null: every non-null row is an exception.
    std::size_t baseBytes = exceptionBytes([&](unsigned i) { return at(i).IsNull(); });
    {
        TableValue zero(0.0);
        const std::size_t bytes = exceptionBytes([&](unsigned i) { return at(i).Identical(zero); });
        if (bytes < baseBytes) {
            base = zero;
            baseBytes = bytes;
        }
    }
    if (coded) {
        // Dictionary cost: one code byte per row for up to 256 values, two beyond, plus each
        // distinct value once.
        std::size_t bytes = distinct->Size() <= 256 ? kGroupRows : 2 * kGroupRows;
        unsigned commonest = 0;
        for (unsigned k = 0; k < distinct->Size(); ++k) {
            bytes += StoredBytes(at(distinct->FirstRow(k)));
            // Strict comparison: among equally common values the one seen first wins.
            if (distinct->Count(k) > distinct->Count(commonest))
                commonest = k;
        }
        consider(Choice::Codes, bytes);
        const TableValue& value = at(distinct->FirstRow(commonest));
        const std::size_t own = exceptionBytes([&](unsigned i) { return codes[i] == commonest; });
        if (own < baseBytes) {
            base = value;
            baseBytes = own;
        }
    }
    // base now holds the cheapest of null, zero and the commonest value.
    consider(Choice::Exceptions, baseBytes);

    // Exceptions to an earlier column, tried where a sample of rows agrees often enough.
    int sameAs = -1;
    for (int other = 0; other < field; ++other) {
        const TableValue* earlier = cells + other;
        const auto same = [&](unsigned i) {
            return earlier[std::size_t(i) * stride].Identical(at(i));
        };
        unsigned agreeing = 0;
        // Samples every 16th row, 256 in all; fewer than 26 agreeing, under a tenth, skips the
        // full count for that column.
        for (unsigned i = 0; i < kGroupRows; i += 16)
            agreeing += same(i) ? 1 : 0;
        if (agreeing * 10 < kGroupRows / 16)
            continue;
        // Measured against bestBytes, so a later column wins only when strictly cheaper; sameAs is
        // set only together with best = SameAs.
        const std::size_t bytes = exceptionBytes(same);
        if (bytes < bestBytes) {
            best = Choice::SameAs;
            bestBytes = bytes;
            sameAs = other;
        }
    }

    Column c;
    switch (best) {
    case Choice::Runs: {
        c.form = Column::Form::Runs;
        std::vector<uint16_t> starts{0};
        c.values.push_back(at(0));
        for (unsigned i = 1; i < kGroupRows; ++i)
            if (!at(i).Identical(at(i - 1))) {
                // Starts fit in 16 bits since rows run up to 4095.
                starts.push_back(uint16_t(i));
                c.values.push_back(at(i));
            }
        c.values.shrink_to_fit();
        c.starts = std::make_unique_for_overwrite<uint16_t[]>(starts.size());
        std::copy(starts.begin(), starts.end(), c.starts.get());
        break;
    }
    case Choice::Codes: {
        const bool narrow = distinct->Size() <= 256;
        c.form = narrow ? Column::Form::Codes8 : Column::Form::Codes16;
        // Dictionary values in code order, taken from each code's first row.
        c.values.reserve(distinct->Size());
        for (unsigned k = 0; k < distinct->Size(); ++k)
            c.values.push_back(at(distinct->FirstRow(k)));
        c.codes = std::make_unique_for_overwrite<uint8_t[]>(narrow ? kGroupRows : 2 * kGroupRows);
        for (unsigned i = 0; i < kGroupRows; ++i) {
            if (narrow) {
                c.codes[i] = uint8_t(codes[i]);
            } else {
                c.codes[2 * i] = uint8_t(codes[i]);
                c.codes[2 * i + 1] = uint8_t(codes[i] >> 8);
            }
        }
        break;
    }
    case Choice::Exceptions:
    case Choice::SameAs: {
        c.form = Column::Form::Exceptions;
        c.mask = std::make_unique<Mask>();
        if (best == Choice::SameAs)
            c.sameAs = sameAs;
        else
            c.base = base;
        // Non-null only for SameAs, the only case that sets sameAs.
        const TableValue* earlier = sameAs >= 0 ? cells + sameAs : nullptr;
        unsigned count = 0;
        for (unsigned w = 0; w < kWords; ++w) {
            // Exceptions counted before this word, for SealedValue's lookup.
            c.mask->before[w] = uint16_t(count);
            uint64_t bits = 0;
            for (unsigned b = 0; b < 64; ++b) {
                const unsigned i = w * 64 + b;
                const TableValue& like = c.sameAs >= 0 ? earlier[std::size_t(i) * stride] : c.base;
                if (!like.Identical(at(i))) {
                    bits |= uint64_t(1) << b;
                    ++count;
                }
            }
            c.mask->bits[w] = bits;
        }
        c.values.reserve(count);
        // Exception values in row order, matching the popcount lookup.
        for (unsigned i = 0; i < kGroupRows; ++i)
            if ((c.mask->bits[i / 64] >> (i % 64)) & 1)
                c.values.push_back(at(i));
        break;
    }
    case Choice::Every:
        c.form = Column::Form::Every;
        c.values.reserve(kGroupRows);
        for (unsigned i = 0; i < kGroupRows; ++i)
            c.values.push_back(at(i));
        break;
    }
    return c;
}

std::size_t RecordList::HeapBytes() const {
    // Counts vector capacities, the heap parts of every value, the side arrays of sealed columns
    // and child lists recursively.
    std::size_t bytes = order_.capacity() * sizeof(RowId) +
                        groups_.capacity() * sizeof(std::unique_ptr<Group>) +
                        reopened_.capacity() * sizeof(std::size_t);
    const auto valuesBytes = [](const std::vector<TableValue>& values) {
        std::size_t sum = values.capacity() * sizeof(TableValue);
        for (const TableValue& v : values)
            sum += v.HeapBytes();
        return sum;
    };
    for (const auto& group : groups_) {
        bytes +=
            sizeof(Group) + valuesBytes(group->cells) + group->columns.capacity() * sizeof(Column);
        for (const Column& c : group->columns) {
            bytes += valuesBytes(c.values);
            if (c.form == Column::Form::Runs)
                bytes += c.values.size() * sizeof(uint16_t);
            if (c.form == Column::Form::Codes8)
                bytes += kGroupRows;
            else if (c.form == Column::Form::Codes16)
                bytes += 2 * kGroupRows;
            if (c.mask)
                bytes += sizeof(Mask);
            bytes += c.base.HeapBytes();
        }
    }
    for (const auto& slot : children_) {
        bytes += slot.capacity() * sizeof(std::unique_ptr<RecordList>);
        for (const auto& child : slot)
            if (child)
                bytes += sizeof(RecordList) + child->HeapBytes();
    }
    return bytes;
}

} // namespace quelmo
