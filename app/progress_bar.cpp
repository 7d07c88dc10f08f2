/*
 * Draws a run's progress as one redrawn terminal line and ends that line before other output.
 * Progress works out the simulated share of the period and a remaining-time estimate, then hands
 * both to Line. Notify and Finish close an open bar line first, so messages start on a line of
 * their own; the destructor does the same.
 */
#include "app/progress_bar.h"

#include "core/date_format.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>

namespace quelmo {

namespace {
constexpr int kBarWidth = 30;
}

ProgressBar::ProgressBar(DateTime periodStart, DateTime periodEnd, std::FILE* out)
    : out_(out), enabled_(isatty(fileno(out)) != 0), start_(periodStart), end_(periodEnd) {}

ProgressBar::~ProgressBar() {
    Finish();
}

std::string ProgressBar::Line(DateTime time, double fraction, double secondsLeft) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The clamp keeps the counts within 0 to 30; at a fraction of 0.5 the bar has 15 '#' and 15
    // '.'.
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    char left[48] = "";
    // A negative estimate leaves the remaining-time part empty; 125 seconds shows as 2:05.
    if (secondsLeft >= 0.0) {
        const long s = std::lround(secondsLeft);
        std::snprintf(left, sizeof left, "  noch %ld:%02ld min", s / 60, s % 60);
    }
    char line[128];
    std::snprintf(line, sizeof line, "%s  %3d %%  [%s]%s",
                  FormatDateTime("dd.mm.yyyy", time).c_str(), static_cast<int>(fraction * 100.0),
                  bar.c_str(), left);
    return line;
}

void ProgressBar::Progress(DateTime time, long long, int) {
    if (!enabled_)
        return;
    const Clock::time_point now = Clock::now();
    // The first draw always happens; later ones wait at least one second since the last.
    if (drawn_ && now - lastDraw_ < std::chrono::seconds(1))
        return;
    lastDraw_ = now;
    // The max guards against a zero-length period dividing by zero.
    const double fraction = (time - start_) / std::max(end_ - start_, 1e-9);
    const double elapsed = std::chrono::duration<double>(now - begun_).count();
    // Too early for an estimate until a percent of the period is behind us.
    const double left = fraction >= 0.01 ? elapsed * (1.0 - fraction) / fraction : -1.0;
    // The carriage return goes back to the line start, and the escape clears whatever a longer
    // earlier line left behind.
    std::fprintf(out_, "\r%s\x1b[K", Line(time, fraction, left).c_str());
    std::fflush(out_);
    drawn_ = true;
}

void ProgressBar::Notify(std::string_view message) {
    Finish();
    std::fprintf(out_, "%.*s\n", static_cast<int>(message.size()), message.data());
}

void ProgressBar::Finish() {
    if (drawn_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        drawn_ = false;
    }
}

} // namespace quelmo
