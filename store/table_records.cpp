#include "store/table_records.h"

#include <atomic>

namespace quelmo {

namespace {
std::atomic<uint64_t> lastSerial{0};
} // namespace

std::unique_ptr<TableRecord> NewRecord(const TableSchema& schema) {
    auto record = std::make_unique<TableRecord>();
    record->serial = ++lastSerial;
    record->values.resize(size_t(schema.FieldCount()));
    record->children.resize(size_t(schema.NestedCount()));
    return record;
}

RecordList& ChildRows(TableRecord& record, int slot) {
    auto& child = record.children.at(size_t(slot));
    if (!child)
        child = std::make_unique<RecordList>();
    return *child;
}

} // namespace quelmo
