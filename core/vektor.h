#pragma once

#include <cstddef>
#include <vector>

namespace quelmo {

// Growable array of doubles with range-checked access.
class TVektor {
public:
    explicit TVektor(std::size_t initialLength = 0) : values_(initialLength, 0.0) {}

    void Append(double x) { values_.push_back(x); }
    double Get(std::size_t i) const { return values_.at(i); }
    void Put(std::size_t i, double x) { values_.at(i) = x; }
    std::size_t Count() const { return values_.size(); }
    // Exchange sort over all pairs; equal values keep their order.
    void Sort(bool ascending);

private:
    std::vector<double> values_;
};

// Sum of the first n entries.
double Sum(std::size_t n, const TVektor& v);

// Least-squares line through n points; returns the coefficient of determination (0 for n <= 0).
double Regression(int n, const TVektor& x, const TVektor& y, double& slope, double& intercept);

} // namespace quelmo
