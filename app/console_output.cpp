/*
 * Prints a run's output as lines of text on one stream. Every printed line goes through Line(),
 * which first finishes any attached progress bar, so a progress line and a text line never share a
 * row. Events are only counted; animation frames are dropped.
 */
#include "app/console_output.h"

#include "app/progress_bar.h"

#include "core/text_utils.h"

#include <iomanip>
#include <ostream>
#include <string>

namespace quelmo {

std::ostream& ConsoleOutput::Line() {
    if (progress_)
        progress_->Finish();
    return out_;
}

void ConsoleOutput::Message(MessageKind kind, std::string_view subject, std::string_view text) {
    Line() << MessageKindText(kind) << "\t" << subject << "\t" << text << "\n";
}

void ConsoleOutput::Report(std::string_view s1, std::string_view s2, std::string_view s3) {
    // Label column padded for reading; the value column right-aligned like the report table.
    std::string label(s1);
    // Short labels are padded to 34 characters so the values line up; a label of 10 characters
    // gets 24 spaces. A longer label is kept whole and pushes its value to the right.
    if (label.size() < 34)
        label.resize(34, ' ');
    Line() << label << std::setw(32) << std::string(s2) << "  " << s3 << "\n";
}

void ConsoleOutput::Gauge(std::string_view element, std::string_view station,
                          std::string_view seriesStart, std::string_view seriesEnd) {
    Line() << "Regenschreiber " << element << " (" << Trim(station) << "): " << seriesStart
           << " bis " << seriesEnd << "\n";
}

void ConsoleOutput::Event(int, DateTime, DateTime, std::string_view, bool) {
    // Nothing is printed for an event; only the count grows, and Events() reads it back after the
    // run.
    ++events_;
}

} // namespace quelmo
