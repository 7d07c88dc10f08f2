#include "schematic/canvas.h"

namespace quelmo {

TCanvas::~TCanvas() = default;

} // namespace quelmo
