#include "core/runoff_cascade.h"

#include "core/reciprocal.h"

#include <algorithm>
#include <cmath>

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
}

double TSpeiKa::Step(double factor, double input) {
    // First stage (1 − c) / (1 − c·z⁻¹), every further stage (1 − c)(1 + z⁻¹)/2 / (1 − c·z⁻¹):
    // their product is the cascade's transfer function.
    const double gain = 1.0 - c_;
    double u = factor * input;
    double y = c_ * stageOutputs_[0] + gain * u;
    stageInputs_[0] = u;
    stageOutputs_[0] = y;
    for (int j = 1; j < n_; ++j) {
        u = y;
        y = c_ * stageOutputs_[j] + gain * 0.5 * (u + stageInputs_[j]);
        stageInputs_[j] = u;
        stageOutputs_[j] = y;
    }
    last_ = y;
    return y;
}

} // namespace quelmo
