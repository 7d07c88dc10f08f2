/*
 * Derives each per-step quantity from one step length; at 5 minutes: 300 s, StepVolume 0.3,
 * RainToFlow 1000/30.
 */
#include "core/run_context.h"

#include "core/reciprocal.h"

namespace quelmo {

void RunContext::SetStep(double minutes) {
    StepMinutes = minutes;
    StepSeconds = int(RoundHalfEven(60.0 * minutes));
    StepHours = minutes / 60.0;
    StepVolume = StepSeconds / 1000.0;
    RainToFlow = 1000.0 / 6.0 * Reciprocal(minutes);
    ZeroThreshold = minutes / 1000.0;
}

} // namespace quelmo
