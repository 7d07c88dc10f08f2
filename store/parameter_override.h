#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmo {

class TM3Model;

// A parameter of one named component changed for one run, without editing the project file:
// "RUB 1.V=1200".
struct ParameterOverride {
    std::string component;
    std::string field;
    std::string value;
};

// Splits "component.field=value" at the first "=" and the last "." before it, so component
// names with dots ("KEM 3.1") work; field names have none. Nothing, with a German reason, for
// text of another form.
std::optional<ParameterOverride> ParseParameterOverride(std::string_view text, std::string& error);

// Sets the field of the component's own table (or its CDSHyd record) as an editor would: the
// component is written to the project tables, the field takes the value with the field's range
// check, and the component reads its tables back. Numbers take a decimal point or comma. False
// with a German reason naming component and field for an unknown component or field or a value
// the field refuses; the component is then unchanged.
bool ApplyParameterOverride(TM3Model& model, const ParameterOverride& change, std::string& error);

} // namespace quelmo
