#pragma once

namespace quelmo {

class TProfil;

// Reservoir cascade of a river stretch after Kalinin and Miljukov, for one reference flow.
struct TStretchRouting {
    int N = 1;             // reservoirs
    double K = 0.0;        // storage constant, minutes
    double Length = 0.0;   // characteristic length, m
    bool Fallback = false; // the slices gave no characteristic length: one reservoir instead
};

// Parameters of the stretch of profile p (an open channel, its capacity computed) at the
// reference flow q0 (l/s). Where the depth range above q0 is empty (q0 at or above bank-full) or
// the slope gives no flow, the stretch is one reservoir whose constant is the flow time at q0;
// the reservoir count never exceeds what the cascade holds.
TStretchRouting StretchRouting(TProfil& p, double q0);

} // namespace quelmo
