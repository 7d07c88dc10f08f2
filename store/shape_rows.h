#pragma once

namespace quelmo {

class RowReader;
class RowWriter;
class TCadShape;
class TM3Model;

// The drawing attributes of a project file: the model's stored view settings in the MOD row and
// a shape's look and place in its SHP row. Name, kind and links are the file's own business.
// Every attribute is optional when read; a missing one, or a number an enumeration or the view
// cannot take, keeps the default.
void WriteModelSettings(TM3Model& model, RowWriter& mod);
void ReadModelSettings(const RowReader& mod, TM3Model& model);
void WriteShapeAttributes(const TCadShape& shape, RowWriter& shp);
void ReadShapeAttributes(const RowReader& shp, TCadShape& shape);

} // namespace quelmo
