#pragma once

#include "core/element.h"
#include "core/rain_intensity.h"

namespace quelmo {

// The settlement area: root of the network, carrier of the project's constants.
class TNET : public TElement {
public:
    TNET();
    std::string_view TypeCode() const override { return "NET"; }

    TSpenden Spenden; // rain-intensity series of the summary
    double Elevation = 0.0; // m above sea level

    void Step(RunContext& run) override;
};

} // namespace quelmo
