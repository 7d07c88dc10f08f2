#pragma once

#include "core/structure.h"

#include <string>

namespace quelmo {

// A site-specific measure: a storage structure whose throttled outflow is treated.
class TOMA : public TBauwerk {
public:
    TOMA() : TBauwerk(ElementKind::Measure) {}
    std::string_view TypeCode() const override { return "OMA"; }

    std::string Art;
    double n = 0.0; // design overflow frequency, 1/a
    TParameter Eta; // removal fractions, effluent pH/alkalinity/O2 %, Q = static throttle flow
};

} // namespace quelmo
