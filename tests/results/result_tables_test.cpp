/*
 * Runs a whole simulation of a one-gauge network into a TDataModule2 and checks which rows reach
 * which result tables, and that a second run starts from empty tables. It also checks each table
 * of the module for its name, position, column count, and per-column kind, string width and
 * display format. The fixture builds the network in SetUp and writes the gauge series into a
 * per-process temporary directory. Run may be called more than once against the same tables. The
 * two column tests need no simulation and build a fresh module of their own.
 */
#include "../core/run_fixture.h"
#include "core/simulation.h"
#include "results/result_tables.h"
#include "schematic/network_builder.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// A storm catchment on one gauge whose series ends before the balance end.
class RunIntoTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes from sharing or deleting each other's
        // series directory; TearDown removes it again.
        dir = std::filesystem::temp_directory_path() /
              ("quelmo_tables_" + std::to_string(::getpid()));
        gauge = net.Add("REG", "Regenschreiber");
        TCadShape* c = net.Add("KER", "RW");
        // Links the catchment element to the gauge element; the gauge's series file is set further
        // down through the gauge's own element.
        c->SetKUE(gauge);
        net.ElementOf<TKEZ>(c).Set(testing::CatchmentParameters(5.0, 60, 0.0, 0.0));
        // The series spans only the year 2021, so a balance period running into 2022 makes the run
        // report where the series ends. Its two lines start on 3 and 9 February 2021, which are
        // the two events checked in the first test.
        net.ElementOf<TREG>(gauge).FileName = testing::WriteMSeries(
            dir, "r.REG", 2021, 2021,
            {testing::MLine(3, 2, 2021, 8, {3000, 2000}), testing::MLine(9, 2, 2021, 8, {4000})});
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    TSimulation::Outcome Run() {
        // Each call builds a new TSimulation on the same network root and the same tables, so a
        // second call shows how a run treats rows left by the one before.
        TSimulation sim(net.Root(), tables);
        // Balances from 1 Feb 2021 to 1 Mar 2022, with the gauge element passed as the last
        // argument.
        return sim.Run(ComposeDateTime(2021, 2, 1), 0.0, ComposeDateTime(2022, 3, 1), 0.0,
                       &net.ElementOf<TREG>(gauge));
    }

    std::filesystem::path dir;
    TCadModel model;
    NetworkBuilder net{model};
    TCadShape* gauge;
    TDataModule2 tables;
};

TEST_F(RunIntoTables, RunRowsLandInTheirTables) {
    ASSERT_EQ(Run(), TSimulation::Outcome::Finished);
    TDataTable& report = tables.CDSReport;
    // The first report row carries the balance start, formatted day.month.two-digit year, so 1 Feb
    // 2021 reads 01.02.21 00:00:00.
    report.First();
    EXPECT_EQ(report.FieldByName("S1").AsString(), "Bilanzierungsbeginn");
    EXPECT_EQ(report.FieldByName("S2").AsString(), "01.02.21 00:00:00");
    report.Last();
    EXPECT_EQ(report.FieldByName("S3").AsString(), "Animationsobjekt");

    // The two series lines yield two events; the first is numbered 1 and begins at 08:00 on 3 Feb
    // 2021, the time of the first line.
    EXPECT_EQ(tables.CDSEreignisse.RecordCount(), 2);
    tables.CDSEreignisse.First();
    EXPECT_EQ(tables.CDSEreignisse.FieldByName("Nr.").AsInteger(), 1);
    EXPECT_EQ(tables.CDSEreignisse.FieldByName("Beginn").AsDateTime(),
              ComposeDateTime(2021, 2, 3, 8));

    // The series ends within the period: a warning with a date-time that needs the wide column.
    EXPECT_TRUE(tables.CDSFehler.Locate("S3", TableValue("Regenreihe endet 31.12.2021 23:55:00")));
    EXPECT_EQ(tables.CDSREG1.RecordCount(), 1);
    // Only a lower bound on the animation rows is checked, not their exact number.
    EXPECT_GT(tables.CDSAnimation.RecordCount(), 100000);
}

TEST_F(RunIntoTables, ANewRunEmptiesTheTables) {
    ASSERT_EQ(Run(), TSimulation::Outcome::Finished);
    // The first run's counts are the reference. If a run appended to the old rows, the second
    // counts would grow, for example to four events instead of two.
    const int reportRows = tables.CDSReport.RecordCount();
    const int animationRows = tables.CDSAnimation.RecordCount();
    ASSERT_EQ(Run(), TSimulation::Outcome::Finished);
    EXPECT_EQ(tables.CDSReport.RecordCount(), reportRows);
    EXPECT_EQ(tables.CDSAnimation.RecordCount(), animationRows);
    EXPECT_EQ(tables.CDSEreignisse.RecordCount(), 2);
}

// Fixes the module's table list: each pair's position must equal the table's position in Tables(),
// and TableByName must return that very table object.
TEST(ResultTableColumns, EveryTableHasItsColumnCount) {
    TDataModule2 tables;
    const std::pair<const char*, int> counts[] = {
        {"CDSReport", 3},
        {"CDSEreignisse", 5},
        {"CDSBilSystem", 7},
        {"CDSBilBauwerke", 9},
        {"CDSBilFlaechen", 20},
        {"CDSEreignisseGewaesser", 39},
        {"CDSESTEreignisse", 21},
        {"CDSEreignisseBauwerke", 39},
        {"CDSFrachtenGewaesser", 37},
        {"CDSFrachtenBauwerke", 37},
        {"CDSSumKEZ", 17},
        {"CDSSumA128", 15},
        {"CDSSumOMA", 14},
        {"CDSSUMKLG", 7},
        {"CDSSumEST", 15},
        {"CDSSumREG", 5},
        {"CDSFehler", 3},
        {"CDSHDAuswertung", 66},
        {"CDSHDAbfluss", 12},
        {"CDSScripts", 3},
        {"CDSKEZTW", 13},
        {"CDSKEZC", 19},
        {"CDSKEZRW", 11},
        {"CDSKLGETA", 7},
        {"CDSOMAETA", 7},
        {"CDSREG1", 4},
        {"CDSESTHydaulik", 12},
        {"CDSESTHydrologie", 13},
        {"cdsEstGuete", 11},
        {"CDSWBP", 22},
        {"CDSWBP1", 9},
        {"CDSAnimation", 7},
        {"CDSBilHRU", 4},
        {"CDSBilAEO", 5},
    };
    // Asserted first, so indexing Tables() by the array's positions below cannot run past its end.
    ASSERT_EQ(std::size(counts), tables.Tables().size());
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        const TDataTable& t = *tables.Tables()[i];
        EXPECT_EQ(t.Name(), counts[i].first);
        EXPECT_EQ(t.FieldCount(), counts[i].second) << t.Name();
        EXPECT_EQ(tables.TableByName(counts[i].first), &t);
    }
}

// One expected column: table and field name as spelled in the schema, its kind, its declared size
// and its display format, where an empty format means none is set.
struct ColumnCase {
    const char* table;
    const char* field;
    FieldKind kind;
    int width; // strings only
    const char* format;
};

// Spot-checks columns from many tables; each case runs under a trace naming table.field, so a
// failure points at the column.
TEST(ResultTableColumns, ColumnsHaveTheirTypeWidthAndFormat) {
    const ColumnCase cases[] = {
        {"CDSReport", "S2", FieldKind::String, 64, ""},
        {"CDSEreignisse", "Beginn", FieldKind::DateTime, 0, "dd.mm.yy hh:nn:ss"},
        {"CDSEreignisse", "Dauer", FieldKind::String, 20, ""},
        {"CDSBilSystem", "Typ", FieldKind::String, 3, ""},
        {"CDSBilBauwerke", "VSR", FieldKind::Integer, 0, "###,##0.00"},
        {"CDSBilBauwerke", "NS", FieldKind::Boolean, 0, ""},
        {"CDSBilFlaechen", "SUM_QT24", FieldKind::Float, 0, "###,##0.00"},
        {"CDSBilFlaechen", "n", FieldKind::Integer, 0, ""},
        {"CDSESTEreignisse", "MedAFS_lang", FieldKind::Float, 0, "0.000"},
        {"CDSEreignisseBauwerke", "Jahr", FieldKind::String, 4, ""},
        {"CDSEreignisseBauwerke", "CSB_BUE", FieldKind::Float, 0, "###,##0"},
        {"CDSEreignisseBauwerke", "T_ges", FieldKind::Float, 0, "##0.00"},
        {"CDSEreignisseBauwerke", "AFSM3_ges", FieldKind::Float, 0, ""},
        {"CDSFrachtenBauwerke", "Typ", FieldKind::String, 32, ""},
        {"CDSFrachtenBauwerke", "T_KUE", FieldKind::Float, 0, "###,##0.00"},
        {"CDSSumKEZ", "NEFF", FieldKind::Float, 0, "###,##0.00"},
        {"CDSSumKEZ", "QR", FieldKind::Float, 0, "###,##0"},
        {"CDSSumA128", "n", FieldKind::Integer, 0, "###,##0"},
        {"CDSSumEST", "maxNH3", FieldKind::Float, 0, "###,##0.000"},
        {"CDSSumEST", "eCSB", FieldKind::Integer, 0, ""},
        {"CDSHDAuswertung", "M12", FieldKind::Float, 0, "0.000"},
        {"CDSHDAuswertung", "OK21", FieldKind::String, 1, ""},
        {"CDSHDAuswertung", "MB2", FieldKind::Float, 0, "0.000000"},
        {"CDSHDAbfluss", "QE2vorh", FieldKind::Float, 0, "#,##0"},
        {"CDSHDAbfluss", "OKS", FieldKind::String, 20, ""},
        {"CDSScripts", "Script", FieldKind::Memo, 0, ""},
        {"CDSScripts", "Aktiv", FieldKind::String, 6, ""},
        {"CDSKEZTW", "X", FieldKind::Float, 0, "#0.00"},
        {"CDSKEZRW", "B", FieldKind::Integer, 0, ""},
        {"CDSESTHydaulik", "Länge", FieldKind::Float, 0, ""},
        {"CDSESTHydaulik", "Volumen", FieldKind::Integer, 0, ""},
        {"CDSESTHydrologie", "Salmoniden", FieldKind::Boolean, 0, "ja;nein"},
        {"CDSESTHydrologie", "Lage", FieldKind::String, 16, ""},
        {"cdsEstGuete", "Gueteklasse", FieldKind::String, 20, ""},
        {"CDSWBP", "SubstratO", FieldKind::String, 48, ""},
        {"CDSWBP", "Punkte", FieldKind::Integer, 0, ""},
        {"CDSWBP1", "Punkte", FieldKind::Float, 0, ""},
        {"CDSAnimation", "Q", FieldKind::Float, 0, "0.000"},
        {"CDSBilHRU", "CN", FieldKind::Float, 0, "##.000"},
        {"CDSBilAEO", "KK", FieldKind::Float, 0, "#0.000"},
    };
    TDataModule2 tables;
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        TDataTable* t = tables.TableByName(c.table);
        // ASSERT ends the whole test at the first unknown table or field, because the lookups
        // after it would use a null table or a negative index.
        ASSERT_NE(t, nullptr);
        const int i = t->FieldIndex(c.field);
        ASSERT_GE(i, 0);
        const FieldDef& f = t->Schema().Field(i);
        EXPECT_EQ(f.name, c.field); // same case as well
        EXPECT_EQ(f.kind, c.kind);
        // Width is compared only for strings; the other kinds carry 0 in the cases and their
        // stored size goes unchecked.
        if (c.kind == FieldKind::String) {
            EXPECT_EQ(f.size, c.width);
        }
        EXPECT_EQ(f.displayFormat, c.format);
    }
}

} // namespace
} // namespace quelmo
