/*
 * Parses the command line with CLI11 into exactly one subcommand and runs the engine function
 * behind it, handing that function's result back as the process exit code. Parsing fills shared
 * option objects (project, period, runOptions and the rest), and the subcommand callbacks read
 * them afterwards. The helpers addProject and addPeriod bind the same options to several
 * subcommands. Whichever subcommand is named fills those objects, and its callback uses them.
 */
#include "app/example_data.h"
#include "app/example_project.h"
#include "app/project_commands.h"
#include "app/rain_import_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

// Command-line runner over the engine.
int main(int argc, char** argv) {
    using namespace quelmo;
    CLI::App app{"Fenwa Quelmo21 - Langzeitsimulation ohne Fenster"};
    // require_subcommand(1) demands exactly one subcommand, so a bare call or two subcommands at
    // once end in a CLI11 parse error, not in a run.
    app.require_subcommand(1);
    // Stays 0 unless a callback stores the result of its engine call; a parse error never gets
    // this far, because CLI11_PARSE returns first.
    int exitCode = 0;

    ProjectOptions project;
    // The default balance period is the years 2010 to 2019. capture_default_str shows these two
    // values in the help text of every subcommand that gets the period options.
    PeriodOptions period{"2010", "2019"};
    // Each subcommand that takes a project binds its positional file and its --set overrides to
    // the one shared ProjectOptions. Only the subcommand that was named fills it, so callbacks can
    // read it without checking which subcommand it came from.
    auto addProject = [&](CLI::App* command) {
        command->add_option("project", project.project, "Projektdatei (*.Q21)")->required();
        command->add_option("--set", project.overrides,
                            "Parameter nur für diesen Aufruf ändern: \"Element.Feld=Wert\"");
    };
    auto addPeriod = [&](CLI::App* command) {
        command->add_option("--from", period.from, "Bilanzierungsbeginn: Jahr oder TT.MM.JJJJ")
            ->capture_default_str();
        command
            ->add_option("--to", period.to,
                         "Bilanzierungsende: Jahr (einschließlich) oder TT.MM.JJJJ [hh:mm]")
            ->capture_default_str();
    };

    auto* check = app.add_subcommand("check", "Prüfungen vor dem Simulationslauf");
    addProject(check);
    addPeriod(check);
    // CLI11 runs the callbacks only after the whole command line is parsed, so project and period
    // already hold their final values here.
    check->callback([&] { exitCode = CheckProject(project, period, std::cout, std::cerr); });

    bool csv = false;
    auto* summary = app.add_subcommand("summary", "statische Zusammenfassung aller Elemente");
    addProject(summary);
    summary->add_flag("--csv", csv, "als CSV (Semikolon) ausgeben");
    summary->callback([&] { exitCode = SummarizeProject(project, csv, std::cout, std::cerr); });

    RunOptions runOptions;
    auto* run = app.add_subcommand("run", "Langzeitsimulation eines Projekts");
    addProject(run);
    addPeriod(run);
    run->add_option("--report-csv", runOptions.reportCsv, "Report als CSV-Datei");
    auto* resultSet =
        run->add_option("--out", runOptions.resultSet,
                        "Ergebnisse speichern (*.SIM, eine Datei je Tabelle, mit Manifest)");
    // needs(resultSet) makes CLI11 reject --xlsx unless --out is given as well, because the
    // workbook is written beside the result set.
    run->add_flag("--xlsx", runOptions.xlsx, "dazu alle Tabellen als Excel-Arbeitsmappe")
        ->needs(resultSet);
    run->callback([&] {
        // Project and period are copied in only now, inside the callback, because at the time the
        // options are declared they still hold their defaults.
        runOptions.project = project;
        runOptions.period = period;
        exitCode = RunProject(runOptions, std::cout, std::cerr);
    });

    std::string exportFile;
    auto* exportCommand = app.add_subcommand("export", "Parameterexport (Text mit Tabulatoren)");
    addProject(exportCommand);
    exportCommand->add_option("--out", exportFile, "zu schreibende Datei")->required();
    exportCommand->callback(
        [&] { exitCode = ExportProject(project, exportFile, std::cout, std::cerr); });

    std::string pictureFile;
    auto* render = app.add_subcommand("render", "das Schema als Bild (PNG, SVG, PDF, BMP, EMF)");
    addProject(render);
    render->add_option("--out", pictureFile, "Bilddatei; die Endung wählt das Format")->required();
    render->callback([&] { exitCode = RenderProject(project, pictureFile, std::cout, std::cerr); });

    auto* example = app.add_subcommand(
        "example", "das Beispielprojekt Beispielstadt rechnen (wie run, ohne Projektdatei)");
    addPeriod(example);
    example->add_option("--report-csv", runOptions.reportCsv, "Report als CSV-Datei");
    auto* exampleSet = example->add_option("--out", runOptions.resultSet,
                                           "Ergebnisse speichern (*.SIM, mit Manifest)");
    example->add_flag("--xlsx", runOptions.xlsx, "dazu alle Tabellen als Excel-Arbeitsmappe")
        ->needs(exampleSet);
    example->callback([&] {
        // The example has no project positional; the path is set to the bundled project inside
        // ExampleFolder(), and RunProject then treats it like a normal run.
        runOptions.project.project = ExampleProjectFile();
        runOptions.period = period;
        std::cout << "Fenwa Quelmo21 - Beispielstadt, Regenreihe Görlitz (Deutscher "
                     "Wetterdienst), "
                  << period.from << " bis " << period.to << "\n";
        exitCode = RunProject(runOptions, std::cout, std::cerr);
    });

    std::string exampleBase;
    auto* writeExample = app.add_subcommand(
        "example-project", "das Beispielprojekt als Projektdatei schreiben (für examples/)");
    writeExample->add_option("--out", exampleBase, "Dateiname ohne .Q21")->required();
    writeExample->callback([&] {
        std::string error;
        // SaveExampleProject reports failure through the error string, which is printed only when
        // it returned false; the exit code is then 1.
        exitCode = SaveExampleProject(exampleBase, error) ? 0 : 1;
        if (exitCode)
            std::cerr << error << "\n";
    });

    RainImportOptions rainImport;
    // Set before the option is declared, so capture_default_str shows this station name in the
    // help text as the default.
    rainImport.conversion.stationName = "Goerlitz";
    auto* rain = app.add_subcommand("rain", "Regenreihen");
    // "rain" only groups its subcommands and does nothing by itself, so it requires exactly one of
    // them, which at present can only be "import".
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

// On a parse error, or with --help, CLI11_PARSE returns from main with CLI11's own exit code;
// exitCode is returned only after a successful parse and callback.
CLI11_PARSE(app, argc, argv);
return exitCode;
}
