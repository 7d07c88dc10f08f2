/*
 * Tests for opening projects from two older file generations through OpenLegacyProject,
 * CheckProjectFiles and ImportLegacyTables, and for opening and saving them through TOpenProjects.
 * Each test copies a fixture project into a private temporary folder via Project, edits or removes
 * its files, then opens it. Opened gathers the tables, the rebuilt model and the error text, and
 * looks up shapes, links and elements by name. Most checks compare the load messages exactly and
 * in order, because repairs, dropped components and kept defaults are reported only there.
 * Parameterised cases cover the first generation's table repairs one by one.
 */
#include "store/legacy_import.h"

#include "core/catchment.h"
#include "core/connector.h"
#include "core/overflow_structures.h"
#include "core/rain_gauge.h"
#include "core/settlement_area.h"
#include "core/treatment_plant.h"
#include "schematic/poly_shapes.h"
#include "schematic/shape.h"
#include "store/open_projects.h"
#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"
#include "water/infiltration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace quelmo {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// QUELMO_TEST_DATA_DIR is defined by the build; each fixture project lives in its own subfolder
// here, such as "gen1" or "gen2".
const fs::path kFixtures = fs::path(QUELMO_TEST_DATA_DIR) / "legacy";
// The name every imported root carries, whatever it was called in the files.
constexpr char kRoot[] = "geschlossenes Siedlungsgebiet";

// A copy of one hand-written fixture project in a folder of its own, for editing its files.
class Project {
public:
    // The folder name combines the process id with a per-process counter, so parallel test runs
    // and several Projects in one test never share a folder. remove_all clears leftovers from an
    // earlier run that had the same pid.
    Project(std::string_view fixture, std::string_view name) : name_(name) {
        folder_ = fs::temp_directory_path() /
                  ("quelmo_legacy_" + std::to_string(::getpid()) + "_" + std::to_string(next_++));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const auto& entry : fs::directory_iterator(kFixtures / fixture))
            fs::copy_file(entry.path(), folder_ / entry.path().filename());
    }
    // Uses the error_code overload so that a failed removal cannot throw out of the destructor.
    ~Project() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The base path has no suffix; the importers and File append ".KLG", "_HYD.xml" and the like
    // to it.
    std::string Base() const { return (folder_ / name_).string(); }
    // The suffix is appended as text rather than set as an extension, so both ".MOD" and
    // "_CON.xml" work.
    fs::path File(std::string_view suffix) const { return Base() + std::string(suffix); }

    std::string Read(std::string_view suffix) const {
        std::ifstream in(File(suffix), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(std::string_view suffix, std::string_view bytes) const {
        std::ofstream out(File(suffix), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Replaces text in one file; the fixture must hold it.
    void Edit(std::string_view suffix, std::string_view from, std::string_view to) const {
        // Only the first occurrence is replaced. On a miss the ASSERT fails the test but returns
        // from Edit only, and the caller goes on.
        std::string bytes = Read(suffix);
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
        Write(suffix, bytes);
    }
    // Adds a row (its attributes) before the end of the rows of one file.
    void AddRow(std::string_view suffix, std::string_view attributes) const {
        // Relies on the file holding the literal "</ROWDATA>". Both the fixtures and TextPacket's
        // output do.
        Edit(suffix, "</ROWDATA>", "<ROW " + std::string(attributes) + "/>\n</ROWDATA>");
    }
    void Remove(std::string_view suffix) const { fs::remove(File(suffix)); }

private:
    static inline int next_ = 0;
    std::string name_;
    fs::path folder_;
};

// A packet of string fields (name and size 40), UTF-8 after a byte-order mark.
std::string TextPacket(std::initializer_list<std::string_view> fields,
                       std::initializer_list<std::string_view> rows) {
    // Starts with the UTF-8 byte-order mark, then the XML declaration. Every field is declared a
    // string of width 40, so numbers arrive as text.
    std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                       "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (std::string_view f : fields)
        text += "<FIELD attrname=\"" + std::string(f) + "\" fieldtype=\"string\" WIDTH=\"40\"/>";
    text += "</FIELDS><PARAMS/></METADATA><ROWDATA>\n";
    // Each row argument is the attribute text of one ROW element.
    for (std::string_view r : rows)
        text += "<ROW " + std::string(r) + "/>\n";
    return text + "</ROWDATA></DATAPACKET>\n";
}

// The tables sit behind a pointer, so the model built against them keeps a valid reference when
// Open returns the Opened by value.
struct Opened {
    std::unique_ptr<TDataModule1> tables = std::make_unique<TDataModule1>();
    std::unique_ptr<TM3Model> model;
    std::string error;

    TCadShape* Shape(std::string_view name) const { return model->FindByName(name); }
    // The element of a component of that kind; a missing one fails the test.
    template <class T> const T& Element(std::string_view name) const {
        const TCadShape* s = Shape(name);
        const auto* e = s ? dynamic_cast<const T*>(s->Element()) : nullptr;
        if (!e)
            throw std::runtime_error("no element of that kind: " + std::string(name));
        return *e;
    }
    // Yields an empty name both for a missing shape and for one without a parent, so expectations
    // can compare plain strings.
    std::string ParentOf(std::string_view name) const {
        const TCadShape* s = Shape(name);
        return s && s->Parent() ? s->Parent()->Name : "";
    }
    std::string KUEOf(std::string_view name) const {
        const TCadShape* s = Shape(name);
        return s && s->KUE() ? s->KUE()->Name : "";
    }
    std::string GEWOf(std::string_view name) const {
        const TCadShape* s = Shape(name);
        return s && s->GEW() ? s->GEW()->Name : "";
    }
    const std::vector<std::string>& Messages() const { return model->LoadMessages; }
};

// On failure the model is null and error holds the reason.
Opened Open(const Project& project, LegacyGeneration generation) {
    Opened o;
    o.model = OpenLegacyProject(*o.tables, project.Base(), generation, o.error);
    return o;
}

Opened OpenFirst(const Project& p) {
    return Open(p, LegacyGeneration::First);
}
Opened OpenSecond(const Project& p) {
    return Open(p, LegacyGeneration::Second);
}

// --- Generation 1

TEST(LegacyFirstGeneration, RebuildsTheHandWrittenNetwork) {
    const Project p("gen1", "Altprojekt");
    const Opened o = OpenFirst(p);
    ASSERT_TRUE(o.model) << o.error;
    const TM3Model& m = *o.model;
    ASSERT_EQ(m.Root()->Name, kRoot);
    EXPECT_FALSE(m.Root()->Visible);
    // Seven components, counting the root.
    EXPECT_EQ(m.Shapes().size(), 7u); // the "~" record is no component
    // Names and codes with blanks match their rows once trimmed by field name.
    EXPECT_EQ(o.ParentOf("Kanal A"), "RÜB 1");
    EXPECT_DOUBLE_EQ(o.Element<TKEZ>("Kanal A").Areas.at(0).AE, 12.5);
    EXPECT_DOUBLE_EQ(o.Element<TKEZ>("Kanal A").Summary.RW, 3500000.0);
    EXPECT_EQ(o.ParentOf("Kanal B"), "RÜB 1");
    EXPECT_EQ(o.ParentOf("RÜB 1"), "Kläranlage");
    EXPECT_EQ(o.KUEOf("RÜB 1"), "Bach"); // from the "~" record
    EXPECT_EQ(o.ParentOf("Kläranlage"), "Bach");
    EXPECT_EQ(o.ParentOf("Bach"), kRoot);
    // Water assignment follows the tank overflow to the discharge point; never for KES.
    EXPECT_EQ(o.GEWOf("Kanal A"), "Bach");
    EXPECT_EQ(o.GEWOf("Kanal B"), "");
    // Values beyond the editors' ranges are the user's data: N = 9 (editor -1..8) stays.
    EXPECT_EQ(o.Element<TKEZ>("Kanal A").N, -1);
    EXPECT_EQ(o.Element<TKEZ>("Kanal B").N, 9);
    EXPECT_DOUBLE_EQ(o.Element<TBauwerk>("RÜB 1").V, 500.0);
    EXPECT_DOUBLE_EQ(o.Element<TKLG>("Kläranlage").Effluent.BSB5, 8.0);
    EXPECT_EQ(o.Element<TNET>(kRoot).HNA, 650.0);
    // The layout: 200 to the right per step downstream, one row per further branch.
    EXPECT_EQ(o.Shape("Kanal A")->X1, 800.0);
    EXPECT_EQ(o.Shape("Kanal A")->Y1, 0.0);
    EXPECT_EQ(o.Shape("Kanal B")->Y1, 100.0);
    EXPECT_EQ(o.Shape("Verbinder")->X1, 600.0);
    EXPECT_EQ(o.Shape("Verbinder")->Y1, 200.0);
    // A connector has no table of this generation: it is kept with defaults, and said so.
    EXPECT_EQ(o.ParentOf("Verbinder"), "Kläranlage");
    EXPECT_THAT(o.Messages(),
                ElementsAre("\tVerbinder:: keine Parameterdatei, Vorgabewerte verwendet"));
    // A freshly imported model starts with no pending changes.
    EXPECT_EQ(m.ChangeCount, 0);
    EXPECT_EQ(o.tables->CDSHyd.RecordCount(), 0); // the tables are reset after the rebuild
}

TEST(LegacyFirstGeneration, TheCompletenessCheckNamesWhatIsRequired) {
    {
        const Project p("gen1", "Altprojekt");
        // A missing .KLG file makes the whole open fail with kIncompleteProject instead of a
        // model.
        p.Remove(".KLG");
        const Opened o = OpenFirst(p);
        EXPECT_FALSE(o.model);
        EXPECT_EQ(o.error, kIncompleteProject);
    }
    {
        const Project p("gen1", "Altprojekt");
        // .TRE is required too; here the check is called on its own.
        p.Remove(".TRE");
        EXPECT_FALSE(CheckProjectFiles(p.Base(), LegacyGeneration::First));
    }
    {
        // The older binary form of a table file is not read: refused as incomplete.
        const Project p("gen1", "Altprojekt");
        p.Write(".EBW", std::string("\x96\x65\x3A\xE0\x01\x00\x00\x00", 8));
        EXPECT_FALSE(CheckProjectFiles(p.Base(), LegacyGeneration::First));
    }
    {
        // Connector, gauge and the two substance tables are never read in this generation.
        const Project p("gen1", "Altprojekt");
        p.Write(".CON", "kaputt");
        p.Write(".REG", "kaputt");
        const Opened o = OpenFirst(p);
        ASSERT_TRUE(o.model) << o.error;
        // The broken connector and gauge files add no message; only the connector's usual one
        // remains.
        EXPECT_EQ(o.Messages().size(), 1u);
    }
}

// One table repair: edit changes the fresh copy; messages and gone give the exact expected
// outcome.
struct RepairCase {
    const char* title;
    std::function<void(const Project&)> edit;
    std::vector<std::string> messages; // exactly, in order
    std::vector<std::string> gone;     // components not in the rebuilt model
};

// Lets gtest print a case by its title instead of the struct's raw bytes.
void PrintTo(const RepairCase& c, std::ostream* os) {
    *os << c.title;
}

class LegacyFirstGenerationRepairs : public ::testing::TestWithParam<RepairCase> {};

// Heads the messages of cases that delete rows or reject values. Cases such as NoFollower report
// without it.
const char kHeading[] =
    "Quelmo hat beim Laden des mit der Version 1 erstellten Projekts folgende Fehler behoben:";
const char kConnector[] = "\tVerbinder:: keine Parameterdatei, Vorgabewerte verwendet";

// Each case breaks one rule. Examples: a detail row without master, a doubled name (the leading
// blank is trimmed, so " Kanal A" collides with Kanal A), a row in a table of the wrong kind, or a
// follower that is missing or invalid.
const RepairCase kRepairCases[] = {
    {"RowWithoutMaster",
     [](const Project& p) { p.AddRow(".KEZ", "NAME=\"Kanal X\" AEK=\"1\""); },
     {kHeading, "\tKanal X:: wird gelöscht (kein Master-Datensatz)", kConnector},
     {}},
    {"DoubledRow",
     [](const Project& p) { p.AddRow(".KEZ", "NAME=\" Kanal A\" AEK=\"99\""); },
     {kHeading, "\tKanal A:: wird gelöscht (doppelter Name)", kConnector},
     {}},
    {"RowOfAnotherKind",
     [](const Project& p) { p.AddRow(".EBW", "NAME=\"Kanal A\" V=\"1\""); },
     {kHeading, "\tKanal A:: wird gelöscht (kein Master-Datensatz)", kConnector},
     {}},
    {"RowOfASecondLinkRecord",
     [](const Project& p) { p.AddRow(".EBW", "NAME=\"~RÜB 1\" V=\"1\""); },
     {kHeading, "\t~RÜB 1:: wird gelöscht (kein Master-Datensatz)", kConnector},
     {}},
    {"SettlementAreaWithFollower",
     [](const Project& p) { p.Edit(".HYD", "BIS=\"\" TYP=\"NET\"", "BIS=\"Bach\" TYP=\"NET\""); },
     {"\tgeschlossenes Siedlungsgebiet:: Name der Zielkomponente korrigiert.", kConnector},
     {}},
    {"FollowsItself",
     [](const Project& p) {
         // A connector that follows itself is dropped without any message, and its usual connector
         // message goes with it.
         p.Edit(".HYD", "BIS=\"Kläranlage\" TYP=\"CON\"", "BIS=\"Verbinder\" TYP=\"CON\"");
     },
     {},
     {"Verbinder"}},
    {"NoFollower",
     [](const Project& p) {
         // An empty follower drops the connector with a message of its own, and no heading comes
         // before it.
         p.Edit(".HYD", "BIS=\"Kläranlage\" TYP=\"CON\"", "BIS=\"\" TYP=\"CON\"");
     },
     {"\tVerbinder:: gelöscht (Zielkomponente ist nicht definiert)"},
     {"Verbinder"}},
    {"NoDetailRow",
     [](const Project& p) { p.AddRow(".HYD", "ID=\"9\" VON=\"RÜB 2\" BIS=\"Bach\" TYP=\"RUB\""); },
     {"\tRÜB 2:: gelöscht (kein Detail-Datensatz)", kConnector},
     {"RÜB 2"}},
    {"MissingFollowerCascades",
     // Kanal C follows Kanal D, which follows a name nobody has: both go, in two rounds.
     [](const Project& p) {
         p.AddRow(".HYD", "ID=\"9\" VON=\"Kanal C\" BIS=\"Kanal D\" TYP=\"KEM\"");
         p.AddRow(".HYD", "ID=\"10\" VON=\"Kanal D\" BIS=\"Weg\" TYP=\"KEM\"");
         // The detail rows give both catchments what they need, so only the follower check removes
         // them.
         p.AddRow(".KEZ", "NAME=\"Kanal C\"");
         p.AddRow(".KEZ", "NAME=\"Kanal D\"");
     },
     {"\tKanal D:: gelöscht (ungültige Zielkomponente)",
      "\tKanal C:: gelöscht (ungültige Zielkomponente)", kConnector},
     {"Kanal C", "Kanal D"}},
};

TEST_P(LegacyFirstGenerationRepairs, SaysWhatItRepairedAndKeepsTheRest) {
    const RepairCase& c = GetParam();
    const Project p("gen1", "Altprojekt");
    // Every case starts from an untouched copy of the fixture.
    c.edit(p);
    const Opened o = OpenFirst(p);
    ASSERT_TRUE(o.model) << o.error;
    // The connector's message comes with the rebuild, after the table repairs.
    EXPECT_EQ(o.Messages(), c.messages);
    for (const std::string& name : c.gone)
        EXPECT_EQ(o.Shape(name), nullptr) << name;
    // The five core components survive every repair.
    for (std::string_view name : {"Kanal A", "Kanal B", "RÜB 1", "Kläranlage", "Bach"})
        EXPECT_NE(o.Shape(name), nullptr) << name;
    // A dropped doubled row leaves the first row's values.
    EXPECT_DOUBLE_EQ(o.Element<TKEZ>("Kanal A").Areas.at(0).AE, 12.5);
}

// Test names come from the titles, which must therefore be valid gtest name characters.
INSTANTIATE_TEST_SUITE_P(Cases, LegacyFirstGenerationRepairs, ::testing::ValuesIn(kRepairCases),
                         [](const auto& test) { return std::string(test.param.title); });

// Trap: one bad value must not cost the rest of the project.
TEST(LegacyFirstGeneration, ABadValueKeepsItsDefaultAndEverythingElse) {
    const Project p("gen1", "Altprojekt");
    // Files whose fields are texts: a value may be no number at all.
    p.Write(".KEZ", TextPacket({"NAME", "AEK", "B", "N"},
                               {"NAME=\"Kanal A\" AEK=\"viel\" B=\"40\" N=\"-1\"",
                                "NAME=\"Kanal B\" AEK=\"3\" B=\"0\" N=\"9\""}));
    // V holds no number; QM arrives in the tank as QD.
    p.Write(".EBW", TextPacket({"NAME", "V", "QM"}, {"NAME=\"RÜB 1\" V=\"?\" QM=\"20\""}));
    const Opened o = OpenFirst(p);
    ASSERT_TRUE(o.model) << o.error;
    EXPECT_THAT(o.Messages(),
                ElementsAre(kHeading, "\tKanal A:: Feld AEK ungültig (Vorgabewert verwendet)",
                            "\tRÜB 1:: Feld V ungültig (Vorgabewert verwendet)", kConnector));
    // The bad AEK falls back to 0, while B from the same row is still read as 40.
    EXPECT_DOUBLE_EQ(o.Element<TKEZ>("Kanal A").Areas.at(0).AE, 0.0);
    EXPECT_EQ(o.Element<TKEZ>("Kanal A").Areas.at(0).B, 40);
    EXPECT_DOUBLE_EQ(o.Element<TBauwerk>("RÜB 1").V, 0.0);
    EXPECT_DOUBLE_EQ(o.Element<TBauwerk>("RÜB 1").QD, 20.0);
    EXPECT_DOUBLE_EQ(o.Element<TKLG>("Kläranlage").Effluent.BSB5, 8.0);
    EXPECT_EQ(o.Element<TKEZ>("Kanal B").N, 9);
    // No component is lost because of a bad value.
    EXPECT_EQ(o.model->Shapes().size(), 7u);
}

TEST(LegacyFirstGeneration, AnUnreadableTableFileIsOneMessageAndDeletesNothing) {
    const Project p("gen1", "Altprojekt");
    const std::string bytes = p.Read(".EBW");
    // Cutting the file in half makes the tank's table unreadable.
    p.Write(".EBW", bytes.substr(0, bytes.size() / 2)); // truncated
    const Opened o = OpenFirst(p);
    ASSERT_TRUE(o.model) << o.error;
    ASSERT_GE(o.Messages().size(), 3u);
    EXPECT_EQ(o.Messages()[0], kHeading);
    // rfind at position 0 checks only the prefix, because the reason in the parentheses may vary.
    EXPECT_EQ(o.Messages()[1].rfind("\tAltprojekt.EBW:: Datei nicht lesbar (", 0), 0u)
        << o.Messages()[1];
    // The tank is kept with defaults, and everything upstream of it stays linked.
    EXPECT_THAT(o.Messages(), Contains("\tRÜB 1:: keine Parameterdatei, Vorgabewerte verwendet"));
    EXPECT_EQ(o.ParentOf("Kanal A"), "RÜB 1");
    EXPECT_EQ(o.ParentOf("Kanal B"), "RÜB 1");
    EXPECT_DOUBLE_EQ(o.Element<TBauwerk>("RÜB 1").V, 0.0);
}

// Trap: kinds whose table this generation has not, or the project lacks, are not deleted.
TEST(LegacyFirstGeneration, KindsWithoutTheirTableAreKeptWithDefaults) {
    const Project p("gen1", "Altprojekt");
    // Neither a gauge nor a VMU has a detail table in this project, and neither costs its row.
    p.AddRow(".HYD", "ID=\"9\" VON=\"Regenmesser\" BIS=\"Kanal A\" TYP=\"REG\"");
    p.AddRow(".HYD", "ID=\"10\" VON=\"Mulde\" BIS=\"Kanal B\" TYP=\"VMU\"");
    const Opened o = OpenFirst(p);
    ASSERT_TRUE(o.model) << o.error;
    // Nothing is deleted, so no heading; the two kept kinds report after the connector, in row
    // order.
    EXPECT_THAT(o.Messages(),
                ElementsAre(kConnector,
                            "\tRegenmesser:: keine Parameterdatei, Vorgabewerte verwendet",
                            "\tMulde:: keine Parameterdatei, Vorgabewerte verwendet"));
    EXPECT_EQ(o.ParentOf("Regenmesser"), "Kanal A");
    EXPECT_EQ(o.ParentOf("Mulde"), "Kanal B");
    EXPECT_EQ(o.ParentOf("Kanal A"), "RÜB 1");
}

TEST(LegacyFirstGeneration, ReadsTheDetailTablesOfFurtherKinds) {
    const Project p("gen1", "Altprojekt");
    p.AddRow(".HYD", "ID=\"9\" VON=\"Becken\" BIS=\"Kanal B\" TYP=\"VBE\"");
    // "1,5" written with a decimal comma is read as 1.5.
    p.Write(".VBE", TextPacket({"NAME", "FZ", "LS"}, {"NAME=\"Becken\" FZ=\"1,5\" LS=\"12\""}));
    const Opened o = OpenFirst(p);
    ASSERT_TRUE(o.model) << o.error;
    EXPECT_DOUBLE_EQ(o.Element<TVBE>("Becken").Parameters.FZ, 1.5);
    EXPECT_DOUBLE_EQ(o.Element<TVBE>("Becken").Parameters.LS, 12.0);
    EXPECT_THAT(o.Messages(), ElementsAre(kConnector));
}

// Trap: a tank without its "~" record keeps an empty second link and costs nobody a record.
TEST(LegacyFirstGeneration, ATankWithoutSecondLinkRecordStaysUnlinked) {
    const Project p("gen1", "Altprojekt");
    // Renaming the "~" record leaves it naming no tank, so RÜB 1 gets no second link.
    p.Edit(".HYD", "VON=\"~RÜB 1\"", "VON=\"~RÜB 9\"");
    const Opened o = OpenFirst(p);
    ASSERT_TRUE(o.model) << o.error;
    EXPECT_EQ(o.KUEOf("RÜB 1"), "");
    EXPECT_EQ(o.model->Shapes().size(), 7u);
    EXPECT_DOUBLE_EQ(o.Element<TKLG>("Kläranlage").Effluent.BSB5, 8.0);
    // Without the overflow the water goes downstream through the plant.
    EXPECT_EQ(o.GEWOf("Kanal A"), "Bach");
    {
        const Project q("gen1", "Altprojekt");
        // A "~" record whose target is the tank itself also leaves the second link empty.
        q.Edit(".HYD", "VON=\"~RÜB 1\" BIS=\"Bach\"", "VON=\"~RÜB 1\" BIS=\"RÜB 1\"");
        const Opened r = OpenFirst(q);
        ASSERT_TRUE(r.model) << r.error;
        EXPECT_EQ(r.KUEOf("RÜB 1"), "");
    }
}

// Trap: the root is the first settlement area, whatever its name; without one a root is made.
TEST(LegacyFirstGeneration, TheRootIsTheFirstSettlementAreaOrANewOne) {
    {
        const Project p("gen1", "Altprojekt");
        // Renames the root in the base table and in its follower's and detail rows, so all three
        // still match each other.
        p.Edit(".HYD", "VON=\"geschlossenes Siedlungsgebiet\"", "VON=\"Stadt\"");
        p.Edit(".HYD", "BIS=\"geschlossenes Siedlungsgebiet\"", "BIS=\"Stadt\"");
        p.Edit(".NET", "NAME=\"geschlossenes Siedlungsgebiet\"", "NAME=\"Stadt\"");
        const Opened o = OpenFirst(p);
        ASSERT_TRUE(o.model) << o.error;
        EXPECT_EQ(o.model->Root()->Name, kRoot);
        EXPECT_EQ(o.ParentOf("Bach"), kRoot);
        EXPECT_EQ(o.Element<TNET>(kRoot).HNA, 650.0);
        EXPECT_THAT(
            o.Messages(),
            ElementsAre("\tStadt:: umbenannt in \"geschlossenes Siedlungsgebiet\"", kConnector));
        std::string error;
        // The renamed root is enough for the model to be saved.
        EXPECT_TRUE(FormatProjectFile(*o.model, error)) << error;
    }
    {
        const Project p("gen1", "Altprojekt");
        // Turns the only settlement area into a connector and empties the settlement table, so the
        // import has to create a root.
        p.Edit(".HYD", "VON=\"geschlossenes Siedlungsgebiet\" BIS=\"\" TYP=\"NET\"",
               "VON=\"Wald\" BIS=\"Bach\" TYP=\"CON\"");
        p.Write(".NET", TextPacket({"NAME"}, {}));
        const Opened o = OpenFirst(p);
        ASSERT_TRUE(o.model) << o.error;
        EXPECT_EQ(o.model->Root()->Name, kRoot);
        EXPECT_EQ(o.model->Root()->KindCode(), "NET");
        EXPECT_THAT(o.Messages(), Contains("\tDas System hat kein geschlossenes Siedlungsgebiet"));
        // Bach followed the old root; that name is gone, so Bach and everything upstream go.
        EXPECT_EQ(o.Shape("Bach"), nullptr);
    }
}

// Trap: a doubled key must not deal rows by their order when the names say whose they are.
TEST(LegacyFirstGeneration, DoubledKeysKeepEveryRowWithTheComponentItNames) {
    const Project p("gen1", "Altprojekt");
    // Gives Kanal C the key 2 that the fixture already uses; the .KEZ row named Kanal C must still
    // go to Kanal C.
    p.AddRow(".HYD", "ID=\"2\" VON=\"Kanal C\" BIS=\"RÜB 1\" TYP=\"KEM\"");
    p.Edit(".KEZ", "<ROW NAME=\"Kanal A\"",
           "<ROW NAME=\"Kanal C\" AEK=\"5\"/>\n<ROW NAME=\"Kanal A\"");
    const Opened o = OpenFirst(p);
    ASSERT_TRUE(o.model) << o.error;
    EXPECT_DOUBLE_EQ(o.Element<TKEZ>("Kanal A").Areas.at(0).AE, 12.5);
    EXPECT_DOUBLE_EQ(o.Element<TKEZ>("Kanal C").Areas.at(0).AE, 5.0);
    EXPECT_EQ(o.Element<TKEZ>("Kanal A").N, -1);
    // The integrity heading lists both components that shared the key, Kanal C first.
    EXPECT_THAT(o.Messages(),
                ElementsAre("Quelmo hat beim Öffnen des Projektes Verletzungen der referentiellen "
                            "Integrität festgestellt und behoben.",
                            "Bitte überprüfen Sie unbedingt die Eingabedaten folgender Komponenten "
                            "und korrigieren Sie diese erforderlichenfalls.",
                            "", "\tKanal C", "\tKanal A", kConnector));
}

TEST(LegacyFirstGeneration, ALoopOfFollowersIsCutWithAMessage) {
    const Project p("gen1", "Altprojekt");
    // Kanal B and Kanal E now follow each other; the link made second is refused, and Kanal E
    // falls back to the root.
    p.Edit(".HYD", "VON=\"Kanal B\" BIS=\"RÜB 1\"", "VON=\"Kanal B\" BIS=\"Kanal E\"");
    p.AddRow(".HYD", "ID=\"9\" VON=\"Kanal E\" BIS=\"Kanal B\" TYP=\"KEM\"");
    p.AddRow(".KEZ", "NAME=\"Kanal E\"");
    const Opened o = OpenFirst(p);
    ASSERT_TRUE(o.model) << o.error;
    EXPECT_EQ(o.ParentOf("Kanal B"), "Kanal E");
    EXPECT_EQ(o.ParentOf("Kanal E"), kRoot); // its link would close the loop
    EXPECT_THAT(o.Messages(),
                Contains("\tKanal E: Verbindung zu \"Kanal B\" würde einen Kreis schließen und "
                         "wird nicht hergestellt"));
}

// --- Generation 2

TEST(LegacySecondGeneration, RebuildsTheHandWrittenDrawing) {
    const Project p("gen2", "Modell");
    const Opened o = OpenSecond(p);
    ASSERT_TRUE(o.model) << o.error;
    TM3Model& m = *o.model;
    // The first settlement area is the root, renamed, and comes first.
    ASSERT_EQ(m.Root()->Name, kRoot);
    EXPECT_FALSE(m.Root()->Visible);
    // Eight shapes, counting the root and the plain graphics.
    EXPECT_EQ(m.Shapes().size(), 8u);
    EXPECT_EQ(o.ParentOf("Bach"), kRoot);
    EXPECT_EQ(o.ParentOf("Kanal A"), "RÜB 1");
    // In this generation a catchment's second link points to its rain gauge.
    EXPECT_EQ(o.KUEOf("Kanal A"), "Regen");
    EXPECT_EQ(o.GEWOf("Kanal A"), "Bach");
    EXPECT_EQ(o.KUEOf("RÜB 1"), "Bach");
    EXPECT_DOUBLE_EQ(o.Element<TKEZ>("Kanal A").Areas.at(0).AE, 7.5);
    EXPECT_DOUBLE_EQ(o.Element<TBauwerk>("RÜB 1").V, 800.0);
    EXPECT_EQ(o.Element<TREG>("Regen").FileName, "regen.txt");
    EXPECT_EQ(o.Element<TNET>(kRoot).HNA, 700.0);
    EXPECT_EQ(o.Shape("RÜB 1")->X1, 200.0);
    EXPECT_EQ(o.Shape("RÜB 1")->Y2, 360.0);
    // Plain graphics, the polyline's points from its value; the selected shape ends the list.
    EXPECT_EQ(o.Shape("Notiz")->Val, "Altbestand");
    const auto* line = dynamic_cast<const TCadPOL*>(m.Shapes().back().get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Name, "Leitung");
    ASSERT_EQ(line->Points.size(), 2u);
    EXPECT_DOUBLE_EQ(line->Points[1].X, 50.5);
    EXPECT_DOUBLE_EQ(line->Points[1].Y, 820.0);
    // The view settings by position; a row of 20 fields leaves the three further switches.
    const TCadView defaults;
    EXPECT_EQ(m.Settings().OrgX, -50.0);
    EXPECT_EQ(m.Settings().Zoom, 2.0);
    EXPECT_FALSE(m.Settings().ShowKUE);
    EXPECT_EQ(m.Settings().ShowBUE, defaults.ShowBUE);
    EXPECT_EQ(m.Settings().ShowGrid, defaults.ShowGrid);
    EXPECT_TRUE(m.AutoOeffnen);
    EXPECT_THAT(o.Messages(),
                ElementsAre("\tGebiet:: umbenannt in \"geschlossenes Siedlungsgebiet\""));
}

TEST(LegacySecondGeneration, TheCompletenessCheckNamesWhatIsRequired) {
    // Each of these four files is required on its own.
    for (const char* file : {"_CON.xml", "_HYD.xml", ".MOD", "_SHP.xml"}) {
        const Project p("gen2", "Modell");
        p.Remove(file);
        EXPECT_FALSE(CheckProjectFiles(p.Base(), LegacyGeneration::Second)) << file;
    }
    const Project p("gen2", "Modell");
    // The gauge table is optional.
    p.Remove("_REG.xml");
    EXPECT_TRUE(CheckProjectFiles(p.Base(), LegacyGeneration::Second));
}

// Trap: doubled keys pair rows by file order, so two catchments cannot swap their parameters.
TEST(LegacySecondGeneration, DoubledKeysPairRowsInFileOrder) {
    const Project p("gen2", "Modell");
    // Kanal B reuses ID 2, and its shape and detail row are added after the originals, so file
    // order pairs them.
    p.AddRow("_HYD.xml", "ID=\"2\" VON=\"Kanal B\" BIS=\"RÜB 1\" TYP=\"KES\"");
    p.AddRow("_KEZ.xml", "ID=\"2\" AEK=\"4\" B=\"10\" ED=\"20\"");
    p.AddRow("_SHP.xml", "N=\"Kanal B\" T=\"KES\" P=\"RÜB 1\" A=\"0\" B=\"300\"");
    {
        TDataModule1 tables;
        // The test dereferences Messages() after the import, so the list is created first.
        tables.CreateMessages();
        ImportLegacyTables(tables, LegacyGeneration::Second, p.Base());
        // The first of the pair takes a key above every imported one.
        ASSERT_TRUE(tables.LocateComponent("Kanal A"));
        EXPECT_GT(tables.CDSHyd.FieldByName("ID").AsInteger(), 6);
        EXPECT_EQ(tables.CDSKEZ.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(tables.CDSKEZ.FieldByName("AEK").AsFloat(), 7.5);
        ASSERT_TRUE(tables.LocateComponent("Kanal B"));
        // The second of the pair keeps its key 2.
        EXPECT_EQ(tables.CDSHyd.FieldByName("ID").AsInteger(), 2);
        EXPECT_DOUBLE_EQ(tables.CDSKEZ.FieldByName("AEK").AsFloat(), 4.0);
        EXPECT_THAT(*tables.Messages(),
                    ElementsAre("Quelmo hat beim Öffnen des Projektes Verletzungen der "
                                "referentiellen Integrität festgestellt und behoben.",
                                "Bitte überprüfen Sie unbedingt die Eingabedaten folgender "
                                "Komponenten und korrigieren Sie diese erforderlichenfalls.",
                                "", "\tKanal B", "\tKanal A"));
    }
    const Opened o = OpenSecond(p);
    ASSERT_TRUE(o.model) << o.error;
    EXPECT_DOUBLE_EQ(o.Element<TKEZ>("Kanal A").Areas.at(0).AE, 7.5);
    EXPECT_DOUBLE_EQ(o.Element<TKEZ>("Kanal B").Areas.at(0).AE, 4.0);
    EXPECT_EQ(o.Element<TKEZ>("Kanal B").Areas.at(0).B, 10);
}

// Traps: a shape without its record becomes a plain graphic instead of inheriting another
// component's kind; the name check lists its findings instead of beeping.
TEST(LegacySecondGeneration, ShapesAndRecordsThatDoNotMatch) {
    const Project p("gen2", "Modell");
    // A shape without a base record, with coordinates in A to D.
    p.AddRow("_SHP.xml", "N=\"Kanal Z\" T=\"KEM\" P=\"Bach\" A=\"10\" B=\"20\" C=\"50\" D=\"-20\"");
    // A record without a shape, with its detail row, is not taken over.
    p.AddRow("_HYD.xml", "ID=\"8\" VON=\"Ohne Form\" BIS=\"Bach\" TYP=\"KLG\"");
    p.AddRow("_KLG.xml", "ID=\"8\" BSB=\"3\"");
    const Opened o = OpenSecond(p);
    ASSERT_TRUE(o.model) << o.error;
    const TCadShape* z = o.Shape("Kanal Z");
    ASSERT_NE(z, nullptr);
    EXPECT_FALSE(z->IsHydrological());
    EXPECT_EQ(z->Element(), nullptr);
    EXPECT_EQ(z->X1, 10.0);
    EXPECT_EQ(o.Shape("Ohne Form"), nullptr);
    EXPECT_THAT(o.Messages(),
                ElementsAre("\tGebiet:: umbenannt in \"geschlossenes Siedlungsgebiet\"",
                            "\tKanal Z:: kein Datensatz, als Grafik übernommen",
                            "\tOhne Form:: keine Form in der Zeichnung, nicht übernommen"));
    // The findings appear only in the load messages; the model's and the tables' lists stay empty.
    EXPECT_THAT(o.model->Messages(), IsEmpty());
    EXPECT_THAT(o.tables->Notices(), IsEmpty());
}

// Trap: restored links go through the drawing's rules.
TEST(LegacySecondGeneration, SelfLinksAndLoopsStayEmptyWithAMessage) {
    const Project p("gen2", "Modell");
    // Makes Bach its own parent.
    p.Edit("_SHP.xml", "N=\"Bach\" T=\"EST\" P=\"Gebiet\"", "N=\"Bach\" T=\"EST\" P=\"Bach\"");
    // Kläranlage now follows RÜB 1, which already follows Kläranlage, closing a loop.
    p.Edit("_SHP.xml", "N=\"Kläranlage\" T=\"KLG\" P=\"Bach\"",
           "N=\"Kläranlage\" T=\"KLG\" P=\"RÜB 1\"");
    const Opened o = OpenSecond(p);
    ASSERT_TRUE(o.model) << o.error;
    EXPECT_EQ(o.ParentOf("Bach"), kRoot);
    EXPECT_EQ(o.ParentOf("RÜB 1"), "Kläranlage");
    EXPECT_EQ(o.ParentOf("Kläranlage"), kRoot);
    EXPECT_THAT(o.Messages(),
                ElementsAre("\tGebiet:: umbenannt in \"geschlossenes Siedlungsgebiet\"",
                            "\tKläranlage: Verbindung zu \"RÜB 1\" würde einen Kreis schließen "
                            "und wird nicht hergestellt",
                            "\tBach: Verbindung auf sich selbst wird nicht hergestellt"));
}

TEST(LegacySecondGeneration, WithoutSettlementAreaOrShapes) {
    {
        const Project p("gen2", "Modell");
        // Changing the settlement area's type leaves the drawing without one.
        p.Edit("_SHP.xml", "N=\"Gebiet\" T=\"NET\"", "N=\"Gebiet\" T=\"TEX\"");
        const Opened o = OpenSecond(p);
        ASSERT_TRUE(o.model) << o.error;
        EXPECT_EQ(o.model->Root()->Name, kRoot);
        EXPECT_EQ(o.model->Root()->KindCode(), "NET");
        EXPECT_EQ(o.ParentOf("Kläranlage"), "Bach");
        EXPECT_THAT(o.Messages(), Contains("\tDas System hat kein geschlossenes Siedlungsgebiet"));
        std::string error;
        EXPECT_TRUE(FormatProjectFile(*o.model, error)) << error;
    }
    {
        const Project p("gen2", "Modell");
        // A drawing file with no rows leaves only the newly made root.
        p.Write("_SHP.xml", TextPacket({"Name", "Typ"}, {}));
        const Opened o = OpenSecond(p);
        ASSERT_TRUE(o.model) << o.error;
        EXPECT_EQ(o.model->Shapes().size(), 1u);
        EXPECT_EQ(o.model->Root()->Name, kRoot);
        EXPECT_THAT(o.Messages(), ElementsAre("\tDas System hat kein geschlossenes Siedlungsgebiet",
                                              "\tQuelmo hat ein neues leeres Projekt angelegt"));
    }
}

TEST(LegacySecondGeneration, BadDrawingValuesKeepTheirDefaults) {
    const Project p("gen2", "Modell");
    // A drawing file whose fields are texts; read by position all the same.
    p.Write("_SHP.xml", TextPacket({"N", "T", "P", "K", "G", "A", "B"},
                                   {"N=\"Gebiet\" T=\"NET\"",
                                    "N=\"Bach\" T=\"EST\" P=\"Gebiet\" A=\"weit\" B=\"5\""}));
    const Opened o = OpenSecond(p);
    ASSERT_TRUE(o.model) << o.error;
    // The bad X1 keeps its default, while Y1 from the same row is read as 5.
    EXPECT_THAT(o.Messages(), Contains("\tBach:: Feld X1 ungültig (Vorgabewert verwendet)"));
    EXPECT_EQ(o.ParentOf("Bach"), kRoot);
    EXPECT_EQ(o.Shape("Bach")->Y1, 5.0);
}

// --- Saving and opening through the project list

TEST(LegacyProjects, SavingNeedsTheRoot) {
    TDataModule1 tables;
    TM3Model model(tables);
    model.Name = (fs::temp_directory_path() / "quelmo_no_root").string();
    // A component exists, but there is no settlement area to act as root.
    model.CreateComponent("KEM", "Kanal", 0, 0);
    std::string error;
    EXPECT_FALSE(FormatProjectFile(model, error));
    EXPECT_NE(error.find(kRoot), std::string::npos) << error;
}

TEST(LegacyProjects, TheProjectListOpensBothGenerationsAndSavesThemAsCurrentFiles) {
    TDataModule1 tables;
    TOpenProjects projects(tables, fs::temp_directory_path());
    std::vector<std::string> shown;
    // Keeps the last load messages that the list reports.
    projects.OnLoadMessages = [&](const std::vector<std::string>& m) { shown = m; };
    const Project second("gen2", "Modell");
    TM3Model* m = projects.Open(second.Base() + ".MOD");
    ASSERT_NE(m, nullptr);
    EXPECT_THAT(shown, ElementsAre("\tGebiet:: umbenannt in \"geschlossenes Siedlungsgebiet\""));
    // The model's name is the project path without its suffix.
    EXPECT_EQ(m->Name, second.Base());
    // Saving writes the current file format, which the next opens read through the .Q21 suffix.
    ASSERT_TRUE(projects.Save(*m));
    TM3Model* again = projects.Open(second.Base() + ".Q21");
    // A project that is already open is not opened a second time.
    EXPECT_EQ(again, nullptr); // open already
    ASSERT_TRUE(projects.Close(*m, false));
    again = projects.Open(second.Base() + ".Q21");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Shapes().size(), 8u);
    EXPECT_EQ(again->FindByName("Kanal A")->Parent()->Name, "RÜB 1");

    const Project first("gen1", "Altprojekt");
    // The missing .EST makes this first-generation project incomplete.
    first.Remove(".EST");
    // The lower-case ".tre" suffix still routes to the first-generation import, which refuses it
    // and leaves a notice.
    EXPECT_EQ(projects.Open(first.Base() + ".tre"), nullptr);
    EXPECT_THAT(projects.Notices(), Contains(std::string(kIncompleteProject)));
}

} // namespace
} // namespace quelmo
