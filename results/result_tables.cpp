#include "results/result_tables.h"

#include "results/discharge_point_rows.h"
#include "results/run_evaluation.h"
#include "water/discharge_point.h"

namespace quelmo {

namespace {
constexpr const char* kDateTimeFormat = "dd.mm.yy hh:nn:ss";

void DefineThreeColumns(TDataTable& t, int thirdWidth) {
    t.Schema().AddString("S1", 32);
    t.Schema().AddString("S2", 64);
    t.Schema().AddString("S3", thirdWidth);
}
} // namespace

TDataModule2::TDataModule2() {
    DefineThreeColumns(CDSReport, 32);
    // Messages such as "Regenreihe endet 31.12.2020 23:55:00" need more than 32 characters.
    DefineThreeColumns(CDSFehler, 64);

    TableSchema& e = CDSEreignisse.Schema();
    e.AddInteger("Nr.");
    e.Field(e.AddDateTime("Beginn")).displayFormat = kDateTimeFormat;
    e.Field(e.AddDateTime("Ende")).displayFormat = kDateTimeFormat;
    e.AddString("Dauer", 20);
    e.AddBoolean("Entlastung");

    TableSchema& g = CDSREG1.Schema();
    for (const char* name : {"Element", "Station", "Anfangsdatum", "Enddatum"})
        g.AddString(name, 32);

    TableSchema& a = CDSAnimation.Schema();
    a.AddDateTime("Zeit");
    a.Field(a.AddFloat("Q")).displayFormat = "0.000";
    for (const char* name : {"P1", "P2", "P3", "P4", "P5"})
        a.AddFloat(name);

    DefineDischargePointTables(*this);

    for (TDataTable* t : Tables())
        t->CreateDataSet();
}

std::vector<TDataTable*> TDataModule2::Tables() {
    return {&CDSReport,
            &CDSEreignisse,
            &CDSEreignisseGewaesser,
            &CDSESTEreignisse,
            &CDSFrachtenGewaesser,
            &CDSSumEST,
            &CDSFehler,
            &CDSHDAuswertung,
            &CDSHDAbfluss,
            &CDSREG1,
            &CDSESTHydaulik,
            &CDSESTHydrologie,
            &cdsEstGuete,
            &CDSWBP1,
            &CDSAnimation};
}

void TDataModule2::Clear() {
    for (TDataTable* t : Tables())
        t->EmptyDataSet();
}

void TDataModule2::Message(std::string_view kind, std::string_view subject, std::string_view text) {
    CDSFehler.AppendRecord({TableValue(kind), TableValue(subject), TableValue(text)});
}

void TDataModule2::Report(std::string_view s1, std::string_view s2, std::string_view s3) {
    CDSReport.AppendRecord({TableValue(s1), TableValue(s2), TableValue(s3)});
}

void TDataModule2::Gauge(std::string_view element, std::string_view station,
                         std::string_view seriesStart, std::string_view seriesEnd) {
    CDSREG1.AppendRecord(
        {TableValue(element), TableValue(station), TableValue(seriesStart), TableValue(seriesEnd)});
}

void TDataModule2::Event(int number, DateTime begin, DateTime end, std::string_view duration,
                         bool overflow) {
    CDSEreignisse.AppendRecord({TableValue(int32_t(number)), TableValue(begin), TableValue(end),
                                TableValue(duration), TableValue(overflow)});
}

void TDataModule2::Animation(DateTime time, double q, double p1, double p2, double p3, double p4,
                             double p5) {
    CDSAnimation.AppendRecord({TableValue(time), TableValue(q), TableValue(p1), TableValue(p2),
                               TableValue(p3), TableValue(p4), TableValue(p5)});
}

namespace {
const TEST* AsDischargePoint(const TElement& e) {
    return e.Kind() == ElementKind::DischargePoint ? static_cast<const TEST*>(&e) : nullptr;
}
} // namespace

void TDataModule2::SystemDescription(const TElement& element) {
    if (const TEST* p = AsDischargePoint(element))
        WriteDischargePointDescription(*this, *p);
}

void TDataModule2::StructureEvent(const TElement& element, int eventNumber,
                                  const TEreignis& event) {
    if (const TEST* p = AsDischargePoint(element))
        WriteDischargePointEvent(*this, *p, eventNumber, event);
}

void TDataModule2::YearRows(const TElement& element, std::string_view label) {
    if (const TEST* p = AsDischargePoint(element))
        WriteDischargePointYear(*this, *p, label);
}

void TDataModule2::TotalRows(const TElement& element, double yearFactor) {
    if (const TEST* p = AsDischargePoint(element))
        WriteDischargePointTotals(*this, *p, yearFactor);
}

void TDataModule2::ReceivingWaterEvent(const TElement& dischargePoint, int eventNumber) {
    if (const TEST* p = AsDischargePoint(dischargePoint); p && p->RiverEvent)
        WriteReceivingWaterEvent(*this, *p, eventNumber);
}

void TDataModule2::EvaluateDischargePoints(std::span<TElement* const> points, DateTime balanceStart,
                                           DateTime balanceEnd) {
    if (Evaluation)
        Evaluation->EvaluateRun(*this, points, balanceStart, balanceEnd);
}

} // namespace quelmo
