/*
 * Moves single values between rows of XML data packets and program variables by field name.
 * RowWriter converts each value to its field's kind through CoerceToField, turns conversion
 * failures into PacketContentError naming owner and field, and AddChild appends a row to a nested
 * list and returns a writer for it. RowReader looks fields up by name, accepts several stored
 * kinds for each target type, and leaves targets unchanged on null cells. Missing required fields
 * and unusable values throw PacketContentError through Require and Refuse, and Children yields
 * readers for nested rows, so a packet is read by walking readers down its nesting.
 */
#include "store/packet_rows.h"

#include <cmath>

#include "core/date_time.h"
#include "core/number_format.h"

namespace quelmo {

// --- RowWriter

int RowWriter::Index(std::string_view field) const {
    // An unknown name here is a fault of the caller's schema, not of the file, so it throws
    // logic_error, which a handler for PacketContentError (a runtime_error) does not catch.
    const int index = schema_.IndexOf(field);
    if (index < 0)
        throw std::logic_error("no field " + std::string(field));
    return index;
}

void RowWriter::Set(std::string_view field, TableValue value) {
    const int index = Index(field);
    const FieldDef& def = schema_.Field(index);
    // Taken before value is moved into CoerceToField.
    const bool text = value.IsString();
    try {
        rows_.SetValue(row_, index, CoerceToField(def, std::move(value)));
    } catch (const std::runtime_error&) {
        std::string what = owner_ + ", Feld \"" + def.name + "\": ";
        if (def.kind == FieldKind::String && text)
            what += "der Text ist länger als " + std::to_string(def.size) + " Zeichen.";
        else
            what += "der Wert lässt sich nicht speichern.";
        throw PacketContentError(what);
    }
}

RowWriter RowWriter::AddChild(std::string_view nestedField, std::string owner) {
    const int index = Index(nestedField);
    const TableSchema& child = *schema_.Field(index).nested;
    RecordList& rows = rows_.ChildRows(row_, schema_.NestedSlot(index), child);
    const RowId added = rows.Append();
    // An empty owner inherits the parent's, so messages from nested rows still name the outer
    // object.
    return RowWriter(child, rows, added, owner.empty() ? owner_ : std::move(owner));
}

// --- RowReader

bool RowReader::Has(std::string_view field) const {
    return schema_.IndexOf(field) >= 0;
}

std::vector<std::pair<std::string_view, TableValue>> RowReader::Cells() const {
    std::vector<std::pair<std::string_view, TableValue>> cells;
    // The values are indexed in schema order; nested fields are skipped, so the result can be
    // shorter than FieldCount.
    const std::vector<TableValue> values = rows_->Values(row_);
    for (int i = 0; i < schema_.FieldCount(); ++i)
        if (schema_.Field(i).kind != FieldKind::Nested)
            cells.emplace_back(schema_.Field(i).name, values[size_t(i)]);
    return cells;
}

TableValue RowReader::Value(std::string_view field) const {
    const int index = schema_.IndexOf(field);
    // A nested field has no cell value, so it reads as null like a missing one.
    if (index < 0 || schema_.Field(index).kind == FieldKind::Nested)
        return TableValue();
    return rows_->Value(row_, index);
}

void RowReader::Refuse(std::string_view field, std::string_view what) const {
    // Example text: Tabelle "T", Feld "F": keine Zahl.
    throw PacketContentError("Tabelle \"" + table_ + "\", Feld \"" + std::string(field) +
                             "\": " + std::string(what));
}

int RowReader::Require(std::string_view field) const {
    const int index = schema_.IndexOf(field);
    if (index < 0)
        throw PacketContentError("der Tabelle \"" + table_ + "\" fehlt das Feld \"" +
                                 std::string(field) + "\".");
    return index;
}

double RowReader::AsDouble(int index) const {
    const TableValue v = rows_->Value(row_, index);
    if (v.IsFloat())
        return v.Float();
    if (v.IsInteger())
        return v.Integer();
    if (v.IsString())
        if (const auto x = ParseFloatStrict(v.String()))
            return *x;
    Refuse(schema_.Field(index).name, "keine Zahl.");
}

int RowReader::AsInt(int index) const {
    const TableValue v = rows_->Value(row_, index);
    if (v.IsInteger())
        return v.Integer();
    // Floats are rounded half to even, so 2.5 gives 2 and 3.5 gives 4; infinities, NaN and
    // magnitudes from 2147483647 up fall through to the refusal.
    if (v.IsFloat() && std::isfinite(v.Float()) && std::fabs(v.Float()) < 2147483647.0)
        return int(RoundHalfEven(v.Float()));
    if (v.IsString())
        if (const auto n = ParseIntegerStrict(v.String()))
            return *n;
    Refuse(schema_.Field(index).name, "keine Ganzzahl.");
}

bool RowReader::AsBool(int index) const {
    const TableValue v = rows_->Value(row_, index);
    if (v.IsBoolean())
        return v.Boolean();
    // Any nonzero integer is true; strings are refused, not parsed.
    if (v.IsInteger())
        return v.Integer() != 0;
    Refuse(schema_.Field(index).name, "kein Wahrheitswert.");
}

std::string RowReader::AsText(int index) const {
    const TableValue v = rows_->Value(row_, index);
    if (v.IsString())
        return std::string(v.String());
    if (v.IsInteger())
        return std::to_string(v.Integer());
    // Booleans and every other kind are refused.
    if (v.IsFloat())
        return FormatFloatShortest(v.Float());
    Refuse(schema_.Field(index).name, "kein Text.");
}

void RowReader::Read(std::string_view field, double& target) const {
    const int i = Require(field);
    // A null cell leaves target unchanged; a present cell of an unusable kind throws through the
    // As converters.
    if (!rows_->Value(row_, i).IsNull())
        target = AsDouble(i);
}

void RowReader::Read(std::string_view field, int& target) const {
    const int i = Require(field);
    if (!rows_->Value(row_, i).IsNull())
        target = AsInt(i);
}

void RowReader::Read(std::string_view field, bool& target) const {
    const int i = Require(field);
    if (!rows_->Value(row_, i).IsNull())
        target = AsBool(i);
}

void RowReader::Read(std::string_view field, std::string& target) const {
    const int i = Require(field);
    if (!rows_->Value(row_, i).IsNull())
        target = AsText(i);
}

bool RowReader::ReadOptional(std::string_view field, double& target) const {
    if (!Has(field))
        return false;
    // Returns true whenever the field exists, even when its cell was null and target kept its
    // value.
    Read(field, target);
    return true;
}

bool RowReader::ReadOptional(std::string_view field, int& target) const {
    if (!Has(field))
        return false;
    Read(field, target);
    return true;
}

bool RowReader::ReadOptional(std::string_view field, bool& target) const {
    if (!Has(field))
        return false;
    Read(field, target);
    return true;
}

bool RowReader::ReadOptional(std::string_view field, std::string& target) const {
    if (!Has(field))
        return false;
    Read(field, target);
    return true;
}

std::vector<RowReader> RowReader::Children(std::string_view nestedField, bool required) const {
    std::vector<RowReader> rows;
    const int index = schema_.IndexOf(nestedField);
    if (index < 0) {
        if (required)
            Require(nestedField);
        return rows;
    }
    const FieldDef& def = schema_.Field(index);
    if (def.kind != FieldKind::Nested)
        Refuse(nestedField, "ist keine Untertabelle.");
    const RecordList* child = rows_->Children(row_, schema_.NestedSlot(index));
    // A row without a child list has no nested rows.
    if (!child)
        return rows;
    for (const RowId row : child->Order())
        rows.emplace_back(*def.nested, *child, row, def.name);
    return rows;
}

} // namespace quelmo
