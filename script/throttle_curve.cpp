/*
 * Reads a comma-separated list of numbers as x, y pairs and evaluates it piecewise-linearly. Read
 * stops at the first item that does not parse, keeping the numbers before it and a flag. At walks
 * the pairs only as far as x needs, so a bad tail matters only when x reaches it.
 */
#include "script/throttle_curve.h"

#include "core/number_format.h"
#include "core/reciprocal.h"

namespace quelmo {

ThrottleCurve ThrottleCurve::Read(std::string_view text) {
    ThrottleCurve curve;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, comma is npos, so comma - start is huge and substr takes the rest
        // of the text.
        const std::string_view item = text.substr(start, comma - start);
        const auto number = ParseFloat(item, InvariantFormat());
        if (!number) {
            curve.unreadable_ = true;
            break;
        }
        curve.numbers_.push_back(*number);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return curve;
}

bool ThrottleCurve::At(double x, double& y) const {
    const std::size_t n = numbers_.size();
    if (n < 2)
        return false;
    double xp = numbers_[0];
    double yp = numbers_[1];
    if (x <= xp) {
        y = yp;
        return true;
    }
    for (std::size_t k = 2;; k += 2) {
        if (k + 1 >= n) {
            // An even count with nothing unreadable after it means the last pair was whole. An odd
            // count or an unreadable item means a missing y, so the result is false. Example: {0,
            // 1, 10, 5} at x = 4 gives 1 + 4 * 4/10 = 2.6.
            if (k == n && !unreadable_) {
                y = yp; // the list is used up
                return true;
            }
            return false;
        }
        const double xi = numbers_[k];
        const double yi = numbers_[k + 1];
        if (x <= xi) {
            y = yp + (yi - yp) * (x - xp) * Reciprocal(xi - xp);
            return true;
        }
        xp = xi;
        yp = yi;
    }
}

} // namespace quelmo
