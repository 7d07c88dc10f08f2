/*
 * Tracks a storm event at a discharge point step by step, snapshotting the running statistics when
 * it closes.
 */
#include "core/events.h"

#include <algorithm>

namespace quelmo {

void TGewaesserereignis::Update(DateTime t, double stormInflow, double x3, double x2, double x1,
                                double q, double zeroThreshold) {
    // zeroThreshold for a 5-minute step is 0.005.
    if (stormInflow > zeroThreshold) {
        Closed = false;
    } else if (!Closed) {
        Closed = true;
        End = t;
        Duration = (t - Start) * 24.0;
        QMaxAtEnd = QMax;
        C1MinAtEnd = C1Min;
        C2MaxAtEnd = C2Max;
        C3MaxAtEnd = C3Max;
        C1SumAtEnd = C1Sum;
        C2SumAtEnd = C2Sum;
        C3SumAtEnd = C3Sum;
        CountAtEnd = Count;
    }
    const double c1 = q == 0.0 ? 0.0 : x1 / q;
    const double c2 = q == 0.0 ? 0.0 : x2 / q;
    const double c3 = q == 0.0 ? 0.0 : x3 / q;
    // A stored 0 counts as no minimum yet, so the next c1 replaces it.
    C1Min = C1Min == 0.0 ? c1 : std::min(c1, C1Min);
    C2Max = std::max(c2, C2Max);
    C3Max = std::max(c3, C3Max);
    QMax = std::max(q, QMax);
    C1Sum += c1;
    C2Sum += c2;
    C3Sum += c3;
    ++Count;
}

} // namespace quelmo
