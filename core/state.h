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

    // Clears the four vectors, not Carry.
    void ClearAll() {
        Current.Clear();
        EventSum.Clear();
        Year.Clear();
        Total.Clear();
    }
};

} // namespace quelmo
