#pragma once

#include "core/load_vector.h"

#include <array>
#include <cstddef>
#include <stdexcept>

namespace quelmo {

inline constexpr std::size_t kLoadCases = 10;

// The ten stationary load cases of an element: case 0 dry weather, case i >= 1 dry weather plus
// the runoff of a rain spend of 2^(i-2) l/(s·ha).
class TParameterArray {
public:
    TParameter& Item(std::size_t i) { return items_.at(i); }
    const TParameter& Item(std::size_t i) const { return items_.at(i); }
    void AssignTo(TParameterArray& other) const { other.items_ = items_; }
    void AddTo(TParameterArray& other) const {
        for (std::size_t i = 0; i < kLoadCases; ++i)
            items_[i].AddTo(other.items_[i]);
    }
    void Clear() { items_ = {}; }

private:
    std::array<TParameter, kLoadCases> items_{};
};

// Hydraulic and oxygen values of a river stretch for one load case.
struct TAbflussParameter {
    double Depth = 0.0;        // m
    double MeanDepth = 0.0;    // area / surface width, m
    double SurfaceWidth = 0.0; // m
    double Velocity = 0.0;     // m/s
    double K2 = 0.0;           // reaeration coefficient, 1/d
    double TCrit = 0.0;        // critical flow time, d
    double DCrit = 0.0;        // oxygen deficit at TCrit, mg/l
    double FlowTime = 0.0;     // d
    double DEnd = 0.0;         // deficit at FlowTime, mg/l
    double DMax = 0.0;         // deficit used for the minimum, mg/l
    double NH3 = 0.0;          // mg/l
    double O2Min = 0.0;        // mg/l
    double BSB5End = 0.0;      // mg/l
};

// Ten river records of a discharge point, one per stationary load case.
class TAbflussArray {
public:
    TAbflussParameter& Item(std::size_t i) { return items_.at(i); }
    const TAbflussParameter& Item(std::size_t i) const { return items_.at(i); }

private:
    std::array<TAbflussParameter, kLoadCases> items_{};
};

} // namespace quelmo
