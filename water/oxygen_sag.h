#pragma once

namespace quelmo {

// BSB5 decay rate of the river, 1/d.
inline constexpr double kBSB5Decay = 0.72;

// Reaeration coefficient k2 (1/d) of a stretch with mean depth hm (m), velocity v (m/s) and
// Strickler coefficient kSt at water temperature T (°C).
double ReaerationRate(double meanDepth, double velocity, double strickler, double temperatureC);

// The oxygen deficit along a stretch (Streeter-Phelps): BSB5 L0 and deficit D0 (mg/l) at the
// start, decay k1 and reaeration k2 (1/d). Continuous through k2 = k1, where the textbook form
// divides by zero, and free of cancellation near it.
class TSagCurve {
public:
    TSagCurve(double l0, double d0, double k1, double k2);

    // Deficit (mg/l) after t days.
    double Deficit(double t) const;
    // The time (d) of the largest deficit: 0 when the deficit falls from the start; infinite
    // without reaeration.
    double CriticalTime() const;

private:
    double l0_, d0_, k1_, k2_;
};

} // namespace quelmo
