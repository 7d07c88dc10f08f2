/*
 * Empirical formulas for water quality and hydrology, each a stateless function of its arguments:
 * oxygen saturation as a cubic in temperature scaled by an elevation factor, the ammonium pKa,
 * inorganic carbon from pH, clarifier retention and daily potential evaporation.
 */
#include "core/water_chemistry.h"

#include <algorithm>
#include <cmath>

namespace quelmo {

double O2Saturation(double T, double h) {
    return (14.60307 - 0.4021469 * T + 0.00768703 * T * T - 0.0000692575 * T * T * T) *
           std::exp(-h / 7991.0185);
}

double PKaNH4(double T) {
    return 0.09018 + 2729.92 / (T + 273.2);
}

double TICFromPH(double pH, double alk) {
    return alk * (std::pow(10.0, -pH) / std::pow(10.0, -6.3) + 1.0);
}

double PotentialEvaporation(int J, double T, double lat) {
    const double phi = lat / 57.3;
    const double delta = 0.4093 * std::sin(J / 58.1 - 1.405);
    const double c = std::max(std::cos(phi - delta), 0.001);
    // The clamp keeps acos defined at any latitude and day; the final max returns 0 when the air
    // temperature is below -5 °C.
    const double x = std::clamp(1.0 - c / (std::cos(phi) * std::cos(delta)), -1.0, 1.0);
    const double omega = std::acos(x);
    const double k = std::max(
        c + std::cos(phi) * std::cos(delta) * (std::sqrt(1.0 - x * x) / omega - 1.0), 0.001);
    const double re = omega * 446.0 * k * (std::cos(J / 58.1) / 30.0 + 1.0);
    return std::max((T + 5.0) * re / 100.0 / 28.5, 0.0);
}

double SettlingEfficiency(double q) {
    return 0.667 * std::exp(-0.1279 * q);
}

} // namespace quelmo
