#pragma once

#include "core/date_time.h"
#include "core/run_output.h"

#include <chrono>
#include <cstdio>

namespace quelmo {

// A run's progress on one terminal line of stderr: simulated date, percent, a bar and the time
// still needed, redrawn at most once a second. Silent when stderr is not a terminal, so logs and
// pipes get no carriage-return clutter.
class ProgressBar : public RunObserver {
public:
    // The balance period whose share of simulated time the bar shows.
    ProgressBar(DateTime periodStart, DateTime periodEnd, std::FILE* out = stderr);
    ~ProgressBar() override;
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Progress(DateTime time, long long steps, int percent) override;
    void Notify(std::string_view message) override;
    // Ends the bar's line so that what follows starts on a line of its own.
    void Finish();

    // The text of one redraw; public for tests.
    static std::string Line(DateTime time, double fraction, double secondsLeft);

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* out_;
    bool enabled_;
    bool drawn_ = false;
    DateTime start_;
    DateTime end_;
    Clock::time_point begun_ = Clock::now();
    Clock::time_point lastDraw_{};
};

} // namespace quelmo
