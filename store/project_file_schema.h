#pragma once

#include <memory>

#include "store/field_def.h"

namespace quelmo {

// The fields of a project file (".Q21"): the model row MOD with its shapes SHP, each with its
// component data HYD and the nested tables of the component kinds. Besides the documented
// fields it holds optional ones that keep what the documented form loses: the settlement
// area's rain-water values and its own rain series, series frequencies, the catchment's outside
// inflow, the natural catchments, area lists and infiltration facilities, and shape attributes
// such as link arrows, arc end points, dimensions, pictures and pen styles.
std::shared_ptr<TableSchema> ProjectFileSchema();

} // namespace quelmo
