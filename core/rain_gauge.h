#pragma once

#include "core/element.h"

#include <string>

namespace quelmo {

// A rain gauge: one rain series file that drives the catchments linked to it.
class TREG : public TElement {
public:
    TREG() : TElement(ElementKind::RainGauge) {}
    std::string_view TypeCode() const override { return "REG"; }

    std::string FileName;
    double ConnectedArea = 0.0; // ha of paved area of the catchments that use this gauge
};

} // namespace quelmo
