#pragma once

#include <cmath>

namespace quelmo {

// 1/x, or 0 when |x| <= 1e-11: every division by a volume, area, length or count goes through
// it, so empty quantities yield 0 instead of a numeric fault.
inline double Reciprocal(double x) {
    return std::fabs(x) <= 1e-11 ? 0.0 : 1.0 / x;
}

} // namespace quelmo
