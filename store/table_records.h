#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "store/field_def.h"
#include "store/table_value.h"

namespace quelmo {

struct RecordList;

// The values of one row, in field order. A row at rest is packed into one allocation, since
// result tables hold hundreds of thousands of rows: a four-bit code per field, then only the
// bytes the code does not already tell (nulls, zeros and booleans take none, integers four,
// texts their length and bytes, a number equal to an earlier one of the row its position).
// Writing a value opens the row into plain values until Pack. Values are read as copies, so a
// row can be packed at any time.
class RowValues {
public:
    RowValues() = default;
    explicit RowValues(std::size_t count); // that many nulls
    RowValues(const RowValues& other);
    RowValues& operator=(const RowValues& other);
    RowValues(RowValues&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
    RowValues& operator=(RowValues&& other) noexcept;
    ~RowValues() { Release(); }

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    TableValue operator[](std::size_t index) const;
    void Set(std::size_t index, TableValue value);
    // All values at once; the row stays open.
    void Assign(std::vector<TableValue> values);
    std::vector<TableValue> ToVector() const;
    void clear() { *this = RowValues(); }

    void Pack();
    // Packs values straight in, without opening the row.
    void PackFrom(const std::vector<TableValue>& values);
    bool Packed() const { return (bits_ & kOpenBit) == 0; }
    // What the row holds on the heap, allocator overhead not counted.
    std::size_t HeapBytes() const;

private:
    // One word, as rows are many: the packed bytes (null with no fields), the open values
    // marked in the lowest bit, or a count of nulls shifted past the second bit, which marks it.
    static constexpr std::uintptr_t kOpenBit = 1, kNullsBit = 2;
    static constexpr int kNullsShift = 2;

    const std::uint8_t* PackedData() const {
        return (bits_ & (kOpenBit | kNullsBit)) == 0 ? reinterpret_cast<const std::uint8_t*>(bits_)
                                                     : nullptr;
    }
    std::size_t NullCount() const { return (bits_ & kNullsBit) ? bits_ >> kNullsShift : 0; }
    std::vector<TableValue>* OpenValues() const {
        return Packed() ? nullptr : reinterpret_cast<std::vector<TableValue>*>(bits_ & ~kOpenBit);
    }
    void TakePacked(std::unique_ptr<std::uint8_t[]> packed);
    void TakeOpen(std::unique_ptr<std::vector<TableValue>> values);
    void Release() noexcept;
    void Open();

    std::uintptr_t bits_ = 0;
};

// The child rows of a record by nested slot, each null while empty. One pointer in a record
// without nested fields.
class NestedSlots {
public:
    std::unique_ptr<RecordList>& operator[](std::size_t slot) { return (*slots_)[slot]; }
    const std::unique_ptr<RecordList>& operator[](std::size_t slot) const {
        return (*slots_)[slot];
    }
    std::unique_ptr<RecordList>& at(std::size_t slot);
    void resize(std::size_t count);
    std::size_t size() const { return slots_ ? slots_->size() : 0; }

private:
    std::unique_ptr<std::vector<std::unique_ptr<RecordList>>> slots_;
};

// One stored row: values in field order and, per nested field, the child rows.
struct TableRecord {
    uint64_t serial = 0; // unique for the process lifetime, so cursors recognise a row
    RowValues values;
    NestedSlots children;
};

// The rows of a table, or of one nested field of one record, in insertion order. Shared by
// every cursor over them.
struct RecordList {
    std::vector<std::unique_ptr<TableRecord>> rows;
    uint64_t version = 0; // changes with every insert, delete and post

    void Touch() { ++version; }
};

// A row of null values shaped for the schema.
std::unique_ptr<TableRecord> NewRecord(const TableSchema& schema);

// The child rows of a nested slot, created on first use.
RecordList& ChildRows(TableRecord& record, int slot);

} // namespace quelmo
