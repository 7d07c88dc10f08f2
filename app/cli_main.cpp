#include "core/rain_series_converter.h"
#include "core/rain_series_file.h"

#include "core/date_format.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

namespace {

int ConvertRain(const quelmo::RainConversionInput& input) {
    quelmo::RainConversionReport report;
    std::string error;
    if (!quelmo::ConvertDwdRainSeries(input, report, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    using quelmo::DateTimeToStr;
    std::cout << "Regendatei geschrieben: " << input.outputPath << "\n"
              << "Reihenbeginn: " << DateTimeToStr(report.seriesStart) << "\n"
              << "Reihenende:   " << DateTimeToStr(report.seriesEnd) << "\n"
              << "Regenstunden: " << report.dataLines
              << ", Intervalle mit Regen: " << report.wetSteps << "\n"
              << "Fehlperioden: " << report.gaps.size()
              << ", fehlende Intervalle: " << report.missingSteps << "\n";
    for (const auto& gap : report.gaps)
        std::cout << "  " << DateTimeToStr(gap.first) << " bis "
                  << DateTimeToStr(gap.last) << " (" << gap.steps << " Intervalle)\n";
    std::cout << "Jahressummen [mm]:\n";
    char line[64];
    for (const auto& total : report.yearTotals) {
        std::snprintf(line, sizeof line, "  %d %10.3f\n", total.year, total.depthMm);
        std::cout << line;
    }
    return 0;
}

} // namespace

// Command-line runner over the engine.
int main(int argc, char** argv) {
    CLI::App app{"Fenwa Quelmo21 - Langzeitsimulation ohne Fenster"};
    app.require_subcommand(1);
    auto* example = app.add_subcommand("example", "Beispielsimulation rechnen");
    example->callback([] { std::cout << "Fenwa Quelmo21: Beispielsimulation folgt.\n"; });

    quelmo::RainConversionInput rain;
    rain.stationName = "Goerlitz";
    int exitCode = 0;
    auto* convert = app.add_subcommand(
        "convert-rain", "DWD-5-Minuten-Regenreihe (CSV) in eine Regendatei umwandeln");
    convert->add_option("--nonzero", rain.nonzeroCsvPath, "CSV der Intervalle mit Regen")
        ->required();
    convert->add_option("--missing", rain.missingCsvPath, "CSV der Fehlperioden")->required();
    convert->add_option("--out", rain.outputPath, "zu schreibende Regendatei (*.REG)")->required();
    convert->add_option("--station-number", rain.stationNumber, "Stationsnummer")
        ->capture_default_str();
    convert->add_option("--station-name", rain.stationName, "Stationsname")->capture_default_str();
    convert->callback([&] { exitCode = ConvertRain(rain); });

    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
