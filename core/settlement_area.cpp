/*
 * Implements the settlement area, the element found at the root of an element tree. It holds the
 * project's identifying data, the chemistry of rain water and runoff, and the rain series behind
 * the peak table. The constructor, Set, AssignFrom and both row readers all end in UpdateDerived,
 * so oxygen saturation, pKa and the peak table follow the inputs they depend on. Table rows are
 * built and read through one column list, and the rain series through its own list of intensity
 * columns. The export lines are a separate text format with a separator chosen by the caller.
 */
#include "core/settlement_area.h"

#include "core/number_format.h"

#include "core/run_context.h"
#include "core/text_utils.h"
#include "core/water_chemistry.h"
#include "water/parameter_row.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace quelmo {

namespace {

using RowValue = TNET::RowValue;

// Numbers of the parameter export in their shortest general form with a decimal comma.
std::string ExportNumber(double x) {
    return FormatGeneral(x);
}

// Two-digit day and month, four-digit year, joined by dots; the 16-character buffer holds those 10
// characters and the terminator.
std::string ExportDate(DateTime t) {
    const DateTimeParts p = DecodeDateTime(t);
    std::array<char, 16> buf{};
    std::snprintf(buf.data(), buf.size(), "%02d.%02d.%04d", p.day, p.month, p.year);
    return buf.data();
}

// The local calendar date of now, with no time part; tm_year counts from 1900 and tm_mon from 0,
// hence the two offsets.
DateTime Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<DateTime>(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
}

// An int cell is taken as it is; a double or a text goes through CellAsFloat and is rounded with
// RoundHalfEven; any other alternative keeps current unchanged.
int AsInt(const RowValue& v, int current) {
    if (const auto* i = std::get_if<int>(&v))
        return *i;
    if (std::holds_alternative<double>(v) || std::holds_alternative<std::string>(v))
        return static_cast<int>(RoundHalfEven(CellAsFloat(v, current)));
    return current;
}

// One column of a table row with the element field it holds; both directions of the row use
// these lists, so a column cannot be written without being read back.
struct Column {
    std::string_view name;
    // Only the ID column has no getter: ToRow writes the id it is given there.
    RowValue (*get)(const TNET&);        // nullptr: the owning record's key
    // The ID and R15 columns have no setter, so reading a row back never changes the element
    // through them.
    void (*set)(TNET&, const RowValue&); // nullptr: written only
};

// Field types follow the settlement-area table: HNA is an integer there, ZEBEV a one-letter text.
const std::array<Column, 24> kNetColumns = {{
    {"ID", nullptr, nullptr},
    {"NUMMER", [](const TNET& n) -> RowValue { return n.Nummer; },
     [](TNET& n, const RowValue& v) { n.Nummer = CellAsText(v, n.Nummer); }},
    {"PROJEKTNAME", [](const TNET& n) -> RowValue { return n.ProjectName; },
     [](TNET& n, const RowValue& v) { n.ProjectName = CellAsText(v, n.ProjectName); }},
    {"AUFTRAGGEBER", [](const TNET& n) -> RowValue { return n.Auftraggeber; },
     [](TNET& n, const RowValue& v) { n.Auftraggeber = CellAsText(v, n.Auftraggeber); }},
    {"VARIANTE", [](const TNET& n) -> RowValue { return n.Variante; },
     [](TNET& n, const RowValue& v) { n.Variante = CellAsText(v, n.Variante); }},
    {"DATUM", [](const TNET& n) -> RowValue { return n.Datum; },
     [](TNET& n, const RowValue& v) { n.Datum = CellAsFloat(v, n.Datum); }},
    // The design rain of the summary is the series; this column is kept at 0.
    {"R15", [](const TNET&) -> RowValue { return 0.0; }, nullptr},
    {"HNA", [](const TNET& n) -> RowValue { return static_cast<int>(RoundHalfEven(n.HNA)); },
     [](TNET& n, const RowValue& v) { n.HNA = CellAsFloat(v, n.HNA); }},
    {"PSIA", [](const TNET& n) -> RowValue { return n.PSIA; },
     [](TNET& n, const RowValue& v) { n.PSIA = CellAsFloat(v, n.PSIA); }},
    {"ZEBEV", [](const TNET& n) -> RowValue { return std::to_string(n.ZEBEV); },
     [](TNET& n, const RowValue& v) { n.ZEBEV = AsInt(v, n.ZEBEV); }},
    {"NAM", [](const TNET& n) -> RowValue { return n.NAM; },
     [](TNET& n, const RowValue& v) { n.NAM = CellAsBool(v, n.NAM); }},
    {"cS", [](const TNET& n) -> RowValue { return n.cS; },
     [](TNET& n, const RowValue& v) { n.cS = CellAsFloat(v, n.cS); }},
    {"cI", [](const TNET& n) -> RowValue { return n.cI; },
     [](TNET& n, const RowValue& v) { n.cI = CellAsFloat(v, n.cI); }},
    {"cM", [](const TNET& n) -> RowValue { return n.cM; },
     [](TNET& n, const RowValue& v) { n.cM = CellAsFloat(v, n.cM); }},
    {"Regenreihe", [](const TNET& n) -> RowValue { return n.Spenden.Name; },
     [](TNET& n, const RowValue& v) { n.Spenden.Name = CellAsText(v, n.Spenden.Name); }},
    {"CrBSB", [](const TNET& n) -> RowValue { return n.RainWater.BSB5; },
     [](TNET& n, const RowValue& v) { n.RainWater.BSB5 = CellAsFloat(v, n.RainWater.BSB5); }},
    {"CRNH4", [](const TNET& n) -> RowValue { return n.RainWater.NH4N; },
     [](TNET& n, const RowValue& v) { n.RainWater.NH4N = CellAsFloat(v, n.RainWater.NH4N); }},
    {"CRPH", [](const TNET& n) -> RowValue { return n.RainWater.PHQ; },
     [](TNET& n, const RowValue& v) { n.RainWater.PHQ = CellAsFloat(v, n.RainWater.PHQ); }},
    {"CRALK", [](const TNET& n) -> RowValue { return n.RainWater.Alk; },
     [](TNET& n, const RowValue& v) { n.RainWater.Alk = CellAsFloat(v, n.RainWater.Alk); }},
    {"dnBSB", [](const TNET& n) -> RowValue { return n.RunoffLoad.BSB5; },
     [](TNET& n, const RowValue& v) { n.RunoffLoad.BSB5 = CellAsFloat(v, n.RunoffLoad.BSB5); }},
    {"dnNH4", [](const TNET& n) -> RowValue { return n.RunoffLoad.NH4N; },
     [](TNET& n, const RowValue& v) { n.RunoffLoad.NH4N = CellAsFloat(v, n.RunoffLoad.NH4N); }},
    {"crDO2", [](const TNET& n) -> RowValue { return n.CrDO2; },
     [](TNET& n, const RowValue& v) { n.CrDO2 = CellAsFloat(v, n.CrDO2); }},
    {"crT", [](const TNET& n) -> RowValue { return n.WaterTemp0; },
     [](TNET& n, const RowValue& v) { n.WaterTemp0 = CellAsFloat(v, n.WaterTemp0); }},
    {"mNN", [](const TNET& n) -> RowValue { return n.Elevation; },
     [](TNET& n, const RowValue& v) { n.Elevation = CellAsFloat(v, n.Elevation); }},
}};

// "ID", "Name", "T", then one spend column per duration step of the series.
constexpr std::size_t kIntensitySpendOffset = 3;
// Entry 3 + k names the column of the series' k-th spend, so spend 0 goes under R5.
constexpr std::array<std::string_view, kIntensitySpendOffset + kRainDurationCount>
    kIntensityColumns = {"ID",   "Name", "T",    "R5",    "R10",   "R15",   "R20",
                         "R30",  "R45",  "R60",  "R90",   "R120",  "R180",  "R240",
                         "R360", "R540", "R720", "R1080", "R1440", "R2880", "R4320"};

// Linear search by column name; with duplicate names the first cell wins, and an absent column
// gives nullptr, so the readers keep the field's current value.
const RowValue* FindCell(const TNET::Row& row, std::string_view column) {
    for (const auto& [name, value] : row)
        if (name == column)
            return &value;
    return nullptr;
}

} // namespace

// The date is today and rain water and runoff get fixed default loads; Spenden becomes the first
// built-in series only when there is one, otherwise it keeps its default. UpdateDerived then
// brings the derived values in line with these defaults.
TNET::TNET() : TElement(ElementKind::SettlementArea) {
    Datum = Today();
    RainWater.BSB5 = 20.0;
    RainWater.NH4N = 5.0;
    RainWater.PHQ = 7.4; // pH while Q = 0
    RainWater.Alk = 2.8;
    RainWater.CSB = 107.0;
    RunoffLoad.BSB5 = 10.0;
    RunoffLoad.NH4N = 2.0;
    const TKostraList builtIns = TKostraList::WithBuiltIns();
    if (builtIns.Count() > 0)
        Spenden = builtIns[0];
    UpdateDerived();
}

// An explicit series wins, then the first series of list; with neither, Spenden stays as it was.
// UpdateDerived comes last because the derived values read WaterTemp0, Elevation, CrDO2 and
// Spenden.
void TNET::Set(const TNETValues& values, const TSpenden* series, const TKostraList& list) {
    Nummer = values.Nummer;
    ProjectName = values.ProjectName;
    Variante = values.Variante;
    Auftraggeber = values.Auftraggeber;
    Datum = values.Datum;
    PSIA = values.PSIA;
    HNA = values.HNA;
    ZEBEV = values.ZEBEV;
    NAM = values.NAM;
    cS = values.cS;
    cI = values.cI;
    cM = values.cM;
    RainWater.BSB5 = values.CrBSB;
    RainWater.NH4N = values.CrNH4;
    RainWater.PHQ = values.CrPH;
    RainWater.Alk = values.CrAlk;
    RunoffLoad.BSB5 = values.DnBSB;
    RunoffLoad.NH4N = values.DnNH4;
    CrDO2 = values.CrDO2;
    WaterTemp0 = values.CrT;
    Elevation = values.MNN;
    if (series)
        Spenden = *series;
    else if (list.Count() > 0)
        Spenden = list[0];
    UpdateDerived();
}

// Must run after any change to those four inputs. The dissolved oxygen of rain water is CrDO2
// percent of saturation: for example, 90 % at a saturation of 10 gives 9.
void TNET::UpdateDerived() {
    O2Sat0 = O2Saturation(WaterTemp0, Elevation);
    RainWater.O2 = CrDO2 * O2Sat0 / 100.0;
    PKa0 = PKaNH4(WaterTemp0);
    PeakTable.Update(Spenden.R15());
}

// Takes over the summary and cases of acc, but fills SumAba from acc's SumAuM3, not from its
// SumAba. The peak table is refreshed first from the current series.
void TNET::Summarize(const TElement& acc) {
    PeakTable.Update(Spenden.R15());
    Summary.CopyFrom(acc.Summary);
    acc.Cases.AssignTo(Cases);
    Summary.SumAba = acc.Summary.SumAuM3;
    Summary.SumAEM3 = acc.Summary.SumAEM3;
    Summary.SumAbaFD = acc.Summary.SumAbaFD;
}

// Adds the current state into the year sums only in recording steps with positive flow; steps
// without flow leave the sums untouched.
void TNET::Step(RunContext& run) {
    // The root hands nothing on.
    if (run.Recording && State.Current.Q > 0.0)
        State.Current.AccumulateDeferringPH(State.Year);
}

// "ELEMENT" followed by eight column names, each preceded by sep.
std::string TNET::ExportHeader(std::string_view sep) const {
    std::string line = "ELEMENT";
    for (std::string_view name :
         {"Nummer", "Name", "Variante", "Auftraggeber", "Datum", "HNA", "PSIa", "ZEBEV"}) {
        line += sep;
        line += name;
    }
    return line;
}

// Nummer first, then each value preceded by sep: the date through ExportDate, HNA and PSIA through
// ExportNumber, and ZEBEV as an integer. Texts are written without quoting.
std::string TNET::ExportValues(std::string_view sep) const {
    std::string line = Nummer;
    for (const std::string& v : {Name(), Variante, Auftraggeber, ExportDate(Datum),
                                 ExportNumber(HNA), ExportNumber(PSIA), std::to_string(ZEBEV)}) {
        line += sep;
        line += v;
    }
    return line;
}

// The base part is copied first, even when src is another kind of element. Self-assignment and
// other kinds stop there. Derived values are recomputed by UpdateDerived, not copied.
void TNET::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    if (&src == this || src.Kind() != ElementKind::SettlementArea)
        return;
    const TNET& s = static_cast<const TNET&>(src);
    Nummer = s.Nummer;
    ProjectName = s.ProjectName;
    Variante = s.Variante;
    Auftraggeber = s.Auftraggeber;
    Datum = s.Datum;
    PSIA = s.PSIA;
    HNA = s.HNA;
    ZEBEV = s.ZEBEV;
    NAM = s.NAM;
    cS = s.cS;
    cI = s.cI;
    cM = s.cM;
    CrDO2 = s.CrDO2;
    RainWater = s.RainWater;
    RunoffLoad = s.RunoffLoad;
    WaterTemp0 = s.WaterTemp0;
    Elevation = s.Elevation;
    Spenden = s.Spenden;
    CSBRain = s.CSBRain;
    CSBOut = s.CSBOut;
    AFSDry = s.AFSDry;
    AFSOut = s.AFSOut;
    UpdateDerived();
}

// Script variables are cleared so that a run does not start with values set by the scripts of an
// earlier run.
void TNET::ResetForRun() {
    TElement::ResetForRun();
    ClearScriptVariables();
}

void TNET::ClearScriptVariables() {
    Variables.Clear();
}

// In kNetColumns order, including the ID and R15 columns that are never read back.
std::vector<std::string_view> TNET::RowColumns() {
    std::vector<std::string_view> names;
    for (const Column& c : kNetColumns)
        names.push_back(c.name);
    return names;
}

std::vector<std::string_view> TNET::IntensityRowColumns() {
    return {kIntensityColumns.begin(), kIntensityColumns.end()};
}

// One cell per column in list order. ID holds id, R15 is always 0.0, HNA is rounded to an int and
// ZEBEV is written as decimal text, matching the settlement-area table's field types.
TNET::Row TNET::ToRow(int id) const {
    Row row;
    for (const Column& c : kNetColumns)
        row.emplace_back(c.name, c.get ? c.get(*this) : RowValue(id));
    return row;
}

// ID, Name and T, then one cell per spend of the series, named by its place in kIntensityColumns.
TNET::Row TNET::ToIntensityRow(int id) const {
    Row row{{kIntensityColumns[0], id},
            {kIntensityColumns[1], Spenden.Name},
            {kIntensityColumns[2], Spenden.T}};
    for (std::size_t k = 0; k < Spenden.Spends.size(); ++k)
        row.emplace_back(kIntensityColumns[kIntensitySpendOffset + k], Spenden.Spends[k]);
    return row;
}

// Cells missing from the row leave their fields as they are, and each setter passes the field's
// current value to the CellAs helper. UpdateDerived runs once, after all columns are read.
void TNET::AssignFromRow(const Row& row) {
    for (const Column& c : kNetColumns)
        if (c.set)
            if (const RowValue* cell = FindCell(row, c.name))
                c.set(*this, *cell);
    UpdateDerived();
}

// Reads only as many spend columns as Spenden already holds; the number of spends never changes
// here. Missing cells keep their values.
void TNET::AssignFromIntensityRow(const Row& row) {
    if (const RowValue* cell = FindCell(row, kIntensityColumns[1]))
        Spenden.Name = CellAsText(*cell, Spenden.Name);
    if (const RowValue* cell = FindCell(row, kIntensityColumns[2]))
        Spenden.T = CellAsFloat(*cell, Spenden.T);
    for (std::size_t k = 0; k < Spenden.Spends.size(); ++k)
        if (const RowValue* cell = FindCell(row, kIntensityColumns[kIntensitySpendOffset + k]))
            Spenden.Spends[k] = CellAsFloat(*cell, Spenden.Spends[k]);
    UpdateDerived();
}

// nullptr when the element has no root or its root is not a settlement area; the cast relies on
// the kind check.
TNET* SettlementAreaOf(const TElement& e) {
    TElement* root = e.RootElement();
    return root && root->Kind() == ElementKind::SettlementArea ? static_cast<TNET*>(root) : nullptr;
}

} // namespace quelmo
