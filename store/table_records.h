#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/field_def.h"
#include "store/table_value.h"

namespace quelmo {

struct RecordList;

// One stored row: values in field order and, per nested field, the child rows.
struct TableRecord {
    uint64_t serial = 0; // unique for the process lifetime, so cursors recognise a row
    std::vector<TableValue> values;
    std::vector<std::unique_ptr<RecordList>> children; // by nested slot; null while empty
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
