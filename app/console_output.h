#pragma once

#include "core/run_output.h"

#include <iosfwd>

namespace quelmo {

class ProgressBar;

// Prints a run's messages, report and events as lines of text.
class ConsoleOutput : public RunOutput {
public:
    explicit ConsoleOutput(std::ostream& out) : out_(out) {}

    // A progress line on the same terminal is ended before each line of output.
    void SetProgress(ProgressBar* progress) { progress_ = progress; }

    void Message(MessageKind kind, std::string_view subject, std::string_view text) override;
    void Report(std::string_view s1, std::string_view s2, std::string_view s3) override;
    void Gauge(std::string_view element, std::string_view station, std::string_view seriesStart,
               std::string_view seriesEnd) override;
    void Event(int number, DateTime begin, DateTime end, std::string_view duration,
               bool overflow) override;
    void Animation(DateTime, double, double, double, double, double, double) override {}

    int Events() const { return events_; }

private:
    std::ostream& Line();

    std::ostream& out_;
    ProgressBar* progress_ = nullptr;
    int events_ = 0;
};

} // namespace quelmo
