/*
 * Test helpers for driving the core and building its inputs. RecordingOutput implements RunOutput
 * by storing each row a run emits in plain vectors, and tests search them afterwards.
 * CountingObserver counts progress calls and starts requesting an abort once a chosen count is
 * reached. MLine and WriteMSeries compose a small M-layout rain file line by line. GoerlitzSeries
 * converts the shared DWD data set into that layout once per process, and CatchmentParameters
 * builds a catchment with a single area.
 */
#pragma once

#include "core/date_format.h"
#include "core/rain_series_converter.h"
#include "core/run_output.h"
#include "core/uKlassen.h"
#include "schematic/drawing.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace quelmo::testing {

// Keeps every row a run writes.
class RecordingOutput : public RunOutput {
public:
    struct Row {
        std::string s1, s2, s3;
    };
    struct EventRow {
        int number;
        DateTime begin, end;
        std::string duration;
        bool overflow;
    };
    std::vector<Row> messages, report, gauges;
    std::vector<EventRow> events;
    std::vector<std::pair<std::string, std::string>> yearRows; // element, label
    int animationRows = 0;
    std::vector<DateTime> animationTimes;

    // Assigning a fresh object resets every vector, counter and yearFactor in one step, so a field
    // added later with an initializer is reset as well.
    void Clear() override { *this = RecordingOutput(); }
    void Message(MessageKind k, std::string_view s, std::string_view t) override {
        messages.push_back({std::string(MessageKindText(k)), std::string(s), std::string(t)});
    }
    void Report(std::string_view a, std::string_view b, std::string_view c) override {
        report.push_back({std::string(a), std::string(b), std::string(c)});
    }
    void Gauge(std::string_view e, std::string_view s, std::string_view a,
               std::string_view b) override {
        // Gauge receives four texts but Row holds three, so the last two are joined as "a|b" in
        // s3, and tests must compare against that joined form.
        gauges.push_back({std::string(e), std::string(s), std::string(a) + "|" + std::string(b)});
    }
    void Event(int n, DateTime b, DateTime e, std::string_view d, bool o) override {
        events.push_back({n, b, e, std::string(d), o});
    }
    void Animation(DateTime t, double, double, double, double, double, double) override {
        // Every call is counted, but only the first 100000 times are stored, so totals must come
        // from animationRows rather than animationTimes.size().
        ++animationRows;
        if (animationTimes.size() < 100000)
            animationTimes.push_back(t);
    }
    void YearRows(const TElement& e, std::string_view label) override {
        yearRows.emplace_back(e.Name(), std::string(label));
    }
    double yearFactor = 0.0;
    // Only the factor from the latest call is kept, and the element is ignored.
    void TotalRows(const TElement&, double factor) override { yearFactor = factor; }

    // Returns the first row whose first text equals label, or nullptr, so later duplicates are
    // never found. The pointer refers into report and becomes invalid once report grows or Clear
    // runs.
    const Row* FindReport(std::string_view label) const {
        for (const Row& r : report)
            if (r.s1 == label)
                return &r;
        return nullptr;
    }
    // kind must be the MessageKindText form, since Message stores the kind as that text.
    bool HasMessage(std::string_view kind, std::string_view subject, std::string_view text) const {
        for (const Row& r : messages)
            if (r.s1 == kind && r.s2 == subject && r.s3 == text)
                return true;
        return false;
    }
};

// Observer that can abort after a number of progress calls.
class CountingObserver : public RunObserver {
public:
    int progressCalls = 0;
    int abortAfter = -1;
    std::vector<std::string> notes;
    void Progress(DateTime, long long, int) override { ++progressCalls; }
    // With the default -1 it never aborts. With 0 it aborts at the first query, before any
    // progress. With 3 it aborts once three Progress calls have happened.
    bool AbortRequested() override { return abortAfter >= 0 && progressCalls >= abortAfter; }
    void Notify(std::string_view m) override { notes.emplace_back(m); }
};

// One M-layout hour line: "DDMMYYYYHH00" dated, twelve slots in 1/1000 mm.
inline std::string MLine(int d, int m, int y, int h, const std::vector<int>& slots) {
    char head[32];
    // For example, (1, 2, 2020, 7) gives "00001010220200700   ", which is 20 characters.
    std::snprintf(head, sizeof head, "%-5s%02d%02d%04d%02d00   ", "00001", d, m, y, h);
    std::string line = head;
    for (int i = 0; i < 12; ++i) {
        char v[8];
        // Slots beyond slots.size() are written as 0. A value keeps a fixed five-character width
        // only while it has at most five digits.
        std::snprintf(v, sizeof v, "%5d", i < int(slots.size()) ? slots[std::size_t(i)] : 0);
        line += v;
    }
    return line;
}

// Writes an M-layout series file with 5-minute slots in 1/1000 mm covering the given years.
inline std::string WriteMSeries(const std::filesystem::path& dir, const std::string& name,
                                int firstYear, int lastYear,
                                const std::vector<std::string>& dataLines) {
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::ofstream f(path, std::ios::binary);
    char line2[80];
    // The second header line spans from 1 January of firstYear at 00:00:00 to 31 December of
    // lastYear at 23:55:00.
    std::snprintf(line2, sizeof line2, "%-20s%5d%5d0101%04d000000%02d%02d%04d235500%5d", "00001", 5,
                  -3, firstYear, 31, 12, lastYear, 0);
    f << "00001 0 0   0       Teststation                   \r\n" << line2 << "\r\n";
    for (const auto& l : dataLines)
        f << l << "\r\n";
    // The closing line carries 1 January of the year after lastYear and an E. Binary mode leaves
    // the CRLF endings unchanged on every platform.
    f << "000010101" << lastYear + 1 << "0000  E\r\n";
    return path.string();
}

// The real Görlitz 5-minute series converted once per test binary into the M layout.
inline const std::string& GoerlitzSeries() {
    // The static is initialized once per process. The process id in the directory name keeps
    // parallel test binaries from sharing one output file.
    static const std::string path = [] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("quelmo_goerlitz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        RainConversionInput in;
        in.nonzeroCsvPath =
            QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_nonzero.csv";
        in.missingCsvPath =
            QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_missing.csv";
        in.outputPath = (dir / "goerlitz.REG").string();
        in.stationName = "Goerlitz";
        RainConversionReport report;
        std::string error;
        // If the conversion fails, the exception leaves the static uninitialized, so a later call
        // tries the conversion again.
        if (!ConvertDwdRainSeries(in, report, error))
            throw std::runtime_error(error);
        return in.outputPath;
    }();
    return path;
}

// Catchment parameters with one area item.
inline TKEZParameters CatchmentParameters(double areaHa, int pavedPercent, double inhabitants,
                                          double infiltration) {
    TKEZParameters p;
    p.Areas = {TAE::Make("Fläche", areaHa, pavedPercent, 0.9, 2)};
    p.ED = inhabitants;
    p.QF = infiltration;
    p.TF = 10.0;
    return p;
}

} // namespace quelmo::testing
