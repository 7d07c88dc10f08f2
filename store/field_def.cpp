/*
 * Defines field kinds and table schemas whose field names are compared without regard to case
 * through FoldFieldName. TableSchema adds fields only after checks, indexes them by folded name
 * and numbers nested fields in their own sequence. SetFrozen blocks further fields, in nested
 * schemas too.
 */
#include "store/field_def.h"

#include <stdexcept>

namespace quelmo {

// Display names per kind. "?" is returned for a value outside the enumeration.
std::string_view FieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::String:
        return "Text";
    case FieldKind::Integer:
        return "Ganzzahl";
    case FieldKind::Float:
        return "Gleitkommazahl";
    case FieldKind::Boolean:
        return "Wahrheitswert";
    case FieldKind::Memo:
        return "Memo";
    case FieldKind::Date:
        return "Datum";
    case FieldKind::DateTime:
        return "Datum/Uhrzeit";
    case FieldKind::Nested:
        return "Untertabelle";
    }
    return "?";
}

// Folds ASCII capitals and two-byte UTF-8 capitals led by 0xC3: "Ä" (C3 84) becomes C3 A4, which
// is "ä". Every other byte is left unchanged, including "ß" (C3 9F) and a final lone 0xC3.
std::string FoldFieldName(std::string_view name) {
    std::string folded(name);
    for (size_t i = 0; i < folded.size(); ++i) {
        const auto c = static_cast<unsigned char>(folded[i]);
        if (c >= 'A' && c <= 'Z') {
            folded[i] = char(c + 32);
        } else if (c == 0xC3 && i + 1 < folded.size()) {
            // U+00C0..U+00DE except U+00D7 (multiplication sign) have lower-case forms +0x20.
            const auto d = static_cast<unsigned char>(folded[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97)
                folded[i + 1] = char(d + 0x20);
            // Skips the second byte so it is never taken as a lead byte.
            ++i;
        }
    }
    return folded;
}

// Fields not set here keep their defaults; nested stays empty.
FieldDef MakeField(std::string name, FieldKind kind, int size) {
    FieldDef def;
    def.name = std::move(name);
    def.kind = kind;
    def.size = size;
    return def;
}

// All four checks run before anything changes, so a throw leaves the schema as it was.
int TableSchema::AddField(FieldDef def) {
    if (frozen_)
        throw std::runtime_error("Felder können nicht hinzugefügt werden, solange die Tabelle "
                                 "Datensätze hat (Feld '" +
                                 def.name + "').");
    if (def.name.empty())
        throw std::runtime_error("Ein Feld braucht einen Namen.");
    if (def.kind == FieldKind::String && def.size <= 0)
        throw std::runtime_error("Das Textfeld '" + def.name + "' braucht eine positive Länge.");
    std::string folded = FoldFieldName(def.name);
    if (byFoldedName_.count(folded))
        throw std::runtime_error("Das Feld '" + def.name + "' ist doppelt definiert.");
    // A nested field without a schema gets an empty one, so AddNested can always dereference it.
    if (def.kind == FieldKind::Nested && !def.nested)
        def.nested = std::make_shared<TableSchema>();
    const int index = int(fields_.size());
    byFoldedName_.emplace(std::move(folded), index);
    // nestedSlots_ runs parallel to fields_. Nested fields get consecutive slots and the rest get
    // -1: for Text, Nested, Integer, Nested this gives -1, 0, -1, 1.
    nestedSlots_.push_back(def.kind == FieldKind::Nested ? nestedCount_++ : -1);
    fields_.push_back(std::move(def));
    return index;
}

TableSchema& TableSchema::AddNested(std::string name) {
    const int index = AddField(MakeField(std::move(name), FieldKind::Nested));
    // The reference points into the shared nested schema, not into fields_, so later AddField
    // calls that grow fields_ leave it valid.
    return *fields_[size_t(index)].nested;
}

int TableSchema::IndexOf(std::string_view name) const {
    const auto it = byFoldedName_.find(FoldFieldName(name));
    return it == byFoldedName_.end() ? -1 : it->second;
}

// Freezing or thawing reaches every nested schema, including schemas shared with other fields.
void TableSchema::SetFrozen(bool frozen) {
    frozen_ = frozen;
    for (const FieldDef& f : fields_)
        if (f.nested)
            f.nested->SetFrozen(frozen);
}

} // namespace quelmo
