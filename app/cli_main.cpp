#include "app/console_output.h"
#include "app/example_project.h"
#include "app/progress_bar.h"
#include "core/date_format.h"
#include "core/rain_series_converter.h"
#include "core/simulation.h"
#include "schematic/network_builder.h"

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
        std::cout << "  " << DateTimeToStr(gap.first) << " bis " << DateTimeToStr(gap.last) << " ("
                  << gap.steps << " Intervalle)\n";
    std::cout << "Jahressummen [mm]:\n";
    char line[64];
    for (const auto& total : report.yearTotals) {
        std::snprintf(line, sizeof line, "  %d %10.3f\n", total.year, total.depthMm);
        std::cout << line;
    }
    return 0;
}

struct ExampleOptions {
    int firstYear = 2010;
    int lastYear = 2019;
    std::string nonzeroCsv =
        QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_nonzero.csv";
    std::string missingCsv =
        QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_missing.csv";
    std::string rainFile = "goerlitz.REG";
};

int RunExample(const ExampleOptions& options) {
    using namespace quelmo;
    RainConversionInput rain;
    rain.nonzeroCsvPath = options.nonzeroCsv;
    rain.missingCsvPath = options.missingCsv;
    rain.outputPath = options.rainFile;
    rain.stationName = "Goerlitz";
    RainConversionReport converted;
    std::string error;
    if (!ConvertDwdRainSeries(rain, converted, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    TCadModel model;
    NetworkBuilder net(model);
    BuildExampleNetwork(net, options.rainFile);
    SummarizeNetwork(net.Root());

    ConsoleOutput output(std::cout);
    const DateTime from = ComposeDateTime(options.firstYear, 1, 1);
    const DateTime to = ComposeDateTime(options.lastYear + 1, 1, 1);
    ProgressBar progress(from, to);
    output.SetProgress(&progress);
    TSimulation run(net.Root(), output, &progress);
    std::cout << "Fenwa Quelmo21 - Beispiel: Langzeitsimulation " << options.firstYear << " bis "
              << options.lastYear << ", Regenreihe Görlitz (Deutscher Wetterdienst)\n";
    if (options.firstYear < 1900 || options.lastYear > 9998) {
        std::cerr << "Jahre zwischen 1900 und 9998 angeben\n";
        return 1;
    }
    const auto outcome = run.Run(from, 0.0, to, 0.0);
    progress.Finish();
    std::cout << "Ereignisse: " << output.Events() << "\n";
    return outcome == TSimulation::Outcome::Finished ? 0 : 1;
}

} // namespace

// Command-line runner over the engine.
int main(int argc, char** argv) {
    CLI::App app{"Fenwa Quelmo21 - Langzeitsimulation ohne Fenster"};
    app.require_subcommand(1);
    ExampleOptions exampleOptions;
    int exitCode = 0;
    auto* example = app.add_subcommand("example", "Beispielsimulation rechnen");
    example->add_option("--from", exampleOptions.firstYear, "erstes Jahr")->capture_default_str();
    example->add_option("--to", exampleOptions.lastYear, "letztes Jahr")->capture_default_str();
    example->add_option("--rain-file", exampleOptions.rainFile, "umgewandelte Regendatei")
        ->capture_default_str();
    example->callback([&] { exitCode = RunExample(exampleOptions); });

    quelmo::RainConversionInput rain;
    rain.stationName = "Goerlitz";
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
