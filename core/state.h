#pragma once

#include "core/load_vector.h"

namespace quelmo {

// The four vectors of an element (running step, event, year, total) and a carried scalar.
struct TState {
    TFrachten Current;
    TFrachten EventSum;
    TFrachten Year;
    TFrachten Total;
    double Carry = 0.0;

    // Adds a step's vector to the year and, while events gather, to the event sum.
    void Gather(const TFrachten& step, bool eventSumsGather) {
        if (eventSumsGather)
            step.AccumulateDeferringPH(EventSum);
        step.AccumulateDeferringPH(Year);
    }
    // Counts a step of `hours` into the event's and the year's duration.
    void AddHours(double hours) {
        EventSum.Duration += hours;
        Year.Duration += hours;
    }
    // Clears the four vectors, not Carry.
    void ClearAll() {
        Current.Clear();
        EventSum.Clear();
        Year.Clear();
        Total.Clear();
    }
};

} // namespace quelmo
