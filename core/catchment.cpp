#include "core/catchment.h"

namespace quelmo {

void TKEZ::Rain(double, RunContext&) {}

} // namespace quelmo
