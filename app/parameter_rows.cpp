/*
 * Reads and writes the plain parameter fields of one component in project XML text with pugixml.
 * Both entry points load the whole text and find the component's ROWHYD row under its ROWSHP by
 * exact name. They walk the base row's attributes plus every nested table that holds a single row.
 * Writing changes only attributes that already exist, then serialises the whole document again.
 */
#include "app/parameter_rows.h"

#include <pugixml.hpp>

#include <sstream>

namespace quelmo {

namespace {

// Table name given to fields of the base row; when writing, the same value selects the base row.
constexpr char kBaseRow[] = "HYD";

// The project text is Windows-1252 with its own escapes; pugixml reads it as Latin-1, which
// agrees on every letter a name or parameter of this program uses.
bool Load(pugi::xml_document& doc, std::string_view text) {
    return doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration,
                           pugi::encoding_latin1);
}

pugi::xml_node HydRow(const pugi::xml_document& doc, std::string_view name) {
    // The first ROWSHP whose Name matches exactly, case included, wins. A missing HYD or ROWHYD
    // child yields an empty node, which both callers treat as no such component.
    for (pugi::xpath_node shape : doc.select_nodes("//ROWSHP"))
        if (std::string_view(shape.node().attribute("Name").value()) == name)
            return shape.node().child("HYD").child("ROWHYD");
    return {};
}

// The nested tables of the base row that hold exactly one row.
template <class Visit> void ForEachSingleRow(pugi::xml_node hyd, Visit&& visit) {
    for (pugi::xml_node table : hyd.children()) {
        pugi::xml_node row = table.first_child();
        // A table with no row, or with two or more rows, is skipped, so list tables never reach
        // the grid.
        if (row && !row.next_sibling())
            visit(std::string(table.name()), row);
    }
}

} // namespace

std::optional<std::vector<ParameterField>> ComponentParameters(std::string_view projectText,
                                                               std::string_view name) {
    pugi::xml_document doc;
    if (!Load(doc, projectText))
        return std::nullopt;
    const pugi::xml_node hyd = HydRow(doc, name);
    if (!hyd)
        return std::nullopt;
    std::vector<ParameterField> fields;
    for (pugi::xml_attribute a : hyd.attributes())
        fields.push_back({kBaseRow, a.name(), a.value()});
    ForEachSingleRow(hyd, [&](const std::string& table, pugi::xml_node row) {
        for (pugi::xml_attribute a : row.attributes())
            fields.push_back({table, a.name(), a.value()});
    });
    return fields;
}

std::optional<std::string> WithComponentParameters(std::string_view projectText,
                                                   std::string_view name,
                                                   const std::vector<ParameterField>& fields) {
    pugi::xml_document doc;
    if (!Load(doc, projectText))
        return std::nullopt;
    pugi::xml_node hyd = HydRow(doc, name);
    if (!hyd)
        return std::nullopt;
    const auto set = [&](const std::string& table, pugi::xml_node row) {
        for (const ParameterField& f : fields)
            if (f.table == table)
                if (pugi::xml_attribute a = row.attribute(f.field.c_str()))
                    a.set_value(f.value.c_str());
    };
    set(kBaseRow, hyd);
    ForEachSingleRow(hyd, set);
    std::ostringstream out;
    // Saved as Latin-1 again with two-space indent, so letters are written back in the encoding
    // they were read in.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_latin1);
    return out.str();
}

} // namespace quelmo
