/*
 * Implements the command-line commands that check, summarize, run, export and render one project.
 * Each command opens the project through OpenedProject, which reads a .Q21 or legacy file, applies
 * the given parameter changes and summarizes. Check and run parse the period and attach the
 * project's pattern lists and folder to a TSimulation. A run counts errors and keeps report rows
 * through RecordingOutput, then may write a report CSV and a result set with its manifest and
 * workbook. Every command returns 0 on success and 1 after writing its reason to err.
 */
#include "app/project_commands.h"

#include "app/console_output.h"
#include "app/progress_bar.h"
#include "app/tee_output.h"
#include "core/date_format.h"
#include "core/rain_gauge.h"
#include "core/sha256.h"
#include "core/simulation.h"
#include "results/file_replacement.h"
#include "results/result_set_files.h"
#include "results/result_tables.h"
#include "results/table_export.h"
#include "store/legacy_import.h"
#include "store/parameter_override.h"
#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"
#include "store/table_value.h"
#include "store/text_encoding.h"
#include "verification/summary_export.h"
#include "water/receiving_water_assessment.h"

#ifdef QUELMO_WITH_PICTURES
#include "schematic/painter/drawing_picture.h"
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

namespace quelmo {

namespace {

// The extension is folded to upper case, so "x.q21" and "x.Q21" are both accepted.
std::string UpperExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// A project opened for one command, with the call's parameter changes applied and summarised.
class OpenedProject {
public:
    bool Open(const ProjectOptions& options, std::ostream& err) {
        namespace fs = std::filesystem;
        const fs::path path = options.project;
        const std::string ext = UpperExtension(path);
        const std::optional<LegacyGeneration> legacy = LegacyGenerationOf(path.string());
        // A file passes when it has a legacy generation or the extension .Q21; the file must also
        // exist as a regular file.
        if (!legacy && ext != ".Q21") {
            err << "Ungültige Dateibezeichnung: " << path.string()
                << " (erwartet wird *.Q21, *.MOD oder *.TRE)\n";
            return false;
        }
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            err << "Projektdatei nicht gefunden: " << path.string() << "\n";
            return false;
        }
        // The absolute path gives the folder used for rain files and the full name hashed in the
        // manifest. The extension is then dropped because the readers take the base name.
        fs::path base = fs::absolute(path, ec);
        folder_ = base.parent_path().string();
        file_ = base.string();
        base.replace_extension();
        std::string error;
        model_ = legacy ? OpenLegacyProject(tables_, base.string(), *legacy, error)
                        : OpenProjectFile(tables_, base.string(), error);
        if (!model_) {
            if (legacy) {
                // Carriage returns in a legacy error become spaces, so the message stays on one
                // console line.
                std::replace(error.begin(), error.end(), '\r', ' ');
                error += " (" + path.string() + ")";
            }
            err << error << "\n";
            return false;
        }
        for (const std::string& message : model_->LoadMessages)
            err << "Hinweis beim Öffnen:" << message << "\n";
        // The changes are parsed and applied in the given order; the first one that fails stops
        // the open with its error.
        for (const std::string& text : options.overrides) {
            const auto change = ParseParameterOverride(text, error);
            if (!change || !ApplyParameterOverride(*model_, *change, error)) {
                err << error << "\n";
                return false;
            }
        }
        // The summary comes after the changes, so derived values reflect them.
        model_->Summarize();
        return true;
    }

    TM3Model& Model() { return *model_; }
    const std::string& File() const { return file_; }

    // A run on the project's own pattern lists.
    void Attach(TSimulation& run) const {
        run.SewagePatterns = &model_->SewagePatterns;
        run.InfiltrationPatterns = &model_->InfiltrationPatterns;
        run.ProjectFolder = folder_;
    }

private:
    // Each OpenedProject has its own project tables; model_ is declared after tables_ and is
    // therefore destroyed first.
    TDataModule1 tables_;
    std::unique_ptr<TM3Model> model_;
    std::string folder_;
    std::string file_;
};

bool ParsePeriod(const PeriodOptions& period, DateTime& from, DateTime& to, std::ostream& err) {
    std::string error;
    // from is read as a start bound and to as an end bound, so a bare year means 1 January of that
    // year for from and 1 January of the next year for to.
    if (!ParsePeriodBound(period.from, false, from, error) ||
        !ParsePeriodBound(period.to, true, to, error)) {
        err << error << "\n";
        return false;
    }
    // Equal bounds are refused as well.
    if (to <= from) {
        err << "Simulations-Ende <= Simulationsanfang! (" << period.from << " bis " << period.to
            << ")\n";
        return false;
    }
    return true;
}

// Splits a day count into the whole day and the time of day the run takes apart.
DateTime DayOf(DateTime t) {
    // For a value of 45000.75 days, DayOf gives 45000 and TimeOf gives 0.75.
    return DateTime(DateOf(t));
}
DateTime TimeOf(DateTime t) {
    return t - DayOf(t);
}

// Console output that also keeps what the commands evaluate afterwards.
class RecordingOutput : public ConsoleOutput {
public:
    using ConsoleOutput::ConsoleOutput;
    void Message(MessageKind kind, std::string_view subject, std::string_view text) override {
        // Every message is still printed; only error kinds are counted, and CheckProject fails on
        // any.
        errors_ += IsErrorKind(kind) ? 1 : 0;
        ConsoleOutput::Message(kind, subject, text);
    }
    void Report(std::string_view s1, std::string_view s2, std::string_view s3) override {
        // Rows are copied, because the views passed in need not outlive the call.
        report_.push_back({std::string(s1), std::string(s2), std::string(s3)});
        ConsoleOutput::Report(s1, s2, s3);
    }
    int Errors() const { return errors_; }
    const std::vector<std::array<std::string, 3>>& ReportRows() const { return report_; }

private:
    int errors_ = 0;
    std::vector<std::array<std::string, 3>> report_;
};

std::string CsvField(const std::string& text) {
    // A field is quoted only when it holds a semicolon, a quote or a line feed. Inner quotes are
    // doubled, so a"b becomes "a""b".
    if (text.find_first_of(";\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::string::size_type at = 0;
    // Empty cells between tabs are kept, but an empty cell after a final tab is dropped.
    // "a\t\tb\t" gives a, an empty cell and b, and an empty line gives no cells.
    while (at <= line.size()) {
        const auto tab = line.find('\t', at);
        if (tab == std::string::npos) {
            if (at < line.size())
                cells.push_back(line.substr(at));
            break;
        }
        cells.push_back(line.substr(at, tab - at));
        at = tab + 1;
    }
    return cells;
}

bool WriteReportCsv(const std::string& file, const RecordingOutput& output, std::ostream& err) {
    // Binary mode writes the line feeds as they are on every platform.
    std::ofstream csv(file, std::ios::binary | std::ios::trunc);
    csv << "Bezeichnung;Wert;Bemerkung\n";
    for (const auto& row : output.ReportRows())
        csv << CsvField(row[0]) << ";" << CsvField(row[1]) << ";" << CsvField(row[2]) << "\n";
    csv.flush();
    // One check after the flush catches a failed open as well as a failed write.
    if (!csv) {
        err << "Datei kann nicht geschrieben werden: " << file << "\n";
        return false;
    }
    return true;
}

// What a result set was computed from, so that a review can tell whether it can be reproduced:
// the same project, rain, changes and period give the same files.
bool WriteManifest(const std::filesystem::path& file, const RunOptions& options,
                   const OpenedProject& project, const TSimulation& run, std::ostream& err) {
    std::string text = "Programm\tFenwa Quelmo21 " QUELMO_VERSION "\n";
    std::string hex, error;
    const std::string& projectFile = project.File();
    // A project file that cannot be hashed stops the manifest before anything is written.
    if (!Sha256OfFile(projectFile, hex, error)) {
        err << error << "\n";
        return false;
    }
    text += "Projekt\t" + projectFile + "\tSHA-256 " + hex + "\n";
    for (const TREG* gauge : run.Gauges) {
        // Each gauge's rain file is resolved against the project folder and recorded and hashed
        // under that resolved name.
        const std::string rain = gauge->ResolvedFileName(run.ProjectFolder);
        if (!Sha256OfFile(rain, hex, error)) {
            err << error << "\n";
            return false;
        }
        text += "Regendatei\t" + gauge->Name() + "\t" + rain + "\tSHA-256 " + hex + "\n";
    }
    for (const std::string& change : options.project.overrides)
        text += "Änderung\t" + change + "\n";
    text += "Bilanzierungsbeginn\t" + FormatDateTime("dd.mm.yyyy hh:nn", run.BalanceStart) + "\n";
    text += "Bilanzierungsende\t" + FormatDateTime("dd.mm.yyyy hh:nn", run.BalanceEnd) + "\n";
    text += "Zeitschritt\t" + std::to_string(run.StepSeconds) + " s\n";
    // UTF-8: the manifest is read by people and tools of today, not by older programs.
    FileReplacement replacement;
    // Reserve, Write and Commit run in turn and stop at the first failure, which leaves its
    // message in error.
    if (!replacement.Reserve(file, error) || !replacement.Write(text, error) ||
        !replacement.Commit(error)) {
        err << error << "\n";
        return false;
    }
    return true;
}

// The computing time is the one report value that differs between runs of the same inputs; the
// console shows it, the saved set keeps its row without the value, so equal inputs give equal
// files.
void BlankComputingTime(TDataModule2& tables) {
    TDataTable& report = tables.CDSReport;
    // Without a Rechenzeit row the report is left unchanged.
    if (!report.Locate("S1", TableValue(std::string_view("Rechenzeit"))))
        return;
    report.Edit();
    report.SetValue(report.FieldIndex("S2"), TableValue(std::string_view("")));
    report.Post();
}

bool WriteResults(const RunOptions& options, TDataModule2& tables, const OpenedProject& project,
                  const TSimulation& run, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    // Blanking comes before saving, so the saved set holds the row with an empty value while the
    // console has already shown it.
    BlankComputingTime(tables);
    const fs::path chosen = options.resultSet;
    const auto base = SaveBaseName(chosen);
    std::string message;
    if (!base || !SaveResultSet(tables, chosen, message)) {
        // Without a base name the chosen file is not taken as a .SIM name; otherwise the save's
        // own message is shown.
        err << (base ? message : "Ergebnisdatei " + chosen.string() + ": erwartet wird *.SIM")
            << "\n";
        return false;
    }
    const fs::path folder = chosen.parent_path();
    // The manifest goes beside the result set and is named from the base that SaveBaseName
    // returned.
    if (!WriteManifest(folder / (*base + "_Manifest.txt"), options, project, run, err))
        return false;
    out << "Ergebnisse gespeichert: " << chosen.string() << "\n";
    // The workbook is written only on request, after the result set and manifest have succeeded.
    if (options.xlsx) {
        const fs::path workbook = folder / (*base + ".xlsx");
        const auto all = tables.Tables();
        if (!ExportTablesToWorkbook(all, workbook, message)) {
            err << message << "\n";
            return false;
        }
        out << "Arbeitsmappe gespeichert: " << workbook.string() << "\n";
    }
    return true;
}

} // namespace

bool ParsePeriodBound(const std::string& text, bool end, DateTime& value, std::string& error) {
    // Up to four digits are read as a year. For an end bound the year is raised by one, so "2020"
    // as the end gives 1 January 2021 and the period covers all of 2020.
    const bool year =
        !text.empty() && text.size() <= 4 && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
    if (year) {
        const int y = std::stoi(text) + (end ? 1 : 0);
        if (y >= 1900 && y <= 9999) {
            value = ComposeDateTime(y, 1, 1);
            return true;
        }
    } else if (const auto date = ParseGermanDateTime(text)) {
        value = *date;
        return true;
    }
    error = "Ungültiger Zeitpunkt \"" + text + "\" (Jahr 1900 bis 9998 oder TT.MM.JJJJ [hh:mm])";
    return false;
}

int CheckProject(const ProjectOptions& options, const PeriodOptions& period, std::ostream& out,
                 std::ostream& err) {
    OpenedProject project;
    DateTime from = 0, to = 0;
    if (!project.Open(options, err) || !ParsePeriod(period, from, to, err))
        return 1;
    RecordingOutput output(out);
    TSimulation run(project.Model().Root(), output);
    project.Attach(run);
    // Start and end are each passed as a whole day plus a time of day.
    const auto outcome = run.Check(DayOf(from), TimeOf(from), DayOf(to), TimeOf(to));
    // Error messages fail the check even when Check itself finished.
    if (outcome != TSimulation::Outcome::Finished || output.Errors() > 0) {
        err << "Der Systemaufbau ist fehlerhaft\n";
        return 1;
    }
    out << "Keine Fehler gefunden\n";
    return 0;
}

int SummarizeProject(const ProjectOptions& options, bool csv, std::ostream& out,
                     std::ostream& err) {
    OpenedProject project;
    if (!project.Open(options, err))
        return 1;
    // The summary arrives as tab-separated lines, one table row each.
    std::istringstream lines(SummaryExport(project.Model().Root()));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(SplitTabs(line));
    if (csv) {
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i)
                out << (i ? ";" : "") << CsvField(row[i]);
            out << "\n";
        }
        return 0;
    }
    std::vector<size_t> widths;
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) {
            // widths grows to the longest row seen, so rows of different lengths still line up
            // column by column.
            widths.resize(std::max(widths.size(), row.size()));
            widths[i] = std::max(widths[i], size_t(Utf8Length(row[i])));
        }
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            out << row[i];
            if (i + 1 < row.size())
                out << std::string(widths[i] - size_t(Utf8Length(row[i])) + 2, ' ');
        }
        out << "\n";
    }
    // The heading Hinweise appears once, before the first element with notes, and not at all when
    // no element has any.
    bool headed = false;
    for (const auto& shape : project.Model().Shapes()) {
        const TElement* element = shape->Element();
        if (!element || element->Notes.empty())
            continue;
        if (!headed)
            out << "\nHinweise\n";
        headed = true;
        for (const std::string& note : element->Notes)
            out << "  " << element->Name() << ": " << note << "\n";
    }
    return 0;
}

int RunProject(const RunOptions& options, std::ostream& out, std::ostream& err) {
    OpenedProject project;
    DateTime from = 0, to = 0;
    if (!project.Open(options.project, err) || !ParsePeriod(options.period, from, to, err))
        return 1;
    RecordingOutput output(out);
    // The bar covers the parsed period and is also given to the output through SetProgress.
    ProgressBar progress(from, to);
    output.SetProgress(&progress);
    TDataModule2 tables;
    // The discharge points are judged against their river's requirements after the run.
    TReceivingWaterAssessment assessment;
    tables.Evaluation = &assessment;
    // The run writes through one object built from the console output and the result tables.
    TeeOutput both(output, tables);
    TSimulation run(project.Model().Root(), both, &progress);
    project.Attach(run);
    const auto outcome = run.Run(DayOf(from), TimeOf(from), DayOf(to), TimeOf(to));
    // The bar line is ended before any error or event count is printed.
    progress.Finish();
    if (outcome == TSimulation::Outcome::ChecksFailed) {
        err << "Der Systemaufbau ist fehlerhaft (siehe die Zeilen \"Fehler!\"); der "
               "Simulationslauf wird abgebrochen\n";
        return 1;
    }
    if (outcome != TSimulation::Outcome::Finished) {
        err << "Die Simulation wurde nicht abgeschlossen\n";
        return 1;
    }
    out << "Ereignisse: " << output.Events() << "\n";
    // The report CSV and the result set are each written only when their option is set. The CSV
    // comes first, and if it fails the result set is skipped.
    if (!options.reportCsv.empty() && !WriteReportCsv(options.reportCsv, output, err))
        return 1;
    if (!options.resultSet.empty() && !WriteResults(options, tables, project, run, out, err))
        return 1;
    return 0;
}

int ExportProject(const ProjectOptions& options, const std::string& file, std::ostream& out,
                  std::ostream& err) {
    OpenedProject project;
    if (!project.Open(options, err))
        return 1;
    std::string error;
    if (!project.Model().ExportParametersToFile(file, error)) {
        err << error << "\n";
        return 1;
    }
    out << "Parameter exportiert: " << file << "\n";
    return 0;
}

int RenderProject(const ProjectOptions& options, const std::string& file, std::ostream& out,
                  std::ostream& err) {
#ifdef QUELMO_WITH_PICTURES
    // The picture format is checked before the project is opened, so an unknown extension fails
    // without reading the project.
    const auto format = PictureFormatOf(file);
    if (!format) {
        err << "Bildformat unbekannt: " << file << " (.png, .svg, .pdf, .bmp oder .emf)\n";
        return 1;
    }
    OpenedProject project;
    if (!project.Open(options, err))
        return 1;
    if (const std::string error = RenderDrawingPicture(project.Model(), file, *format);
        !error.empty()) {
        err << error << "\n";
        return 1;
    }
    out << "Bild geschrieben: " << file << "\n";
    return 0;
#else
    (void)options;
    (void)file;
    (void)out;
    // Without picture support, the other arguments are unused and the command always fails.
    err << "Dieses quelmo-run ist ohne Qt gebaut und zeichnet keine Bilder\n";
    return 1;
#endif
}

} // namespace quelmo
