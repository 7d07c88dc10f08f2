#pragma once

#include "core/dry_weather_patterns.h"
#include "core/run_context.h"

namespace quelmo::testing {

// A bare five-minute run context on the built-in dry-weather patterns, at day 45000.5 (15 March
// 2023, noon) with the balance ending at the given day. Not copyable: the context points at the
// patterns it holds.
struct PatternRun {
    explicit PatternRun(DateTime balanceEnd) {
        run.SetStep(5.0);
        run.SewagePatterns = &sewage;
        run.InfiltrationPatterns = &infiltration;
        run.Time = 45000.5;
        run.BalanceEnd = balanceEnd;
    }
    PatternRun(const PatternRun&) = delete;
    PatternRun& operator=(const PatternRun&) = delete;

    const TSWGanglinien sewage = TSWGanglinien::WithBuiltIns();
    const TFWGanglinien infiltration = TFWGanglinien::WithBuiltIns();
    RunContext run;
};

} // namespace quelmo::testing
