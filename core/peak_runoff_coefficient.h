#pragma once

#include <array>

namespace quelmo {

// Peak runoff coefficients by paving degree and slope group, interpolated for the 15-minute
// design rain spend of the settlement area.
class TPeakRunoffTable {
public:
    static constexpr int kSlopeGroups = 5;
    // Base values b_1..b_5 followed by slopes s_1..s_5.
    using Values = std::array<double, 2 * kSlopeGroups>;

    // Starts with the values for r15 = 100 l/(s·ha), the spend of the default series.
    TPeakRunoffTable();

    // Recomputes the current values for a 15-minute spend r15 in l/(s·ha); held at the first and
    // last tabulated spend outside the table.
    void Update(double r15);
    const Values& Current() const { return current_; }

    // ψ for paving degree pavingPercent (%) and slope group (clamped to 1..4, fractions
    // interpolate between neighbouring groups).
    double Psi(double pavingPercent, double slopeGroup) const;

private:
    Values current_{};
};

} // namespace quelmo
