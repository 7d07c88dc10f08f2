/*
 * Saves the result tables of a simulation as a set of files and loads them back. The tests check
 * how base names come from the chosen file, the file layout, byte-identical round trips, and
 * refusal of damaged sets while the earlier tables stay as they were. They also check loading of
 * older column layouts by name, refusal of wrong extensions, and that a failed save leaves
 * existing files untouched. The SavedSet fixture runs March 2015, with its storm, once per suite,
 * and gives each test a subfolder named after the test under the network's temporary directory.
 */
#include "every_kind_network.h"
#include "results/result_set_files.h"
#include "store/xml_data_packet.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace quelmo {
namespace {

using testing::EveryKindNetwork;
using testing::OnlyRow;

namespace fs = std::filesystem;

// Reads the whole file unchanged; a missing file gives an empty string.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, so cut or rewritten files hold only the given bytes.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Lists only the direct entries of the folder, by name.
std::set<std::string> FileNames(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// When saveBase is nullptr, both save and load refuse the name.
struct BaseNameCase {
    const char* chosen;
    const char* saveBase; // nullptr: refused
    const char* loadBase;
};

TEST(ResultSetNames, BaseNamesFromTheChosenFile) {
    const BaseNameCase cases[] = {
        {"/d/Projekt.SIM", "Projekt", "Projekt"},
        {"/d/Projekt_CDSReport.sim", "Projekt", "Projekt"},
        {"/d/mein_Projekt_CDSReport.Sim", "mein_Projekt", "mein_Projekt"},
        // Only a "_CDSReport" after the first character is cut.
        {"/d/_CDSReport.SIM", "_CDSReport", ""},
        {"/d/Projekt.xml", nullptr, nullptr},
        {"/d/Projekt", nullptr, nullptr},
    };
    // Extensions are matched without regard to case. The load name drops a trailing "_CDSReport"
    // from the stem, except when it starts at the first character: "_CDSReport.SIM" saves as
    // "_CDSReport" but loads as "".
    for (const BaseNameCase& c : cases) {
        SCOPED_TRACE(c.chosen);
        const auto save = SaveBaseName(c.chosen);
        const auto load = LoadBaseName(c.chosen);
        ASSERT_EQ(save.has_value(), c.saveBase != nullptr);
        ASSERT_EQ(load.has_value(), c.loadBase != nullptr);
        // The load base is compared only for names that the save accepts; in these cases the load
        // accepts the same names.
        if (save) {
            EXPECT_EQ(*save, c.saveBase);
            EXPECT_EQ(*load, c.loadBase);
        }
    }
}

// The tables of a month with a storm, and a folder for each test.
class SavedSet : public ::testing::Test {
protected:
    // One month is enough for a storm and animation rows. The simulation is local, while its
    // tables stay for the suite.
    static void SetUpTestSuite() {
        network = std::make_unique<EveryKindNetwork>("quelmo_sets_");
        tables = std::make_unique<TDataModule2>();
        TSimulation sim(network->net.Root(), *tables);
        ASSERT_EQ(sim.Run(ComposeDateTime(2015, 3, 1), 0.0, ComposeDateTime(2015, 4, 1), 0.0,
                          network->gauge->Element()),
                  TSimulation::Outcome::Finished);
    }
    static void TearDownTestSuite() {
        tables.reset();
        network.reset();
    }
    void SetUp() override {
        // Each test writes into a folder of its own, so no test sees another's files.
        dir = network->dir / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Saves the run's tables as dir/name and returns the report file.
    fs::path Save(const std::string& name = "A.SIM") {
        std::string message;
        // SaveResultSet takes the path of the report file; the other tables go beside it.
        EXPECT_TRUE(SaveResultSet(*tables, dir / name, message)) << message;
        // "A.SIM" gives "A_CDSReport.sim": the stem, the suffix and a lower-case extension.
        return dir / (fs::path(name).stem().string() + "_CDSReport.sim");
    }

    static std::unique_ptr<EveryKindNetwork> network;
    static std::unique_ptr<TDataModule2> tables;
    fs::path dir;
};
std::unique_ptr<EveryKindNetwork> SavedSet::network;
std::unique_ptr<TDataModule2> SavedSet::tables;

TEST_F(SavedSet, SavingWritesOneFilePerTableAndNothingElse) {
    // A chosen name that already ends in "_CDSReport" gives the base "A", not "A_CDSReport".
    Save("A_CDSReport.SIM");
    std::set<std::string> expected = {"A_CDSReport.sim"};
    for (TDataTable* t : tables->Tables())
        if (t != &tables->CDSReport)
            expected.insert("A_" + t->Name() + ".xml");
    // The report is the .sim file; each of the other 33 tables becomes an XML file of its own.
    EXPECT_EQ(expected.size(), 34u);
    EXPECT_EQ(FileNames(dir), expected);
}

TEST_F(SavedSet, SaveLoadSaveGivesIdenticalFiles) {
    const fs::path report = Save("Projekt.SIM");
    TDataModule2 loaded;
    const ResultSetLoad result = LoadResultSet(loaded, report);
    ASSERT_TRUE(result.loaded) << result.message;
    for (std::size_t i = 0; i < loaded.Tables().size(); ++i)
        EXPECT_EQ(loaded.Tables()[i]->RecordCount(), tables->Tables()[i]->RecordCount())
            << loaded.Tables()[i]->Name();
    // The animation rows must survive the round trip, since the animation object is derived from
    // them.
    EXPECT_GT(loaded.CDSAnimation.RecordCount(), 0);

    // The gauge was animated; its heaviest slot, 5 mm in 5 minutes, gives 1 mm/min.
    ASSERT_TRUE(result.animationObject.has_value());
    EXPECT_EQ(result.animationObject->name, "Regenschreiber");
    EXPECT_EQ(result.animationObject->typeCode, "REG");
    // The heaviest slot of the storm is 5 mm in 5 minutes, which gives 1 mm per minute.
    EXPECT_DOUBLE_EQ(result.animationMaxQ, 1.0);
    EXPECT_EQ(loaded.CDSReport.RecNo(), 1);

    // A second save of the loaded tables into a subfolder; every file must match the first save
    // byte for byte.
    const fs::path again = dir / "again";
    fs::create_directories(again);
    std::string message;
    ASSERT_TRUE(SaveResultSet(loaded, again / "Projekt.SIM", message)) << message;
    for (TDataTable* t : loaded.Tables()) {
        SCOPED_TRACE(t->Name());
        const std::string first = ReadBytes(ResultSetFile(dir, "Projekt", *t));
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == ReadBytes(ResultSetFile(again, "Projekt", *t)));
    }
}

// A set damaged in one file; the previous results must stay.
struct BrokenSet {
    const char* name;
    const char* table; // the file that is damaged
    std::function<void(const fs::path& file, const fs::path& dir)> damage;
};

class BrokenSets : public SavedSet, public ::testing::WithParamInterface<BrokenSet> {};

// Before loading, the target module holds one row in the report and one in CDSSumKEZ. After the
// failed load it must hold exactly these rows and nothing from the damaged set, so a load changes
// either all tables or none.
TEST_P(BrokenSets, GiveTheirMessageAndKeepThePreviousResults) {
    const fs::path report = Save();
    TDataModule2 previous;
    TDataModule2::AppendRow(previous.CDSReport, {"bisher", "Ergebnis"});
    TDataModule2::AppendRow(previous.CDSSumKEZ, {"2014", "Altgebiet"});
    const BrokenSet& c = GetParam();
    // The file to damage is found through the table's name and the base "A" used by Save().
    const fs::path damaged = ResultSetFile(dir, "A", *tables->TableByName(c.table));
    c.damage(damaged, dir);

    const ResultSetLoad result = LoadResultSet(previous, report);
    EXPECT_FALSE(result.loaded);
    EXPECT_NE(result.message.find("Datei " + damaged.string() + " konnte nicht geladen werden"),
              std::string::npos)
        << result.message;
    EXPECT_NE(result.message.find("die bisherigen bleiben erhalten"), std::string::npos);
    EXPECT_FALSE(result.animationObject.has_value());
    for (TDataTable* t : previous.Tables()) {
        const bool marked = t == &previous.CDSReport || t == &previous.CDSSumKEZ;
        EXPECT_EQ(t->RecordCount(), marked ? 1 : 0) << t->Name();
    }
    EXPECT_EQ(OnlyRow(previous.CDSSumKEZ, {{"Jahr", "2014"}}).Text("Element"), "Altgebiet");
}

std::string Cut(const std::string& bytes, std::size_t keep) {
    return bytes.substr(0, keep);
}

const BrokenSet kBrokenSets[] = {
    {"ReportCutInHalf", "CDSReport",
     [](const fs::path& f, const fs::path&) {
         // Keeps the first half of the report file.
         WriteBytes(f, Cut(ReadBytes(f), ReadBytes(f).size() / 2));
     }},
    {"RowsGarbled", "CDSSumKEZ",
     [](const fs::path& f, const fs::path&) {
         std::string bytes = ReadBytes(f);
         // Garbles the first row tag of the packet so that its rows no longer parse.
         bytes.replace(bytes.find("<ROW "), 5, "<R#W ");
         WriteBytes(f, bytes);
     }},
    {"FileMissing", "CDSBilAEO", [](const fs::path& f, const fs::path&) { fs::remove(f); }},
    {"NoDataPacket", "CDSReport",
     [](const fs::path& f, const fs::path&) { WriteBytes(f, "Quelmo-Ergebnisse\r\n"); }},
    // A packet of another table: no column in common.
    {"ForeignTable", "CDSSumA128",
     [](const fs::path& f, const fs::path& d) {
         // Copies the animation packet over the overflow table's file: readable XML, but with no
         // column in common.
         fs::copy_file(d / "A_CDSAnimation.xml", f, fs::copy_options::overwrite_existing);
     }},
    // A text where the table keeps whole numbers.
    {"TextInANumberColumn", "CDSEreignisse",
     [](const fs::path& f, const fs::path&) {
         // A valid packet whose "Nr." column is a text of 8 characters holding "eins", where the
         // target table keeps a whole number.
         TDataTable t("CDSEreignisse");
         t.Schema().AddString("Nr.", 8);
         t.CreateDataSet();
         t.AppendRecord({"eins"});
         std::string error;
         ASSERT_TRUE(WriteDataPacket(t, f, error)) << error;
     }},
};

// The case names become the names of the instantiated tests.
INSTANTIATE_TEST_SUITE_P(ResultSets, BrokenSets, ::testing::ValuesIn(kBrokenSets),
                         [](const ::testing::TestParamInfo<BrokenSet>& param) {
                             return std::string(param.param.name);
                         });

// A file with other columns is loaded column by column by name. Columns present in both are
// filled, columns missing from the file stay null, and the column the table no longer has is
// dropped.
TEST_F(SavedSet, AnOlderFileWithOtherColumnsLoadsByName) {
    const fs::path report = Save();
    // An earlier layout of the overflow balance: no type and no overflow rate, one column
    // that is no longer kept.
    TDataTable old("CDSSumA128");
    TableSchema& s = old.Schema();
    s.AddString("Element", 32);
    s.AddString("Jahr", 32);
    s.AddFloat("QKUE");
    s.AddInteger("n");
    s.AddFloat("Entlastungsdauer");
    old.CreateDataSet();
    // The values follow the column order of the old schema.
    old.AppendRecord({"Becken", "2015", 12.5, int32_t(3), 7.0});
    std::string error;
    ASSERT_TRUE(WriteDataPacket(old, dir / "A_CDSSumA128.xml", error)) << error;

    TDataModule2 loaded;
    const ResultSetLoad result = LoadResultSet(loaded, report);
    ASSERT_TRUE(result.loaded) << result.message;
    ASSERT_EQ(loaded.CDSSumA128.RecordCount(), 1);
    const auto row = OnlyRow(loaded.CDSSumA128, {{"Element", "Becken"}});
    EXPECT_EQ(row.Text("Jahr"), "2015");
    EXPECT_EQ(row.Number("QKUE"), 12.5);
    EXPECT_EQ(row.Number("n"), 3);
    EXPECT_TRUE(row.IsNull("Typ"));
    EXPECT_TRUE(row.IsNull("E0"));
}

// A save to an ".xml" name fails with a message and writes no file; loading an ".xml" report is
// refused as well.
TEST_F(SavedSet, WrongExtensionsAreRefused) {
    std::string message;
    EXPECT_FALSE(SaveResultSet(*tables, dir / "A.xml", message));
    EXPECT_EQ(message, "Ungültige Datei-Extension");
    EXPECT_TRUE(FileNames(dir).empty());

    TDataModule2 loaded;
    const ResultSetLoad result = LoadResultSet(loaded, dir / "A_CDSReport.xml");
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.message, (dir / "A_CDSReport.xml").string() +
                                  "\nist keine gültige Quelmo - Simulations - Datei");
}

// A save that fails on a later table must leave every file of the earlier set byte-identical, so
// existing files must not be replaced before all tables have been written.
TEST_F(SavedSet, AFailedSaveLeavesTheEarlierSetAsItWas) {
    Save();
    std::map<std::string, std::string> before;
    for (const std::string& name : FileNames(dir))
        before[name] = ReadBytes(dir / name);

    // The last table holds a value no file can take: nothing of the set may change.
    TDataModule2 changed;
    TDataModule2::AppendRow(changed.CDSReport, {"neu"});
    // A NaN in the forest table makes its file impossible to write; the message must name that
    // table.
    TDataModule2::AppendRow(changed.CDSBilAEO, {"Wald", std::numeric_limits<double>::quiet_NaN()});
    std::string message;
    EXPECT_FALSE(SaveResultSet(changed, dir / "A.SIM", message));
    EXPECT_NE(message.find("Die Simulationsergebnisse wurden nicht gespeichert."),
              std::string::npos);
    EXPECT_NE(message.find("CDSBilAEO"), std::string::npos) << message;
    std::map<std::string, std::string> after;
    for (const std::string& name : FileNames(dir))
        after[name] = ReadBytes(dir / name);
    EXPECT_TRUE(before == after);
}

} // namespace
} // namespace quelmo
