/*
 * Defines the columns of the 34 result tables and writes run output into them. The constructor
 * defines every table's columns through the chained Columns builder and then creates each data
 * set; the order of the builder calls fixes the field order that the positional row writers
 * (Message, Report, Gauge, Event, Animation) depend on. Texts pass through AppendRow, which cuts
 * strings to their column width in code points, while element rows are dispatched to
 * discharge-point writers or the general writers by element kind.
 */
#include "results/result_tables.h"

#include "results/discharge_point_rows.h"
#include "results/element_rows.h"
#include "results/run_evaluation.h"
#include "water/discharge_point.h"

#include <string>
#include <vector>

namespace quelmo {

namespace {
constexpr const char* kDateTimeFormat = "dd.mm.yy hh:nn:ss";
constexpr const char* kVolumeFormat = "###,##0";
constexpr const char* kAreaFormat = "###,##0.00";
constexpr const char* kConcentrationFormat = "0.000";
constexpr const char* kCoefficientFormat = "0.000000";

// Adds the columns of one table in order; the format is the grid's display mask.
class Columns {
public:
    // Holds a reference to the table's schema, so every call appends a field to that table in call
    // order; each method returns *this for chaining.
    explicit Columns(TDataTable& table) : s_(table.Schema()) {}

    Columns& Text(const std::string& name, int width) {
        s_.AddString(name, width);
        return *this;
    }
    Columns& Memo(const std::string& name) {
        s_.AddMemo(name);
        return *this;
    }
    Columns& Integer(const std::string& name, const char* format = nullptr) {
        return Formatted(s_.AddInteger(name), format);
    }
    Columns& Float(const std::string& name, const char* format = nullptr) {
        return Formatted(s_.AddFloat(name), format);
    }
    Columns& Floats(std::initializer_list<const char*> names, const char* format = nullptr) {
        for (const char* name : names)
            Float(name, format);
        return *this;
    }
    Columns& Boolean(const std::string& name, const char* format = nullptr) {
        return Formatted(s_.AddBoolean(name), format);
    }
    Columns& Time(const std::string& name, const char* format = nullptr) {
        return Formatted(s_.AddDateTime(name), format);
    }
    // Inflow, clarifier overflow, tank overflow and outflow: volume, four loads and the hours.
    Columns& LoadGroups(const char* durationFormat) {
        // Four groups of six columns in suffix order, 24 in all: Q, BSB, NH4, AFS, CSB and T, then
        // Q_KUE to T_KUE, then the _BUE and _ges groups; only the T columns take durationFormat.
        for (const char* suffix : {"", "_KUE", "_BUE", "_ges"}) {
            for (const char* load : {"Q", "BSB", "NH4", "AFS", "CSB"})
                Float(std::string(load) + suffix, kVolumeFormat);
            Float(std::string("T") + suffix, durationFormat);
        }
        return *this;
    }
    // Loads after the M3 method; no run fills them.
    Columns& M3Loads() {
        // Eight float columns without a format.
        return Floats({"BSBM3", "AFSM3", "BSBM3_KUE", "AFSM3_KUE", "BSBM3_BUE", "AFSM3_BUE",
                       "BSBM3_ges", "AFSM3_ges"});
    }

private:
    Columns& Formatted(int field, const char* format) {
        // A null format leaves the field's displayFormat untouched.
        if (format)
            s_.Field(field).displayFormat = format;
        return *this;
    }

    TableSchema& s_;
};

void DefineEventLoads(TDataTable& t) {
    // Nr, Name, Typ, Jahr, Start, Ende and Dauer, then the 24 load columns and 8 M3 columns: 39
    // fields.
    Columns(t)
        .Integer("Nr")
        .Text("Name", 32)
        .Text("Typ", 3)
        .Text("Jahr", 4)
        .Time("Start")
        .Time("Ende")
        .Float("Dauer", "##0.00")
        .LoadGroups("##0.00")
        .M3Loads();
}

void DefinePeriodLoads(TDataTable& t) {
    // Unlike the event layout, Typ and Jahr are 32 wide, there are no times, and AFS_Vorbelastung
    // sits between the load groups and the M3 loads: 37 fields.
    Columns(t)
        .Integer("Nr")
        .Text("Name", 32)
        .Text("Typ", 32)
        .Text("Jahr", 32)
        .LoadGroups(kAreaFormat)
        .Float("AFS_Vorbelastung")
        .M3Loads();
}

// Overflow balance of overflow structures (with type) and measures (without).
void DefineOverflowBalance(TDataTable& t, bool withType) {
    Columns c(t);
    c.Text("Jahr", 32).Text("Element", 32);
    // Typ comes right after Element, so the two tables differ in the position of every later
    // column.
    if (withType)
        c.Text("Typ", 3);
    c.Floats({"AU", "QZU", "QS", "QF", "QR", "QD", "QKUE", "TKUE", "QBUE", "TBUE"})
        .Integer("n", kVolumeFormat)
        .Float("E0");
}

const TEST* AsDischargePoint(const TElement& e) {
    // Kind is checked before the static_cast, so the cast only applies to a discharge point.
    return e.Kind() == ElementKind::DischargePoint ? static_cast<const TEST*>(&e) : nullptr;
}
} // namespace

std::string_view CutToWidth(std::string_view text, int width) {
    int chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++chars > width)
            return text.substr(0, i);
    // Text of at most width characters comes back whole.
    return text;
}

TDataModule2::TDataModule2() {
    // All columns are defined before any data set is created.
    DefineTables();
    for (TDataTable* t : Tables())
        t->CreateDataSet();
}

void TDataModule2::DefineTables() {
    // S1, S2 and S3 are read by name when a loaded set looks for its animation element.
    Columns(CDSReport).Text("S1", 32).Text("S2", 64).Text("S3", 32);
    // Column order matches the five values Event passes.
    Columns(CDSEreignisse)
        .Integer("Nr.")
        .Time("Beginn", kDateTimeFormat)
        .Time("Ende", kDateTimeFormat)
        .Text("Dauer", 20)
        .Boolean("Entlastung");
    Columns(CDSBilSystem)
        .Text("Element", 32)
        .Text("Typ", 3)
        .Text("Folgeelement", 32)
        .Text("Klaerueberlauf", 32)
        .Text("Beckenueberlauf", 32)
        .Text("Gewaesserzuordnung", 32)
        .Text("Regenschreiber", 32);
    Columns(CDSBilBauwerke)
        .Text("Element", 32)
        .Text("Typ", 3)
        .Integer("V", kVolumeFormat)
        .Integer("VSR", kAreaFormat)
        .Float("QD")
        .Integer("SUMV")
        .Integer("SUMVSR")
        .Float("MAXQKUE")
        .Boolean("NS");
    // Fourteen area columns share the area mask; SWGL, FWGL and n are integers.
    Columns(CDSBilFlaechen)
        .Text("Element", 32)
        .Text("Typ", 3)
        .Floats({"A_EK", "A_RED", "A_NB", "A_U", "MV", "K", "TF", "QT24", "SUM_AE_K", "SUM_A_RED",
                 "SUM_A_NB", "SUM_A_U", "SUM_TF", "SUM_QT24"},
                kAreaFormat)
        .Integer("SWGL")
        .Integer("FWGL")
        .Integer("n")
        .Float("BV");
    // Both event tables share one layout, as do both period tables.
    DefineEventLoads(CDSEreignisseGewaesser);
    Columns(CDSESTEreignisse)
        .Integer("Nr")
        .Text("Name", 32)
        .Time("Start")
        .Time("Ende")
        .Float("Dauer", "##0.00")
        .Integer("Klasse")
        .Floats({"MAXQ", "Q", "QE"})
        .Floats({"MinO2", "MaxNH3", "MaxAFS", "MedO2_kurz", "MedO2_mittel", "MedO2_lang",
                 "MedNH3_kurz", "MedNH3_mittel", "MedNH3_lang", "MedAFS_kurz", "MedAFS_mittel",
                 "MedAFS_lang"},
                kConcentrationFormat);
    DefineEventLoads(CDSEreignisseBauwerke);
    DefinePeriodLoads(CDSFrachtenGewaesser);
    DefinePeriodLoads(CDSFrachtenBauwerke);
    Columns(CDSSumKEZ)
        .Text("Jahr", 32)
        .Text("Element", 32)
        .Text("Typ", 3)
        .Floats({"AU", "N", "NEFF"}, kAreaFormat)
        .Float("PSI")
        .Floats({"QGES", "QS", "QF", "QR"}, kVolumeFormat)
        .Float("_QR")
        .Floats({"SUMQGES", "SUMQS", "SUMQF", "SUMQR"}, kVolumeFormat)
        .Float("_SUMQR");
    DefineOverflowBalance(CDSSumA128, true);
    DefineOverflowBalance(CDSSumOMA, false);
    Columns(CDSSUMKLG)
        .Text("Jahr", 32)
        .Text("Element", 32)
        .Floats({"JAM", "JSM", "QRbehandelt", "QRentlastet", "E0"});
    Columns(CDSSumEST)
        .Text("Jahr", 32)
        .Text("Element", 32)
        .Floats({"HQ1", "QE1zul", "maxQE"})
        .Integer("eQ")
        .Float("MNQ")
        .Float("minO2")
        .Integer("eO2")
        .Float("maxNH3", "###,##0.000")
        .Integer("eNH3")
        .Float("maxAFS")
        .Integer("eAFS")
        .Float("maxCSB")
        .Integer("eCSB");
    Columns(CDSSumREG).Text("Jahr", 32).Text("Regenschreiber", 32).Floats({"N", "V", "Stunden"});
    // The third column holds messages such as "Regenreihe endet 31.12.2020 23:55:00".
    Columns(CDSFehler).Text("S1", 32).Text("S2", 64).Text("S3", 64);

    // Element, Parameter, G1 to G9, E1 to E9, M1 to M12, one-character OK1 to OK21, twelve
    // coefficients and OK: 66 columns.
    Columns h(CDSHDAuswertung);
    h.Text("Element", 32).Text("Parameter", 3);
    for (const char* group : {"G", "E"})
        for (int i = 1; i <= 9; ++i)
            h.Float(group + std::to_string(i), kConcentrationFormat);
    for (int i = 1; i <= 12; ++i)
        h.Float("M" + std::to_string(i), kConcentrationFormat);
    for (int i = 1; i <= 21; ++i)
        h.Text("OK" + std::to_string(i), 1);
    h.Floats({"EA0", "EA1", "EA2", "EB0", "EB1", "EB2", "MA0", "MA1", "MA2", "MB0", "MB1", "MB2"},
             kCoefficientFormat)
        .Boolean("OK");
    Columns(CDSHDAbfluss)
        .Text("Element", 32)
        .Floats({"MNQ", "HQ1pnat", "HQ2pnat", "HQ1vorh", "HQ2vorh", "QE1vorh", "QE2vorh"}, "#,##0")
        .Floats({"A", "B"}, kCoefficientFormat)
        .Boolean("OK")
        .Text("OKS", 20);
    Columns(CDSScripts).Text("Element", 32).Memo("Script").Text("Aktiv", 6);
    Columns(CDSKEZTW)
        .Text("Element", 32)
        .Floats({"ED", "E"})
        .Float("X", "#0.00")
        .Floats({"WS", "_qg", "QG", "AG", "BG", "_qf", "QF"})
        .Integer("SWGL")
        .Integer("FWGL");
    Columns(CDSKEZC)
        .Text("Element", 32)
        .Floats({"CHBSB", "CHNH4", "CHCSB", "CHALK", "CHPH", "CHAFS", "CGBSB", "CGNH4", "CGAFS",
                 "CGPH", "CGALK", "CGCSB", "CRCSB", "CRPH", "CRALK", "dNBSB", "dNNH4", "dNAFS"});
    Columns(CDSKEZRW)
        .Text("Element", 32)
        .Float("AEK")
        .Integer("B")
        .Floats({"NGM", "TF", "K"})
        .Integer("N")
        .Floats({"PSI", "PSIa", "MV", "BV"});
    Columns(CDSKLGETA).Text("Element", 32).Floats({"BSB", "NH4", "AFS", "PH", "ALK", "CSB"});
    Columns(CDSOMAETA).Text("Element", 32).Floats({"BSB", "NH4", "AFS", "CSB", "PH", "ALK"});
    Columns(CDSREG1)
        .Text("Element", 32)
        .Text("Station", 32)
        .Text("Anfangsdatum", 32)
        .Text("Enddatum", 32);
    Columns(CDSESTHydaulik)
        .Text("Element", 32)
        .Floats({"SohleOben", "SohleUnten", "Länge", "Sohlbreite", "Boeschungshoehe",
                 "Spiegelbreite", "KST", "hMNQ", "vMNQ"})
        .Integer("Volumen")
        .Float("QD");
    Columns y(CDSESTHydrologie);
    y.Text("Element", 32).Floats({"AEO", "MNq", "Hq1", "Quellabstand", "x"});
    for (const char* name : {"Quelle", "Quellauf", "Temporaer", "Organisch", "Stau", "Salmoniden"})
        y.Boolean(name, "ja;nein");
    y.Text("Lage", 16);
    // Keeps its lower-case name; TableByName compares folded names, while file names use the name
    // as written.
    Columns(cdsEstGuete)
        .Text("Name", 32)
        .Floats({"Temperatur", "pH", "Alkalinitaet", "BSB5", "NH4", "AFS"})
        .Text("Eutroph", 32)
        .Text("Gueteklasse", 20)
        .Integer("StrukturGK")
        .Integer("WBPVerfahren");
    // Element, six integers, thirteen 48-wide texts, then Punkte and n.
    Columns w(CDSWBP);
    w.Text("Element", 32);
    for (const char* name : {"SO", "SU", "SOH", "SUH", "SOE", "SUH1"})
        w.Integer(name);
    for (const char* name :
         {"SubstratO", "SubstratU", "DiversitaetO", "DiversitaetU", "StrukturenO", "StrukturenU",
          "MakrophytenO", "MakrophytenU", "HindernisseO", "HindernisseU", "Aufwander",
          "ZusammenflussO", "ZusammenflussU"})
        w.Text(name, 48);
    w.Integer("Punkte").Float("n");
    Columns(CDSWBP1)
        .Text("Element", 32)
        .Integer("StrukturO")
        .Integer("StrukturU")
        .Text("Aufwanderhindernisse", 32)
        .Text("AufUndAbwanderhindernisse", 20)
        .Boolean("ZusammenflussO")
        .Boolean("ZusammenflussU")
        .Floats({"Punkte", "n"});
    // Zeit, Q and P1 to P5 line up with the seven values Animation appends; LargestAnimationFlow
    // reads Q by name.
    Columns(CDSAnimation)
        .Time("Zeit")
        .Float("Q", kConcentrationFormat)
        .Floats({"P1", "P2", "P3", "P4", "P5"});
    Columns(CDSBilHRU)
        .Text("Element", 32)
        .Text("Bezeichnung", 32)
        .Float("AE", "###0.000")
        .Float("CN", "##.000");
    Columns(CDSBilAEO).Text("Element", 32).Floats({"KC", "KG", "KD", "KK"}, "#0.000");
}

// The one list of all tables: its order is the save order, and LoadResultSet pairs each entry with
// its loaded rows by index. A new table has to appear here, with kTableCount raised, or it is
// neither saved, loaded nor cleared.
std::array<TDataTable*, TDataModule2::kTableCount> TDataModule2::Tables() {
    return {&CDSReport,
            &CDSEreignisse,
            &CDSBilSystem,
            &CDSBilBauwerke,
            &CDSBilFlaechen,
            &CDSEreignisseGewaesser,
            &CDSESTEreignisse,
            &CDSEreignisseBauwerke,
            &CDSFrachtenGewaesser,
            &CDSFrachtenBauwerke,
            &CDSSumKEZ,
            &CDSSumA128,
            &CDSSumOMA,
            &CDSSUMKLG,
            &CDSSumEST,
            &CDSSumREG,
            &CDSFehler,
            &CDSHDAuswertung,
            &CDSHDAbfluss,
            &CDSScripts,
            &CDSKEZTW,
            &CDSKEZC,
            &CDSKEZRW,
            &CDSKLGETA,
            &CDSOMAETA,
            &CDSREG1,
            &CDSESTHydaulik,
            &CDSESTHydrologie,
            &cdsEstGuete,
            &CDSWBP,
            &CDSWBP1,
            &CDSAnimation,
            &CDSBilHRU,
            &CDSBilAEO};
}

TDataTable* TDataModule2::TableByName(std::string_view name) {
    // Both sides go through FoldFieldName, and the first table in module order whose folded name
    // matches wins.
    const std::string folded = FoldFieldName(name);
    for (TDataTable* t : Tables())
        if (FoldFieldName(t->Name()) == folded)
            return t;
    return nullptr;
}

void TDataModule2::AppendRow(TDataTable& table, std::span<const TableValue> values) {
    const TableSchema& schema = table.Schema();
    bool fits = true;
    // The first pass only checks; the loop also stops at the last field, so values past the schema
    // are neither checked nor cut.
    for (std::size_t i = 0; i < values.size() && int(i) < schema.FieldCount(); ++i) {
        const FieldDef& f = schema.Field(int(i));
        if (f.kind == FieldKind::String && values[i].IsString() &&
            CutToWidth(values[i].String(), f.size).size() < values[i].String().size())
            fits = false;
    }
    // Common case: nothing too long, so the values are appended as given without a copy.
    if (fits) {
        table.AppendRecord(values);
        return;
    }
    // Otherwise a copy is cut field by field: "ABCD" in the 3-wide Typ column becomes "ABC";
    // values that are not strings, or sit in non-String columns, pass unchanged.
    std::vector<TableValue> cut(values.begin(), values.end());
    for (std::size_t i = 0; i < cut.size() && int(i) < schema.FieldCount(); ++i) {
        const FieldDef& f = schema.Field(int(i));
        if (f.kind == FieldKind::String && cut[i].IsString())
            cut[i] = TableValue(CutToWidth(cut[i].String(), f.size));
    }
    table.AppendRecord(cut);
}

void TDataModule2::Clear() {
    for (TDataTable* t : Tables())
        t->EmptyDataSet();
}

void TDataModule2::Message(MessageKind kind, std::string_view subject, std::string_view text) {
    // The three values fill CDSFehler's S1 to S3 in order, the kind's text first.
    AppendRow(CDSFehler,
              {TableValue(MessageKindText(kind)), TableValue(subject), TableValue(text)});
}

void TDataModule2::Report(std::string_view s1, std::string_view s2, std::string_view s3) {
    // Cut to the report's widths 32, 64 and 32.
    AppendRow(CDSReport, {TableValue(s1), TableValue(s2), TableValue(s3)});
}

void TDataModule2::Gauge(std::string_view element, std::string_view station,
                         std::string_view seriesStart, std::string_view seriesEnd) {
    // All four land in 32-wide text columns of CDSREG1.
    AppendRow(CDSREG1, {TableValue(element), TableValue(station), TableValue(seriesStart),
                        TableValue(seriesEnd)});
}

void TDataModule2::Event(int number, DateTime begin, DateTime end, std::string_view duration,
                         bool overflow) {
    // The duration arrives as text for the 20-wide Dauer column; number goes in as a 32-bit
    // integer.
    AppendRow(CDSEreignisse, {TableValue(int32_t(number)), TableValue(begin), TableValue(end),
                              TableValue(duration), TableValue(overflow)});
}

void TDataModule2::Animation(DateTime time, double q, double p1, double p2, double p3, double p4,
                             double p5) {
    // Appended directly: CDSAnimation has no text column, so there is nothing to cut.
    CDSAnimation.AppendRecord({TableValue(time), TableValue(q), TableValue(p1), TableValue(p2),
                               TableValue(p3), TableValue(p4), TableValue(p5)});
}

// Discharge points write their rows with the river model; the rows every element writes come
// first.
void TDataModule2::SystemDescription(const TElement& element) {
    WriteDescriptionRows(*this, element);
    if (const TEST* p = AsDischargePoint(element))
        WriteDischargePointDescription(*this, *p);
}

void TDataModule2::StructureEvent(const TElement& element, int eventNumber,
                                  const TEreignis& event) {
    // Discharge points write their own event rows instead of the general structure row.
    if (const TEST* p = AsDischargePoint(element))
        WriteDischargePointEvent(*this, *p, eventNumber, event);
    else
        WriteStructureEventRow(*this, element, eventNumber, event);
}

void TDataModule2::YearRows(const TElement& element, std::string_view label) {
    if (const TEST* p = AsDischargePoint(element))
        WriteDischargePointYear(*this, *p, label);
    else
        WritePeriodRows(*this, element, label, &TState::Year, 1.0);
}

void TDataModule2::TotalRows(const TElement& element, double yearFactor) {
    if (const TEST* p = AsDischargePoint(element)) {
        // Discharge points get yearFactor and handle their totals alone; the early return skips
        // the general rows.
        WriteDischargePointTotals(*this, *p, yearFactor);
        return;
    }
    // Two rows from the same totals: once unscaled under the total label, once scaled by
    // yearFactor under the element mean label.
    WritePeriodRows(*this, element, kTotalLabel, &TState::Total, 1.0);
    WritePeriodRows(*this, element, kElementMeanLabel, &TState::Total, yearFactor);
}

void TDataModule2::SystemRows(const TSystemSums& sums, double pavedArea, double yearFactor) {
    // Same pattern for the whole system: raw sums under the total label and name, then the same
    // sums scaled by yearFactor as the mean.
    WriteSystemRows(*this, sums, pavedArea, kTotalLabel, kSystemTotalName, 1.0);
    WriteSystemRows(*this, sums, pavedArea, kSystemMeanLabel, kSystemMeanName, yearFactor);
}

void TDataModule2::ReceivingWaterEvent(const TElement& dischargePoint, int eventNumber) {
    // Writes nothing for other elements or when RiverEvent is unset.
    if (const TEST* p = AsDischargePoint(dischargePoint); p && p->RiverEvent)
        WriteReceivingWaterEvent(*this, *p, eventNumber);
}

void TDataModule2::EvaluateDischargePoints(std::span<TElement* const> points, DateTime balanceStart,
                                           DateTime balanceEnd) {
    // Without an Evaluation the run's discharge points are not evaluated.
    if (Evaluation)
        Evaluation->EvaluateRun(*this, points, balanceStart, balanceEnd);
}

} // namespace quelmo
