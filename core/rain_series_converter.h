#pragma once

#include "core/date_time.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quelmo {

// Where the DWD five-minute series comes from and where its M-layout rain file goes.
struct RainConversionInput {
    std::string nonzeroCsvPath; // "time_utc,depth_mm": only the steps with rain
    std::string missingCsvPath; // "first_missing_utc,last_missing_utc,steps", inclusive
    std::string outputPath;
    std::string stationNumber = "01684"; // at most 5 characters
    std::string stationName;             // at most 30 characters
};

// A period without measurements; nothing is written for it.
struct MissingPeriod {
    DateTime first = 0; // start of the first missing step
    DateTime last = 0;  // start of the last missing step
    int64_t steps = 0;  // five-minute steps
};

// Rain written for one calendar year of the series.
struct YearTotal {
    int year = 0;
    double depthMm = 0;
};

// What a conversion wrote and what it left out.
struct RainConversionReport {
    DateTime seriesStart = 0; // first step of the series
    DateTime seriesEnd = 0;   // last step of the series
    std::vector<MissingPeriod> gaps;
    int64_t missingSteps = 0;
    int64_t wetSteps = 0;              // steps with rain written
    int64_t dataLines = 0;             // hour lines written, end marker not counted
    std::vector<YearTotal> yearTotals; // every year from seriesStart to seriesEnd
};

// Writes a DWD five-minute series (time labels = interval start) as an M-layout rain file:
// values in 1/1000 mm, one line per hour with rain, an end marker one hour after the last
// line. The series spans the whole calendar years its time labels fall in. Returns false and
// sets error (German, naming the file and line) when an input cannot be read or the output
// cannot be written.
bool ConvertDwdRainSeries(const RainConversionInput& input, RainConversionReport& report,
                          std::string& error);

} // namespace quelmo
