/*
 * An in-memory table with a cursor, in one of two modes. It owns a RecordList (shared with cursor
 * clones), or it shows the nested child list of its parent table's current row. A master link
 * narrows the rows to those whose integer ID equals the master's current ID. view_ holds the
 * visible rows after master key, filter and index order, or is skipped when none applies
 * (trivialView_). Sync rebuilds it lazily when the list version, the parent row or the master key
 * has changed. Edits go through Edit/Insert/Append, which mark editRow_, and end in Post or
 * Cancel, which first settle the linked tables. Changed tells the table's observers and then,
 * recursively, every dependent table's.
 */
#include "store/data_table.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "store/xml_data_packet.h"

namespace quelmo {

namespace {

// All bits set: the serial of "no current row", which no row is expected to carry.
constexpr uint64_t kNoSerial = ~uint64_t(0);

// Copies rows between schemas that share field names; nested fields recurse.
void CopyRowsByName(const TableSchema& fromSchema, const RecordList& from,
                    const TableSchema& toSchema, RecordList& to) {
    // source[i] is the index of the field with the same name in the file schema, or -1 when the
    // file has none. Such a field stays null in the copy.
    std::vector<int> source(size_t(toSchema.FieldCount()), -1);
    for (int i = 0; i < toSchema.FieldCount(); ++i) {
        const FieldDef& target = toSchema.Field(i);
        const int j = fromSchema.IndexOf(target.name);
        if (j < 0)
            continue;
        // Only a nested/flat mismatch is an error; other kind differences are left to
        // CoerceToField.
        if ((target.kind == FieldKind::Nested) != (fromSchema.Field(j).kind == FieldKind::Nested))
            throw std::runtime_error("Feld '" + target.name + "' hat in der Datei den Typ " +
                                     std::string(FieldKindName(fromSchema.Field(j).kind)) +
                                     " statt " + std::string(FieldKindName(target.kind)) + ".");
        source[size_t(i)] = j;
    }
    std::vector<TableValue> values(size_t(toSchema.FieldCount()));
    for (const RowId row : from.Order()) {
        for (int i = 0; i < toSchema.FieldCount(); ++i) {
            const int j = source[size_t(i)];
            const FieldDef& target = toSchema.Field(i);
            // Nested fields get a null in the flat values. Their child rows are copied after
            // Append, because ChildRows needs the new row's id.
            values[size_t(i)] = j < 0 || target.kind == FieldKind::Nested
                                    ? TableValue()
                                    : CoerceToField(target, from.Value(row, j));
        }
        const RowId copy = to.Append(values);
        for (int i = 0; i < toSchema.FieldCount(); ++i) {
            const int j = source[size_t(i)];
            const FieldDef& target = toSchema.Field(i);
            if (j < 0 || target.kind != FieldKind::Nested)
                continue;
            // A source row without a child list leaves the copy's list untouched.
            if (const RecordList* child = from.Children(row, fromSchema.NestedSlot(j)))
                CopyRowsByName(*fromSchema.Field(j).nested, *child, *target.nested,
                               to.ChildRows(copy, toSchema.NestedSlot(i), *target.nested));
        }
    }
}

} // namespace

// --- TableField

const FieldDef& TableField::Def() const {
    return table_->schema_->Field(index_);
}
TableValue TableField::Value() const {
    return table_->Value(index_);
}
std::string TableField::AsString() const {
    return ValueText(Def(), Value());
}
double TableField::AsFloat() const {
    return ValueAsFloat(Def(), Value());
}
int32_t TableField::AsInteger() const {
    return ValueAsInteger(Def(), Value());
}
bool TableField::AsBoolean() const {
    return ValueAsBoolean(Def(), Value());
}
DateTime TableField::AsDateTime() const {
    // A text value is first read as a German date and time; anything else goes through the float
    // conversion.
    const TableValue v = Value();
    if (v.IsString())
        if (const auto t = ParseGermanDateTime(v.String()))
            return *t;
    return ValueAsFloat(Def(), v);
}
void TableField::SetValue(TableValue value) {
    table_->SetValue(index_, std::move(value));
}
void TableField::SetValueUnchecked(TableValue value) {
    table_->SetValueUnchecked(index_, std::move(value));
}

// --- Construction and fields

TDataTable::TDataTable(std::string name)
    : name_(std::move(name)), schema_(std::make_shared<TableSchema>()) {}

TDataTable::~TDataTable() {
    // The table is unlinked from its sources first; then every table depending on it is told to
    // drop its link.
    Detach();
    for (TDataTable* d : dependents_)
        d->SourceGone(this);
}

void TDataTable::Fail(const std::string& what) const {
    throw std::runtime_error("Tabelle '" + name_ + "': " + what);
}

TableField TDataTable::Fields(int index) {
    if (index < 0 || index >= FieldCount())
        Fail("kein Feld an Position " + std::to_string(index) + ".");
    return TableField(*this, index);
}

TableField TDataTable::FieldByName(std::string_view name) {
    const int index = FieldIndex(name);
    if (index < 0)
        Fail("Feld '" + std::string(name) + "' nicht gefunden.");
    return TableField(*this, index);
}

std::optional<TableField> TDataTable::FindField(std::string_view name) {
    const int index = FieldIndex(name);
    if (index < 0)
        return std::nullopt;
    return TableField(*this, index);
}

// --- Life cycle

bool TDataTable::Active() const {
    // A child table is active only while its whole parent chain is; a root table also needs its
    // own rows.
    if (parent_)
        return active_ && parent_->Active();
    return active_ && ownRows_ != nullptr;
}

void TDataTable::CheckActive() const {
    if (!Active())
        Fail("die Tabelle ist nicht geöffnet.");
}

void TDataTable::CreateDataSet() {
    if (parent_)
        Fail("eine Untertabelle wird mit ihrer übergeordneten Tabelle angelegt.");
    if (FieldCount() == 0)
        Fail("keine Felder definiert.");
    if (Active())
        Cancel();
    // The schema is frozen while rows exist for it; Close unfreezes it again.
    ownRows_ = std::make_shared<RecordList>(*schema_);
    schema_->SetFrozen(true);
    active_ = true;
    Rebind();
    Changed(TableEvent::DataSetChanged);
}

void TDataTable::Open() {
    // A child table loads no file. Opening it only rebinds it to the parent's current row.
    if (parent_) {
        active_ = true;
        Rebind();
        Changed(TableEvent::DataSetChanged);
        return;
    }
    if (fileName_.empty())
        Fail("keine Datei angegeben.");
    std::string error;
    if (!LoadFromFile(fileName_, error))
        throw std::runtime_error(error);
}

void TDataTable::Close() {
    if (Active())
        Cancel();
    active_ = false;
    if (!parent_) {
        // Clones share ownRows_. The schema is unfrozen only when this table holds the last
        // reference.
        if (ownRows_ && ownRows_.use_count() == 1)
            schema_->SetFrozen(false);
        ownRows_.reset();
    }
    Rebind();
    Changed(TableEvent::DataSetChanged);
}

void TDataTable::EmptyDataSet() {
    CheckActive();
    Cancel();
    Sync();
    if (list_) {
        // Touch bumps the list version, so other cursors on the same rows rebuild on their next
        // Sync.
        list_->clear();
        list_->Touch();
    }
    Rebuild(true);
    Changed(TableEvent::DataSetChanged);
}

bool TDataTable::LoadFromFile(const std::filesystem::path& path, std::string& error) {
    if (parent_) {
        error = "Tabelle '" + name_ + "': eine Untertabelle lädt keine Datei.";
        return false;
    }
    std::optional<DataPacket> packet = LoadDataPacket(path, error);
    if (!packet)
        return false;
    try {
        // A table without fields takes over the file's schema. One with fields keeps its own:
        // same-named fields are copied, file fields it lacks are dropped, and fields missing from
        // the file stay null.
        if (FieldCount() == 0) {
            Adopt(std::move(packet->schema), std::move(packet->rows));
        } else {
            auto rows = std::make_unique<RecordList>(*schema_);
            CopyRowsByName(*packet->schema, *packet->rows, *schema_, *rows);
            Adopt(schema_, std::move(rows));
        }
    } catch (const std::exception& e) {
        // Errors from copying or adopting come back as text and a false result, like a failed
        // load.
        error = "Datei '" + path.string() + "': " + e.what();
        return false;
    }
    return true;
}

bool TDataTable::SaveToFile(const std::filesystem::path& path, std::string& error) {
    // A pending edit is posted before writing, so the file holds it.
    if (Active())
        Post();
    return WriteDataPacket(*this, path, error);
}

const RecordList* TDataTable::Records() const {
    // Syncing first makes the returned list the one for the parent's current row.
    Sync();
    return list_;
}

void TDataTable::Adopt(std::shared_ptr<TableSchema> schema, std::unique_ptr<RecordList> records) {
    if (parent_)
        Fail("eine Untertabelle übernimmt keine eigenen Datensätze.");
    if (records && (records->FieldCount() != schema->FieldCount() ||
                    records->NestedCount() != schema->NestedCount()))
        Fail("die Datensätze passen nicht zu den Feldern.");
    if (Active())
        Cancel();
    // Only a different schema object counts as new fields. Reloading into the same schema leaves
    // the linked tables' field indexes as they are.
    const bool newFields = schema != schema_;
    schema_ = std::move(schema);
    schema_->SetFrozen(true);
    // Held as shared_ptr so that CloneCursor can share the rows.
    ownRows_ = std::shared_ptr<RecordList>(records.release());
    active_ = true;
    Rebind();
    if (newFields)
        RelinkDependents();
    // The ID link, index fields and filter are looked up again by name in the schema now in place.
    // Each of them may throw.
    ResolveNames();
    Changed(TableEvent::DataSetChanged);
}

// --- View maintenance

void TDataTable::Rebind() const {
    if (parent_) {
        // parentSerial_ records which parent row the list belongs to, so Sync notices a move to
        // another row even at the same position.
        const RowId host = active_ ? parent_->Current() : kNoRow;
        list_ = host != kNoRow ? parent_->list_->Children(host, parentSlot_) : nullptr;
        parentSerial_ = host != kNoRow ? parent_->list_->Serial(host) : 0;
    } else {
        list_ = active_ ? ownRows_.get() : nullptr;
    }
    masterKey_.reset();
    if (master_) {
        const TableValue m = MasterKeyValue();
        // A master without a current row, or with a non-integer ID, leaves masterKey_ empty.
        // Accepts then rejects every row.
        if (m.IsInteger())
            masterKey_ = m.Integer();
    }
    Rebuild(true);
}

TableValue TDataTable::MasterKeyValue() const {
    const RowId m = master_->Current();
    return m != kNoRow ? master_->list_->Value(m, masterIdField_) : TableValue();
}

void TDataTable::Sync() const {
    if (parent_) {
        const RowId host = active_ ? parent_->Current() : kNoRow;
        const uint64_t serial = host != kNoRow ? parent_->list_->Serial(host) : 0;
        const RecordList* list =
            host != kNoRow ? parent_->list_->Children(host, parentSlot_) : nullptr;
        // Rebinds when the parent moved to another row or its child list was created or replaced
        // since the last bind.
        if (serial != parentSerial_ || list != list_) {
            Rebind();
            return;
        }
    } else if (list_ != (active_ ? ownRows_.get() : nullptr)) {
        Rebind();
        return;
    }
    if (master_) {
        const TableValue m = MasterKeyValue();
        std::optional<int32_t> key;
        if (m.IsInteger())
            key = m.Integer();
        if (key != masterKey_) {
            Rebind();
            return;
        }
    }
    // Same list but a newer version: Rebuild(false) keeps the cursor on the same row, found by
    // serial.
    if (list_ && list_->version != listVersion_)
        Rebuild(false);
}

bool TDataTable::Accepts(RowId row) const {
    // The row being edited stays visible even while its values do not yet match the master key or
    // filter.
    if (row == editRow_)
        return true;
    if (master_) {
        const TableValue id = list_->Value(row, idField_);
        if (!masterKey_ || !id.IsInteger() || id.Integer() != *masterKey_)
            return false;
    }
    return !filter_ || filter_->Matches(*list_, row);
}

bool TDataTable::OrderedBefore(RowId a, RowId b) const {
    for (const int field : indexFields_) {
        const int c = CompareStored(list_->Value(a, field), list_->Value(b, field));
        if (c != 0)
            return c < 0;
    }
    return false;
}

void TDataTable::Rebuild(bool toFirst) const {
    // With no master, filter or order, the list itself is the view and view_ stays empty.
    trivialView_ = !master_ && !filter_ && indexFields_.empty();
    view_.clear();
    listVersion_ = list_ ? list_->version : 0;
    if (!trivialView_ && list_) {
        for (const RowId row : list_->Order())
            if (Accepts(row))
                view_.push_back(row);
        if (!indexFields_.empty())
            std::stable_sort(view_.begin(), view_.end(),
                             [this](RowId a, RowId b) { return OrderedBefore(a, b); });
    }
    const size_t n = ViewSize();
    if (toFirst) {
        MoveTo(n > 0 ? 0 : -1);
        bof_ = true;
        eof_ = n == 0;
        return;
    }
    // The cursor stays when its row is still at pos_. Otherwise the row is searched by serial, and
    // failing that the old position is clamped. Example: pos_ 5 with the row gone and 3 rows left
    // gives position 2.
    if (pos_ >= 0 && size_t(pos_) < n && list_->Serial(ViewAt(size_t(pos_))) == currentSerial_)
        return;
    for (size_t i = 0; i < n; ++i) {
        if (list_->Serial(ViewAt(i)) == currentSerial_) {
            MoveTo(long(i));
            return;
        }
    }
    MoveTo(n == 0 ? -1 : std::min(std::max(pos_, 0L), long(n) - 1));
}

size_t TDataTable::ViewSize() const {
    if (!trivialView_)
        return view_.size();
    return list_ ? list_->size() : 0;
}

RowId TDataTable::ViewAt(size_t index) const {
    return trivialView_ ? (*list_)[index] : view_[index];
}

RowId TDataTable::Current() const {
    Sync();
    return pos_ >= 0 && size_t(pos_) < ViewSize() ? ViewAt(size_t(pos_)) : kNoRow;
}

void TDataTable::MoveTo(long pos) const {
    pos_ = pos;
    // Callers pass -1 or a position inside the view; the serial lets Rebuild find this row again
    // after the view changes.
    currentSerial_ = pos >= 0 ? list_->Serial(ViewAt(size_t(pos))) : kNoSerial;
}

// --- Cursor

void TDataTable::First() {
    CheckActive();
    // Each cursor move first posts a pending edit, so the old row is settled before the cursor
    // leaves it.
    Post();
    Sync();
    MoveTo(ViewSize() > 0 ? 0 : -1);
    bof_ = true;
    eof_ = ViewSize() == 0;
    Changed(TableEvent::RecordChanged);
}

void TDataTable::Last() {
    CheckActive();
    Post();
    Sync();
    const size_t n = ViewSize();
    MoveTo(long(n) - 1);
    // After Last, Bof is true only for an empty view.
    bof_ = n == 0;
    eof_ = n == 0;
    Changed(TableEvent::RecordChanged);
}

void TDataTable::Next() {
    CheckActive();
    Post();
    Sync();
    if (pos_ + 1 < long(ViewSize())) {
        MoveTo(pos_ + 1);
        bof_ = false;
        eof_ = false;
        Changed(TableEvent::RecordChanged);
    } else {
        // At the last row, Next only sets eof_; the cursor stays and no event is sent.
        eof_ = true;
    }
}

void TDataTable::Prior() {
    CheckActive();
    Post();
    Sync();
    if (pos_ > 0) {
        MoveTo(pos_ - 1);
        bof_ = false;
        eof_ = false;
        Changed(TableEvent::RecordChanged);
    } else {
        bof_ = true;
    }
}

bool TDataTable::Eof() const {
    Sync();
    return eof_ || ViewSize() == 0;
}

bool TDataTable::Bof() const {
    Sync();
    return bof_ || ViewSize() == 0;
}

int TDataTable::RecNo() const {
    Sync();
    // 1-based; 0 when there is no current row.
    return int(pos_ + 1);
}

void TDataTable::SetRecNo(int recNo) {
    CheckActive();
    Post();
    Sync();
    // Out-of-range numbers are ignored without an error or an event.
    if (recNo < 1 || size_t(recNo) > ViewSize())
        return;
    MoveTo(recNo - 1);
    bof_ = false;
    eof_ = false;
    Changed(TableEvent::RecordChanged);
}

int TDataTable::RecordCount() const {
    if (!Active())
        return 0;
    Sync();
    return int(ViewSize());
}

TableState TDataTable::State() const {
    return Active() ? editState_ : TableState::Inactive;
}

// --- Editing

void TDataTable::CheckEditing() const {
    if (editState_ == TableState::Browse || editRow_ == kNoRow)
        Fail("die Tabelle ist nicht im Bearbeitungsmodus.");
}

void TDataTable::SettleDependents(bool cancelNested) {
    // Nested children, whose rows live inside this table's rows, are cancelled on request. Every
    // other dependent is posted.
    for (TDataTable* d : dependents_) {
        if (cancelNested && d->parent_ == this)
            d->Cancel();
        else
            d->Post();
    }
}

void TDataTable::BeginNewRecord(bool atCursor) {
    CheckActive();
    Post();
    // Insert puts the new row before the current one; Append puts it at the end of the list.
    RowId current = atCursor ? Current() : kNoRow;
    if (parent_) {
        const RowId host = parent_->Current();
        if (host == kNoRow)
            Fail("die übergeordnete Tabelle hat keinen aktuellen Datensatz.");
        // ChildRows makes the host row's child list if it has none. A list other than the bound
        // one means the view was stale, so the row goes to the end.
        RecordList& rows = parent_->list_->ChildRows(host, parentSlot_, *schema_);
        if (&rows != list_) {
            Rebind();
            current = kNoRow;
        }
    } else {
        Sync();
    }
    const size_t physical = current != kNoRow ? list_->PositionOf(current) : list_->size();
    const RowId row = list_->InsertNulls(physical);
    // Under a master link the new row gets the master's key at once, so it belongs to the linked
    // rows.
    if (master_ && masterKey_)
        list_->SetValue(row, idField_, *masterKey_);
    list_->Touch();
    // Recording the version here keeps Sync from rebuilding the view and losing the row just
    // placed in it.
    listVersion_ = list_->version;
    long viewPos = long(physical);
    if (!trivialView_) {
        // The new row takes the cursor's place in the view, or the end. Its sorted place is found
        // only at Post.
        viewPos = current != kNoRow ? pos_ : long(view_.size());
        view_.insert(view_.begin() + viewPos, row);
    }
    editRow_ = row;
    editState_ = TableState::Insert;
    MoveTo(viewPos);
    bof_ = false;
    eof_ = false;
    Notify(TableEvent::StateChanged);
    Changed(TableEvent::RecordChanged);
}

void TDataTable::Append() {
    BeginNewRecord(false);
}

void TDataTable::Insert() {
    BeginNewRecord(true);
}

void TDataTable::Edit() {
    CheckActive();
    if (editState_ != TableState::Browse)
        return;
    const RowId row = Current();
    if (row == kNoRow)
        Fail("kein aktueller Datensatz zum Bearbeiten.");
    // backup_ holds the row's values so that Cancel can restore them.
    backup_ = list_->Values(row);
    editRow_ = row;
    editState_ = TableState::Edit;
    Notify(TableEvent::StateChanged);
}

void TDataTable::Post() {
    // Dependents are posted even when this table itself has no pending edit.
    SettleDependents(false);
    if (editState_ == TableState::Browse)
        return;
    Sync();
    const RowId row = editRow_;
    // The edit state is cleared before placing the row, because Accepts always shows editRow_ and
    // the row must now meet the real conditions.
    editState_ = TableState::Browse;
    editRow_ = kNoRow;
    backup_.clear();
    list_->Touch();
    listVersion_ = list_->version;
    if (!trivialView_)
        PlaceAfterPost(row);
    Notify(TableEvent::StateChanged);
    Changed(TableEvent::DataSetChanged);
}

void TDataTable::PlaceAfterPost(RowId row) {
    long at = -1;
    // The row is looked for at the cursor first, then anywhere in the view.
    if (pos_ >= 0 && size_t(pos_) < view_.size() && view_[size_t(pos_)] == row)
        at = pos_;
    else
        for (size_t i = 0; i < view_.size(); ++i)
            if (view_[i] == row)
                at = long(i);
    if (at >= 0)
        view_.erase(view_.begin() + at);
    if (Accepts(row)) {
        auto where = view_.begin() + (at >= 0 ? at : long(view_.size()));
        // With an order, upper_bound places the row after those with equal keys. Without one, it
        // goes back where it was.
        if (!indexFields_.empty())
            where = std::upper_bound(view_.begin(), view_.end(), row,
                                     [this](RowId a, RowId b) { return OrderedBefore(a, b); });
        MoveTo(long(view_.insert(where, row) - view_.begin()));
    } else {
        const long n = long(view_.size());
        // A posted row that no longer matches leaves the view, and the cursor keeps its index,
        // clamped to the remaining rows.
        MoveTo(n == 0 ? -1 : std::min(at >= 0 ? at : pos_, n - 1));
    }
}

void TDataTable::RemoveRecord(RowId row) {
    long at = -1;
    if (!trivialView_) {
        for (size_t i = 0; i < view_.size(); ++i)
            if (view_[i] == row)
                at = long(i);
        if (at >= 0)
            view_.erase(view_.begin() + at);
    }
    // Only a row still found in the list is erased; in a trivial view its list position is the
    // index the cursor returns to.
    if (const size_t physical = list_->PositionOf(row); physical < list_->size()) {
        if (trivialView_)
            at = long(physical);
        list_->Erase(physical);
    }
    list_->Touch();
    listVersion_ = list_->version;
    const long n = long(ViewSize());
    // The cursor stays at the removed row's index, clamped to the rows left.
    MoveTo(n == 0 ? -1 : std::min(std::max(at, 0L), n - 1));
    if (n == 0) {
        bof_ = true;
        eof_ = true;
    }
}

void TDataTable::Cancel() {
    SettleDependents(true);
    if (editState_ == TableState::Browse)
        return;
    Sync();
    const RowId row = editRow_;
    const TableState state = editState_;
    editState_ = TableState::Browse;
    editRow_ = kNoRow;
    // An edited row gets its old values back; a row being inserted is removed.
    if (state == TableState::Edit)
        list_->SetValues(row, backup_);
    else
        RemoveRecord(row);
    backup_.clear();
    Notify(TableEvent::StateChanged);
    Changed(TableEvent::DataSetChanged);
}

void TDataTable::Delete() {
    CheckActive();
    // In Insert state, Delete only discards the new row and leaves the rows before it alone.
    if (editState_ == TableState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    SettleDependents(true);
    const RowId row = Current();
    if (row == kNoRow)
        Fail("kein aktueller Datensatz zum Löschen.");
    RemoveRecord(row);
    Changed(TableEvent::DataSetChanged);
}

void TDataTable::AppendRecord(std::span<const TableValue> values) {
    AppendValues(values, true);
}

void TDataTable::AppendRecordUnchecked(std::span<const TableValue> values) {
    AppendValues(values, false);
}

void TDataTable::AppendValues(std::span<const TableValue> values, bool checkRange) {
    // Fewer values than fields are allowed, and the remaining fields stay null.
    if (values.size() > size_t(FieldCount()))
        Fail(std::to_string(values.size()) + " Werte für " + std::to_string(FieldCount()) +
             " Felder.");
    BeginNewRecord(false);
    try {
        // The new row is packed once, from values gathered where the last row's were.
        std::vector<TableValue>& row = appendedValues_;
        row.assign(size_t(FieldCount()), TableValue());
        // The master key is filled in first; a non-null value for the ID field overrides it.
        if (master_ && masterKey_)
            row[size_t(idField_)] = *masterKey_;
        for (size_t i = 0; i < values.size(); ++i) {
            // A null value is neither coerced nor range-checked and leaves the slot as filled
            // above.
            if (values[i].IsNull())
                continue;
            const FieldDef& field = schema_->Field(int(i));
            TableValue stored = CoerceToField(field, values[i]);
            if (checkRange)
                CheckRange(field, stored);
            row[i] = std::move(stored);
        }
        list_->SetValues(editRow_, row);
    } catch (...) {
        // On any failure the half-made row is removed before the exception goes on, so a failed
        // append leaves no row.
        Cancel();
        throw;
    }
    Post();
}

TableValue TDataTable::Value(int field) const {
    if (field < 0 || field >= FieldCount())
        Fail("kein Feld an Position " + std::to_string(field) + ".");
    const RowId row = Current();
    return row != kNoRow ? list_->Value(row, field) : TableValue();
}

void TDataTable::SetValue(int field, TableValue value) {
    AssignValue(field, std::move(value), true);
}

void TDataTable::SetValueUnchecked(int field, TableValue value) {
    AssignValue(field, std::move(value), false);
}

void TDataTable::AssignValue(int field, TableValue value, bool checkRange) {
    CheckActive();
    Sync();
    // Values can be set only in Edit or Insert state, on the row marked for editing.
    CheckEditing();
    if (field < 0 || field >= FieldCount())
        Fail("kein Feld an Position " + std::to_string(field) + ".");
    const FieldDef& def = schema_->Field(field);
    TableValue stored = CoerceToField(def, std::move(value));
    if (checkRange)
        CheckRange(def, stored);
    list_->SetValue(editRow_, field, std::move(stored));
    Notify(TableEvent::FieldChanged, field);
    // Changing the field a linked table filters on tells that table and its dependents directly.
    // The new key takes effect on their next Sync.
    for (TDataTable* d : dependents_) {
        if (d->master_ == this && d->masterIdField_ == field) {
            d->Notify(TableEvent::DataSetChanged);
            d->NotifyDependents();
        }
    }
}

// --- Search

bool TDataTable::Locate(std::string_view field, const TableValue& value) {
    CheckActive();
    Post();
    const int index = FieldIndex(field);
    if (index < 0)
        Fail("Feld '" + std::string(field) + "' nicht gefunden.");
    Sync();
    const FieldDef& def = schema_->Field(index);
    FieldDef unbounded = def;
    // The size limit is lifted so that the search value is not cut to the field's size before
    // comparing.
    unbounded.size = std::numeric_limits<int>::max();
    const TableValue key = CoerceToField(unbounded, value);
    for (size_t i = 0; i < ViewSize(); ++i) {
        const TableValue v = list_->Value(ViewAt(i), index);
        // A null key matches only null values, and a non-null key matches only non-null ones.
        if (v.IsNull() == key.IsNull() && CompareStored(v, key) == 0) {
            MoveTo(long(i));
            bof_ = false;
            eof_ = false;
            Changed(TableEvent::RecordChanged);
            return true;
        }
    }
    return false;
}

TableValue TDataTable::Lookup(std::string_view keyField, const TableValue& keyValue,
                              std::string_view resultField) const {
    const int key = FieldIndex(keyField);
    const int result = FieldIndex(resultField);
    if (key < 0 || result < 0)
        Fail("Feld '" + std::string(key < 0 ? keyField : resultField) + "' nicht gefunden.");
    // Unknown field names fail, but an inactive table just yields a null value.
    if (!Active())
        return {};
    Sync();
    FieldDef unbounded = schema_->Field(key);
    unbounded.size = std::numeric_limits<int>::max();
    const TableValue wanted = CoerceToField(unbounded, keyValue);
    for (size_t i = 0; i < ViewSize(); ++i) {
        const RowId row = ViewAt(i);
        const TableValue v = list_->Value(row, key);
        if (v.IsNull() == wanted.IsNull() && CompareStored(v, wanted) == 0)
            return list_->Value(row, result);
    }
    return {};
}

// --- Filter and order

void TDataTable::ApplyFilterState() {
    filter_.reset();
    if (filtered_) {
        std::string error;
        std::optional<TableFilter> parsed = TableFilter::Parse(filterText_, *schema_, error);
        // A filter that does not parse switches filtering off, shows all rows again and tells
        // observers, then throws.
        if (!parsed) {
            filtered_ = false;
            Rebuild(true);
            Changed(TableEvent::DataSetChanged);
            Fail(error);
        }
        // A filter that matches every row is not kept, so the view can stay trivial.
        if (!parsed->MatchesAll())
            filter_ = std::move(parsed);
    }
    Rebuild(true);
    Changed(TableEvent::DataSetChanged);
}

void TDataTable::SetFilter(std::string text) {
    if (Active())
        Post();
    filterText_ = std::move(text);
    // New text takes effect at once only while filtering is on; otherwise it waits for
    // SetFiltered(true).
    if (filtered_) {
        Sync();
        ApplyFilterState();
    }
}

void TDataTable::SetFiltered(bool on) {
    if (Active())
        Post();
    Sync();
    filtered_ = on;
    ApplyFilterState();
}

void TDataTable::SetIndexFieldNames(std::string names) {
    std::vector<int> fields;
    size_t start = 0;
    // "<=" also handles the part after the last ';'. Blank parts are skipped. Example: " A; ;B"
    // gives A then B. Names are checked before anything is changed, so a bad name leaves the table
    // as it was.
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos)
            end = names.size();
        std::string name = names.substr(start, end - start);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty()) {
            const int index = FieldIndex(name);
            if (index < 0 || schema_->Field(index).kind == FieldKind::Nested)
                Fail("nach dem Feld '" + name + "' kann nicht sortiert werden.");
            fields.push_back(index);
        }
        start = end + 1;
    }
    if (Active())
        Post();
    Sync();
    indexFieldNames_ = std::move(names);
    indexFields_ = std::move(fields);
    // Rebuild(false) keeps the current row, now at its place in the new order.
    Rebuild(false);
    Changed(TableEvent::DataSetChanged);
}

void TDataTable::ResolveNames() {
    if (master_) {
        idField_ = FieldIndex("ID");
        // Without an integer ID in the new fields, the master link is dropped before the error is
        // raised.
        if (idField_ < 0 || schema_->Field(idField_).kind != FieldKind::Integer) {
            SetMasterTable(nullptr);
            Fail("die Verknüpfung braucht ein Ganzzahlfeld 'ID'.");
        }
    }
    if (!indexFieldNames_.empty())
        SetIndexFieldNames(indexFieldNames_);
    if (filtered_)
        ApplyFilterState();
}

// --- Linked tables

// After this table's fields were replaced, tables linked to it find their fields again by name
// or are unlinked.
void TDataTable::RelinkDependents() {
    // A copy is walked, because the loop erases entries from dependents_ and SetDataSetField
    // appends to it.
    const std::vector<TDataTable*> dependents = dependents_;
    for (TDataTable* d : dependents) {
        if (d->parent_ == this) {
            const int index = FieldIndex(d->parentField_);
            if (index >= 0 && schema_->Field(index).kind == FieldKind::Nested) {
                d->SetDataSetField(*this, d->parentField_);
            } else {
                std::erase(dependents_, d);
                d->SourceGone(this);
            }
        } else if (d->master_ == this) {
            const int id = FieldIndex("ID");
            if (id >= 0 && schema_->Field(id).kind == FieldKind::Integer) {
                d->masterIdField_ = id;
                d->Rebind();
            } else {
                std::erase(dependents_, d);
                d->SourceGone(this);
            }
        }
    }
}

void TDataTable::CheckNoCycle(const TDataTable* source) const {
    // Follows each table's parent, or else its master, up from the proposed source. Reaching this
    // table would make it depend on itself.
    for (const TDataTable* t = source; t; t = t->parent_ ? t->parent_ : t->master_)
        if (t == this)
            Fail("eine Tabelle kann nicht von sich selbst abhängen.");
}

void TDataTable::Detach() {
    for (TDataTable* source : {parent_, master_})
        if (source)
            std::erase(source->dependents_, this);
    parent_ = nullptr;
    master_ = nullptr;
}

void TDataTable::SourceGone(const TDataTable* source) {
    if (parent_ == source) {
        // A table that loses its parent has no rows left: it turns inactive and drops its edit.
        parent_ = nullptr;
        active_ = false;
        editState_ = TableState::Browse;
        editRow_ = kNoRow;
    }
    if (master_ == source)
        master_ = nullptr;
    Rebind();
}

void TDataTable::SetMasterTable(TDataTable* master) {
    if (Active())
        Post();
    if (master_)
        std::erase(master_->dependents_, this);
    master_ = nullptr;
    if (master) {
        CheckNoCycle(master);
        const int id = FieldIndex("ID");
        const int masterId = master->FieldIndex("ID");
        if (id < 0 || masterId < 0 || schema_->Field(id).kind != FieldKind::Integer ||
            master->Schema().Field(masterId).kind != FieldKind::Integer)
            Fail("die Verknüpfung mit '" + master->Name() +
                 "' braucht auf beiden Seiten ein Ganzzahlfeld 'ID'.");
        idField_ = id;
        masterIdField_ = masterId;
        master_ = master;
        master->dependents_.push_back(this);
    }
    Rebind();
    Changed(TableEvent::DataSetChanged);
}

void TDataTable::SetDataSetField(TDataTable& parent, std::string_view nestedField) {
    const int index = parent.FieldIndex(nestedField);
    if (index < 0 || parent.Schema().Field(index).kind != FieldKind::Nested)
        Fail("'" + std::string(nestedField) + "' ist kein Untertabellenfeld von '" + parent.Name() +
             "'.");
    CheckNoCycle(&parent);
    if (Active())
        Cancel();
    if (parent_)
        std::erase(parent_->dependents_, this);
    // The child uses the nested field's schema object itself, so field changes there reach every
    // child table.
    schema_ = parent.Schema().Field(index).nested;
    ownRows_.reset();
    parent_ = &parent;
    parentSlot_ = parent.Schema().NestedSlot(index);
    parentField_ = parent.Schema().Field(index).name;
    parent.dependents_.push_back(this);
    active_ = true;
    Rebind();
    RelinkDependents();
    ResolveNames();
    Changed(TableEvent::DataSetChanged);
}

void TDataTable::CloneCursor(TDataTable& source) {
    if (&source == this)
        return;
    if (Active())
        Cancel();
    Detach();
    schema_ = source.schema_;
    filterText_.clear();
    filtered_ = false;
    filter_.reset();
    indexFieldNames_.clear();
    indexFields_.clear();
    if (source.parent_) {
        ownRows_.reset();
        parent_ = source.parent_;
        parentSlot_ = source.parentSlot_;
        parentField_ = source.parentField_;
        parent_->dependents_.push_back(this);
    } else {
        // A root clone shares the source's rows but starts with no filter and no order of its own.
        ownRows_ = source.ownRows_;
    }
    active_ = source.active_;
    Rebind();
    RelinkDependents();
    Changed(TableEvent::DataSetChanged);
}

// --- Observers

int TDataTable::AddObserver(Observer observer) {
    observers_.emplace_back(nextObserverId_, std::move(observer));
    // Ids count up and are never reused, so RemoveObserver removes only the observer it was given.
    return nextObserverId_++;
}

void TDataTable::RemoveObserver(int id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void TDataTable::DisableControls() {
    ++disabledCount_;
}

void TDataTable::EnableControls() {
    // After the last EnableControls, one DataSetChanged stands for all events held back.
    if (disabledCount_ > 0 && --disabledCount_ == 0 && eventsMissed_) {
        eventsMissed_ = false;
        Notify(TableEvent::DataSetChanged);
    }
}

void TDataTable::Notify(TableEvent event, int field) {
    if (observers_.empty())
        return;
    if (disabledCount_ > 0) {
        eventsMissed_ = true;
        return;
    }
    // Observers may remove themselves while being told.
    const auto snapshot = observers_;
    for (const auto& [id, observer] : snapshot)
        observer(event, field);
}

void TDataTable::NotifyDependents() {
    for (TDataTable* d : dependents_) {
        d->Notify(TableEvent::DataSetChanged);
        d->NotifyDependents();
    }
}

void TDataTable::Changed(TableEvent event, int field) {
    // Notify tells only this table's observers; Changed also reaches the whole tree of dependent
    // tables.
    Notify(event, field);
    NotifyDependents();
}

} // namespace quelmo
