/*
 * Runs the rain import. It refuses an existing target unless overwriting is asked for, converts
 * into a ".tmp" file beside the target, renames that file over the target, and only then prints
 * the conversion report. The rename is the only step that touches the target, so a failed
 * conversion or rename leaves any old file unchanged.
 */
#include "app/rain_import_command.h"

#include "core/date_format.h"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

namespace quelmo {

namespace {

void PrintReport(const RainImportOptions& options, const RainConversionReport& report,
                 std::ostream& out) {
    out << "Regendatei geschrieben: " << options.conversion.outputPath << "\n"
        << "Reihenbeginn: " << DateTimeToStr(report.seriesStart) << "\n"
        << "Reihenende:   " << DateTimeToStr(report.seriesEnd) << "\n"
        << "Regenstunden: " << report.dataLines << ", Intervalle mit Regen: " << report.wetSteps
        << "\n"
        << "Fehlperioden: " << report.gaps.size()
        << ", fehlende Intervalle: " << report.missingSteps << "\n";
    for (const auto& gap : report.gaps)
        out << "  " << DateTimeToStr(gap.first) << " bis " << DateTimeToStr(gap.last) << " ("
            << gap.steps << " Intervalle)\n";
    out << "Jahressummen [mm]:\n";
    // snprintf truncates instead of overrunning if a year total ever printed wider than the
    // buffer.
    char line[64];
    for (const auto& total : report.yearTotals) {
        std::snprintf(line, sizeof line, "  %d %10.3f\n", total.year, total.depthMm);
        out << line;
    }
}

} // namespace

int RunRainImport(const RainImportOptions& options, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    const fs::path target = options.conversion.outputPath;
    std::error_code ec;
    // The error_code overload does not throw; when the target cannot be checked it counts as
    // absent and the import goes on.
    if (!options.overwrite && fs::exists(target, ec)) {
        err << "Die Regendatei gibt es schon: " << target.string()
            << " (--overwrite ersetzt sie)\n";
        return 1;
    }
    RainConversionInput conversion = options.conversion;
    fs::path temporary = target;
    temporary += ".tmp";
    // The converter writes to the target name plus ".tmp", for example rain.txt becomes
    // rain.txt.tmp.
    conversion.outputPath = temporary.string();
    RainConversionReport report;
    std::string error;
    if (!ConvertDwdRainSeries(conversion, report, error)) {
        // A partly written temporary file is dropped; the converter's own error is what gets
        // reported.
        fs::remove(temporary, ec);
        err << error << "\n";
        return 1;
    }
    // Only a completed conversion reaches this rename, so the target is replaced only by a whole
    // file.
    fs::rename(temporary, target, ec);
    if (ec) {
        // The temporary file is removed so no ".tmp" stays beside the target after a failed
        // rename.
        fs::remove(temporary, ec);
        err << "Regendatei kann nicht geschrieben werden: " << target.string() << " ("
            << ec.message() << ")\n";
        return 1;
    }
    // The report comes only once the file is in place, so its first line names the final path.
    PrintReport(options, report, out);
    return 0;
}

} // namespace quelmo
