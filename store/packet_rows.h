#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/field_def.h"
#include "store/table_records.h"
#include "store/table_value.h"

// Reading and writing the rows of a nested packet by field name, for file formats built on XML
// data packets.
namespace quelmo {

// A fault of a file's content; readers turn it into their error message.
struct PacketContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fills one new row of a schema by field name. Values are converted to the field's kind; a text
// longer than its field throws PacketContentError naming owner and field.
class RowWriter {
public:
    RowWriter(const TableSchema& schema, RecordList& rows, RowId row, std::string owner)
        : schema_(schema), rows_(rows), row_(row), owner_(std::move(owner)) {}

    void Set(std::string_view field, TableValue value);
    // Appends a child row to a nested field and returns its writer; owner names what the row
    // belongs to in messages (the parent's owner when empty).
    RowWriter AddChild(std::string_view nestedField, std::string owner = {});

private:
    int Index(std::string_view field) const;

    const TableSchema& schema_;
    RecordList& rows_;
    RowId row_;
    std::string owner_;
};

// The fields of one row of a file, found by name without regard to case. A field the file does
// not have is a PacketContentError where it is required; optional fields and null cells leave
// the target as it is.
class RowReader {
public:
    RowReader(const TableSchema& schema, const RecordList& rows, RowId row, std::string table)
        : schema_(schema), rows_(&rows), row_(row), table_(std::move(table)) {}

    bool Has(std::string_view field) const;
    // Every field that is no nested table, with its cell, in field order.
    std::vector<std::pair<std::string_view, TableValue>> Cells() const;
    // Null when the field is missing or the cell empty.
    TableValue Value(std::string_view field) const;

    // Required fields.
    void Read(std::string_view field, double& target) const;
    void Read(std::string_view field, int& target) const;
    void Read(std::string_view field, bool& target) const;
    void Read(std::string_view field, std::string& target) const;
    // Optional fields: false when the file has no such field.
    bool ReadOptional(std::string_view field, double& target) const;
    bool ReadOptional(std::string_view field, int& target) const;
    bool ReadOptional(std::string_view field, bool& target) const;
    bool ReadOptional(std::string_view field, std::string& target) const;

    // The rows of a nested field; none when the file has no such field (an error when
    // required).
    std::vector<RowReader> Children(std::string_view nestedField, bool required = false) const;
    const std::string& Table() const { return table_; }

private:
    int Require(std::string_view field) const;
    [[noreturn]] void Refuse(std::string_view field, std::string_view what) const;
    double AsDouble(int index) const;
    int AsInt(int index) const;
    bool AsBool(int index) const;
    std::string AsText(int index) const;

    const TableSchema& schema_;
    const RecordList* rows_;
    RowId row_;
    std::string table_;
};

} // namespace quelmo
