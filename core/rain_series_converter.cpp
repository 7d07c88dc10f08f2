/*
 * Converts a five-minute rain series, given as two CSV files, into the fixed-column M-layout rain
 * file that the series reader parses. The missing-periods file is read first, because its
 * ascending periods are then walked by a single forward index while the values file is checked,
 * and any value inside a period is rejected. Both passes widen one earliest/latest span, and that
 * span decides which whole calendar years are written. Wet steps are kept in time order and
 * grouped into hour lines of twelve slots, followed by an end marker; the report also gets
 * per-year totals.
 */
#include "core/rain_series_converter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

namespace quelmo {

namespace {

// All times are integer milliseconds, so the five-minute grid test below is an exact remainder
// against 300,000.
constexpr int64_t kStepMs = 5 * 60 * 1000;
constexpr int64_t kHourMs = 60 * 60 * 1000;
constexpr int kSlotsPerLine = 12;
// This is the largest count of 1/1000 mm that fits a five-column slot, i.e. 99.999 mm.
constexpr int64_t kLargestSlot = 99999; // five columns
constexpr int kStepMinutes = 5;
// The exponent is written into the header; the reader turns -3 into a divisor of 1000, which
// matches the 1/1000 mm slot values.
constexpr int kExponent = -3;
constexpr const char* kSourceLine =
    "Quelle: Deutscher Wetterdienst, 5-Minuten-Werte, Zeit UTC = Intervallbeginn";

constexpr const char* kFileWord = "Datei ";
constexpr const char* kCannotOpen = " kann nicht geöffnet werden";
constexpr const char* kCannotWrite = " kann nicht geschrieben werden";
constexpr const char* kBadFieldCount = "falsche Spaltenzahl";
constexpr const char* kBadTime = "Zeitangabe ungültig (erwartet JJJJ-MM-TT hh:mm)";
constexpr const char* kOffGrid = "Zeit nicht im 5-Minuten-Raster";
constexpr const char* kNotAscending = "Zeit nicht aufsteigend";
constexpr const char* kBadValue = "Wert ungültig";
constexpr const char* kTooFine = "Wert feiner als 0,001 mm";
constexpr const char* kTooLarge = "Wert größer als 99,999 mm";
constexpr const char* kInGap = "Wert in einer Fehlperiode";
constexpr const char* kBadStepCount = "Schrittzahl passt nicht zum Zeitraum";
constexpr const char* kNoValues = ": keine Werte";
constexpr const char* kNumberTooLong = "Stationsnummer länger als 5 Zeichen";
constexpr const char* kNameTooLong = "Stationsname länger als 30 Zeichen";

std::string LineError(const std::string& path, int line, const char* what) {
    return kFileWord + path + ", Zeile " + std::to_string(line) + ": " + what;
}

// from_chars accepts no leading blanks or '+', and the whole field must be consumed, so a field
// with a letter or a blank fails.
bool ParseFixedInt(std::string_view text, int& value) {
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "YYYY-MM-DD HH:MM" as milliseconds since day 0.
bool ParseLabel(std::string_view text, int64_t& ms) {
    // The separators are checked at fixed offsets before any digits are read, so only the exact
    // 16-character form passes, such as "2023-07-01 10:25".
    if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':')
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (!ParseFixedInt(text.substr(0, 4), year) || !ParseFixedInt(text.substr(5, 2), month) ||
        !ParseFixedInt(text.substr(8, 2), day) || !ParseFixedInt(text.substr(11, 2), hour) ||
        !ParseFixedInt(text.substr(14, 2), minute))
        return false;
    if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return false;
    ms = ToMilliseconds(ComposeDateTime(year, month, day, hour, minute));
    return true;
}

// Decimal depth in mm as an exact count of 1/1000 mm; nullptr when it is valid.
const char* ParseThousandths(std::string_view text, int64_t& thousandths) {
    // The value is built from the digits alone, never from a floating-point number, so "0.1" gives
    // exactly 100. Likewise "1.5" gives 1500, ".5" gives 500, "5." gives 5000 and "0.0010" gives
    // 1, while "0.0012" fails as too fine and "-1" or "1e3" fail as bad values.
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (whole.empty() && fraction.empty())
        return kBadValue;
    const auto isDigits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // At most nine whole digits keep the value times 1000 well inside int64.
    if (!isDigits(whole) || !isDigits(fraction) || whole.size() > 9)
        return kBadValue;
    int64_t value = 0;
    for (char c : whole)
        value = value * 10 + (c - '0');
    for (std::size_t i = 0; i < 3; ++i)
        value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 3 && fraction.substr(3).find_first_not_of('0') != std::string_view::npos)
        return kTooFine;
    thousandths = value;
    return nullptr;
}

// Splits a CSV data line into trimmed fields; false when the count differs.
bool SplitFields(std::string_view line, std::string_view* fields, std::size_t count) {
    // Fields are split at every comma. One field more than count returns false at once, so "a,b,"
    // fails for a count of 2, and too few fields fail at the end. Each field is stripped of blanks
    // and tabs, and an all-blank field becomes empty.
    std::size_t n = 0;
    while (true) {
        const auto comma = line.find(',');
        if (n == count)
            return false;
        const std::string_view field = line.substr(0, comma);
        const auto first = field.find_first_not_of(" \t");
        const auto last = field.find_last_not_of(" \t");
        fields[n++] = first == std::string_view::npos ? std::string_view{}
                                                      : field.substr(first, last - first + 1);
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    return n == count;
}

// Reads the data lines of a CSV with one header line; calls parse(line, lineNumber) and stops
// at the first error it returns.
template <typename ParseLine>
bool ReadCsv(const std::string& path, std::string& error, ParseLine parse) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = kFileWord + path + kCannotOpen;
        return false;
    }
    std::string line;
    // Every physical line is counted, including the skipped header and blank lines, so an error
    // names the file's own line.
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string_view view = line;
        if (lineNumber == 1 && view.substr(0, 3) == "\xEF\xBB\xBF")
            view.remove_prefix(3);
        if (view.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        // The header names the columns; a first line that starts with a date is data.
        if (lineNumber == 1 && !(view.front() >= '0' && view.front() <= '9'))
            continue;
        // The first non-null message from parse ends the whole read; rows already accepted keep
        // their effects on the caller's state.
        if (const char* what = parse(view, lineNumber)) {
            error = LineError(path, lineNumber, what);
            return false;
        }
    }
    return true;
}

struct WetStep {
    int64_t ms = 0;
    int64_t thousandths = 0;
};

// Produces twelve digits, day first: 1 July 2023 10:25 becomes "010720231025", the order that the
// reader parses from columns 6 to 17.
std::string DigitsOf(DateTime t) {
    const DateTimeParts p = DecodeDateTime(t);
    char text[24];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d", p.day, p.month, p.year, p.hour,
                  p.minute);
    return text;
}

} // namespace

bool ConvertDwdRainSeries(const RainConversionInput& input, RainConversionReport& report,
                          std::string& error) {
    // The report is reset first, so after a failure it holds only what was gathered before that
    // failure.
    report = RainConversionReport{};
    // Number and name are padded into fixed columns of the header and data lines; a longer text
    // would shift every later column.
    if (input.stationNumber.size() > 5) {
        error = kNumberTooLong;
        return false;
    }
    if (input.stationName.size() > 30) {
        error = kNameTooLong;
        return false;
    }

    // The span starts empty: any accepted row of either file narrows it to real times, and a span
    // still empty is caught after both reads.
    int64_t earliestMs = std::numeric_limits<int64_t>::max();
    int64_t latestMs = std::numeric_limits<int64_t>::min();
    std::vector<std::pair<int64_t, int64_t>> gapsMs;
    const bool gapsRead =
        ReadCsv(input.missingCsvPath, error, [&](std::string_view line, int) -> const char* {
            std::string_view fields[3];
            if (!SplitFields(line, fields, 3))
                return kBadFieldCount;
            int64_t first = 0, last = 0;
            if (!ParseLabel(fields[0], first) || !ParseLabel(fields[1], last) || last < first)
                return kBadTime;
            if (first % kStepMs != 0 || last % kStepMs != 0)
                return kOffGrid;
            // A period must start after the previous one ended, so periods never overlap and stay
            // sorted for the forward scan below.
            if (!gapsMs.empty() && first <= gapsMs.back().second)
                return kNotAscending;
            int64_t steps = 0;
            const auto [end, ec] =
                std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), steps);
            if (ec != std::errc() || end != fields[2].data() + fields[2].size())
                return kBadValue;
            // Example: 00:00 to 00:10 holds 600,000 / 300,000 + 1 = 3 steps, so its third field
            // must be 3.
            if (steps != (last - first) / kStepMs + 1)
                return kBadStepCount;
            gapsMs.emplace_back(first, last);
            report.gaps.push_back({FromMilliseconds(first), FromMilliseconds(last), steps});
            report.missingSteps += steps;
            // Missing periods widen the span as well, so a year that has only missing steps is
            // still written.
            earliestMs = std::min(earliestMs, first);
            latestMs = std::max(latestMs, last);
            return nullptr;
        });
    if (!gapsRead)
        return false;

    std::vector<WetStep> wet;
    wet.reserve(1 << 18);
    // The gap index only moves forward, because values arrive in ascending order, so each period
    // is passed once over the whole file.
    std::size_t gapIndex = 0;
    const bool valuesRead =
        ReadCsv(input.nonzeroCsvPath, error, [&](std::string_view line, int) -> const char* {
            std::string_view fields[2];
            if (!SplitFields(line, fields, 2))
                return kBadFieldCount;
            WetStep step;
            if (!ParseLabel(fields[0], step.ms))
                return kBadTime;
            if (step.ms % kStepMs != 0)
                return kOffGrid;
            if (!wet.empty() && step.ms <= wet.back().ms)
                return kNotAscending;
            if (const char* what = ParseThousandths(fields[1], step.thousandths))
                return what;
            // A value of "100" (100,000 thousandths) is refused here, while 99.999 still fits the
            // five columns.
            if (step.thousandths > kLargestSlot)
                return kTooLarge;
            while (gapIndex < gapsMs.size() && gapsMs[gapIndex].second < step.ms)
                ++gapIndex;
            // After gaps that ended earlier are skipped, the current gap is the only one that can
            // contain this step; its bounds are inclusive.
            if (gapIndex < gapsMs.size() && gapsMs[gapIndex].first <= step.ms)
                return kInGap;
            earliestMs = std::min(earliestMs, step.ms);
            latestMs = std::max(latestMs, step.ms);
            // A zero value passes every check and widens the span, but it fills no slot.
            if (step.thousandths > 0)
                wet.push_back(step);
            return nullptr;
        });
    if (!valuesRead)
        return false;
    // This happens only when neither file gave a single row.
    if (earliestMs > latestMs) {
        error = kFileWord + input.nonzeroCsvPath + kNoValues;
        return false;
    }

    const int firstYear = DecodeDateTime(FromMilliseconds(earliestMs)).year;
    const int lastYear = DecodeDateTime(FromMilliseconds(latestMs)).year;
    // Example: rows from March 2019 to August 2021 give a series from 1 January 2019 00:00 to 31
    // December 2021 23:55.
    report.seriesStart = ComposeDateTime(firstYear, 1, 1);
    report.seriesEnd = ComposeDateTime(lastYear, 12, 31, 23, 55);

    std::ofstream out(input.outputPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = kFileWord + input.outputPath + kCannotWrite;
        return false;
    }
    char text[128];
    const char* number = input.stationNumber.c_str();
    // The number takes columns 1-5; columns 6-13 hold the signature that the reader tests to
    // choose the M layout; 14-20 are blanks; the name takes 21-50.
    std::snprintf(text, sizeof text, "%-5s 0 0   0       %-30s\r\n", number,
                  input.stationName.c_str());
    out << text;
    const auto headerDate = [](DateTime t) { return DigitsOf(t) + "00"; };
    // Columns 21-25 hold the interval and 26-30 the exponent. Columns 31-44 and 45-58 hold start
    // and end as the twelve date digits plus "00" seconds. Columns 59-63 hold the count 1 of
    // further header lines, which is the source line written next.
    std::snprintf(text, sizeof text, "%-5s%15s%5d%5d%s%s%5d\r\n", number, "", kStepMinutes,
                  kExponent, headerDate(report.seriesStart).c_str(),
                  headerDate(report.seriesEnd).c_str(), 1);
    out << text << kSourceLine << "\r\n";

    // Every year of the span gets an entry before the wet steps are summed, so dry years show a
    // total of 0; std::map keeps the years in ascending order.
    std::map<int, int64_t> yearThousandths;
    for (int year = firstYear; year <= lastYear; ++year)
        yearThousandths[year] = 0;
    // With no wet step at all, this makes the first marker candidate equal to seriesStart, so the
    // end-based candidate wins.
    int64_t lastHourMs = ToMilliseconds(report.seriesStart) - kHourMs;
    for (std::size_t i = 0; i < wet.size();) {
        // The time is floored to the hour, so a step at 10:25 opens the 10:00 line.
        const int64_t hourMs = wet[i].ms - wet[i].ms % kHourMs;
        int64_t slots[kSlotsPerLine] = {};
        for (; i < wet.size() && wet[i].ms < hourMs + kHourMs; ++i) {
            // (10:25 - 10:00) / 5 min gives index 5, the sixth slot; step times are unique, so no
            // slot is written twice.
            slots[(wet[i].ms - hourMs) / kStepMs] = wet[i].thousandths;
            yearThousandths[DecodeDateTime(FromMilliseconds(wet[i].ms)).year] += wet[i].thousandths;
            ++report.wetSteps;
        }
        // The number takes columns 1-5, the hour's date digits 6-17 and blanks 18-20; the slots
        // follow from column 21 in five-column fields, where the reader looks for them.
        std::snprintf(text, sizeof text, "%-5s%s   ", number,
                      DigitsOf(FromMilliseconds(hourMs)).c_str());
        out << text;
        for (int64_t slot : slots) {
            std::snprintf(text, sizeof text, "%5lld", static_cast<long long>(slot));
            out << text;
        }
        out << "\r\n";
        ++report.dataLines;
        lastHourMs = hourMs;
    }
    // The marker closes the series at its end, not after the last wet hour: a reader that takes
    // the marker's time as the end of the data must still see the dry tail of the last year.
    const int64_t seriesEndMs = ToMilliseconds(report.seriesEnd);
    // Example: a series ending 31 December 2023 23:55 gets its marker at 1 January 2024 00:00, and
    // the format puts 'E' in column 20, the column the reader checks.
    const int64_t markerMs =
        std::max(lastHourMs + kHourMs, seriesEndMs - seriesEndMs % kHourMs + kHourMs);
    std::snprintf(text, sizeof text, "%-5s%s  E\r\n", number,
                  DigitsOf(FromMilliseconds(markerMs)).c_str());
    out << text;
    // Closing flushes the buffered lines, so the stream state is tested after it to catch write
    // failures.
    out.close();
    if (!out) {
        error = kFileWord + input.outputPath + kCannotWrite;
        return false;
    }

    // Thousandths divided by 1000 give mm: 652,400 becomes 652.4.
    for (const auto& [year, thousandths] : yearThousandths)
        report.yearTotals.push_back({year, double(thousandths) / 1000.0});
    return true;
}

} // namespace quelmo
