#pragma once

#include "schematic/graphics.h"

namespace quelmo {

enum class TBuiltinPicture {
    Regen,               // rain gauge
    Bild1,               // picture that cannot be loaded
    InfiltrationSurface, // pictogram 70
    InfiltrationBasin,   // 71
    InfiltrationSwale,   // 72
    InfiltrationTrench,  // 73
    InfiltrationShaft,   // 74
};

// The pictures the program brings along; transparent where the shape's fill shows through.
const TBitmap& BuiltinPicture(TBuiltinPicture picture);
// The pictogram of a toolbar picture index (70 to 74), or "Bild1" for any other index.
const TBitmap& Pictogram(int index);

} // namespace quelmo
