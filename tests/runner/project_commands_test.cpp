/*
 * Tests the command-line project commands on the example project saved beside an imported rain
 * series. ExampleProjectFolder's SetUp imports a two-step series into projekt and then saves the
 * example there as Beispielstadt. Options and ReportOf turn a project path into a one-week run and
 * return its report CSV as text. Most tests compare such report texts between runs to show that
 * relocation, save-as, repeated runs, overrides and concurrent runs leave the result as it was.
 * ProjectCommandErrors spoils one input per case and expects exit code 1 with a fragment of the
 * error text; further tests cover summary, check and render.
 */
#include "app/example_project.h"
#include "app/project_commands.h"
#include "app/rain_import_command.h"
#include "core/sha256.h"
#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"

#include "scratch_folder.h"

#include <sstream>
#include <string>
#include <thread>

namespace quelmo {
namespace {

// The example project beside a rain series of 2019 with two wet steps, as the build lays it out.
class ExampleProjectFolder : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // Both the rain file and the project are written into projekt, so the folder is made
        // first.
        std::filesystem::create_directories(folder_ / "projekt");
        RainImportOptions rain;
        // Two wet steps five minutes apart on 3 June, 6.000 and 9.500 mm, inside the run period.
        rain.conversion.nonzeroCsvPath = Write("nonzero.csv", "time_utc,depth_mm\n"
                                                              "2019-06-03 12:05,6.000\n"
                                                              "2019-06-03 12:10,9.500\n");
        rain.conversion.missingCsvPath =
            Write("missing.csv", "first_missing_utc,last_missing_utc,steps\n");
        // Later tests refer to this file as projekt/goerlitz_5min.REG.
        rain.conversion.outputPath = Path("projekt/" + std::string(kExampleRainName));
        rain.conversion.stationName = "Goerlitz";
        std::ostringstream out, err;
        ASSERT_EQ(RunRainImport(rain, out, err), 0) << err.str();
        std::string error;
        // The path is given without extension; Project() reads the result back as
        // Beispielstadt.Q21.
        ASSERT_TRUE(SaveExampleProject(Path("projekt/Beispielstadt"), error)) << error;
    }

    RunOptions Options(const std::string& project) const {
        RunOptions options;
        options.project.project = project;
        // Day strings in dd.mm.yyyy form, one week from 1 to 8 June 2019.
        options.period = {"01.06.2019", "08.06.2019"};
        return options;
    }

    // The report of a run as its CSV text; the exit code must be 0.
    std::string ReportOf(RunOptions options, const std::string& csvName) const {
        // options is a copy, so setting the CSV path leaves the caller's options unchanged.
        options.reportCsv = Path(csvName);
        std::ostringstream out, err;
        // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions that return
        // void.
        EXPECT_EQ(RunProject(options, out, err), 0) << err.str();
        return ReadAll(Path(csvName));
    }

    std::string Project() const { return Path("projekt/Beispielstadt.Q21"); }
};

TEST_F(ExampleProjectFolder, AProjectFolderRunsTheSameAfterItWasCopiedElsewhere) {
    const std::string original = ReportOf(Options(Project()), "a.csv");
    // Makes sure the report holds rain data, so two empty reports cannot pass the later equality.
    ASSERT_NE(original.find("Brutto-Niederschlag"), std::string::npos) << original;

    std::filesystem::create_directories(folder_ / "kopie");
    // The copy lands one folder deeper, and the original is removed next, so the copied project
    // can reach nothing in projekt.
    std::filesystem::copy(folder_ / "projekt", folder_ / "kopie" / "tiefer",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(folder_ / "projekt");
    EXPECT_EQ(ReportOf(Options(Path("kopie/tiefer/Beispielstadt.Q21")), "b.csv"), original);
}

// Saving under another folder keeps every gauge on its file: relative where the file lies below
// the new folder, absolute otherwise.
TEST_F(ExampleProjectFolder, SaveAsIntoAnotherFolderKeepsTheRunWorking) {
    const std::string original = ReportOf(Options(Project()), "a.csv");
    TDataModule1 tables;
    std::string error;
    // Opened from the path without extension; a failed open gives a falsy model and fills error.
    auto model = OpenProjectFile(tables, Path("projekt/Beispielstadt"), error);
    ASSERT_TRUE(model) << error;
    std::filesystem::create_directories(folder_ / "anderswo");
    // The model's Name decides where SaveProjectFile writes.
    model->Name = Path("anderswo/Variante");
    ASSERT_TRUE(SaveProjectFile(*model, error)) << error;
    // anderswo is not above projekt, so the saved project names the rain file by its full path.
    EXPECT_NE(ReadAll(Path("anderswo/Variante.Q21")).find(Path("projekt/goerlitz_5min.REG")),
              std::string::npos);
    EXPECT_EQ(ReportOf(Options(Path("anderswo/Variante.Q21")), "b.csv"), original);

    // Back beside the series, the name is relative again.
    model->Name = Path("projekt/Kopie");
    ASSERT_TRUE(SaveProjectFile(*model, error)) << error;
    const std::string copy = ReadAll(Path("projekt/Kopie.Q21"));
    // Neither the full path nor anything but the quoted bare file name may remain.
    EXPECT_EQ(copy.find(Path("projekt/goerlitz_5min.REG")), std::string::npos);
    EXPECT_NE(copy.find(std::string("\"") + kExampleRainName + "\""), std::string::npos);
    EXPECT_EQ(ReportOf(Options(Path("projekt/Kopie.Q21")), "c.csv"), original);
}

// Two runs with the same override and the workbook switched on, each into its own folder, are
// compared file by file.
TEST_F(ExampleProjectFolder, TheSameInputGivesTheSameResultFiles) {
    namespace fs = std::filesystem;
    for (const char* folder : {"erster", "zweiter"}) {
        fs::create_directories(folder_ / folder);
        RunOptions options = Options(Project());
        // An override has the form element name, dot, field, equals sign, value.
        options.project.overrides = {"RÜB Mühlberg.V=900"};
        // The result files are named after Lauf, as the reads below show.
        options.resultSet = Path(std::string(folder) + "/Lauf.SIM");
        options.xlsx = true;
        std::ostringstream out, err;
        ASSERT_EQ(RunProject(options, out, err), 0) << err.str();
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder_ / "erster")) {
        const fs::path twin = folder_ / "zweiter" / entry.path().filename();
        SCOPED_TRACE(entry.path().filename().string());
        // Every file of the first run must have a twin of the same name in the second.
        ASSERT_TRUE(fs::exists(twin));
        // The workbook's zip records carry the time of writing; its content is checked elsewhere.
        if (entry.path().extension() != ".xlsx") {
            EXPECT_EQ(ReadAll(entry.path().string()), ReadAll(twin.string()));
        }
        ++files;
    }
    EXPECT_GE(files, 36); // every table, the manifest and the workbook
    // The computing time would differ from run to run: its row is kept without the value.
    EXPECT_NE(ReadAll(Path("erster/Lauf_CDSReport.sim")).find(R"(S1="Rechenzeit" S2="")"),
              std::string::npos);
    // The river assessment ran: both discharge points have their evaluation row.
    const std::string evaluation = ReadAll(Path("erster/Lauf_CDSHDAuswertung.xml"));
    for (const char* point : {"Weidenbach oberhalb", "Weidenbach unterhalb"})
        EXPECT_NE(evaluation.find(point), std::string::npos) << point;

    // The manifest's lines are tab-separated; each expected line is looked for as a whole.
    const std::string manifest = ReadAll(Path("erster/Lauf_Manifest.txt"));
    std::string projectHash, error;
    // The hash is taken from the project file now, so the manifest must name the same unchanged
    // file.
    ASSERT_TRUE(Sha256OfFile(Project(), projectHash, error)) << error;
    for (const std::string& line :
         {"Projekt\t" + Project() + "\tSHA-256 " + projectHash,
          std::string("Änderung\tRÜB Mühlberg.V=900"),
          std::string("Bilanzierungsbeginn\t01.06.2019 00:00"),
          std::string("Bilanzierungsende\t08.06.2019 00:00"),
          std::string("Regendatei\tRegenschreiber Görlitz\t") + Path("projekt/goerlitz_5min.REG")})
        EXPECT_NE(manifest.find(line), std::string::npos) << line << "\n" << manifest;
}

TEST_F(ExampleProjectFolder, AParameterChangeActsForThatCallOnly) {
    // The project's text is read before any run, to prove afterwards that the override was never
    // saved.
    const std::string file = ReadAll(Project());
    const std::string plain = ReportOf(Options(Project()), "a.csv");
    RunOptions changed = Options(Project());
    changed.project.overrides = {"Gewerbe Am Bahnhof.QF=40"};
    EXPECT_NE(ReportOf(changed, "b.csv"), plain);
    EXPECT_EQ(ReadAll(Project()), file);
}

// Two different projects at the same time in one process give what each gives alone.
TEST_F(ExampleProjectFolder, TwoRunsInOneProcessAreIndependent) {
    RunOptions a = Options(Project());
    RunOptions b = Options(Project());
    b.project.overrides = {"RÜB Mühlberg.V=100", "Gewerbe Am Bahnhof.QF=40"};
    const std::string aloneA = ReportOf(a, "a.csv");
    const std::string aloneB = ReportOf(b, "b.csv");
    // The two reports must differ, or a run that picked up the other's input could not be noticed.
    ASSERT_NE(aloneA, aloneB);

    std::string togetherA, togetherB;
    // Both threads capture by reference and are joined before the strings are read; each writes
    // its own CSV file.
    std::thread first([&] { togetherA = ReportOf(a, "a2.csv"); });
    std::thread second([&] { togetherB = ReportOf(b, "b2.csv"); });
    first.join();
    second.join();
    EXPECT_EQ(togetherA, aloneA);
    EXPECT_EQ(togetherB, aloneB);
}

// One spoiled input: name becomes the test name suffix, prepare changes the files or the options,
// message must occur in the error stream.
struct BadInput {
    const char* name;
    void (*prepare)(const ExampleProjectFolder&, RunOptions&); // spoils one input
    const char* message;                                       // part of the error text
};

// The prepare functions are free lambdas that cannot reach protected members; this class makes the
// helpers they need public.
class ProjectCommandErrors : public ExampleProjectFolder,
                             public testing::WithParamInterface<BadInput> {
public:
    using ScratchFolder::Path;
    using ScratchFolder::ReadAll;
    using ScratchFolder::Write;
    std::string ProjectPath() const { return Project(); }
};

// Each case changes exactly one thing in an otherwise working setup.
const BadInput kBadInputs[] = {
    {"MissingProjectFile",
     [](const ExampleProjectFolder&, RunOptions& o) { o.project.project += ".weg.Q21"; },
     "Projektdatei nicht gefunden"},
    {"TruncatedProject",
     [](const ExampleProjectFolder& f, RunOptions& o) {
         // The downcast holds because the fixture handed to prepare is always a
         // ProjectCommandErrors.
         const auto& t = static_cast<const ProjectCommandErrors&>(f);
         const std::string text = t.ReadAll(o.project.project);
         // Overwrites the project with its first size / 2 bytes.
         t.Write("projekt/Beispielstadt.Q21", text.substr(0, text.size() / 2));
     },
     "Beispielstadt.Q21"},
    {"RainFileWithBrokenHeader",
     [](const ExampleProjectFolder& f, RunOptions&) {
         const auto& t = static_cast<const ProjectCommandErrors&>(f);
         // Replaces the rain file with two lines that have no valid header.
         t.Write("projekt/goerlitz_5min.REG", "kein Kopf\nnichts\n");
     },
     "Systemaufbau ist fehlerhaft"},
    {"EndBeforeStart",
     [](const ExampleProjectFolder&, RunOptions& o) {
         // Bare years; 2018 as end lies before 2019 as start.
         o.period = {"2019", "2018"};
     },
     "Simulations-Ende <= Simulationsanfang!"},
    {"UnknownComponent",
     [](const ExampleProjectFolder&, RunOptions& o) { o.project.overrides = {"RÜB 99.V=1200"}; },
     "Element \"RÜB 99\" nicht gefunden"},
    {"UnknownField",
     [](const ExampleProjectFolder&, RunOptions& o) {
         o.project.overrides = {"RÜB Mühlberg.Farbe=rot"};
     },
     "Feld \"Farbe\""},
    {"ValueOutOfRange",
     [](const ExampleProjectFolder&, RunOptions& o) {
         // A negative value for V is out of range, and the message names the element and the
         // field.
         o.project.overrides = {"RÜB Mühlberg.V=-5"};
     },
     "RÜB Mühlberg.V"},
    {"LegacyProject",
     [](const ExampleProjectFolder&, RunOptions& o) { o.project.project = "alt.MOD"; }, ".MOD"},
};

TEST_P(ProjectCommandErrors, RunGivesAClearMessageAndExitCodeOne) {
    RunOptions options = Options(ProjectPath());
    // Options are built first, so prepare can change a complete, working set.
    GetParam().prepare(*this, options);
    std::ostringstream out, err;
    EXPECT_EQ(RunProject(options, out, err), 1);
    EXPECT_NE(err.str().find(GetParam().message), std::string::npos) << err.str();
}

// Test names come from the name field and use only letters, as gtest needs.
INSTANTIATE_TEST_SUITE_P(Runner, ProjectCommandErrors, testing::ValuesIn(kBadInputs),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// An older project opens read-only; its repairs are printed before the summary.
TEST(OlderProjects, SummaryOpensAGenerationTwoProjectAndSaysWhatWasRepaired) {
    ProjectOptions options;
    // QUELMO_TEST_DATA_DIR must be defined by the build; the fixture's folder is not used here.
    options.project = std::string(QUELMO_TEST_DATA_DIR) + "/legacy/gen2/Modell.MOD";
    std::ostringstream out, err;
    // false asks for the plain summary; the repair notices go to the error stream, the summary to
    // the output stream.
    ASSERT_EQ(SummarizeProject(options, false, out, err), 0) << err.str();
    EXPECT_NE(err.str().find("Hinweis beim Öffnen:\tGebiet:: umbenannt in \"geschlossenes "
                             "Siedlungsgebiet\""),
              std::string::npos)
        << err.str();
    EXPECT_NE(out.str().find("RÜB 1"), std::string::npos) << out.str();
}

TEST_F(ExampleProjectFolder, CheckPassesTheExampleAndFailsWithoutItsRain) {
    std::ostringstream out, err;
    // The check takes the project with no overrides and a period of the year 2019.
    EXPECT_EQ(CheckProject({Project(), {}}, {"2019", "2019"}, out, err), 0) << err.str();
    std::filesystem::remove(Path("projekt/goerlitz_5min.REG"));
    std::ostringstream out2, err2;
    EXPECT_EQ(CheckProject({Project(), {}}, {"2019", "2019"}, out2, err2), 1);
    // The check reports the missing rain file in its output stream, not in the error stream.
    EXPECT_NE(out2.str().find("Regendatei nicht gefunden: " + Path("projekt/goerlitz_5min.REG")),
              std::string::npos)
        << out2.str();
}

TEST_F(ExampleProjectFolder, SummaryAsCsvHasOneLinePerElementAndTheHeader) {
    std::ostringstream out, err;
    ASSERT_EQ(SummarizeProject({Project(), {}}, true, out, err), 0) << err.str();
    const std::string text = out.str();
    // rfind with position 0 matches only at the start, so the header must be the first text.
    EXPECT_EQ(text.rfind("ELEMENT;FOLGEELEMENT;KLASSE;", 0), 0u) << text.substr(0, 80);
    // Fields are separated by semicolons: element name, then the name of its follower.
    EXPECT_NE(text.find("\nRÜB Mühlberg;Kläranlage Weidenbach;"), std::string::npos);
}

#ifdef QUELMO_WITH_PICTURES
TEST_F(ExampleProjectFolder, RenderWritesTheSchematicInTheFormatOfItsExtension) {
    // Each file must begin with the leading bytes of the format its extension names.
    for (const auto& [name, start] : {std::pair{"schema.png", std::string("\x89PNG")},
                                      std::pair{"schema.svg", std::string("<?xml")},
                                      std::pair{"schema.pdf", std::string("%PDF")}}) {
        SCOPED_TRACE(name);
        std::ostringstream out, err;
        ASSERT_EQ(RenderProject({Project(), {}}, Path(name), out, err), 0) << err.str();
        EXPECT_EQ(ReadAll(Path(name)).substr(0, start.size()), start);
    }
    std::ostringstream out, err;
    // An unknown extension gives exit code 1.
    EXPECT_EQ(RenderProject({Project(), {}}, Path("schema.gif"), out, err), 1);
    EXPECT_NE(err.str().find("Bildformat unbekannt"), std::string::npos);
}
#endif

} // namespace
} // namespace quelmo
