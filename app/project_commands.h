#pragma once

#include "core/date_time.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace quelmo {

// What every project command of the runner takes: the project file and the parameter changes
// for this call only ("RUB 1.V=1200").
struct ProjectOptions {
    std::string project;
    std::vector<std::string> overrides;
};

// A balance period as the user wrote it: a year ("2010"; as an end, the whole year) or a date
// with optional time ("01.05.2010", "31.12.2019 12:00"; as an end, that instant).
struct PeriodOptions {
    std::string from;
    std::string to;
};

struct RunOptions {
    ProjectOptions project;
    PeriodOptions period;
    std::string reportCsv; // the report rows as "Bezeichnung;Wert;Bemerkung", when given
    // The result set (".SIM" file) to write with its manifest, when given; with xlsx also every
    // table as a sheet of base + ".xlsx" beside it.
    std::string resultSet;
    bool xlsx = false;
};

// Each returns the process exit code and writes its diagnostics to err in German.
// "check": the pre-run checks; 1 when a row says "Fehler!" or "Fehler" or the project fails.
int CheckProject(const ProjectOptions& options, const PeriodOptions& period, std::ostream& out,
                 std::ostream& err);
// "summary": the static summary of every element with its notes, as a table or as CSV.
int SummarizeProject(const ProjectOptions& options, bool csv, std::ostream& out, std::ostream& err);
// "run": the long-term simulation with progress on stderr, messages, report and balance; the
// result set with its manifest (program version, SHA-256 of the project and rain files,
// parameter changes, period, step) when asked.
int RunProject(const RunOptions& options, std::ostream& out, std::ostream& err);
// "export": the tab-separated parameter export into a file.
int ExportProject(const ProjectOptions& options, const std::string& file, std::ostream& out,
                  std::ostream& err);

// "render": the schematic as a picture, its format by the file's extension (.png, .svg, .pdf,
// .bmp, .emf); a runner built without Qt says it cannot.
int RenderProject(const ProjectOptions& options, const std::string& file, std::ostream& out,
                  std::ostream& err);

// Reads a period bound; false with a German reason.
bool ParsePeriodBound(const std::string& text, bool end, DateTime& value, std::string& error);

} // namespace quelmo
