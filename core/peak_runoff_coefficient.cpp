/*
 * Holds the peak runoff coefficients for one 15-minute design rain spend and evaluates ψ from
 * them. Update copies or linearly interpolates a row of base values and slopes between tabulated
 * spends. Psi reads only that current row, so Update must follow any change of the spend before
 * Psi is used.
 */
#include "core/peak_runoff_coefficient.h"

#include <cmath>

#include "core/reciprocal.h"

namespace quelmo {

namespace {

constexpr int kRows = 5;
constexpr std::array<double, kRows> kR15Keys = {75, 100, 130, 180, 225}; // l/(s·ha)
constexpr std::array<TPeakRunoffTable::Values, kRows> kBaseRows = {{
    {0, 0.1, 0.15, 0.2, 0, 0.92, 0.84, 0.79, 0.75, 1.0},
    {0, 0.1, 0.15, 0.2, 0, 0.92, 0.84, 0.79, 0.75, 1.0},
    {0, 0.15, 0.2, 0.3, 0, 0.92, 0.8, 0.75, 0.66, 1.0},
    {0.1, 0.3, 0.45, 0.55, 0, 0.85, 0.66, 0.51, 0.42, 1.0},
    {0.31, 0.46, 0.6, 0.75, 0, 0.65, 0.51, 0.37, 0.23, 1.0},
}};

} // namespace

TPeakRunoffTable::TPeakRunoffTable() {
    Update(kR15Keys[1]);
}

void TPeakRunoffTable::Update(double r15) {
    // The negated test also sends NaN to the first row.
    if (!(r15 > kR15Keys.front())) {
        current_ = kBaseRows.front();
        return;
    }
    if (r15 >= kR15Keys.back()) {
        current_ = kBaseRows.back();
        return;
    }
    // upper is the first key not below r15, and it stays within 1..4 because r15 lies strictly
    // between the outer keys. For r15 = 115, upper is 2 (130) and the fraction is 15/30 = 0.5, so
    // b_2 becomes 0.1 + 0.5·(0.15 − 0.1) = 0.125.
    int upper = 1;
    while (kR15Keys[upper] < r15)
        ++upper;
    const Values& high = kBaseRows[upper];
    if (r15 == kR15Keys[upper]) {
        current_ = high;
        return;
    }
    const Values& low = kBaseRows[upper - 1];
    const double fraction =
        (r15 - kR15Keys[upper - 1]) * Reciprocal(kR15Keys[upper] - kR15Keys[upper - 1]);
    for (std::size_t v = 0; v < current_.size(); ++v)
        current_[v] = low[v] + fraction * (high[v] - low[v]);
}

double TPeakRunoffTable::Psi(double pavingPercent, double slopeGroup) const {
    // At r15 = 100 with 50 % paving and group 2.5, group 2 gives 0.1 + 0.84·0.5 = 0.52 and group 3
    // gives 0.15 + 0.79·0.5 = 0.545, so ψ = 0.5325. At group 4, j reads the fifth group with
    // weight 0.
    const double g = slopeGroup > 4.0 ? 4.0 : (slopeGroup >= 1.0 ? slopeGroup : 1.0);
    const int i = static_cast<int>(std::floor(g)); // 1-based group, 1..4
    const int j = i + 1;
    const double paved = pavingPercent * 0.01;
    const double psiI = current_[i - 1] + current_[kSlopeGroups + i - 1] * paved;
    const double psiJ = current_[j - 1] + current_[kSlopeGroups + j - 1] * paved;
    return psiI + (g - i) * (psiJ - psiI);
}

} // namespace quelmo
