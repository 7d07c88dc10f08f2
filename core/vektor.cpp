/*
 * Numeric helpers on TVektor: an in-place sort, a sum over the first entries, and a least-squares
 * line with its coefficient of determination.
 */
#include "core/vektor.h"

#include "core/reciprocal.h"

#include <cmath>
#include <utility>

namespace quelmo {

void TVektor::Sort(bool ascending) {
    const std::size_t n = values_.size();
    // Exchange sort: each later value that belongs before position i is swapped into it, so
    // position i ends up holding the extreme value of the rest; this takes O(n²) comparisons.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (ascending ? values_[j] < values_[i] : values_[j] > values_[i])
                std::swap(values_[i], values_[j]);
}

double Sum(std::size_t n, const TVektor& v) {
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        s += v.Get(i);
    return s;
}

double Regression(int n, const TVektor& x, const TVektor& y, double& slope, double& intercept) {
    slope = 0.0;
    intercept = 0.0;
    if (n <= 0)
        return 0.0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        const double xi = x.Get(std::size_t(i)), yi = y.Get(std::size_t(i));
        sx += xi;
        sy += yi;
        sxx += xi * xi;
        sxy += xi * yi;
        syy += yi * yi;
    }
    // For example, x 1,2,3 with y 2,4,6 gives sx 6, sy 12, sxx 14, sxy 28, so the slope is (84 −
    // 72) / (42 − 36) = 2 and the intercept is 0.
    slope = (n * sxy - sx * sy) * Reciprocal(n * sxx - sx * sx);
    if (std::fabs(slope) < 1e-5)
        slope = 0.0;
    // When the slope has been set to 0, the intercept is the mean of y.
    intercept = Reciprocal(n) * (sy - sx * slope);
    const double e = sy * sy / n;
    // Returns R², the share of y's variance that the line explains; in the example above syy is 56
    // and e is 48, which gives (0 + 56 − 48) / 8 = 1.
    return Reciprocal(syy - e) * (intercept * sy + slope * sxy - e);
}

} // namespace quelmo
