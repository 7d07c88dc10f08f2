#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelmo {

enum class FieldKind { String, Integer, Float, Boolean, Memo, Date, DateTime, Nested };

// German noun for messages ("Text", "Ganzzahl", ...).
std::string_view FieldKindName(FieldKind kind);

class TableSchema;

// One column of a table: its type and the properties that editors and grids read.
struct FieldDef {
    std::string name;
    FieldKind kind = FieldKind::String;
    int size = 0; // String: maximum length in characters (code points)
    std::string displayLabel;
    std::string defaultText; // applied by the callers, never by the table itself
    std::string displayFormat;
    std::string editMask;
    double minValue = 0.0; // minValue and maxValue both 0: no range check
    double maxValue = 0.0;
    std::shared_ptr<TableSchema> nested; // Nested: the fields of the child rows

    const std::string& DisplayName() const { return displayLabel.empty() ? name : displayLabel; }
    bool HasRange() const { return minValue != 0.0 || maxValue != 0.0; }
    bool IsNumeric() const { return kind == FieldKind::Integer || kind == FieldKind::Float; }
};

// A definition with name, kind and (for strings) size; the rest default.
FieldDef MakeField(std::string name, FieldKind kind, int size = 0);

// The ordered fields of a table, with a name lookup that ignores case. Nested fields carry
// their own schema, shared by every record's child rows and every cursor bound to them.
class TableSchema {
public:
    // Throws std::runtime_error for an empty or duplicate name, a string without a positive
    // size, or while rows use the schema.
    int AddField(FieldDef def);
    // Shorthands returning the new field's index.
    int AddString(std::string name, int size) {
        return AddField(MakeField(std::move(name), FieldKind::String, size));
    }
    int AddInteger(std::string name) {
        return AddField(MakeField(std::move(name), FieldKind::Integer));
    }
    int AddFloat(std::string name) {
        return AddField(MakeField(std::move(name), FieldKind::Float));
    }
    int AddBoolean(std::string name) {
        return AddField(MakeField(std::move(name), FieldKind::Boolean));
    }
    int AddMemo(std::string name) { return AddField(MakeField(std::move(name), FieldKind::Memo)); }
    int AddDate(std::string name) { return AddField(MakeField(std::move(name), FieldKind::Date)); }
    int AddDateTime(std::string name) {
        return AddField(MakeField(std::move(name), FieldKind::DateTime));
    }
    // Adds a nested-table field and returns the schema of its child rows.
    TableSchema& AddNested(std::string name);

    int FieldCount() const { return int(fields_.size()); }
    const FieldDef& Field(int index) const { return fields_.at(size_t(index)); }
    // Only the display properties may change once rows exist; kind, size and name must not.
    FieldDef& Field(int index) { return fields_.at(size_t(index)); }
    // -1 when no field has this name (compared without regard to case).
    int IndexOf(std::string_view name) const;

    // Number of nested fields, and the slot of a nested field among them (-1 for others).
    int NestedCount() const { return nestedCount_; }
    int NestedSlot(int fieldIndex) const { return nestedSlots_.at(size_t(fieldIndex)); }

    // Set while records use the schema: adding fields is refused then.
    void SetFrozen(bool frozen);
    bool Frozen() const { return frozen_; }

private:
    std::vector<FieldDef> fields_;
    std::vector<int> nestedSlots_;
    std::unordered_map<std::string, int> byFoldedName_;
    int nestedCount_ = 0;
    bool frozen_ = false;
};

// Field names compare without regard to case, for ASCII and the Latin-1 letters (UTF-8).
std::string FoldFieldName(std::string_view name);

} // namespace quelmo
