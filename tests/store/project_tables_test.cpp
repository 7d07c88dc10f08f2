/*
 * Tests TDataModule1, the set of project tables and what it does with them. It checks how GetTable
 * maps kind codes to tables and how each table is tied to its data source. It also covers how new
 * component records get keys, defaults and detail rows, and what ResetTables empties and what it
 * keeps. Further tests cover reading default texts with a decimal comma, defaults files, range
 * checks on user input, and the saved program lists. TempFolder and WriteFile let the file tests
 * work in a fresh folder, and the last test pins JoinLines and SplitLines to CRLF.
 */
#include "store/project_tables.h"

#include "core/settlement_area.h"
#include "store/default_text.h"
#include "store/project_table_fields.h"
#include "store/text_lines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace quelmo {
namespace {

// Goes through unsigned char because std::tolower on a negative char is undefined. In the default
// C locale only ASCII letters change, and UTF-8 bytes stay as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    // The process id and a per-process counter keep folders apart, both within one run and across
    // test processes running at the same time. remove_all first clears a folder left over from an
    // earlier run with the same id.
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("quelmo_tables_" + std::to_string(::getpid()) + "_" + std::to_string(next_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    static inline int next_ = 0;
    std::filesystem::path path_;
};

// Binary mode writes "\r\n" and every other byte exactly as given.
void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

struct TableOfCode {
    const char* code;
    const char* table; // nullptr: none
};

TEST(ProjectTables, GetTableFoldsTheKindsOfCatchmentsAndStructures) {
    TDataModule1 dm;
    // RU, RKB, RUB, RUE and EBW all fold to CDSEbw, and KES, KEM and KEZ fold to CDSKEZ. VBE and
    // AEK have tables, used further down, but GetTable does not return them.
    const TableOfCode cases[] = {{"RU", "CDSEbw"},  {"RKB", "CDSEbw"}, {"RUB", "CDSEbw"},
                                 {"RUE", "CDSEbw"}, {"EBW", "CDSEbw"}, {"KES", "CDSKEZ"},
                                 {"KEM", "CDSKEZ"}, {"KEZ", "CDSKEZ"}, {"NET", "CDSNet"},
                                 {"AEO", "CDSAEO"}, {"ETA", "CDSETA"}, {"VBE", nullptr},
                                 {"AEK", nullptr},  {"XYZ", nullptr},  {"", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const TDataTable* t = dm.GetTable(c.code);
        if (!c.table) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Name(), c.table);
    }
    std::string codes;
    // The registry is listed in its own order. Only the folded codes KEZ and EBW appear for
    // catchments and structures, twelve codes in all.
    for (const auto& [code, table] : dm.Registry())
        codes += code + ",";
    EXPECT_EQ(codes, "HYD,NET,KEZ,EBW,KLG,OMA,EST,CON,REG,AEO,PAR,ETA,");
}

TEST(ProjectTables, EveryTableHasItsDataSource) {
    TDataModule1 dm;
    // Each source's name, without its first two characters, must match its data set's name without
    // its first three, in any case. FindDataSource must return that same source object.
    ASSERT_EQ(dm.DataSources().size(), 24u);
    for (const TDataSource& source : dm.DataSources()) {
        SCOPED_TRACE(source.Name);
        ASSERT_NE(source.DataSet, nullptr);
        EXPECT_EQ(Lower(source.Name.substr(2)), Lower(source.DataSet->Name().substr(3)));
        EXPECT_EQ(dm.FindDataSource(source.Name), &source);
    }
}

// One default per field: every default lies in its field's range, so a new component never
// starts with a value its own editor would refuse.
TEST(ProjectTables, EveryDefaultLiesInsideItsRange) {
    for (const ProjectTableSpec& table : ProjectTableSpecs()) {
        for (const ProjectFieldSpec& spec : table.fields) {
            const FieldDef def = MakeProjectField(spec);
            // Fields without a range, or without a default text, are skipped.
            if (!def.HasRange() || spec.defaultText.empty())
                continue;
            SCOPED_TRACE(std::string(table.name) + "." + def.name);
            const TableValue v = DefaultValue(def, def.defaultText);
            // Integer defaults are widened to double, so both kinds are compared against the same
            // limits.
            const double x = v.IsInteger() ? v.Integer() : v.Float();
            EXPECT_GE(x, def.minValue);
            EXPECT_LE(x, def.maxValue);
        }
    }
}

TEST(ProjectTables, NewMeasureRecordCarriesRetentionValuesNotTheFieldDefaults) {
    TDataModule1 dm;
    // A measure record gets its own retention values, not the field defaults: 0 for the
    // substances, 10 for the oxygen fields, and the ART text. Its ID is the CDSHyd record's key.
    ASSERT_TRUE(dm.AddComponentRecords("M1", "OMA"));
    TDataTable& oma = dm.CDSOma;
    ASSERT_EQ(oma.RecordCount(), 1);
    for (const char* f : {"BSB", "NH4", "AFS", "CSB", "PH", "ALK"})
        EXPECT_EQ(oma.FieldByName(f).AsFloat(), 0.0) << f;
    for (const char* f : {"DO2", "DO2KUE", "DO2BUE"})
        EXPECT_EQ(oma.FieldByName(f).AsFloat(), 10.0) << f;
    EXPECT_EQ(oma.FieldByName("ART").AsString(), "Regenrückhaltebecken");
    EXPECT_EQ(oma.FieldByName("ID").AsInteger(), dm.CDSHyd.FieldByName("ID").AsInteger());
}

TEST(ProjectTables, KeysCountFromOneAfterEveryReset) {
    TDataModule1 dm;
    dm.AddComponentRecords("A", "KEM");
    dm.AddComponentRecords("B", "RU");
    // B is the first CDSEbw record, yet its ID is 2: detail records take the CDSHyd key, not a
    // count of their own table.
    EXPECT_EQ(dm.CDSHyd.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(dm.CDSEbw.FieldByName("ID").AsInteger(), 2);
    // After a reset, both the tables and the keys start again from 1.
    dm.ResetTables();
    EXPECT_TRUE(dm.CDSHyd.IsEmpty());
    EXPECT_TRUE(dm.CDSKEZ.IsEmpty());
    dm.AddComponentRecords("C", "KES");
    EXPECT_EQ(dm.CDSHyd.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(dm.CDSHyd.FieldByName("TYP").AsString(), "KES");
    EXPECT_EQ(dm.CDSKEZ.FieldByName("ID").AsInteger(), 1);
}

TEST(ProjectTables, DetailTablesShowTheCurrentComponentsRows) {
    TDataModule1 dm;
    dm.AddComponentRecords("A", "KEM");
    dm.AddComponentRecords("B", "KEM");
    // Two KEM components exist, but CDSKEZ shows one row. The detail table shows only the current
    // component's rows, and LocateComponent moves to A's row with key 1.
    EXPECT_EQ(dm.CDSKEZ.RecordCount(), 1);
    ASSERT_TRUE(dm.LocateComponent("A"));
    EXPECT_EQ(dm.CDSKEZ.FieldByName("ID").AsInteger(), 1);
    dm.DeleteComponentRecords("A");
    EXPECT_EQ(dm.CDSHyd.RecordCount(), 1);
    EXPECT_FALSE(dm.LocateComponent("A"));
    ASSERT_TRUE(dm.LocateComponent("B"));
    EXPECT_EQ(dm.CDSKEZ.RecordCount(), 1);
    // Deleting a name that does not exist changes nothing.
    dm.DeleteComponentRecords("nicht da");
    EXPECT_EQ(dm.CDSHyd.RecordCount(), 1);
}

// Reset empties the detail tables outside the registry too, and every kind gets a record of its
// own table, so a new component never sees rows of the component edited before under the same
// restarted key.
TEST(ProjectTables, NewComponentSeesNoRowsOfTheOneEditedBefore) {
    TDataModule1 dm;
    dm.AddComponentRecords("Gebiet A", "AEO");
    // The AEO component's key also keys its unit rows in CDSHRU.
    const int key = dm.CDSHyd.FieldByName("ID").AsInteger();
    for (const char* unit : {"Wald", "Wiese"}) {
        dm.Append(dm.CDSHRU);
        dm.CDSHRU.FieldByName("ID").SetValue(key);
        dm.CDSHRU.FieldByName("Bezeichnung").SetValue(unit);
        dm.CDSHRU.Post();
    }
    dm.AddComponentRecords("Becken", "VBE");
    dm.CDSVBE.Edit();
    dm.CDSVBE.FieldByName("LS").SetValue(25.0);
    dm.CDSVBE.Post();
    dm.AddComponentRecords("Fläche", "AEK");
    dm.Append(dm.CDSAEK);
    dm.CDSAEK.FieldByName("Bezeichnung").SetValue("Dach");
    dm.CDSAEK.Post();

    dm.ResetTables();
    EXPECT_TRUE(dm.CDSHRU.IsEmpty());
    EXPECT_TRUE(dm.CDSVBE.IsEmpty());
    EXPECT_TRUE(dm.CDSAEK.IsEmpty());
    EXPECT_TRUE(dm.CDSAEO.IsEmpty());

    // Before the reset, the keys were 1 for Gebiet A, 2 for Becken and 3 for Fläche. Becken 2 now
    // gets key 2 again, so a CDSVBE left unemptied would show the old LS 25 instead of 0.
    dm.AddComponentRecords("Gebiet B", "AEO");
    EXPECT_EQ(dm.CDSAEO.RecordCount(), 1);
    EXPECT_EQ(dm.CDSAEO.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(dm.CDSAEO.FieldByName("kB").AsFloat(), 1.0);
    dm.AddComponentRecords("Becken 2", "VBE");
    ASSERT_EQ(dm.CDSVBE.RecordCount(), 1);
    EXPECT_EQ(dm.CDSVBE.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(dm.CDSVBE.FieldByName("LS").AsFloat(), 0.0);
    EXPECT_EQ(dm.CDSVBE.FieldByName("Regen").AsString(), "Reinhold (n=0,1)");
}

TEST(ProjectTables, ProgramListsSurviveTheReset) {
    TDataModule1 dm;
    // The street and address lists are program lists, not project tables, so ResetTables keeps
    // them.
    dm.CDSStrassen.AppendRecord({"Hauptstraße"});
    dm.CDSAdresse.AppendRecord({"Am Markt 1", "02826", "Görlitz"});
    dm.ResetTables();
    EXPECT_EQ(dm.CDSStrassen.RecordCount(), 1);
    EXPECT_EQ(dm.CDSAdresse.RecordCount(), 1);
}

TEST(ProjectTables, HouseholdSewageFollowsTheWaterUse) {
    TDataModule1 dm;
    dm.AddComponentRecords("K", "KEM");
    dm.CDSKEZ.Edit();
    // At WS 150, BSB is 400 and CSB twice that, and valid input raises no notice.
    dm.CDSKEZ.FieldByName("WS").SetValue(150.0);
    dm.SetHouseholdFromWaterUse();
    EXPECT_DOUBLE_EQ(dm.CDSKEZ.FieldByName("CHBSB").AsFloat(), 400.0);
    EXPECT_NEAR(dm.CDSKEZ.FieldByName("CHNH4").AsFloat(), 71.3333333, 1e-6);
    EXPECT_DOUBLE_EQ(dm.CDSKEZ.FieldByName("CHCSB").AsFloat(), 800.0);
    EXPECT_TRUE(dm.Notices().empty());

    // Below the limit of 20, a notice is given and BSB 500, CSB 1000 and chT 15 are set, whatever
    // chT held.
    dm.CDSKEZ.FieldByName("WS").SetValue(19.9);
    dm.CDSKEZ.FieldByName("chT").SetValue(30.0);
    dm.SetHouseholdFromWaterUse();
    EXPECT_EQ(dm.CDSKEZ.FieldByName("CHBSB").AsFloat(), 500.0);
    EXPECT_EQ(dm.CDSKEZ.FieldByName("CHCSB").AsFloat(), 1000.0);
    EXPECT_EQ(dm.CDSKEZ.FieldByName("chT").AsFloat(), 15.0);
    ASSERT_EQ(dm.Notices().size(), 1u);
    EXPECT_EQ(dm.Notices()[0],
              "Der spezifische Wasserverbrauch ws muss größer als 20 l/(E*d) sein");
}

TEST(ProjectTables, QualityClassTwoFillsFourSubstanceRows) {
    TDataModule1 dm;
    dm.AddComponentRecords("E", "EST");
    // Three detail rows of the discharge point for the class values to fill.
    for (int i = 0; i < 3; ++i) {
        dm.Append(dm.CDSETA);
        dm.CDSETA.Post();
    }
    dm.CDSEst.Edit();
    dm.CDSEst.FieldByName("BSB").SetValue(9.0);
    dm.SetQualityClassII();
    EXPECT_EQ(dm.CDSEst.FieldByName("BSB").AsFloat(), 5.0);
    std::vector<double> values;
    for (dm.CDSETA.First(); !dm.CDSETA.Eof(); dm.CDSETA.Next())
        values.push_back(dm.CDSETA.FieldByName("Wert").AsFloat());
    // With three rows the last one takes the third and then the fourth value.
    EXPECT_EQ(values, (std::vector<double>{5.0, 0.3, 10.0}));
}

struct DefaultCase {
    const char* name;
    FieldKind kind;
    const char* text;
    TableValue expected;
};

TEST(DefaultTexts, ReadWithCommaAsDecimalAndPointAsGrouping) {
    // A point is a decimal point unless a comma follows it. "1.000" as an integer is therefore 1,
    // and "1.000,0" is 1000. Unreadable text, and an integer that is not whole, give 0. Quotes are
    // stripped only when they enclose the text. Only "TRUE" in capitals is true.
    const DefaultCase cases[] = {
        {"comma decimal", FieldKind::Float, "0,7", 0.7},
        {"grouped", FieldKind::Float, "1.234,5", 1234.5},
        {"point without comma", FieldKind::Float, "0.5", 0.5},
        {"exponent", FieldKind::Float, "1e-05", 1e-05},
        {"comma exponent", FieldKind::Float, "1,5E-7", 1.5e-07},
        {"negative", FieldKind::Float, "-1", -1.0},
        {"blanks", FieldKind::Float, " 12 ", 12.0},
        {"unreadable", FieldKind::Float, "viel", 0.0},
        {"integer grouped", FieldKind::Integer, "1.000", int32_t(1)},
        {"integer comma grouped", FieldKind::Integer, "1.000,0", int32_t(1000)},
        {"integer not whole", FieldKind::Integer, "2,5", int32_t(0)},
        {"quoted text", FieldKind::String, "'Stadt A'", "Stadt A"},
        {"unquoted text whole", FieldKind::String, "Stadt A", "Stadt A"},
        {"one quote", FieldKind::String, "'", "'"},
        {"true", FieldKind::Boolean, "TRUE", true},
        {"lower true is false", FieldKind::Boolean, "true", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // String fields get a size of 40, other kinds none.
        const FieldDef def = MakeField("F", c.kind, c.kind == FieldKind::String ? 40 : 0);
        EXPECT_EQ(DefaultValue(def, c.text), c.expected);
    }
}

TEST(DefaultTexts, F4StoresACanonicalTextThatReadsBack) {
    const FieldDef number = MakeField("ED", FieldKind::Float);
    // "1.234,50" is stored as "1234,5": grouping and trailing zeros are dropped, and the decimal
    // comma is kept. Text is stored quoted and flags as shown, and every stored text reads back as
    // the value shown.
    EXPECT_EQ(DefaultTextFromShown(number, "1.234,50"), "1234,5");
    EXPECT_EQ(DefaultValue(number, DefaultTextFromShown(number, "1.234,50")), 1234.5);
    EXPECT_EQ(DefaultValue(number, DefaultTextFromShown(number, "0,00008")), 0.00008);
    const FieldDef text = MakeField("ART", FieldKind::String, 60);
    EXPECT_EQ(DefaultTextFromShown(text, "Teich"), "'Teich'");
    const FieldDef flag = MakeField("NAM", FieldKind::Boolean);
    EXPECT_EQ(DefaultTextFromShown(flag, "TRUE"), "TRUE");

    TDataModule1 dm;
    // The changed default is used by the next new record of that table.
    dm.SetDefaultFromShown(dm.CDSKEZ, "ED", "1.250,0");
    dm.AddComponentRecords("K", "KEM");
    EXPECT_EQ(dm.CDSKEZ.FieldByName("ED").AsFloat(), 1250.0);
}

TEST(DefaultTexts, DefaultsFileSetsEveryFieldOfThatNameInTheRegisteredTables) {
    TempFolder folder;
    const auto base = folder.Path() / "Projekt";
    // Names match in any case ("ws" sets WS), and the first line for a name counts ("PH=9" is
    // ignored). A line without "=" is skipped, and blanks around "=" are allowed. Every registered
    // table with a field of that name takes the value: PH reaches both CDSKlg and CDSEst.
    WriteFile(folder.Path() / "Projekt.DEF",
              "ws=150\r\nPH=8,1\r\nPH=9\r\nART='Teich'\r\nkeine Zeile\r\nKST = 30\r\n");
    TDataModule1 dm;
    // The base carries no extension, and the file read is base plus ".DEF".
    ASSERT_TRUE(dm.ApplyDefaultsFile(base));
    dm.AddComponentRecords("K", "KEM");
    EXPECT_EQ(dm.CDSKEZ.FieldByName("WS").AsFloat(), 150.0);
    dm.AddComponentRecords("P", "KLG");
    EXPECT_EQ(dm.CDSKlg.FieldByName("PH").AsFloat(), 8.1); // the first line of a name counts
    dm.AddComponentRecords("E", "EST");
    EXPECT_EQ(dm.CDSEst.FieldByName("PH").AsFloat(), 8.1);
    EXPECT_EQ(dm.CDSEst.FieldByName("KST").AsFloat(), 30.0);
    // The measure's own settings come after the defaults.
    dm.AddComponentRecords("M", "OMA");
    EXPECT_EQ(dm.CDSOma.FieldByName("ART").AsString(), "Teich");
    // The measure's own PH of 0 replaces the file's 8,1.
    EXPECT_EQ(dm.CDSOma.FieldByName("PH").AsFloat(), 0.0);
    // The remembered defaults stay the standard ones.
    for (const RememberedDefault& r : dm.RememberedDefaults()) {
        if (r.Table == &dm.CDSKEZ && r.Table->Schema().Field(r.Field).name == "WS") {
            EXPECT_EQ(r.Text, "120");
        }
    }
    // A missing file returns false.
    EXPECT_FALSE(dm.ApplyDefaultsFile(folder.Path() / "fehlt"));
}

TEST(DefaultTexts, AnEmptiedDefaultIsRestoredFromTheRememberedOne) {
    TDataModule1 dm;
    // The WS default text is emptied in the schema. A new record must then restore "120" both in
    // the record and in the schema.
    dm.CDSKEZ.Schema().Field(dm.CDSKEZ.FieldIndex("WS")).defaultText.clear();
    dm.AddComponentRecords("K", "KEM");
    EXPECT_EQ(dm.CDSKEZ.FieldByName("WS").AsFloat(), 120.0);
    EXPECT_EQ(dm.CDSKEZ.Schema().Field(dm.CDSKEZ.FieldIndex("WS")).defaultText, "120");
}

// Ranges guard what users type; the program writes what its elements hold.
TEST(ProjectTables, RangesRefuseUserInputOnly) {
    TDataModule1 dm;
    dm.AddComponentRecords("K", "KEM");
    dm.CDSKEZ.Edit();
    // SetValue checks the field's range and throws std::runtime_error, while SetValueUnchecked
    // writes the same value.
    EXPECT_THROW(dm.CDSKEZ.FieldByName("NGM").SetValue(5.0), std::runtime_error);
    dm.CDSKEZ.FieldByName("NGM").SetValueUnchecked(5.0);
    EXPECT_EQ(dm.CDSKEZ.FieldByName("NGM").AsFloat(), 5.0);
    // The cascade's "computed" markers and a summer temperature above 30 °C are user input.
    dm.CDSKEZ.FieldByName("N").SetValue(-1);
    dm.CDSKEZ.FieldByName("BV").SetValue(-0.5);
    dm.CDSKEZ.Post();
    dm.AddComponentRecords("E", "EST");
    dm.CDSEst.Edit();
    dm.CDSEst.FieldByName("T").SetValue(35.0);
    // T at 35 was accepted, while 101 is outside the range.
    EXPECT_THROW(dm.CDSEst.FieldByName("T").SetValue(101.0), std::runtime_error);
}

TEST(ProgramFiles, StreetsAndAddressAreWrittenBackAndReadAgain) {
    TempFolder folder;
    {
        TDataModule1 dm;
        dm.OpenProgramFiles(folder.Path());
        EXPECT_TRUE(dm.CDSStrassen.IsEmpty());
        dm.CDSStrassen.AppendRecord({"Zittauer Straße"});
        dm.CDSStrassen.AppendRecord({"Berliner Straße"});
        dm.CDSAdresse.AppendRecord({"Am Markt 1", "02826", "Görlitz", "03581 1", "", "a@b.de"});
        std::string error;
        ASSERT_TRUE(dm.SaveProgramFiles(folder.Path(), error)) << error;
    }
    TDataModule1 dm;
    dm.OpenProgramFiles(folder.Path());
    ASSERT_EQ(dm.CDSStrassen.RecordCount(), 2);
    dm.CDSStrassen.First();
    // "Berliner Straße" comes first although it was appended second, so the reopened list is not
    // in append order.
    EXPECT_EQ(dm.CDSStrassen.FieldByName("STRASSE").AsString(), "Berliner Straße");
    EXPECT_EQ(dm.CDSAdresse.FieldByName("ORT").AsString(), "Görlitz");
    EXPECT_TRUE(dm.Notices().empty());

    // An unreadable file leaves its list empty and adds one notice naming the file.
    WriteFile(folder.Path() / "Strassen.CDS", "kein Paket");
    dm.OpenProgramFiles(folder.Path());
    EXPECT_TRUE(dm.CDSStrassen.IsEmpty());
    ASSERT_EQ(dm.Notices().size(), 1u);
    EXPECT_NE(dm.Notices()[0].find("Strassen.CDS"), std::string::npos);
}

TEST(TextLines, JoinAndSplitAreInverse) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* text;
    };
    // Lines are joined with CRLF and no trailing break. An empty last line therefore shows as a
    // trailing CRLF, and splitting turns it back into an empty line.
    const Case cases[] = {
        {"none", {}, ""},
        {"one", {"a"}, "a"},
        {"two", {"a", "b"}, "a\r\nb"},
        {"empty last", {"a", ""}, "a\r\n"},
        {"empty middle", {"a", "", "b"}, "a\r\n\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JoinLines(c.lines), c.text);
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
    // SplitLines accepts LF, CR and CRLF alike as a line break.
    EXPECT_EQ(SplitLines("a\nb\rc\r\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Joining and splitting again never grows the text.
    std::string text = "Zeile 1\nZeile 2\n";
    for (int i = 0; i < 3; ++i)
        text = JoinLines(SplitLines(text));
    EXPECT_EQ(text, "Zeile 1\r\nZeile 2\r\n");
}

} // namespace
} // namespace quelmo
