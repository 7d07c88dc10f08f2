/*
 * Judges each discharge point's receiving water after a run, using the stored event and load
 * tables. Flow peaks are set against a flood derived from HQ1pnat, oxygen and ammonia event values
 * against frequency-class limits, and AFS loads against a concentration limit. The Evaluate
 * functions compute their figures through shared helpers that filter the result tables by element
 * name. They append a row to CDSHDAbfluss or CDSHDAuswertung and add a CDSReport line when a
 * requirement fails. The View functions rebuild the same figures from stored rows and the period
 * recorded in CDSReport, writing nothing.
 */
#include "water/receiving_water_assessment.h"

#include "core/date_format.h"
#include "core/reciprocal.h"
#include "results/discharge_point_rows.h"
#include "results/result_tables.h"
#include "water/discharge_point.h"

#include <cmath>
#include <numbers>

namespace quelmo {

namespace {
constexpr const char* kViolated = "Anforderungen verletzt";
// Concentration limits of AFS63 in the river, mg/l.
constexpr double kAFSLimitSalmonid = 20.0;
constexpr double kAFSLimit = 30.0;

std::string Quoted(std::string_view text) {
    // Doubles each embedded single quote and wraps the text in quotes, so a name such as a'b
    // becomes 'a''b' inside the filter expression.
    std::string q = "'";
    for (char c : text) {
        q += c;
        if (c == '\'')
            q += '\'';
    }
    return q + "'";
}

// Calls f on a cursor standing on each row of table whose field equals value, in table order.
template <class F>
void ForEachRowWhere(TDataTable& table, std::string_view field, std::string_view value, F&& f) {
    // Filter and cursor movement happen on view, not on table, whose own filter settings are not
    // touched here.
    TDataTable view;
    view.CloneCursor(table);
    view.SetFilter(std::string(field) + " = " + Quoted(value));
    view.SetFiltered(true);
    for (view.First(); !view.Eof(); view.Next())
        f(view);
}

std::vector<TEventQuality> StoredEvents(TDataModule2& tables, std::string_view name,
                                        RiverSubstance substance) {
    const bool oxygen = substance == RiverSubstance::Oxygen;
    std::vector<TEventQuality> events;
    // One entry per event row of the point: the duration, the MinO2 or MaxNH3 column as the
    // extreme value, and the matching _kurz column.
    ForEachRowWhere(tables.CDSESTEreignisse, "Name", name, [&](TDataTable& row) {
        events.push_back({row.FieldByName("Dauer").AsFloat(),
                          row.FieldByName(oxygen ? "MinO2" : "MaxNH3").AsFloat(),
                          row.FieldByName(oxygen ? "MedO2_kurz" : "MedNH3_kurz").AsFloat()});
    });
    return events;
}

// hq2pnat is a parameter because EvaluateFlow derives it from the point, while ViewFlow reads it
// back from the stored row.
TFlowEvaluation FlowFigures(TDataModule2& tables, std::string_view name, double hq2pnat,
                            int years) {
    std::vector<double> peaks, discharges;
    ForEachRowWhere(tables.CDSESTEreignisse, "Name", name, [&](TDataTable& row) {
        peaks.push_back(row.FieldByName("MAXQ").AsFloat());
        discharges.push_back(row.FieldByName("QE").AsFloat());
    });
    TFlowEvaluation f;
    f.HQ2pnat = hq2pnat;
    f.RiverFlows = FitReturnPeriods(std::move(peaks), years);
    f.Discharges = FitReturnPeriods(std::move(discharges), years);
    // The fit's A serves as the one-year value and A + B·ln 2 as the two-year value. For example,
    // A = 100 l/s and B = 50 give HQ2vorh ≈ 134.7 l/s.
    const double ln2 = std::numbers::ln2;
    f.HQ1vorh = f.RiverFlows.A;
    f.HQ2vorh = f.RiverFlows.A + f.RiverFlows.B * ln2;
    f.QE1vorh = f.Discharges.A;
    f.QE2vorh = f.Discharges.A + f.Discharges.B * ln2;
    // The check compares the fitted one-year peak, not HQ2vorh, with the natural two-year flood.
    f.Violated = f.HQ1vorh > f.HQ2pnat;
    return f;
}

TQualityEvaluation QualityFigures(TDataModule2& tables, std::string_view name,
                                  RiverSubstance substance, const TLimitSet& limits, double years) {
    TQualityEvaluation q;
    q.Substance = substance;
    q.Limits = limits;
    q.Sign = LimitSign(substance);
    q.Events = StoredEvents(tables, name, substance);
    q.Count = CountViolations(limits, q.Sign, q.Events, years);
    return q;
}

TAFSEvaluation AFSFigures(TDataModule2& tables, std::string_view name, double limit) {
    TAFSEvaluation a;
    a.LimitConcentration = limit;
    // Year rows whose label starts with 1 or 2 are collected until the first row starting with
    // 'i'. That row gives the mean figures, and done makes every later row be skipped. Rows with
    // other labels are ignored.
    bool done = false;
    ForEachRowWhere(tables.CDSFrachtenGewaesser, "Name", name, [&](TDataTable& row) {
        if (done)
            return;
        const double background = row.FieldByName("AFS_Vorbelastung").AsFloat();
        // Both background terms are scaled by AFS_Vorbelastung, so a background of 0 removes them
        // from the load and from the flow.
        const double b = row.FieldByName("AFS_BUE").AsFloat() * background;
        const double v = row.FieldByName("Q_BUE").AsFloat() * background;
        const double q = row.FieldByName("Q").AsFloat();
        const double load = b + row.FieldByName("AFS").AsFloat();
        // For example, a load of 3 with v + q = 100 gives 1000·3/100 = 30.
        const double concentration = 1000.0 * load * Reciprocal(v + q);
        const std::string label = row.FieldByName("Jahr").AsString();
        if (label.starts_with('1') || label.starts_with('2')) {
            a.Years.push_back({label, load, concentration});
        } else if (label.starts_with('i')) {
            a.Load = load;
            a.Concentration = concentration;
            a.PermissibleLoad = PermissibleAFSLoad(limit, q, b);
            done = true;
        }
    });
    // Without an 'i' row, Concentration stays 0, so the result is not violated.
    a.Violated = a.Concentration > a.LimitConcentration;
    return a;
}

void ReportViolation(TDataModule2& tables, const std::string& name, std::string_view what) {
    tables.Report(FitText(name, 32), what, kViolated);
}
} // namespace

// Both come from the same balance dates: whole years for the return-period fits, fractional years
// for the violation frequencies.
TEvaluationPeriod TEvaluationPeriod::Between(DateTime balanceStart, DateTime balanceEnd) {
    return {EvaluationYears(balanceStart, balanceEnd),
            quelmo::FractionalYears(balanceStart, balanceEnd)};
}

std::optional<TEvaluationPeriod> TEvaluationPeriod::FromReport(TDataModule2& tables) {
    TDataTable& report = tables.CDSReport;
    // The start is S2 of the first row and the end is S2 of the second. This leaves the CDSReport
    // cursor on the second row.
    if (report.RecordCount() < 2)
        return std::nullopt;
    report.First();
    const auto start = ParseDateTime(report.FieldByName("S2").AsString());
    report.Next();
    const auto end = ParseDateTime(report.FieldByName("S2").AsString());
    if (!start || !end)
        return std::nullopt;
    return Between(*start, *end);
}

TFlowEvaluation EvaluateFlow(TDataModule2& tables, const TEST& point,
                             const TEvaluationPeriod& period) {
    const std::string name = point.Name();
    // HQ2pnat is HQ1pnat raised by the point's factor X. For example, HQ1pnat 200 l/s with X = 0.5
    // gives 300 l/s.
    TFlowEvaluation f = FlowFigures(tables, name, point.HQ1pnat() * (1.0 + point.X), period.Years);
    f.MNQ = point.MNQ();
    f.HQ1pnat = point.HQ1pnat();
    if (f.Violated)
        ReportViolation(tables, name, "Abfluss");
    // The values must follow the column order of CDSHDAbfluss. The last column marks a violation
    // with "*".
    tables.CDSHDAbfluss.AppendRecord({TableValue(FitText(name, 32)), f.MNQ, f.HQ1pnat, f.HQ2pnat,
                                      f.HQ1vorh, f.HQ2vorh, f.QE1vorh, f.QE2vorh, f.RiverFlows.A,
                                      f.RiverFlows.B, f.Violated,
                                      TableValue(f.Violated ? "*" : "")});
    return f;
}

TQualityEvaluation EvaluateQuality(TDataModule2& tables, const TEST& point,
                                   RiverSubstance substance, const TEvaluationPeriod& period) {
    const std::string name = point.Name();
    const bool oxygen = substance == RiverSubstance::Oxygen;
    // Oxygen limits depend on Lage and Salmoniden, ammonia limits only on Salmoniden.
    const TLimitSet& limits =
        oxygen ? OxygenLimits(point.Lage, point.Salmoniden) : AmmoniaLimits(point.Salmoniden);
    TQualityEvaluation q = QualityFigures(tables, name, substance, limits, period.FractionalYears);
    std::vector<TableValue> row{TableValue(FitText(name, 32)), TableValue(oxygen ? "O2" : "NH3")};
    for (double g : limits.AsRow())
        row.emplace_back(g);
    // Each frequency class adds three cells: the count, the count per year and the allowed count.
    // All extreme classes come first, then the mean classes.
    for (std::size_t j = 0; j < kFrequencyClasses; ++j) {
        row.emplace_back(double(q.Count.Extreme[j]));
        row.emplace_back(q.Count.ExtremePerYear[j]);
        row.emplace_back(kExtremeViolationsAllowed[j]);
    }
    for (std::size_t j = 0; j < kFrequencyClasses; ++j) {
        row.emplace_back(double(q.Count.Mean[j]));
        row.emplace_back(q.Count.MeanPerYear[j]);
        row.emplace_back(kMeanViolationsAllowed[j]);
    }
    // M10 ... M12, OK1 ... OK21 and EA0 ... MB2 stay empty.
    row.resize(std::size_t(tables.CDSHDAuswertung.FieldCount() - 1));
    row.emplace_back(!q.Count.Violated);
    if (q.Count.Violated)
        ReportViolation(tables, name, oxygen ? "O2" : "NH3");
    tables.CDSHDAuswertung.AppendRecord(row);
    return q;
}

TAFSEvaluation EvaluateAFS(TDataModule2& tables, const TEST& point) {
    const std::string name = point.Name();
    const TAFSEvaluation a =
        AFSFigures(tables, name, point.Salmoniden ? kAFSLimitSalmonid : kAFSLimit);
    if (a.Violated)
        ReportViolation(tables, name, "AFS");
    std::vector<TableValue> row{TableValue(FitText(name, 32)), TableValue("AFS")};
    // ViewAFS later tells the salmonid limit from the other by the G8 value stored from this row.
    for (double g : {a.PermissibleLoad, 15.0, a.LimitConcentration, 0.0, 0.0, 0.0, 0.0,
                     a.LimitConcentration, 0.0})
        row.emplace_back(g);
    for (double e : {a.Load, 0.0, a.Concentration})
        row.emplace_back(e);
    // The same padding as in EvaluateQuality puts the pass flag in the last column.
    row.resize(std::size_t(tables.CDSHDAuswertung.FieldCount() - 1));
    row.emplace_back(!a.Violated);
    tables.CDSHDAuswertung.AppendRecord(row);
    return a;
}

namespace {
// The stored G8 of the point's evaluation row for a parameter, if there is one.
std::optional<double> StoredG8(TDataModule2& tables, std::string_view name,
                               std::string_view parameter) {
    std::optional<double> g8;
    // Only the first of the point's rows with a matching Parameter counts.
    ForEachRowWhere(tables.CDSHDAuswertung, "Element", name, [&](TDataTable& row) {
        if (!g8 && row.FieldByName("Parameter").AsString() == parameter)
            g8 = row.FieldByName("G8").AsFloat();
    });
    return g8;
}
} // namespace

std::optional<TFlowEvaluation> ViewFlow(TDataModule2& tables, std::string_view name) {
    const auto period = TEvaluationPeriod::FromReport(tables);
    // Without the period in CDSReport nothing is rebuilt, even when the point's flow row exists.
    if (!period)
        return std::nullopt;
    std::optional<TFlowEvaluation> f;
    ForEachRowWhere(tables.CDSHDAbfluss, "Element", name, [&](TDataTable& row) {
        if (f)
            return;
        // Only the point's first CDSHDAbfluss row is used. Its stored HQ2pnat already includes X,
        // so the point itself is not needed.
        f = FlowFigures(tables, name, row.FieldByName("HQ2pnat").AsFloat(), period->Years);
        f->MNQ = row.FieldByName("MNQ").AsFloat();
        f->HQ1pnat = row.FieldByName("HQ1pnat").AsFloat();
    });
    return f;
}

std::optional<TQualityEvaluation> ViewQuality(TDataModule2& tables, std::string_view name,
                                              RiverSubstance substance) {
    const auto period = TEvaluationPeriod::FromReport(tables);
    const auto g8 = StoredG8(tables, name, substance == RiverSubstance::Oxygen ? "O2" : "NH3");
    if (!period || !g8)
        return std::nullopt;
    // The limits come only from the stored G8, not from the point's Lage and Salmoniden.
    return QualityFigures(tables, name, substance, LimitsForStoredG8(*g8), period->FractionalYears);
}

std::optional<TAFSEvaluation> ViewAFS(TDataModule2& tables, std::string_view name) {
    const auto g8 = StoredG8(tables, name, "AFS");
    if (!g8)
        return std::nullopt;
    // An exact match with the salmonid limit selects it; any other stored G8 falls back to
    // kAFSLimit.
    return AFSFigures(tables, name, *g8 == kAFSLimitSalmonid ? kAFSLimitSalmonid : kAFSLimit);
}

void TReceivingWaterAssessment::EvaluateRun(TDataModule2& tables,
                                            std::span<TElement* const> dischargePoints,
                                            DateTime balanceStart, DateTime balanceEnd) {
    const TEvaluationPeriod period = TEvaluationPeriod::Between(balanceStart, balanceEnd);
    for (TElement* e : dischargePoints) {
        // Elements of other kinds are skipped, so the static_cast below only sees discharge
        // points.
        if (e->Kind() != ElementKind::DischargePoint)
            continue;
        const TEST& point = *static_cast<const TEST*>(e);
        // Each call appends its own rows, so each point's rows follow this order: flow, O2, NH3,
        // AFS.
        EvaluateFlow(tables, point, period);
        EvaluateQuality(tables, point, RiverSubstance::Oxygen, period);
        EvaluateQuality(tables, point, RiverSubstance::Ammonia, period);
        EvaluateAFS(tables, point);
    }
}

} // namespace quelmo
