#pragma once

#include "core/date_time.h"

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

// A rain series file ("*.REG", L or M layout) read line by line as a rain gauge steps through a
// run; holds the header and the twelve slot values of the current line.
class TRainSeriesFile {
public:
    static constexpr int kSlots = 12;
    using SlotValues = std::array<double, kSlots>;

    TRainSeriesFile();

    // Opens the file and parses its header; the file stays open for reading lines. Returns false
    // and sets error (German, naming the file and the line) when it cannot be read.
    bool ReadHeader(const std::string& path, std::string& error);

    // Header, then the coverage checks and the skip to the first line at or after firstInterval.
    // Warnings are the messages of the gauge's "CDSFehler" rows.
    bool OpenForRun(const std::string& path, DateTime balanceStart, DateTime balanceEnd,
                    DateTime firstInterval, std::vector<std::string>& warnings, std::string& error);

    // Advances to the next line later than LineTime(); Values() are all 0 at or after
    // balanceEnd and for the last line of the file, and are only loaded from lines at or after
    // firstInterval.
    void ReadNextLine(DateTime runTime, DateTime balanceEnd, DateTime firstInterval);

    void Close();

    // The five lines the gauge editor shows, separated by '\n'.
    std::string HeaderText() const;

    const std::string& StationNumber() const { return stationNumber_; }
    const std::string& StationName() const { return stationName_; }
    int Interval() const { return intervalMinutes_; } // slot width, minutes
    DateTime SeriesStart() const { return seriesStart_; }
    DateTime SeriesEnd() const { return seriesEnd_; }
    char Layout() const { return layout_; }    // 'L' or 'M'
    int Exponent() const { return exponent_; } // value unit 10^Exponent mm; 0 for the L layout

    DateTime LineTime() const { return lineTime_; }      // 0 before the first line
    const SlotValues& Values() const { return values_; } // mm; Values()[0] is slot 1
    bool AtEnd() const { return !hasNext_; }
    // Data lines with an unreadable date, skipped as if absent.
    int BadLineCount() const { return badLineCount_; }
    int FirstBadLineNumber() const { return firstBadLineNumber_; } // 0 when there is none

private:
    bool ParseHeader(std::string& error);
    bool ReadRawLine(std::string& line);
    void FetchNextLine();
    void LoadValues(std::string_view line);

    std::vector<char> streamBuffer_;
    std::ifstream file_;
    std::string path_;
    int lineNumber_ = 0; // of the last raw line read

    std::string stationNumber_;
    std::string stationName_;
    int intervalMinutes_ = 0;
    DateTime seriesStart_ = 0;
    DateTime seriesEnd_ = 0;
    char layout_ = 'L';
    int exponent_ = 0;
    double slotDivisor_ = 1000.0; // slot units per mm

    // One line of lookahead tells whether the line just taken is the file's last.
    std::string current_;
    std::string next_;
    DateTime nextTime_ = 0;
    bool hasNext_ = false;

    DateTime lineTime_ = 0;
    SlotValues values_{};
    int badLineCount_ = 0;
    int firstBadLineNumber_ = 0;
};

} // namespace quelmo
