/*
 * Turns text of the form component.field=value into a parameter change and applies it to one
 * component by sending it through the project tables. The element is written to freshly reset
 * tables, and the named field is found in the component's own table or in CDSHyd. The value is
 * converted by that field's kind, posted, and read back into the element. Every exit after writing
 * resets the tables again, so no records of the change stay in them.
 */
#include "store/parameter_override.h"

#include "core/element.h"
#include "store/element_records.h"
#include "store/project_model.h"
#include "store/project_tables.h"

#include <cctype>
#include <stdexcept>

namespace quelmo {

namespace {

// Strips spaces and tabs only, from both ends; text made only of blanks gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Converts text by the field's kind and gives nothing when the text does not fit that kind.
// Integers, booleans and dates are trimmed first, floats get the text as given, and strings and
// memos keep it unchanged. Nested fields never take a value.
std::optional<TableValue> ValueForField(const FieldDef& def, std::string_view text) {
    switch (def.kind) {
    case FieldKind::Float:
        if (const auto v = ParseFloatText(text))
            return TableValue(*v);
        return std::nullopt;
    case FieldKind::Integer:
        if (const auto v = ParseIntegerStrict(Trim(text)))
            return TableValue(*v);
        return std::nullopt;
    // Case is folded before comparing, so "JA" and "True" both give true; German and English words
    // and 1 or 0 are accepted.
    case FieldKind::Boolean: {
        std::string word(Trim(text));
        for (char& c : word)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (word == "ja" || word == "true" || word == "wahr" || word == "1")
            return TableValue(true);
        if (word == "nein" || word == "false" || word == "falsch" || word == "0")
            return TableValue(false);
        return std::nullopt;
    }
    case FieldKind::String:
    case FieldKind::Memo:
        return TableValue(text);
    case FieldKind::Date:
    case FieldKind::DateTime:
        if (const auto v = ParseGermanDateTime(Trim(text)))
            return TableValue(*v);
        return std::nullopt;
    case FieldKind::Nested:
        break;
    }
    return std::nullopt;
}

} // namespace

// Example: "KEM 3.1.V = 1200" finds '=' near the end and the last '.' before it, after "KEM 3.1",
// giving component "KEM 3.1", field "V" and value "1200". Without '=' no dot is searched, so both
// failures share one message.
std::optional<ParameterOverride> ParseParameterOverride(std::string_view text, std::string& error) {
    const auto equals = text.find('=');
    const auto dot =
        equals == std::string_view::npos ? std::string_view::npos : text.rfind('.', equals);
    if (dot == std::string_view::npos) {
        error = "Änderung \"" + std::string(text) + "\" hat nicht die Form Element.Feld=Wert";
        return std::nullopt;
    }
    ParameterOverride change{std::string(Trim(text.substr(0, dot))),
                             std::string(Trim(text.substr(dot + 1, equals - dot - 1))),
                             std::string(Trim(text.substr(equals + 1)))};
    // An empty value passes; only component and field must be non-empty after trimming.
    if (change.component.empty() || change.field.empty()) {
        error = "Änderung \"" + std::string(text) + "\" hat nicht die Form Element.Feld=Wert";
        return std::nullopt;
    }
    return change;
}

bool ApplyParameterOverride(TM3Model& model, const ParameterOverride& change, std::string& error) {
    TCadShape* shape = model.FindByName(change.component);
    TElement* element = shape ? shape->Element() : nullptr;
    if (!element) {
        error = "Element \"" + change.component + "\" nicht gefunden";
        return false;
    }
    // The tables are reset first so that they hold only this element's records when the field is
    // looked up.
    TDataModule1& tables = model.Tables();
    tables.ResetTables();
    SaveToTable(tables, *element);
    TDataTable* own = tables.ComponentTable(element->TypeCode());
    TDataTable* table = nullptr;
    // The component's own table wins over CDSHyd when both have the field; own may be null for a
    // type code without a table of its own.
    for (TDataTable* candidate : {own, &tables.CDSHyd})
        if (candidate && candidate->FieldIndex(change.field) >= 0) {
            table = candidate;
            break;
        }
    const std::string subject = change.component + "." + change.field;
    if (!table) {
        error = "Feld \"" + change.field + "\" gibt es bei " + change.component + " (" +
                std::string(element->TypeCode()) + ") nicht";
        tables.ResetTables();
        return false;
    }
    const int field = table->FieldIndex(change.field);
    const auto value = ValueForField(table->Schema().Field(field), change.value);
    if (!value) {
        error = subject + ": \"" + change.value + "\" ist kein gültiger Wert";
        tables.ResetTables();
        return false;
    }
    // A refusal raised while editing, setting or posting, such as the field's range check, becomes
    // the error; the element has not been reloaded then, so it keeps its old values.
    try {
        table->Edit();
        table->SetValue(field, *value);
        table->Post();
    } catch (const std::runtime_error& refused) {
        error = subject + ": " + refused.what();
        tables.ResetTables();
        return false;
    }
    // The cursor is moved back to this component before loading, so the element reads the record
    // that was just posted.
    tables.LocateComponent(change.component);
    LoadFromTables(tables, *element);
    tables.ResetTables();
    ++model.ChangeCount;
    return true;
}

} // namespace quelmo
