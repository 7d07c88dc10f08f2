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
    // Empty stages stay empty without input unless the decay is not finite.
    stationary_ = std::isfinite(c_);
}

double TSpeiKa::StepStages(double u0) {
    const bool noInput = std::bit_cast<uint64_t>(u0) == 0;
    // First stage (1 − c) / (1 − c·z⁻¹), every further stage (1 − c)(1 + z⁻¹)/2 / (1 − c·z⁻¹):
    // their product is the cascade's transfer function.
    const double c = c_;
    const double gain = 1.0 - c;
    const double halfGain = gain * 0.5;
    double* outputs = stageOutputs_.data();
    double* inputs = stageInputs_.data();
    auto same = [](double a, double b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    double u = u0;
    double y = c * outputs[0] + gain * u;
    bool unchanged = noInput && same(inputs[0], u) && same(outputs[0], y);
    inputs[0] = u;
    outputs[0] = y;
    for (int j = 1; j < n_; ++j) {
        u = y;
        y = c * outputs[j] + halfGain * (u + inputs[j]);
        unchanged = unchanged && same(inputs[j], u) && same(outputs[j], y);
        inputs[j] = u;
        outputs[j] = y;
    }
    stationary_ = unchanged;
    if (tail_ > 0.0 && !unchanged) {
        const double rest = Content();
        if (rest < tail_ && rest > -tail_ && rest != 0.0) {
            // The remainder leaves with this step's output; the next step finds the stages at rest.
            y += rest;
            std::fill(stageOutputs_.begin(), stageOutputs_.end(), 0.0);
            std::fill(stageInputs_.begin(), stageInputs_.end(), 0.0);
        }
    }
    last_ = y;
    return y;
}

double TSpeiKa::Content() const {
    // The first stage holds c/(1 − c) times its output, every further one that plus half its
    // latest input: the sums that make content + outputs equal the inputs so far.
    double outputs = 0.0;
    double halfInputs = 0.0;
    for (int j = 0; j < n_; ++j) {
        outputs += stageOutputs_[j];
        if (j > 0)
            halfInputs += stageInputs_[j];
    }
    return c_ * Reciprocal(1.0 - c_) * outputs + 0.5 * halfInputs;
}

} // namespace quelmo
