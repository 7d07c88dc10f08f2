#pragma once

#include "core/date_time.h"

namespace quelmo {

// A rain event of the settlement area.
struct TEreignis {
    DateTime Start = 0.0;
    DateTime End = 0.0;
    bool Overflow = false; // at least one structure discharged
    double Duration = 0.0; // hours
};

// A storm-water event at one discharge point with running statistics of three tracked loads.
struct TGewaesserereignis : TEreignis {
    bool Closed = false;
    double QMax = 0.0, C1Min = 0.0, C2Max = 0.0, C3Max = 0.0;
    double C1Sum = 0.0, C2Sum = 0.0, C3Sum = 0.0;
    int Count = 0;
    double QMaxAtEnd = 0.0, C1MinAtEnd = 0.0, C2MaxAtEnd = 0.0, C3MaxAtEnd = 0.0;
    double C1SumAtEnd = 0.0, C2SumAtEnd = 0.0, C3SumAtEnd = 0.0;
    int CountAtEnd = 0;

    // Once per step; zeroThreshold is the run's step minutes / 1000, q the step's volume.
    void Update(DateTime t, double stormInflow, double x3, double x2, double x1, double q,
                double zeroThreshold);
};

} // namespace quelmo
