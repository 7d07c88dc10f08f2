#pragma once

#include <span>
#include <string_view>

#include "store/field_def.h"

namespace quelmo {

// One field of a project table as the module creates it. The default text is stored as the
// product stores it: numbers with a decimal comma, texts in single quotes, TRUE or FALSE.
struct ProjectFieldSpec {
    std::string_view name;
    FieldKind kind;
    int size = 0; // strings: maximum length in characters
    std::string_view defaultText;
    double minValue = 0.0; // both 0: no range check
    double maxValue = 0.0;
    std::string_view label; // display label; the field name where empty
};

// One table of the project tables module with the name of its data source.
struct ProjectTableSpec {
    std::string_view name;   // "CDSHyd"
    std::string_view source; // "DSHyd"
    std::span<const ProjectFieldSpec> fields;
};

// Every table of the module, in the order of the module's table list.
std::span<const ProjectTableSpec> ProjectTableSpecs();

// The definition of one field for a table schema.
FieldDef MakeProjectField(const ProjectFieldSpec& spec);

} // namespace quelmo
