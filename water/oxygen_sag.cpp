#include "water/oxygen_sag.h"

#include "core/reciprocal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quelmo {

double ReaerationRate(double meanDepth, double velocity, double strickler, double temperatureC) {
    // Shallow water: the depth term of the empirical formula; both forms give 0.5 at 0.5 m.
    const double c = meanDepth >= 0.5 ? meanDepth : std::pow(10.0 - 13.5 * meanDepth, -0.588);
    return std::pow(1.02, temperatureC - 20.0) * (3.0 + 40.0 * Reciprocal(strickler)) *
               std::pow(std::max(velocity, 0.0), 0.7) * Reciprocal(std::pow(c, 1.7)) +
           0.5 * Reciprocal(meanDepth);
}

TSagCurve::TSagCurve(double l0, double d0, double k1, double k2)
    : l0_(std::max(l0, 0.0)), d0_(std::max(d0, 0.0)), k1_(k1), k2_(std::max(k2, 0.0)) {}

namespace {
// (e^(−k1·t) − e^(−k2·t)) / (k2 − k1), which tends to t·e^(−k1·t) as k2 approaches k1.
double SagKernel(double k1, double k2, double t) {
    const double d = k2 - k1;
    const double x = d * t;
    if (std::fabs(x) < 1.0)
        return d == 0.0 ? t * std::exp(-k1 * t) : std::exp(-k1 * t) * -std::expm1(-x) / d;
    return (std::exp(-k1 * t) - std::exp(-k2 * t)) / d;
}
} // namespace

double TSagCurve::Deficit(double t) const {
    if (!(t > 0.0))
        return d0_;
    if (std::isinf(t)) // everything decayed: reaerated away, or all demand turned into deficit
        return k2_ > 0.0 ? 0.0 : l0_ + d0_;
    return k1_ * l0_ * SagKernel(k1_, k2_, t) + d0_ * std::exp(-k2_ * t);
}

double TSagCurve::CriticalTime() const {
    // The deficit rises at the start exactly when k1·L0 > k2·D0; then its one maximum lies at
    // ln(a) / (k2 − k1) with a = (k2/k1)·(1 − (k2 − k1)·D0/(k1·L0)), for either sign of k2 − k1.
    if (!(k1_ * l0_ > k2_ * d0_))
        return 0.0;
    if (k2_ <= 0.0)
        return std::numeric_limits<double>::infinity();
    const double d = k2_ - k1_;
    const double logA = std::log1p(d / k1_) + std::log1p(-d * d0_ / (k1_ * l0_));
    return d == 0.0 ? (l0_ - d0_) / (k1_ * l0_) : logA / d;
}

} // namespace quelmo
