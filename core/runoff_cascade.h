#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace quelmo {

// A cascade of n equal linear reservoirs in discrete form: translates a catchment's effective
// rain into runoff and routes river stretches. Its transfer function is
// factor · g · (1 + z⁻¹)^(n−1) / (1 − c·z⁻¹)^n with c = exp(−dt/k) and g = (1 − c)^n / 2^(n−1),
// so a constant input settles at factor × input and a pulse leaves with its whole volume.
class TSpeiKa {
public:
    static constexpr int kMaxReservoirs = 30;

    // One reservoir that passes nothing until it is configured and initialised.
    TSpeiKa() { Init(0.0); }

    // n is held to 1 ... kMaxReservoirs; k is the storage constant in minutes.
    void Configure(int n, double kMinutes);
    // Prepares the decay and gain for a time step of dtMinutes and empties the reservoirs.
    void Init(double dtMinutes);
    // Water (in the units of factor × input) below which the reservoirs hand on all they hold
    // in one step and are empty; 0, the default, never cuts.
    void SetTail(double volume) { tail_ = volume; }
    // One time step: the output for this step's input, scaled by factor.
    double Step(double factor, double input) {
        const double u0 = factor * input;
        // A step without input that changed no stage left the cascade at a fixed point: every
        // further one gives the same stages and output. Besides rest (every stage +0) this is
        // where a cascade without a tail and with c > 0.5 ends: c times the smallest subnormal
        // rounds back to it.
        if (stationary_ && std::bit_cast<uint64_t>(u0) == 0)
            return last_;
        return StepStages(u0);
    }
    // Water held in the reservoirs after the last step, in the units of the output.
    double Content() const;
    // The latest output.
    double Last() const { return last_; }
    // A step without input would change no stage and give Last() again.
    bool Stationary() const { return stationary_; }

    int N() const { return n_; }
    double K() const { return k_; } // minutes
    double C() const { return c_; } // decay per step
    double G() const { return g_; } // gain per step

private:
    double StepStages(double u0);

    int n_ = 1;
    double k_ = 1.0;
    double c_ = 0.0;
    double g_ = 0.0;
    double last_ = 0.0;
    double tail_ = 0.0;
    // The recursion is evaluated as a chain of first-order reservoirs rather than as one
    // polynomial in the past outputs: the polynomial has an n-fold pole at c, and its rounding
    // errors push that pole outside the unit circle for many reservoirs (n = 30, c = 0.6 already
    // diverges). Each stage keeps its previous output and its previous input.
    std::vector<double> stageOutputs_;
    std::vector<double> stageInputs_;
    bool stationary_ = false; // a step without input would change no stage
};

} // namespace quelmo
