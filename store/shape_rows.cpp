#include "store/shape_rows.h"

#include "schematic/shape.h"
#include "store/packet_rows.h"
#include "store/project_model.h"

namespace quelmo {

void WriteModelSettings(const TM3Model&, RowWriter& mod) {
    mod.Set("ProgVersion", "4.0");
}

void ReadModelSettings(const RowReader&, TM3Model&) {}

void WriteShapeAttributes(const TCadShape&, RowWriter&) {}

void ReadShapeAttributes(const RowReader&, TCadShape&) {}

} // namespace quelmo
