#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "store/field_def.h"
#include "store/table_filter.h"
#include "store/table_records.h"
#include "store/table_value.h"

namespace quelmo {

class TDataTable;

enum class TableState { Inactive, Browse, Edit, Insert };

// What observers of a table (bound controls) are told.
enum class TableEvent {
    DataSetChanged, // rows, filter, order or the bound parent changed: show everything anew
    RecordChanged,  // the cursor moved to another record
    FieldChanged,   // one value of the current record changed
    StateChanged    // edit state changed
};

// A handle to one field of a table, reading and writing the table's current record.
class TableField {
public:
    TableField(TDataTable& table, int index) : table_(&table), index_(index) {}

    int Index() const { return index_; }
    const FieldDef& Def() const;
    const std::string& FieldName() const { return Def().name; }
    const std::string& DisplayName() const { return Def().DisplayName(); }
    FieldKind Kind() const { return Def().kind; }

    // Null when the table has no current record.
    TableValue Value() const;
    bool IsNull() const { return Value().IsNull(); }
    std::string AsString() const;
    double AsFloat() const;
    int32_t AsInteger() const;
    bool AsBoolean() const;
    DateTime AsDateTime() const;

    // Need the table in edit or insert state; throw std::runtime_error (naming the field) for a
    // value the field cannot take, leaving the stored value unchanged.
    void SetValue(TableValue value);
    // Converted and size-checked like SetValue, but without the range check: ranges guard what
    // users type, not what the program writes back from its elements.
    void SetValueUnchecked(TableValue value);
    void SetAsString(std::string_view text) { SetValue(TableValue(text)); }
    void SetAsFloat(double value) { SetValue(TableValue(value)); }
    void SetAsInteger(int32_t value) { SetValue(TableValue(value)); }
    void SetAsBoolean(bool value) { SetValue(TableValue(value)); }
    void SetAsDateTime(DateTime value) { SetValue(TableValue(value)); }
    void Clear() { SetValue(TableValue()); }

private:
    TDataTable* table_;
    int index_;
};

// An in-memory table: typed fields, records in insertion order and a cursor with an edit
// buffer. A table owns its records, or views those of another: a nested field of a parent
// table's current record, or the records of a table whose cursor it clones. Filter, order and
// a master table (link through the integer field "ID") narrow and sort what the cursor sees.
// Misuse and refused values throw std::runtime_error with a German message.
class TDataTable {
public:
    explicit TDataTable(std::string name = {});
    ~TDataTable();
    TDataTable(const TDataTable&) = delete;
    TDataTable& operator=(const TDataTable&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // --- Fields (added before CreateDataSet; a nested table uses its parent field's)
    TableSchema& Schema() { return *schema_; }
    const TableSchema& Schema() const { return *schema_; }
    const std::shared_ptr<TableSchema>& SharedSchema() const { return schema_; }
    int FieldCount() const { return schema_->FieldCount(); }
    TableField Fields(int index);
    TableField FieldByName(std::string_view name); // throws when absent
    std::optional<TableField> FindField(std::string_view name);
    int FieldIndex(std::string_view name) const { return schema_->IndexOf(name); }

    // --- Life cycle
    // Opens the table empty with its defined fields, dropping earlier records.
    void CreateDataSet();
    void SetFileName(std::filesystem::path fileName) { fileName_ = std::move(fileName); }
    const std::filesystem::path& FileName() const { return fileName_; }
    // Loads FileName (throws with the reader's message when that fails); a nested table just
    // becomes active again.
    void Open();
    // Discards an open edit and, for a table owning its records, the records.
    void Close();
    bool Active() const;
    void EmptyDataSet();
    // Replaces the records by those of an XML data packet. A table without fields takes the
    // file's fields; otherwise columns are matched by name (missing ones stay null, extra ones
    // are ignored). False with a German message naming the file when reading fails.
    bool LoadFromFile(const std::filesystem::path& path, std::string& error);
    // Posts an open edit, then writes all records (whatever filter and order show) as an XML
    // data packet.
    bool SaveToFile(const std::filesystem::path& path, std::string& error);

    // --- Cursor (moving posts an open edit first)
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;         // Next found no further record, or there is none
    bool Bof() const;         // Prior found no earlier record, or at First
    int RecNo() const;        // 1-based; 0 without current record
    void SetRecNo(int recNo); // ignored when out of range
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    TableState State() const;

    // --- Editing
    void Append();
    void Insert(); // before the current record
    void Edit();   // throws without current record
    void Post();   // no-op in browse state
    // Drops a new record (with its child rows) or restores an edited record's values; child
    // rows changed meanwhile stay changed.
    void Cancel();
    void Delete();
    // Append, assign values in field order (missing trailing values stay null), post. Values
    // are converted and checked as by TableField::SetValue.
    void AppendRecord(std::span<const TableValue> values);
    void AppendRecord(std::initializer_list<TableValue> values) {
        AppendRecord(std::span<const TableValue>(values.begin(), values.size()));
    }
    // The same without the range check, for values the program writes.
    void AppendRecordUnchecked(std::span<const TableValue> values);

    // --- Values of the current record by field index (the fast path)
    TableValue Value(int field) const;
    void SetValue(int field, TableValue value);
    void SetValueUnchecked(int field, TableValue value);

    // --- Search
    // Moves to the first visible record whose field equals value; false leaves the cursor.
    bool Locate(std::string_view field, const TableValue& value);
    // The result field of the first visible record whose key field equals keyValue, or null.
    TableValue Lookup(std::string_view keyField, const TableValue& keyValue,
                      std::string_view resultField) const;

    // --- Filter and order
    // Throws when the filter is on and the text is not a valid filter; the table is then
    // unfiltered.
    void SetFilter(std::string text);
    const std::string& Filter() const { return filterText_; }
    void SetFiltered(bool on);
    bool Filtered() const { return filtered_; }
    // Field names separated by ";", ascending; empty for insertion order.
    void SetIndexFieldNames(std::string names);
    const std::string& IndexFieldNames() const { return indexFieldNames_; }

    // --- Linked tables
    // Shows only records whose ID equals the master's current ID; appended records get it.
    // nullptr unlinks.
    void SetMasterTable(TDataTable* master);
    // Makes this table show the child rows of parent's current record in the nested field.
    void SetDataSetField(TDataTable& parent, std::string_view nestedField);
    // A second cursor over source's records (and fields); filter, order and links not copied.
    void CloneCursor(TDataTable& source);

    // --- Observers (bound controls)
    using Observer = std::function<void(TableEvent event, int field)>;
    int AddObserver(Observer observer);
    void RemoveObserver(int id);
    // Nested calls count; while disabled observers hear nothing and get one DataSetChanged at
    // the end.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disabledCount_ > 0; }

    // --- Storage access for readers and writers of files
    // The records the table views (null when a nested table's parent row has none).
    const RecordList* Records() const;
    // Takes over a schema and records as its own and opens (used by file readers).
    void Adopt(std::shared_ptr<TableSchema> schema, std::unique_ptr<RecordList> records);

private:
    friend class TableField;

    void CheckActive() const;
    void CheckEditing() const;
    void Sync() const;
    void Rebuild(bool toFirst) const;
    bool Accepts(RowId row) const;
    bool OrderedBefore(RowId a, RowId b) const;
    size_t ViewSize() const;
    RowId ViewAt(size_t index) const;
    // kNoRow without current record.
    RowId Current() const;
    TableValue MasterKeyValue() const;
    void MoveTo(long pos) const;
    void BeginNewRecord(bool atCursor);
    void PlaceAfterPost(RowId row);
    void RemoveRecord(RowId row);
    void SettleDependents(bool cancelNested);
    void ApplyFilterState();
    void Rebind() const;
    void Changed(TableEvent event, int field = -1);
    void Notify(TableEvent event, int field = -1);
    void NotifyDependents();
    void CheckNoCycle(const TDataTable* source) const;
    void Detach();
    void SourceGone(const TDataTable* source);
    void ResolveNames();
    void RelinkDependents();
    [[noreturn]] void Fail(const std::string& what) const;
    void AppendValues(std::span<const TableValue> values, bool checkRange);
    void AssignValue(int field, TableValue value, bool checkRange);

    std::string name_;
    std::shared_ptr<TableSchema> schema_;
    std::shared_ptr<RecordList> ownRows_; // records owned (shared with clones)
    std::filesystem::path fileName_;
    bool active_ = false;

    TDataTable* parent_ = nullptr; // nested: the table whose current record holds our rows
    int parentSlot_ = -1;
    std::string parentField_;
    TDataTable* master_ = nullptr;
    int idField_ = -1;
    int masterIdField_ = -1;
    std::vector<TDataTable*> dependents_; // nested children, details and clones of nested

    // Cursor and view, refreshed lazily whenever the records changed under another cursor,
    // the parent moved or the master's ID changed.
    mutable RecordList* list_ = nullptr;
    mutable uint64_t listVersion_ = 0;
    mutable uint64_t parentSerial_ = 0;
    mutable std::optional<int32_t> masterKey_;
    mutable bool trivialView_ = true; // view is the list itself
    mutable std::vector<RowId> view_;
    mutable long pos_ = -1;
    mutable uint64_t currentSerial_ = 0;
    mutable bool bof_ = true;
    mutable bool eof_ = true;

    TableState editState_ = TableState::Browse;
    RowId editRow_ = kNoRow;
    std::vector<TableValue> backup_;
    std::vector<TableValue> appendedValues_;

    std::string filterText_;
    bool filtered_ = false;
    std::optional<TableFilter> filter_;
    std::string indexFieldNames_;
    std::vector<int> indexFields_;

    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
    int disabledCount_ = 0;
    bool eventsMissed_ = false;
};

} // namespace quelmo
