#include "results/discharge_point_rows.h"

#include "core/events.h"
#include "core/settlement_area.h"
#include "core/text_utils.h"
#include "results/result_tables.h"
#include "results/row_labels.h"
#include "water/discharge_point.h"
#include "water/recolonisation.h"

#include <string>
#include <vector>

namespace quelmo {

namespace {
// Volume, loads in kg and duration of a vector, each times f.
void AppendGroup(std::vector<TableValue>& row, const TFrachten& v, double f) {
    const double kg = f / 1000.0;
    for (double x : {v.Q * f, v.BSB5 * kg, v.NH4N * kg, v.AFS * kg, v.CSB * kg, v.Duration * f})
        row.emplace_back(x);
}

// The four groups of a discharge point from one of the accumulators of its states.
void AppendGroups(std::vector<TableValue>& row, const TEST& p, TFrachten TState::*vector,
                  double f) {
    AppendGroup(row, p.State.*vector, f);
    AppendGroup(row, p.KUEOut.State.*vector, f);
    AppendGroup(row, p.BUEOut.State.*vector, f);
    AppendGroup(row, p.Throttle.*vector, f);
}

std::string_view EutrophText(const std::string& code) {
    if (code == "1")
        return "zu vermuten";
    if (code == "2")
        return "in Abschnitten";
    if (code == "3")
        return "deutlich erkennbar";
    return "keine";
}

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
    std::vector<TableValue> row{TableValue(int32_t(t.CDSFrachtenGewaesser.RecordCount())),
                                TableValue(FitText(p.Name(), 32)), TableValue(p.TypeCode()),
                                TableValue(label)};
    AppendGroups(row, p, vector, f);
    row.emplace_back(p.AFSVorbelastung());
    t.CDSFrachtenGewaesser.AppendRecord(row);
}
} // namespace

std::string FitText(std::string_view text, int width) {
    return std::string(CutToWidth(text, width));
}

void WriteDischargePointDescription(TDataModule2& t, const TEST& p) {
    const std::string name = FitText(p.Name(), 32);
    const TProfil& pr = p.Profile;
    t.CDSESTHydaulik.AppendRecord({TableValue(name), pr.ZUp, pr.ZDown, pr.Length, pr.Width,
                                   pr.Depth, pr.TopWidth, pr.Roughness, p.HMNQ, p.VMNQ,
                                   TableValue(int32_t(p.V)), p.QD});
    t.CDSESTHydrologie.AppendRecord({TableValue(name), p.AEo, p.MNq, p.Hq1, p.LQuell, p.X, p.Quelle,
                                     p.Quellauf, p.Temporaer, p.Organisch, p.Stau, p.Salmoniden,
                                     TableValue(p.Lage == 1 ? "Mittelgebirge" : "Tiefland")});
    const TESTValues v = p.Values();
    static const TNET defaults;
    const TNET* net = SettlementAreaOf(p);
    const double temperature = (net ? net : &defaults)->WaterTemp0;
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
    const TGewaesserereignis& e = *p.RiverEvent;
    // A closed event reports the storm-water period it was closed with; one still running when
    // the run ended reports what it had gathered.
    const bool closed = e.Closed;
    const double count = closed ? e.CountAtEnd : e.Count;
    const double perStep = count > 0 ? 1.0 / count : 0.0;
    const double hours = closed ? e.Duration : (e.End - e.Start) * 24.0;
    const TableValue zero(0.0);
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
    AppendPeriodRow(t, p, kTotalLabel, &TState::Total, 1.0);
    AppendPeriodRow(t, p, kElementMeanLabel, &TState::Total, 1.0 / yearFactor);

    const TFrachten& x = p.Extremes.Total;
    const TFrachten& n = p.ExtremeEvents.Total;
    t.CDSSumEST.AppendRecord({TableValue(kTotalLabel), TableValue(FitText(p.Name(), 32)),
                              p.HQ1pnat(), p.HQ1pnat() * (1.0 + p.X) - p.HQ1Rest(), x.Q,
                              TableValue(int32_t(n.Q)), p.MNQ(), x.BSB5,
                              TableValue(int32_t(n.BSB5)), x.NH4N, TableValue(int32_t(n.NH4N)),
                              x.AFS, TableValue(int32_t(n.AFS))});
}

} // namespace quelmo
