/*
 * Defines the columns of the discharge point result tables and appends their rows. Each point
 * writes one description row in each of four tables, one load row per event and one
 * receiving-water event row per call, plus yearly, whole-period and mean-per-year rows. Every load
 * row has the same layout: four groups of volume, four loads and duration. The groups come from
 * the point's inflow state, its clarifier and tank overflow outputs and its throttle, all read
 * through one pointer to a TState accumulator. Each row lists its values in the order the columns
 * are defined below, so schema and row code must change together.
 */
#include "results/discharge_point_rows.h"

#include "core/events.h"
#include "core/settlement_area.h"
#include "core/text_utils.h"
#include "results/result_tables.h"
#include "water/discharge_point.h"
#include "water/recolonisation.h"

#include <array>
#include <string>
#include <vector>

namespace quelmo {

namespace {
// Display formats for float columns; the volume format groups thousands and shows no decimals.
constexpr const char* kVolumeFormat = "###,##0";
constexpr const char* kConcentrationFormat = "0.000";
// Period labels of the rows that are no calendar year.
constexpr const char* kWholePeriod = "Simulation";
constexpr const char* kMeanPerYear = "i.M.";

// The four vectors of a structure's load rows: inflow, clarifier overflow, tank overflow and
// outflow, and the suffix of their columns.
constexpr std::array<const char*, 4> kGroupSuffixes = {"", "_KUE", "_BUE", "_ges"};

// A null format leaves the column's display format unset.
void AddFloat(TableSchema& s, const std::string& name, const char* format = nullptr) {
    const int i = s.AddFloat(name);
    if (format)
        s.Field(i).displayFormat = format;
}

// Adds 24 columns. For each suffix in kGroupSuffixes order it adds Q and the four loads with the
// volume format, then the duration T with the given format: Q, BSB, NH4, AFS, CSB, T, then Q_KUE
// up to T_KUE, and so on. AppendGroup writes its values in the same order.
void DefineGroups(TableSchema& s, const char* durationFormat) {
    for (const char* suffix : kGroupSuffixes) {
        for (const char* load : {"Q", "BSB", "NH4", "AFS", "CSB"})
            AddFloat(s, std::string(load) + suffix, kVolumeFormat);
        AddFloat(s, std::string("T") + suffix, durationFormat);
    }
}

// Two columns per group suffix, in the same suffix order, added without a display format.
void DefineM3Columns(TableSchema& s) {
    for (const char* name : {"BSBM3", "AFSM3", "BSBM3_KUE", "AFSM3_KUE", "BSBM3_BUE", "AFSM3_BUE",
                             "BSBM3_ges", "AFSM3_ges"})
        s.AddFloat(name);
}

// Volume, loads in kg and duration of a vector, each times f.
void AppendGroup(std::vector<TableValue>& row, const TFrachten& v, double f) {
    // Volume and duration are only multiplied by f; the loads are also divided by 1000, so with f
    // = 1 a BSB5 sum of 2500 is written as 2.5.
    const double kg = f / 1000.0;
    for (double x : {v.Q * f, v.BSB5 * kg, v.NH4N * kg, v.AFS * kg, v.CSB * kg, v.Duration * f})
        row.emplace_back(x);
}

// The four groups of a discharge point from one of the accumulators of its states.
void AppendGroups(std::vector<TableValue>& row, const TEST& p, TFrachten TState::*vector,
                  double f) {
    // The order matches kGroupSuffixes: the point's own state, clarifier overflow output, tank
    // overflow output, then the throttle, to which the member pointer applies directly.
    AppendGroup(row, p.State.*vector, f);
    AppendGroup(row, p.KUEOut.State.*vector, f);
    AppendGroup(row, p.BUEOut.State.*vector, f);
    AppendGroup(row, p.Throttle.*vector, f);
}

// Only the codes "1" to "3" have their own text; any other code reads "keine".
std::string_view EutrophText(const std::string& code) {
    if (code == "1")
        return "zu vermuten";
    if (code == "2")
        return "in Abschnitten";
    if (code == "3")
        return "deutlich erkennbar";
    return "keine";
}

// Obstacle intensity codes 1 to 3 get their own text; any other value reads "keine".
std::string_view ObstacleText(int code) {
    switch (code) {
    case 1:
        return "geringe Intensität";
    case 2:
        return "mittlere Intensität";
    case 3:
        return "hohe Intensität";
    default:
        return "keine";
    }
}

void AppendPeriodRow(TDataModule2& t, const TEST& p, std::string_view label,
                     TFrachten TState::*vector, double f) {
    // The row number is the table's record count before appending, so the first row of an empty
    // table gets 0 and numbers run on over every point and period sharing the table.
    std::vector<TableValue> row{TableValue(int32_t(t.CDSFrachtenGewaesser.RecordCount())),
                                TableValue(FitText(p.Name(), 32)), TableValue(p.TypeCode()),
                                TableValue(label)};
    AppendGroups(row, p, vector, f);
    // The suspended-solids preload fills AFS_Vorbelastung after the 24 group columns; unlike the
    // groups, it is not multiplied by f.
    row.emplace_back(p.AFSVorbelastung());
    t.CDSFrachtenGewaesser.AppendRecord(row);
}
} // namespace

std::string FitText(std::string_view text, int width) {
    // Texts longer than a column would be refused; a character is a UTF-8 lead byte.
    int chars = 0;
    // Each byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character. The loop cuts
    // just before the start of character width+1, so a multibyte character is never split. For
    // example, width 3 on "Längen" keeps "Län", and width 0 gives an empty string.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++chars > width)
            return std::string(text.substr(0, i));
    return std::string(text);
}

// Event tables have a 3-wide type column and a 4-wide year column, which holds the start year as
// text.
void DefineEventLoadColumns(TableSchema& s) {
    s.AddInteger("Nr");
    s.AddString("Name", 32);
    s.AddString("Typ", 3);
    s.AddString("Jahr", 4);
    s.AddDateTime("Start");
    s.AddDateTime("Ende");
    AddFloat(s, "Dauer", "##0.00");
    DefineGroups(s, "##0.00");
    DefineM3Columns(s);
}

void DefinePeriodLoadColumns(TableSchema& s) {
    s.AddInteger("Nr");
    s.AddString("Name", 32);
    // Type and year are 32 wide here because the year column also takes the labels "Simulation"
    // and "i.M.".
    s.AddString("Typ", 32);
    s.AddString("Jahr", 32);
    DefineGroups(s, "###,##0.00");
    // Sits between the groups and the M3 columns, matching the last value AppendPeriodRow writes.
    s.AddFloat("AFS_Vorbelastung");
    DefineM3Columns(s);
}

// Defines the schemas of all nine discharge point tables. WriteDischargePointDescription,
// WriteReceivingWaterEvent and WriteDischargePointTotals list their values in these field orders,
// so this must run before any of them appends a row.
void DefineDischargePointTables(TDataModule2& t) {
    DefineEventLoadColumns(t.CDSEreignisseGewaesser.Schema());
    DefinePeriodLoadColumns(t.CDSFrachtenGewaesser.Schema());

    TableSchema& e = t.CDSESTEreignisse.Schema();
    e.AddInteger("Nr");
    e.AddString("Name", 32);
    e.AddDateTime("Start");
    e.AddDateTime("Ende");
    AddFloat(e, "Dauer", "##0.00");
    e.AddInteger("Klasse");
    // WriteReceivingWaterEvent fills MAXQ with HQ1Rest plus the event discharge, Q with zero and
    // QE with the event discharge.
    for (const char* name : {"MAXQ", "Q", "QE"})
        e.AddFloat(name);
    for (const char* name :
         {"MinO2", "MaxNH3", "MaxAFS", "MedO2_kurz", "MedO2_mittel", "MedO2_lang", "MedNH3_kurz",
          "MedNH3_mittel", "MedNH3_lang", "MedAFS_kurz", "MedAFS_mittel", "MedAFS_lang"})
        AddFloat(e, name, kConcentrationFormat);

    // One row per point from WriteDischargePointTotals: the Jahr column holds the whole-period
    // label, and each e column follows its extreme value.
    TableSchema& s = t.CDSSumEST.Schema();
    s.AddString("Jahr", 32);
    s.AddString("Element", 32);
    for (const char* name : {"HQ1", "QE1zul", "maxQE"})
        s.AddFloat(name);
    s.AddInteger("eQ");
    s.AddFloat("MNQ");
    s.AddFloat("minO2");
    s.AddInteger("eO2");
    AddFloat(s, "maxNH3", "###,##0.000");
    s.AddInteger("eNH3");
    s.AddFloat("maxAFS");
    s.AddInteger("eAFS");
    s.AddFloat("maxCSB");
    s.AddInteger("eCSB");

    TableSchema& a = t.CDSHDAuswertung.Schema();
    a.AddString("Element", 32);
    a.AddString("Parameter", 3);
    for (const char* group : {"G", "E"})
        for (int i = 1; i <= 9; ++i)
            AddFloat(a, group + std::to_string(i), kConcentrationFormat);
    for (int i = 1; i <= 12; ++i)
        AddFloat(a, "M" + std::to_string(i), kConcentrationFormat);
    for (int i = 1; i <= 21; ++i)
        a.AddString("OK" + std::to_string(i), 1);
    for (const char* name :
         {"EA0", "EA1", "EA2", "EB0", "EB1", "EB2", "MA0", "MA1", "MA2", "MB0", "MB1", "MB2"})
        AddFloat(a, name, "0.000000");
    a.AddBoolean("OK");

    TableSchema& f = t.CDSHDAbfluss.Schema();
    f.AddString("Element", 32);
    for (const char* name :
         {"MNQ", "HQ1pnat", "HQ2pnat", "HQ1vorh", "HQ2vorh", "QE1vorh", "QE2vorh"})
        AddFloat(f, name, "#,##0");
    AddFloat(f, "A", "0.000000");
    AddFloat(f, "B", "0.000000");
    f.AddBoolean("OK");
    f.AddString("OKS", 20);

    TableSchema& h = t.CDSESTHydaulik.Schema();
    h.AddString("Element", 32);
    for (const char* name : {"SohleOben", "SohleUnten", "Länge", "Sohlbreite", "Boeschungshoehe",
                             "Spiegelbreite", "KST", "hMNQ", "vMNQ"})
        h.AddFloat(name);
    h.AddInteger("Volumen");
    h.AddFloat("QD");

    TableSchema& y = t.CDSESTHydrologie.Schema();
    y.AddString("Element", 32);
    for (const char* name : {"AEO", "MNq", "Hq1", "Quellabstand", "x"})
        y.AddFloat(name);
    // AddBoolean returns the field index, which is used to show each flag as "ja" or "nein".
    for (const char* name : {"Quelle", "Quellauf", "Temporaer", "Organisch", "Stau", "Salmoniden"})
        y.Field(y.AddBoolean(name)).displayFormat = "ja;nein";
    y.AddString("Lage", 16);

    TableSchema& g = t.cdsEstGuete.Schema();
    g.AddString("Name", 32);
    for (const char* name : {"Temperatur", "pH", "Alkalinitaet", "BSB5", "NH4", "AFS"})
        g.AddFloat(name);
    g.AddString("Eutroph", 32);
    g.AddString("Gueteklasse", 20);
    g.AddInteger("StrukturGK");
    g.AddInteger("WBPVerfahren");

    TableSchema& w = t.CDSWBP1.Schema();
    w.AddString("Element", 32);
    w.AddInteger("StrukturO");
    w.AddInteger("StrukturU");
    w.AddString("Aufwanderhindernisse", 32);
    w.AddString("AufUndAbwanderhindernisse", 20);
    w.AddBoolean("ZusammenflussO");
    w.AddBoolean("ZusammenflussU");
    w.AddFloat("Punkte");
    w.AddFloat("n");
}

void WriteDischargePointDescription(TDataModule2& t, const TEST& p) {
    const std::string name = FitText(p.Name(), 32);
    const TProfil& pr = p.Profile;
    // The profile values fill SohleOben through KST in column order; the volume is truncated to an
    // int32 for the integer Volumen column.
    t.CDSESTHydaulik.AppendRecord({TableValue(name), pr.ZUp, pr.ZDown, pr.Length, pr.Width,
                                   pr.Depth, pr.TopWidth, pr.Roughness, p.HMNQ, p.VMNQ,
                                   TableValue(int32_t(p.V)), p.QD});
    // A Lage of 1 is written as "Mittelgebirge" and every other value as "Tiefland"; both fit the
    // 16-wide Lage column.
    t.CDSESTHydrologie.AppendRecord({TableValue(name), p.AEo, p.MNq, p.Hq1, p.LQuell, p.X, p.Quelle,
                                     p.Quellauf, p.Temporaer, p.Organisch, p.Stau, p.Salmoniden,
                                     TableValue(p.Lage == 1 ? "Mittelgebirge" : "Tiefland")});
    const TESTValues v = p.Values();
    // A default-constructed settlement area, built once on first use, supplies the water
    // temperature when the point has none.
    static const TNET defaults;
    const TNET* net = SettlementAreaOf(p);
    const double temperature = (net ? net : &defaults)->WaterTemp0;
    // Struktur is passed through ToFloat and truncated to int32, and the WBPVerfahren column
    // always gets 0.
    t.cdsEstGuete.AppendRecord(
        {TableValue(name), temperature, v.PH, v.ALK, v.BSB, v.NH4, v.AFS,
         TableValue(EutrophText(p.Eutroph)), TableValue(FitText(p.Guete, 20)),
         TableValue(int32_t(ToFloat(p.Struktur, 0.0))), TableValue(int32_t(0))});
    const TRecolonisation& r = p.Recolonisation;
    t.CDSWBP1.AppendRecord({TableValue(name), TableValue(int32_t(r.StrukturO)),
                            TableValue(int32_t(r.StrukturU)), TableValue(ObstacleText(r.Aufwander)),
                            TableValue(ObstacleText(r.AufUndAb)), r.ZuflussO, r.ZuflussU, r.Punkte,
                            r.N});
}

void WriteDischargePointEvent(TDataModule2& t, const TEST& p, int eventNumber,
                              const TEreignis& event) {
    // The year column holds the calendar year of the event start as text; the loads are the
    // EventSum accumulators, written unscaled.
    std::vector<TableValue> row{TableValue(int32_t(eventNumber)),
                                TableValue(FitText(p.Name(), 32)),
                                TableValue(p.TypeCode()),
                                TableValue(std::to_string(DecodeDateTime(event.Start).year)),
                                TableValue(event.Start),
                                TableValue(event.End),
                                TableValue(event.Duration)};
    AppendGroups(row, p, &TState::EventSum, 1.0);
    t.CDSEreignisseGewaesser.AppendRecord(row);
}

void WriteReceivingWaterEvent(TDataModule2& t, const TEST& p, int eventNumber) {
    // The point must have a river event; the pointer is dereferenced without a check.
    const TGewaesserereignis& e = *p.RiverEvent;
    // A closed event reports the storm-water period it was closed with; one still running when
    // the run ended reports what it had gathered.
    const bool closed = e.Closed;
    const double count = closed ? e.CountAtEnd : e.Count;
    // A zero count gives a factor of 0, so the mean columns read 0 rather than dividing by zero.
    const double perStep = count > 0 ? 1.0 / count : 0.0;
    // For an open event the hours come from the difference of End and Start times 24, so a
    // difference of 0.25 gives 6 hours.
    const double hours = closed ? e.Duration : (e.End - e.Start) * 24.0;
    const TableValue zero(0.0);
    // The minimum O2 and maximum NH3 and AFS are written as they are; MedO2_kurz, MedNH3_kurz and
    // MedAFS_kurz take the running sums times perStep, which makes them means per counted step.
    t.CDSESTEreignisse.AppendRecord(
        {TableValue(int32_t(eventNumber)), TableValue(FitText(p.Name(), 32)), e.Start, e.End, hours,
         TableValue(int32_t(0)), p.HQ1Rest() + p.RiverEventDischarge, zero, p.RiverEventDischarge,
         closed ? e.C1MinAtEnd : e.C1Min, closed ? e.C2MaxAtEnd : e.C2Max,
         closed ? e.C3MaxAtEnd : e.C3Max, (closed ? e.C1SumAtEnd : e.C1Sum) * perStep, zero, zero,
         (closed ? e.C2SumAtEnd : e.C2Sum) * perStep, zero, zero,
         (closed ? e.C3SumAtEnd : e.C3Sum) * perStep});
}

void WriteDischargePointYear(TDataModule2& t, const TEST& p, std::string_view label) {
    AppendPeriodRow(t, p, label, &TState::Year, 1.0);
}

void WriteDischargePointTotals(TDataModule2& t, const TEST& p, double yearFactor) {
    // The whole-period row uses factor 1. The mean row divides every group figure by yearFactor,
    // so a 730-day run has yearFactor 2 and halves each sum.
    AppendPeriodRow(t, p, kWholePeriod, &TState::Total, 1.0);
    AppendPeriodRow(t, p, kMeanPerYear, &TState::Total, 1.0 / yearFactor);

    // The extremes reuse TFrachten fields. Q fills maxQE, BSB5 fills minO2, NH4N fills maxNH3 and
    // AFS fills maxAFS, and the counts in ExtremeEvents fill the matching e columns.
    const TFrachten& x = p.Extremes.Total;
    const TFrachten& n = p.ExtremeEvents.Total;
    // QE1zul is HQ1pnat times (1 + X) minus HQ1Rest, so HQ1pnat 10, X 0.5 and HQ1Rest 4 give 11.
    t.CDSSumEST.AppendRecord({TableValue(kWholePeriod), TableValue(FitText(p.Name(), 32)),
                              p.HQ1pnat(), p.HQ1pnat() * (1.0 + p.X) - p.HQ1Rest(), x.Q,
                              TableValue(int32_t(n.Q)), p.MNQ(), x.BSB5,
                              TableValue(int32_t(n.BSB5)), x.NH4N, TableValue(int32_t(n.NH4N)),
                              x.AFS, TableValue(int32_t(n.AFS))});
}

} // namespace quelmo
