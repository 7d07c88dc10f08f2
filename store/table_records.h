#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "store/field_def.h"
#include "store/table_value.h"

namespace quelmo {

// A row of a RecordList: stable while the row lives, whatever is inserted or deleted around it.
using RowId = uint32_t;
inline constexpr RowId kNoRow = ~RowId(0);

// The rows of a table, or of one nested field of one record, in their order; shared by every
// cursor over them. Result tables hold hundreds of thousands of rows of which most columns
// repeat, are zero or few-valued, so values are kept by column: rows are grouped by id in
// thousands, and a full group stores each column in the smallest of a few forms (one value, a
// dictionary, the exceptions to one value or to an earlier column, every value). The newest
// group, and groups written to since, hold plain values row by row. A row is a position, not an
// object; values are read as copies, bit for bit as written.
class RecordList {
public:
    RecordList(int fieldCount, int nestedCount);
    explicit RecordList(const TableSchema& schema)
        : RecordList(schema.FieldCount(), schema.NestedCount()) {}
    ~RecordList();
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    int FieldCount() const { return fieldCount_; }
    int NestedCount() const { return nestedCount_; }

    // --- Order
    std::size_t size() const { return sequential_ ? slots_ : order_.size(); }
    bool empty() const { return size() == 0; }
    RowId operator[](std::size_t position) const {
        return sequential_ ? RowId(position) : order_[position];
    }
    RowId back() const { return (*this)[size() - 1]; }

    // The rows in their order, for range-for and the standard algorithms.
    class OrderIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RowId;
        using difference_type = std::ptrdiff_t;
        using pointer = const RowId*;
        using reference = RowId;

        OrderIterator() = default;
        OrderIterator(const RecordList* list, std::size_t position)
            : list_(list), position_(position) {}
        RowId operator*() const { return (*list_)[position_]; }
        OrderIterator& operator++() {
            ++position_;
            return *this;
        }
        OrderIterator operator++(int) {
            OrderIterator before = *this;
            ++position_;
            return before;
        }
        bool operator==(const OrderIterator& other) const { return position_ == other.position_; }

    private:
        const RecordList* list_ = nullptr;
        std::size_t position_ = 0;
    };
    struct OrderRange {
        OrderIterator first, last;
        OrderIterator begin() const { return first; }
        OrderIterator end() const { return last; }
    };
    OrderRange Order() const { return {OrderIterator(this, 0), OrderIterator(this, size())}; }

    // --- Rows (values in field order; missing trailing values are null)
    RowId Append(std::span<const TableValue> values = {});
    // A row of nulls before position (at the end for size()).
    RowId InsertNulls(std::size_t position);
    // Removes the row at position with its child rows.
    void Erase(std::size_t position);
    // Position of a row in the order, searched from the end; size() when absent.
    std::size_t PositionOf(RowId row) const;
    void clear();

    // --- Values
    TableValue Value(RowId row, int field) const;
    void SetValue(RowId row, int field, TableValue value);
    std::vector<TableValue> Values(RowId row) const;
    void SetValues(RowId row, std::span<const TableValue> values);

    // --- Child rows of nested fields, by nested slot
    const RecordList* Children(RowId row, int slot) const;
    RecordList* Children(RowId row, int slot);
    // Created on first use, shaped for the nested field's schema.
    RecordList& ChildRows(RowId row, int slot, const TableSchema& child);

    // Unique for the process lifetime, so cursors recognise a row.
    uint64_t Serial(RowId row) const { return serialBase_ | row; }

    // Changes with every insert, delete and post.
    uint64_t version = 0;
    void Touch() { ++version; }

    // What the rows hold on the heap, allocator overhead not counted.
    std::size_t HeapBytes() const;

private:
    struct Group;
    struct Column;

    RowId NewSlot();
    Group& Writable(RowId row);
    void Seal(Group& group);
    void Unsequence();
    void Open(Group& group);
    TableValue* Cell(Group& group, RowId row, int field);
    TableValue SealedValue(const Group& group, int field, unsigned index) const;
    Column CodeColumn(const TableValue* cells, int field) const;

    int fieldCount_;
    int nestedCount_;
    uint64_t serialBase_;
    std::vector<std::unique_ptr<Group>> groups_;
    RowId slots_ = 0; // ids handed out; deleted ones are not reused
    // While rows were only appended their order is their ids and order_ stays empty: result
    // tables need no index.
    bool sequential_ = true;
    std::vector<RowId> order_;
    std::vector<std::size_t> reopened_; // full groups written to, oldest first
    // Per nested slot, the child rows by row id.
    std::vector<std::vector<std::unique_ptr<RecordList>>> children_;
};

} // namespace quelmo
