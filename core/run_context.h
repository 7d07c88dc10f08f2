#pragma once

#include "core/date_time.h"

#include <cstdint>

namespace quelmo {

class TElement;
class TSWGanglinien;
class TFWGanglinien;

// m³. Water that a draining runoff cascade, store or delay line still holds below this volume
// leaves with the step's outflow at once, and the element is empty. Without it a decay of more
// than one half per step ends in the subnormal numbers (c times the smallest one rounds back to
// it), so a catchment would hand on about 5e-323 m³ for good after its first rain, in slow
// arithmetic, and every element downstream would keep adding it. A microlitre lies far below the
// smallest zero threshold of a run (2.5e-4 m³ at 0.25 minutes), which decides the flags, and is
// the last digit the volume balance prints; nothing is dropped, it only leaves a few steps early,
// so every total keeps its water.
inline constexpr double kTailVolume = 1e-9;

// m³ of water on 1 ha per mm of depth; rain, runoff cascades and depression storage count in
// mm·ha.
inline constexpr double kCubicMetresPerMmHa = 10.0;

// A tank overflow counts as overflow time when it takes more than this share of the step's
// inflow, and a structure's event as an overflow event when both overflows together carried
// more than this volume (m³, 0.1 l). Both are fixed, not tied to the step's zero threshold: the
// hours and event counts of saved results were made with them, and a split that leaves a sliver
// by rounding lies far below either.
inline constexpr double kOverflowDurationShare = 1e-4;
inline constexpr double kOverflowEventVolume = 1e-4;

// Runs an element's management script once in a step; may change the structure's QDRun.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual void RunScript(TElement& element) = 0;
};

// The values of the running simulation that elements read and set during a step. The run object
// derives from it; tests drive steps on a bare context.
struct RunContext {
    int StepSeconds = 300;
    double StepMinutes = 5.0;
    double StepHours = 5.0 / 60.0;
    double StepVolume = 0.3; // converts l/s into m³ per step
    double RainToFlow = 1000.0 / 6.0 / 5.0;
    double ZeroThreshold = 0.005; // a volume per step at or below it counts as none
    int Block = 1;
    int SubStep = 1;
    int SubSteps = 1;
    int64_t Steps = 0;

    double PETDay = 0.0;
    double WaterTempDay = 0.0;
    double AirTemp = 0.0;
    double AirTempStep = 0.0;
    double WaterTemp = 0.0;
    double PETStep = 0.0;
    double O2Sat = 0.0;
    double PKa = 0.0;

    DateTime LastRain = 0.0;
    DateTime BalanceStart = 0.0;
    DateTime BalanceEnd = 0.0;
    DateTime Time = 0.0;
    DateTime FirstInterval = 0.0;
    DateTime LastWet = 0.0;
    DateTime EventStart = 0.0;

    bool EventOverflow = false;
    bool WetFlag = false;
    bool Recording = false;
    bool RainFlag = false;
    bool EventOpen = false;
    bool EventWet = false;
    // An event is open or opens in this step. The structures' event sums gather only then: what
    // they would gather in between is cleared before any event reads it.
    bool EventSumsGather = true;
    bool IsMainRun = true; // only the main run records results in elements
    // Yearly and event sums may count a step vector that repeats the last one instead of adding
    // it (the same bits once made). The run turns it on, as it makes the counted additions
    // before it reads a sum; code that steps elements itself may read them at any step.
    bool CountRepeats = false;
    int RecordedEvents = 0;

    ScriptHost* Scripts = nullptr; // null: scripts are not run
    // Program-wide dry-weather patterns the catchments follow; not owned.
    const TSWGanglinien* SewagePatterns = nullptr;
    const TFWGanglinien* InfiltrationPatterns = nullptr;

    void SetStep(double minutes);
};

} // namespace quelmo
