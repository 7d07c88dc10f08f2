#pragma once

namespace quelmo {

class TDataModule1;
class TElement;

// Writes a component into the project tables: a CDSHyd record (name, follower, type code,
// location, remarks, script), then the record of its kind and its detail rows. Values are
// written unchecked; a text too long for its field throws std::runtime_error naming the field.
void SaveToTable(TDataModule1& tables, const TElement& element);

// Reads the current records of the project tables into an element: the fields of its kind,
// then the location, remarks and (structures) the script. Fields the kind does not read and
// null cells keep the element's values. With legacyImport a catchment also takes one area item
// from the catchment record's area and imperviousness.
void LoadFromTables(TDataModule1& tables, TElement& element, bool legacyImport = false);

} // namespace quelmo
