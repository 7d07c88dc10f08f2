#pragma once

#include <string_view>
#include <vector>

namespace quelmo {

// A throttle curve written as a text of numbers with "." as decimal point, separated by ",":
// pairs x1, y1, x2, y2, ... with rising x.
class ThrottleCurve {
public:
    static ThrottleCurve Read(std::string_view text);

    // The flow at x: y1 up to x1, the last y beyond the last x, linear in between. The list is
    // read as far as x needs; false when a number on that way cannot be read (a missing y, an
    // empty item, a letter).
    bool At(double x, double& y) const;

private:
    std::vector<double> numbers_; // the readable numbers before the first unreadable item
    bool unreadable_ = false;     // an unreadable item follows them
};

} // namespace quelmo
