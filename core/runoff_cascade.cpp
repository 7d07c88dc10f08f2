#include "core/runoff_cascade.h"

#include "core/reciprocal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace quelmo {

void TSpeiKa::Configure(int n, double kMinutes) {
    n_ = std::clamp(n, 1, kMaxReservoirs);
    k_ = kMinutes;
}

void TSpeiKa::Init(double dtMinutes) {
    c_ = std::exp(-dtMinutes * Reciprocal(k_));
    g_ = std::pow(1.0 - c_, n_) * Reciprocal(std::pow(2.0, n_ - 1));
    stageOutputs_.assign(n_, 0.0);
    stageInputs_.assign(n_, 0.0);
    last_ = 0.0;
    resting_ = std::isfinite(c_);
}

double TSpeiKa::Step(double factor, double input) {
    const double u0 = factor * input;
    // At rest every stage holds +0 and a +0 input keeps it so: with a finite decay the products
    // and sums below are all +0.
    if (resting_ && std::bit_cast<uint64_t>(u0) == 0) {
        last_ = 0.0;
        return 0.0;
    }
    // First stage (1 − c) / (1 − c·z⁻¹), every further stage (1 − c)(1 + z⁻¹)/2 / (1 − c·z⁻¹):
    // their product is the cascade's transfer function.
    const double c = c_;
    const double gain = 1.0 - c;
    const double halfGain = gain * 0.5;
    double* outputs = stageOutputs_.data();
    double* inputs = stageInputs_.data();
    double u = u0;
    double y = c * outputs[0] + gain * u;
    inputs[0] = u;
    outputs[0] = y;
    bool zero = std::bit_cast<uint64_t>(u) == 0 && std::bit_cast<uint64_t>(y) == 0;
    for (int j = 1; j < n_; ++j) {
        u = y;
        y = c * outputs[j] + halfGain * (u + inputs[j]);
        inputs[j] = u;
        outputs[j] = y;
        zero = zero && std::bit_cast<uint64_t>(y) == 0;
    }
    resting_ = zero && std::isfinite(c);
    last_ = y;
    return y;
}

} // namespace quelmo
