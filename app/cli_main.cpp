#include "app/console_output.h"
#include "app/example_data.h"
#include "app/example_project.h"
#include "app/progress_bar.h"
#include "app/project_commands.h"
#include "app/rain_import_command.h"
#include "core/date_format.h"
#include "core/rain_series_converter.h"
#include "core/simulation.h"
#include "schematic/network_builder.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

struct ExampleOptions {
    int firstYear = 2010;
    int lastYear = 2019;
    std::string rainFile = quelmo::ExampleRainFile();
};

int RunExample(const ExampleOptions& options) {
    using namespace quelmo;
    if (!std::filesystem::is_regular_file(options.rainFile)) {
        std::cerr << "Regendatei nicht gefunden: " << options.rainFile
                  << " (die Beispieldaten entstehen beim Bauen; sonst --rain-file angeben)\n";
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
    example->add_option("--rain-file", exampleOptions.rainFile, "Regendatei im M-Format")
        ->capture_default_str();
    example->callback([&] { exitCode = RunExample(exampleOptions); });

    quelmo::RainImportOptions rainImport;
    rainImport.conversion.stationName = "Goerlitz";
    auto* rain = app.add_subcommand("rain", "Regenreihen");
    rain->require_subcommand(1);
    auto* import = rain->add_subcommand(
        "import", "DWD-5-Minuten-Regenreihe (CSV) in eine Regendatei im M-Format umwandeln");
    auto& conversion = rainImport.conversion;
    import->add_option("--nonzero", conversion.nonzeroCsvPath, "CSV der Intervalle mit Regen")
        ->required();
    import->add_option("--missing", conversion.missingCsvPath, "CSV der Fehlperioden")->required();
    import->add_option("--out", conversion.outputPath, "zu schreibende Regendatei (*.REG)")
        ->required();
    import->add_option("--station-number", conversion.stationNumber, "Stationsnummer")
        ->capture_default_str();
    import->add_option("--station-name", conversion.stationName, "Stationsname")
        ->capture_default_str();
    import->add_flag("--overwrite", rainImport.overwrite, "vorhandene Regendatei ersetzen");
    import->callback([&] { exitCode = RunRainImport(rainImport, std::cout, std::cerr);
});

CLI11_PARSE(app, argc, argv);
return exitCode;
}
