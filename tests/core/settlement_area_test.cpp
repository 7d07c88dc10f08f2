/*
 * Tests the settlement-area element TNET: its defaults and derived chemistry values, Set from a
 * value bundle plus a rain series from a KOSTRA list, Summarize taking totals from a network
 * accumulator, export text, copying, and conversion to and from table rows. MakeEdited puts in
 * values that differ from every default, so a value lost on the way shows up. ExpectSameParameters
 * then compares every field, the derived ones included. It is used on round trips through
 * ToRow/AssignFromRow and ToIntensityRow/AssignFromIntensityRow, both directly and through a data
 * table saved to and reloaded from a temporary file.
 */
#include "core/settlement_area.h"

#include "core/run_context.h"
#include "core/water_chemistry.h"
#include "schematic/shape.h"

#include "store/data_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <memory>

namespace quelmo {
namespace {

// Used only for values computed by formula; values that are stored and not derived are compared
// exactly with EXPECT_EQ.
constexpr double kTolerance = 1e-9;

// Compares the nine load components of two parameter vectors exactly; `what` names the vector in a
// failure message, since RainWater and RunoffLoad share one type.
void ExpectSameVector(const TParameter& a, const TParameter& b, const char* what) {
    EXPECT_EQ(a.Q, b.Q) << what;
    EXPECT_EQ(a.BSB5, b.BSB5) << what;
    EXPECT_EQ(a.NH4N, b.NH4N) << what;
    EXPECT_EQ(a.AFS, b.AFS) << what;
    EXPECT_EQ(a.CSB, b.CSB) << what;
    EXPECT_EQ(a.Alk, b.Alk) << what;
    EXPECT_EQ(a.PHQ, b.PHQ) << what;
    EXPECT_EQ(a.TIC, b.TIC) << what;
    EXPECT_EQ(a.O2, b.O2) << what;
}

// Every parameter of the settlement area, the derived values included.
void ExpectSameParameters(const TNET& a, const TNET& b) {
    EXPECT_EQ(a.Nummer, b.Nummer);
    EXPECT_EQ(a.ProjectName, b.ProjectName);
    EXPECT_EQ(a.Variante, b.Variante);
    EXPECT_EQ(a.Auftraggeber, b.Auftraggeber);
    EXPECT_EQ(a.Datum, b.Datum);
    EXPECT_EQ(a.PSIA, b.PSIA);
    EXPECT_EQ(a.HNA, b.HNA);
    EXPECT_EQ(a.ZEBEV, b.ZEBEV);
    EXPECT_EQ(a.NAM, b.NAM);
    EXPECT_EQ(a.cS, b.cS);
    EXPECT_EQ(a.cI, b.cI);
    EXPECT_EQ(a.cM, b.cM);
    EXPECT_EQ(a.CrDO2, b.CrDO2);
    ExpectSameVector(a.RainWater, b.RainWater, "RainWater");
    ExpectSameVector(a.RunoffLoad, b.RunoffLoad, "RunoffLoad");
    EXPECT_EQ(a.WaterTemp0, b.WaterTemp0);
    EXPECT_EQ(a.Elevation, b.Elevation);
    EXPECT_EQ(a.O2Sat0, b.O2Sat0);
    EXPECT_EQ(a.PKa0, b.PKa0);
    // Series are compared with ==, and their names are streamed so that a failure shows which two
    // series differ.
    EXPECT_TRUE(a.Spenden == b.Spenden) << a.Spenden.Name << " / " << b.Spenden.Name;
    EXPECT_EQ(a.PeakTable.Current(), b.PeakTable.Current());
    EXPECT_EQ(a.CSBRain, b.CSBRain);
    EXPECT_EQ(a.CSBOut, b.CSBOut);
    EXPECT_EQ(a.AFSDry, b.AFSDry);
    EXPECT_EQ(a.AFSOut, b.AFSOut);
}

// Returns a copy of a built-in series. The name is expected to be among the built-ins, since the
// result of Find is dereferenced unchecked.
TSpenden BuiltIn(std::string_view name) {
    return *TKostraList::WithBuiltIns().Find(name);
}

// Values that differ from every default; HNA is whole because its table column is an integer.
TNETValues EditedValues() {
    // Set maps CrBSB, CrNH4, CrPH and CrAlk into RainWater, DnBSB and DnNH4 into RunoffLoad, CrT
    // into WaterTemp0 and MNN into Elevation, as the Set test below checks.
    return {.Nummer = "2024-17",
            .ProjectName = "Kanalnetz Nord",
            .Variante = "Variante 2",
            .Auftraggeber = "Stadt B",
            .Datum = ComposeDateTime(2024, 3, 5),
            .PSIA = 0.65,
            .HNA = 812.0,
            .ZEBEV = 1,
            .NAM = true,
            .cS = 0.5,
            .cI = 0.07,
            .cM = 3.1,
            .CrBSB = 18.0,
            .CrNH4 = 4.5,
            .CrPH = 7.1,
            .CrAlk = 2.2,
            .DnBSB = 12.0,
            .DnNH4 = 1.5,
            .CrDO2 = 15.0,
            .CrT = 12.0,
            .MNN = 350.0};
}

void MakeEdited(TNET& net) {
    // A series other than the default Reinhold (n=1,0), so the peak table changes as well.
    const TSpenden series = BuiltIn("Muster A138 (n=0,1)");
    net.Set(EditedValues(), &series, TKostraList::WithBuiltIns());
}

TEST(TNETDefaults, NewSettlementArea) {
    const TNET net;
    // 14.60307 - 0.4021469·20 + 0.00768703·400 - 0.0000692575·8000 at elevation 0.
    EXPECT_NEAR(net.O2Sat0, 9.080884, 1e-6);
    // By default the rain-water oxygen is a tenth of saturation, 0.1 · 9.080884; after Set with
    // CrDO2 = 15 it is 0.15 of saturation, so CrDO2 acts as a percentage.
    EXPECT_NEAR(net.RainWater.O2, 0.9080884, 1e-7);
    // 293.2 K is the default water temperature of 20 °C, i.e. 20 + 273.2.
    EXPECT_NEAR(net.PKa0, 0.09018 + 2729.92 / 293.2, kTolerance);
    EXPECT_EQ(net.RainWater.BSB5, 20.0);
    EXPECT_EQ(net.RainWater.CSB, 107.0);
    EXPECT_EQ(net.RunoffLoad.NH4N, 2.0);
    EXPECT_EQ(net.Spenden.Name, "Reinhold (n=1,0)");
    EXPECT_EQ(net.Spenden.R15(), 100.0);
    // r15 = 100, g = 2.5, B = 50 %: (0.1 + 0.84·0.5 + 0.15 + 0.79·0.5) / 2.
    EXPECT_NEAR(net.PeakTable.Psi(50, 2.5), 0.5325, kTolerance);
    EXPECT_GE(net.Datum, ComposeDateTime(2024, 1, 1)) << "a new project is dated today";
}

TEST(TNETSet, TakesEveryValueAndRecomputesTheDerivedOnes) {
    TNET net;
    MakeEdited(net);
    const TNETValues v = EditedValues();
    EXPECT_EQ(net.Nummer, v.Nummer);
    EXPECT_EQ(net.ProjectName, v.ProjectName);
    EXPECT_EQ(net.Variante, v.Variante);
    EXPECT_EQ(net.Auftraggeber, v.Auftraggeber);
    EXPECT_EQ(net.Datum, v.Datum);
    EXPECT_EQ(net.PSIA, 0.65);
    EXPECT_EQ(net.HNA, 812.0);
    EXPECT_EQ(net.ZEBEV, 1);
    EXPECT_TRUE(net.NAM);
    EXPECT_EQ(net.cS, 0.5);
    EXPECT_EQ(net.cI, 0.07);
    EXPECT_EQ(net.cM, 3.1);
    EXPECT_EQ(net.RainWater.BSB5, 18.0);
    EXPECT_EQ(net.RainWater.NH4N, 4.5);
    EXPECT_EQ(net.RainWater.PHQ, 7.1);
    EXPECT_EQ(net.RainWater.Alk, 2.2);
    EXPECT_EQ(net.RunoffLoad.BSB5, 12.0);
    EXPECT_EQ(net.RunoffLoad.NH4N, 1.5);
    EXPECT_EQ(net.CrDO2, 15.0);
    EXPECT_EQ(net.WaterTemp0, 12.0);
    EXPECT_EQ(net.Elevation, 350.0);
    // Both derived values are recomputed from the new WaterTemp0 = 12 and Elevation = 350, and
    // they match the library functions exactly.
    EXPECT_EQ(net.O2Sat0, O2Saturation(12.0, 350.0));
    EXPECT_NEAR(net.RainWater.O2, 0.15 * O2Saturation(12.0, 350.0), kTolerance);
    EXPECT_EQ(net.PKa0, PKaNH4(12.0));
    EXPECT_EQ(net.Spenden.Name, "Muster A138 (n=0,1)");
    // r15 = 176.4 lies 0.928 of the way from 130 to 180:
    // ψ_2(50 %) = 0.15 + 0.928·0.15 + (0.8 − 0.928·0.14)·0.5.
    EXPECT_NEAR(net.PeakTable.Psi(50, 2), 0.62424, kTolerance);
}

// With a null series pointer, Set takes the list's first entry, so the order of the Add calls
// decides which series is used.
TEST(TNETSet, WithoutSeriesTakesTheFirstOfTheList) {
    TKostraList list;
    list.Add(BuiltIn("Muster A138 (n=0,2)"));
    list.Add(BuiltIn("Reinhold (n=1,0)"));
    TNET net;
    net.Set(EditedValues(), nullptr, list);
    EXPECT_EQ(net.Spenden.Name, "Muster A138 (n=0,2)");
    // r15 = 152.6 lies 0.452 of the way from 130 to 180.
    EXPECT_NEAR(net.PeakTable.Psi(50, 2), 0.15 + 0.452 * 0.15 + (0.8 - 0.452 * 0.14) * 0.5,
                kTolerance);
}

// Summarize copies E, QH, SumAEM3, SumAbaFD and the cases from the accumulator. It puts the
// accumulator's SumAuM3 (4) into SumAba and leaves SumAuM3 and Au at zero. The location set before
// (RW, Strasse) is kept.
TEST(TNETSummarize, TakesOverTheNetworkWithItsAreaTotals) {
    TElement acc;
    acc.Summary.E = 120;
    acc.Summary.QH = 3.5;
    acc.Summary.SumAba = 9;
    acc.Summary.SumAuM3 = 4;
    acc.Summary.SumAEM3 = 11;
    acc.Summary.SumAbaFD = 3.5;
    acc.Summary.Au = 2.5;
    acc.Summary.RW = 1;
    acc.Cases.Item(3).Q = 7;
    TNET net;
    net.Summary.SetLocation(3500000, 5600000, 120, "Am Markt");
    // A series changed without Set: the summary itself brings the peak table up to date.
    net.Spenden = BuiltIn("Muster A138 (n=0,2)");

    net.Summarize(acc);

    EXPECT_EQ(net.Summary.E, 120);
    EXPECT_EQ(net.Summary.QH, 3.5);
    EXPECT_EQ(net.Summary.SumAba, 4) << "the root's paved area is the network pass's total";
    EXPECT_EQ(net.Summary.SumAEM3, 11);
    EXPECT_EQ(net.Summary.SumAbaFD, 3.5);
    EXPECT_EQ(net.Summary.SumAuM3, 0);
    EXPECT_EQ(net.Summary.Au, 0);
    EXPECT_EQ(net.Summary.RW, 3500000);
    EXPECT_EQ(net.Summary.Strasse, "Am Markt");
    EXPECT_EQ(net.Cases.Item(3).Q, 7);
    // The peak table is rebuilt from the (n=0,2) series: 0.15 + 0.452·0.15 + (0.8 −
    // 0.452·0.14)·0.5 = 0.2178 + 0.36836 = 0.58616.
    EXPECT_NEAR(net.PeakTable.Psi(50, 2), 0.58616, kTolerance);
}

TEST(TNETExport, HeaderAndValuesFillTheSameColumns) {
    TCadShape shape("NET", true);
    shape.Name = "geschlossenes Siedlungsgebiet";
    shape.SetElement(std::make_unique<TNET>());
    // The element was created as a TNET on the line above, which makes the downcast valid.
    TNET& net = static_cast<TNET&>(*shape.Element());
    MakeEdited(net);
    // A fractional HNA shows the decimal comma in the export, 812,5. The Name column comes from
    // the shape's Name, and Datum is written as dd.mm.yyyy.
    net.HNA = 812.5;

    EXPECT_EQ(net.ExportHeader("\t"),
              "ELEMENT\tNummer\tName\tVariante\tAuftraggeber\tDatum\tHNA\tPSIa\tZEBEV");
    EXPECT_EQ(net.ExportValues("\t"), "2024-17\tgeschlossenes Siedlungsgebiet\tVariante 2\tStadt "
                                      "B\t05.03.2024\t812,5\t0,65\t1");
}

// Memo is checked separately because ExpectSameParameters leaves it out.
TEST(TNETAssignFrom, CopiesEveryParameter) {
    TNET source;
    MakeEdited(source);
    source.Memo = {"Bemerkung"};
    TNET copy;
    copy.AssignFrom(source);
    ExpectSameParameters(copy, source);
    EXPECT_EQ(copy.Memo, source.Memo);
}

TEST(TNETRow, ColumnsAreThoseOfTheSettlementAreaTables) {
    const std::vector<std::string_view> net = {
        "ID",    "NUMMER", "PROJEKTNAME", "AUFTRAGGEBER", "VARIANTE", "DATUM",
        "R15",   "HNA",    "PSIA",        "ZEBEV",        "NAM",      "cS",
        "cI",    "cM",     "Regenreihe",  "CrBSB",        "CRNH4",    "CRPH",
        "CRALK", "dnBSB",  "dnNH4",       "crDO2",        "crT",      "mNN"};
    EXPECT_EQ(TNET::RowColumns(), net);
    const std::vector<std::string_view> intensity = {
        "ID",   "Name", "T",    "R5",   "R10",  "R15",  "R20",   "R30",   "R45",   "R60",  "R90",
        "R120", "R180", "R240", "R360", "R540", "R720", "R1080", "R1440", "R2880", "R4320"};
    EXPECT_EQ(TNET::IntensityRowColumns(), intensity);

    const TNET element;
    // The argument becomes the ID cell, stored as an int; the column names must match RowColumns
    // in the same order.
    const TNET::Row row = element.ToRow(7);
    ASSERT_EQ(row.size(), net.size());
    for (std::size_t c = 0; c < row.size(); ++c)
        EXPECT_EQ(row[c].first, net[c]);
    EXPECT_EQ(std::get<int>(row[0].second), 7);
    EXPECT_EQ(std::get<std::string>(row[9].second), "0") << "ZEBEV is a text column";
    const TNET::Row intensityRow = element.ToIntensityRow(7);
    ASSERT_EQ(intensityRow.size(), intensity.size());
    for (std::size_t c = 0; c < intensityRow.size(); ++c)
        EXPECT_EQ(intensityRow[c].first, intensity[c]);
}

// Saving and reading back must not fall back to defaults for any value, in either direction.
TEST(TNETRow, RoundTripGivesBackAnEqualElement) {
    // Both directions are run so that a field AssignFromRow skipped cannot pass just because
    // source and target share a default.
    for (const bool editedSource : {false, true}) {
        SCOPED_TRACE(editedSource ? "edited into default" : "default into edited");
        TNET source;
        TNET target;
        MakeEdited(editedSource ? source : target);
        target.AssignFromRow(source.ToRow(1));
        // Set and AssignFromRow take the series from the list, and AssignFromRow leaves Spenden as
        // it is when Regenreihe is null. Reading the series' own intensity row is what gives the
        // target the source's Spenden, after the main row has been read.
        target.AssignFromIntensityRow(source.ToIntensityRow(1));
        ExpectSameParameters(target, source);
    }
}

// A table row as the table module may deliver it: every column present, most cells null, numbers
// in whatever type the column has.
TEST(TNETRow, NullCellsKeepValuesAndCellTypesAreConverted) {
    // Every cell starts as monostate (null). Four cells are then set, each in a type other than
    // the field's own: HNA as double, ZEBEV as string, NAM as int and crT as int.
    TNET::Row row;
    for (std::string_view column : TNET::RowColumns())
        row.emplace_back(column, std::monostate{});
    auto cell = [&row](std::string_view column) -> TNET::RowValue& {
        for (auto& [name, value] : row)
            if (name == column)
                return value;
        // A misspelt column name fails the test here instead of silently adding nothing.
        throw std::out_of_range(std::string(column));
    };
    cell("HNA") = 750.0;
    cell("ZEBEV") = std::string("1");
    cell("NAM") = 1;
    cell("crT") = 15;
    TNET net;
    MakeEdited(net);

    // Null cells keep the edited values. The new crT of 15 also recomputes PKa0, which shows that
    // derived values follow a row load.
    net.AssignFromRow(row);

    EXPECT_EQ(net.HNA, 750.0);
    EXPECT_EQ(net.ZEBEV, 1);
    EXPECT_TRUE(net.NAM);
    EXPECT_EQ(net.WaterTemp0, 15.0);
    EXPECT_EQ(net.PKa0, PKaNH4(15.0));
    EXPECT_EQ(net.Nummer, "2024-17");
    EXPECT_EQ(net.RainWater.BSB5, 18.0);
    EXPECT_EQ(net.CrDO2, 15.0);
    EXPECT_EQ(net.Spenden.Name, "Muster A138 (n=0,1)");
}

// Step adds the current flow to the yearly sum only while run.Recording is set; ResetForRun clears
// that sum again.
TEST(TNETStep, KeepsWhatReachesTheRootOnlyWhileRecording) {
    TNET net;
    RunContext run;
    net.State.Current.Q = 3.0;
    run.Recording = false;
    net.Step(run);
    EXPECT_EQ(net.State.Year.Q, 0.0);
    run.Recording = true;
    net.Step(run);
    EXPECT_EQ(net.State.Year.Q, 3.0);
    net.ResetForRun();
    EXPECT_EQ(net.State.Year.Q, 0.0);
}

} // namespace
} // namespace quelmo

namespace quelmo {
namespace {

// A table whose fields follow the settlement-area row: what the project tables will hold.
std::unique_ptr<TDataTable> TableFor(const TNET::Row& row) {
    // The field type of each column follows the variant alternative held by its cell. Monostate
    // and string cells both become 255-character string fields.
    auto table = std::make_unique<TDataTable>("CDSNet");
    for (const auto& [name, value] : row) {
        TableSchema& s = table->Schema();
        const std::string column(name);
        if (std::holds_alternative<int>(value))
            s.AddInteger(column);
        else if (std::holds_alternative<double>(value))
            s.AddFloat(column);
        else if (std::holds_alternative<bool>(value))
            s.AddBoolean(column);
        else
            s.AddString(column, 255);
    }
    // Called once the schema has all its fields, before any record is appended.
    table->CreateDataSet();
    return table;
}

// An int cell is narrowed to int32_t for the table. Any other alternative, such as monostate,
// gives a default-constructed TableValue.
TableValue Cell(const TNET::RowValue& v) {
    if (const int* i = std::get_if<int>(&v))
        return TableValue(int32_t(*i));
    if (const double* d = std::get_if<double>(&v))
        return TableValue(*d);
    if (const bool* b = std::get_if<bool>(&v))
        return TableValue(*b);
    if (const std::string* s = std::get_if<std::string>(&v))
        return TableValue(*s);
    return TableValue();
}

// Reads the current record by column position and takes the names from `shape`. A cell of none of
// the four types stays a default-constructed RowValue.
TNET::Row RowOf(TDataTable& table, const TNET::Row& shape) {
    TNET::Row row;
    for (std::size_t c = 0; c < shape.size(); ++c) {
        const TableValue& v = table.Value(int(c));
        TNET::RowValue cell;
        if (v.IsInteger())
            cell = int(v.Integer());
        else if (v.IsFloat())
            cell = v.Float();
        else if (v.IsBoolean())
            cell = v.Boolean();
        else if (v.IsString())
            cell = std::string(v.String());
        row.emplace_back(shape[c].first, cell);
    }
    return row;
}

TEST(TNETRow, RoundTripThroughATableAndItsFile) {
    TNET source;
    MakeEdited(source);
    const TNET::Row written = source.ToRow(1);
    auto table = TableFor(written);
    std::vector<TableValue> cells;
    for (const auto& cell : written)
        cells.push_back(Cell(cell.second));
    table->AppendRecord(cells);

    // The process id in the name keeps test processes running at the same time from sharing a
    // file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("quelmo_cdsnet_" + std::to_string(::getpid()) + ".xml");
    std::string error;
    ASSERT_TRUE(table->SaveToFile(path, error)) << error;
    auto reread = TableFor(written);
    ASSERT_TRUE(reread->LoadFromFile(path, error)) << error;
    // The file is removed before the comparison, so a failing expectation below leaves no file
    // behind.
    std::filesystem::remove(path);
    // Moves to the single record before RowOf reads the cells.
    reread->First();

    TNET target;
    target.AssignFromRow(RowOf(*reread, written));
    // Only the settlement-area row goes through the file; the intensity row is taken straight from
    // the source.
    target.AssignFromIntensityRow(source.ToIntensityRow(1));
    ExpectSameParameters(target, source);
}

} // namespace
} // namespace quelmo
