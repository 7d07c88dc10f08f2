/*
 * Builds the result-table rows that elements other than discharge points write. Description rows
 * are written once after preparation, and storage structures and measures add one load row per
 * closed event. Each element also writes balance and load rows per period, and the system as a
 * whole gets one set of rows per period. WriteDescriptionRows, WriteStructureEventRow and
 * WritePeriodRows dispatch on the element kind and static_cast to the concrete class, so the
 * reported kind must match the object's real type. Period figures are sums from a TState
 * accumulator chosen by member pointer and multiplied by f = 1/divisor; loads are also divided by
 * 1000.
 */
#include "results/element_rows.h"

#include "core/catchment.h"
#include "core/date_time.h"
#include "core/events.h"
#include "core/measure.h"
#include "core/reciprocal.h"
#include "core/settlement_area.h"
#include "core/structure.h"
#include "core/system_sums.h"
#include "core/treatment_plant.h"
#include "results/result_tables.h"
#include "schematic/shape.h"
#include "water/natural_catchment.h"

#include <cmath>
#include <string>
#include <vector>

namespace quelmo {

namespace {

using Row = std::vector<TableValue>;

// Rounds through RoundHalfEven and narrows to int32 for the integer columns.
TableValue Int(double x) {
    return TableValue(int32_t(RoundHalfEven(x)));
}

// A missing shape gives a null value, which leaves the cell empty.
TableValue ShapeName(const TCadShape* s) {
    return s ? TableValue(s->Name) : TableValue();
}

// The settlement area of the element's drawing, or one with default values.
const TNET& SettlementOf(const TElement& e) {
    if (const TNET* net = SettlementAreaOf(e))
        return *net;
    static const TNET defaults;
    return defaults;
}

// Only these kinds have clarifier and tank overflow outputs, so only they write event rows and
// overflow balance and load rows.
bool HasOverflowOutputs(ElementKind k) {
    return IsStorageStructureKind(k) || k == ElementKind::Measure;
}

// Volume (m³), the four loads (g to kg) and the hours of a vector, each times f.
void AppendLoads(Row& row, const TFrachten& v, double f) {
    const double kg = f / 1000.0;
    for (const double x :
         {v.Q * f, v.BSB5 * kg, v.NH4N * kg, v.AFS * kg, v.CSB * kg, v.Duration * f})
        row.emplace_back(x);
}

// Inflow, clarifier overflow, tank overflow and outflow of a structure.
void AppendLoadGroups(Row& row, const TBauwerk& b, TFrachten TState::*vector, double f) {
    // The order matches the event and period load columns: inflow, clarifier overflow, tank
    // overflow, throttle.
    AppendLoads(row, b.State.*vector, f);
    AppendLoads(row, b.KUEOut.State.*vector, f);
    AppendLoads(row, b.BUEOut.State.*vector, f);
    AppendLoads(row, b.Throttle.*vector, f);
}

// --- Description rows

void TopologyRow(TDataModule2& t, const TElement& e) {
    // The parent shape is the follower, and the KUE and GEW links give the second and third names;
    // all three are null when the element has no shape.
    const TCadShape* s = e.Shape();
    const TableValue follower = ShapeName(s ? s->Parent() : nullptr);
    const TableValue second = ShapeName(s ? s->KUE() : nullptr);
    const TableValue third = ShapeName(s ? s->GEW() : nullptr);
    // Catchments leave two cells empty and write the GEW name before the KUE name. Other elements
    // write five cells only.
    if (IsCatchmentKind(e.Kind()))
        TDataModule2::AppendRow(t.CDSBilSystem, {e.Name(), e.TypeCode(), follower, TableValue(),
                                                 TableValue(), third, second});
    else
        TDataModule2::AppendRow(t.CDSBilSystem, {e.Name(), e.TypeCode(), follower, second, third});
}

// An element without script lines writes no row.
void ScriptRow(TDataModule2& t, const TElement& e) {
    if (e.Script.empty())
        return;
    // Lines are joined with CRLF and no trailing separator, and the active flag is written as the
    // text "True" or "False".
    std::string text;
    for (const std::string& line : e.Script) {
        if (!text.empty())
            text += "\r\n";
        text += line;
    }
    TDataModule2::AppendRow(t.CDSScripts, {e.Name(), text, e.ScriptActive ? "True" : "False"});
}

void StructureRow(TDataModule2& t, const TBauwerk& b) {
    // Specific volumes per hectare of paved area draining to the structure.
    const double perPavedArea = Reciprocal(b.Summary.SumAba);
    // Volume and summed volume are written both as int32 values and as rounded values per paved
    // area; a zero paved area depends on what Reciprocal returns.
    TDataModule2::AppendRow(t.CDSBilBauwerke,
                            {b.Name(), b.TypeCode(), TableValue(int32_t(b.V)),
                             Int(b.V * perPavedArea), b.QD, TableValue(int32_t(b.Summary.SumV)),
                             Int(b.Summary.SumV * perPavedArea), b.MaxQKUE, b.Nebenschluss});
}

void CatchmentRows(TDataModule2& t, const TKEZ& c) {
    const TSUM& s = c.Summary;
    const bool sanitary = c.Kind() == ElementKind::SanitaryCatchment;
    const bool storm = c.Kind() == ElementKind::StormCatchment;
    // The runoff model of a sanitary catchment is never set up: its figures stay empty.
    const auto runoff = [sanitary](double x) { return sanitary ? TableValue() : TableValue(x); };
    TDataModule2::AppendRow(t.CDSBilFlaechen,
                            {c.Name(),
                             c.TypeCode(),
                             c.AE(),
                             c.Au(),
                             c.AE() - c.Au(),
                             c.AuFD(),
                             runoff(c.MVe()),
                             runoff(c.Cascade().K()),
                             c.TF,
                             c.QHmean() + c.QGmean() + c.QFtotal(),
                             s.SumAE,
                             s.SumAuM3,
                             s.SumAEM3 - s.SumAuM3,
                             s.SumAbaFD,
                             s.LTF,
                             s.QT24(),
                             TableValue(int32_t(c.SWGL)),
                             TableValue(int32_t(c.FWGL)),
                             sanitary ? TableValue() : TableValue(int32_t(c.Cascade().N())),
                             runoff(c.BVe())});

    // Combined and storm catchments take commercial and extraneous water per hectare of paved
    // area, sanitary ones as flows; a storm catchment has none.
    const double inhabitants = storm ? 0.0 : std::trunc(sanitary ? c.ED : c.ED * c.AE());
    // A combined catchment with ED 45.7 and AE 12 counts trunc(548.4) = 548 inhabitants, while for
    // a sanitary one ED is already the count. QG and QF are each written twice, per area and as a
    // flow. A sanitary catchment divides its stored flow by AE, a combined one multiplies its
    // per-area value by Au, and a storm catchment writes a zero flow.
    const double perArea = sanitary ? Reciprocal(c.AE()) : 1.0;
    const double toFlow = sanitary ? 1.0 : (storm ? 0.0 : c.Au());
    TDataModule2::AppendRow(t.CDSKEZTW, {c.Name(), c.ED, inhabitants, c.X, c.WS, c.QG * perArea,
                                         c.QG * toFlow, c.AG, c.BG, c.QF * perArea, c.QF * toFlow,
                                         TableValue(int32_t(c.SWGL)), TableValue(int32_t(c.FWGL))});

    // The rain-water and runoff-load parameters come from the drawing's settlement area, or from
    // the shared defaults when there is none.
    const TNET& net = SettlementOf(c);
    const TParameter& h = c.Household;
    const TParameter& g = c.Commercial;
    const TParameter& r = net.RainWater;
    const TParameter& d = net.RunoffLoad;
    TDataModule2::AppendRow(t.CDSKEZC, {c.Name(), h.BSB5, h.NH4N, h.CSB, h.Alk, h.PHQ, h.AFS,
                                        g.BSB5, g.NH4N, g.AFS, g.PHQ, g.Alk, g.CSB, r.CSB, r.PHQ,
                                        r.Alk, d.BSB5, d.NH4N, d.AFS});

    TDataModule2::AppendRow(t.CDSKEZRW, {c.Name(), c.AE(), Int(c.B()), c.NGM, c.TF, c.K,
                                         TableValue(int32_t(c.N)), c.PSIe, c.PSIa, c.MV, c.BV});
}

void PlantRow(TDataModule2& t, const TKLG& p) {
    const TParameter& e = p.Effluent;
    TDataModule2::AppendRow(
        t.CDSKLGETA, {p.Name(), e.BSB5, e.NH4N, p.EffluentAFS(), e.PHQ, e.Alk, p.EffluentCSB()});
}

void MeasureRow(TDataModule2& t, const TOMA& m) {
    const TParameter& e = m.Eta;
    // The four efficiencies are written times 100, so 0.35 becomes 35; PHQ and Alk are copied
    // unchanged.
    TDataModule2::AppendRow(t.CDSOMAETA, {m.Name(), e.BSB5 * 100.0, e.NH4N * 100.0, e.AFS * 100.0,
                                          e.CSB * 100.0, e.PHQ, e.Alk});
}

// Storage constants in days: the soil's as "KG", the reservoir's as "KD".
void NaturalCatchmentRows(TDataModule2& t, const TAEO& n) {
    // Both cells around the storage constants are always 0; one HRU row follows per unit with its
    // name, area and CN.
    TDataModule2::AppendRow(t.CDSBilAEO, {n.Name(), 0.0, n.kB, n.kD, 0.0});
    for (const THRU& u : n.Units)
        TDataModule2::AppendRow(t.CDSBilHRU, {n.Name(), u.Bezeichnung, u.AE, u.CN});
}

// --- Period rows

void CatchmentBalanceRow(TDataModule2& t, const TKEZ& c, std::string_view label,
                         TFrachten TState::*vector, double f) {
    // own is the catchment's Production accumulator and all its State accumulator, both read
    // through the same member pointer.
    const TFrachten& own = c.Production.*vector;
    const TFrachten& all = c.State.*vector;
    const double perArea = Reciprocal(c.Au());
    // The production sums the cascade output (effective rain) and the losses in mm·ha.
    const double n = (own.Store + own.Stat2) * perArea * f;
    // nEff over n is the share of effective rain in the production, so Store 500 and Stat2 100 in
    // mm·ha give a ratio of 500/600.
    const double nEff = own.Store * perArea * f;
    // qr is the rain part of the produced volume: Q 1200 with sewage 150 and infiltration 50 gives
    // 1000.
    const double qr = (own.Q - own.SewageVolume - own.InfiltrationVolume) * f;
    TDataModule2::AppendRow(t.CDSSumKEZ, {label, c.Name(), c.TypeCode(), c.Au(), n, nEff,
                                          nEff * Reciprocal(n), own.Q * f, own.SewageVolume * f,
                                          own.InfiltrationVolume * f, qr, qr * perArea, all.Q * f,
                                          all.SewageVolume * f, all.InfiltrationVolume * f,
                                          (all.Q - all.SewageVolume - all.InfiltrationVolume) * f});
}

// One row of the overflow balance: "Typ" only where the table has it.
void OverflowBalanceRow(TDataTable& table, std::string_view label, std::string_view name,
                        const TableValue& type, double area, const TFrachten& in,
                        const TFrachten& throttle, const TFrachten& clarifier,
                        const TFrachten& tank, double events, double f) {
    // rain is the inflow volume minus its dry-weather parts, sewage and infiltration.
    const double rain = in.Q - in.SewageVolume - in.InfiltrationVolume;
    Row row{TableValue(label), TableValue(name)};
    // A null type means the target table has no Typ column, as for CDSSumOMA.
    if (!type.IsNull())
        row.push_back(type);
    for (const double x :
         {area, in.Q * f, in.SewageVolume * f, in.InfiltrationVolume * f, rain * f, throttle.Q * f,
          clarifier.Q * f, clarifier.Duration * f, tank.Q * f, tank.Duration * f})
        row.emplace_back(x);
    // The event count is scaled before rounding, so a mean row over 2 years with 5 events shows
    // 2.5 rounded.
    row.push_back(Int(events * f));
    // The overflow rate is a ratio and is left unscaled: clarifier 150 plus tank 50 over rain 1000
    // gives 20.
    row.emplace_back((clarifier.Q + tank.Q) * Reciprocal(rain) * 100.0);
    TDataModule2::AppendRow(table, row);
}

void StructureBalanceRow(TDataModule2& t, const TBauwerk& b, std::string_view label,
                         TFrachten TState::*vector, double f) {
    // Measures go to CDSSumOMA without a type and storage structures to CDSSumA128 with one.
    // Summary.Aba is the area column, and the Stat5 of the inflow supplies the event count.
    const bool measure = b.Kind() == ElementKind::Measure;
    const TFrachten& in = b.State.*vector;
    OverflowBalanceRow(measure ? t.CDSSumOMA : t.CDSSumA128, label, b.Name(),
                       measure ? TableValue() : TableValue(b.TypeCode()), b.Summary.Aba, in,
                       b.Throttle.*vector, b.KUEOut.State.*vector, b.BUEOut.State.*vector, in.Stat5,
                       f);
}

void StructureLoadsRow(TDataModule2& t, const TBauwerk& b, std::string_view label,
                       TFrachten TState::*vector, double f) {
    // Numbered by the table's record count before appending, like the discharge point load rows
    // sharing this layout.
    Row row{TableValue(int32_t(t.CDSFrachtenBauwerke.RecordCount())), TableValue(b.Name()),
            TableValue(b.TypeCode()), TableValue(label)};
    AppendLoadGroups(row, b, vector, f);
    TDataModule2::AppendRow(t.CDSFrachtenBauwerke, row);
}

// Plant: Stat2 the rain water overflowed upstream, Stat3 the rain water that reached the
// structures upstream.
void PlantBalanceRow(TDataModule2& t, std::string_view label, std::string_view name,
                     const TFrachten& y, double f) {
    // The dry part is sewage plus infiltration; the last value is Stat2 as a percentage of Stat3.
    const double dry = y.SewageVolume + y.InfiltrationVolume;
    TDataModule2::AppendRow(t.CDSSUMKLG, {label, name, y.Q * f, dry * f, (y.Q - dry) * f,
                                          y.Stat2 * f, y.Stat2 * Reciprocal(y.Stat3) * 100.0});
}

void GaugeRow(TDataModule2& t, const TElement& g, std::string_view label, TFrachten TState::*vector,
              double f) {
    // Q sums the rain, BSB5 the (negative) evaporation in mm, Duration the rain hours.
    const TFrachten& y = g.State.*vector;
    // fabs turns the negative evaporation sum into a positive figure.
    TDataModule2::AppendRow(t.CDSSumREG,
                            {label, g.Name(), y.Q * f, std::fabs(y.BSB5) * f, y.Duration * f});
}

} // namespace

void WriteDescriptionRows(TDataModule2& t, const TElement& e) {
    TopologyRow(t, e);
    ScriptRow(t, e);
    const ElementKind k = e.Kind();
    // The structure check is separate from the kind chain below, so an element can write a
    // structure row and then one kind-specific row.
    if (IsStructureKind(k))
        StructureRow(t, static_cast<const TBauwerk&>(e));
    if (IsCatchmentKind(k))
        CatchmentRows(t, static_cast<const TKEZ&>(e));
    else if (k == ElementKind::TreatmentPlant)
        PlantRow(t, static_cast<const TKLG&>(e));
    else if (k == ElementKind::Measure)
        MeasureRow(t, static_cast<const TOMA&>(e));
    else if (k == ElementKind::NaturalCatchment)
        NaturalCatchmentRows(t, static_cast<const TAEO&>(e));
}

void WriteStructureEventRow(TDataModule2& t, const TElement& e, int eventNumber,
                            const TEreignis& event) {
    // The cast below relies on this check; other kinds return without writing.
    if (!HasOverflowOutputs(e.Kind()))
        return;
    const auto& b = static_cast<const TBauwerk&>(e);
    Row row{TableValue(int32_t(eventNumber)),
            TableValue(b.Name()),
            TableValue(b.TypeCode()),
            TableValue(std::to_string(DecodeDateTime(event.Start).year)),
            TableValue(event.Start),
            TableValue(event.End),
            TableValue(event.Duration)};
    AppendLoadGroups(row, b, &TState::EventSum, 1.0);
    TDataModule2::AppendRow(t.CDSEreignisseBauwerke, row);
}

void WritePeriodRows(TDataModule2& t, const TElement& e, std::string_view label,
                     TFrachten TState::*vector, double divisor) {
    // Every figure of the period is multiplied by f, so a divisor of 2 halves each sum.
    const double f = 1.0 / divisor;
    const ElementKind k = e.Kind();
    // Catchments, overflow structures, plants and rain gauges each write their own rows; any other
    // kind writes nothing.
    if (IsCatchmentKind(k)) {
        CatchmentBalanceRow(t, static_cast<const TKEZ&>(e), label, vector, f);
    } else if (HasOverflowOutputs(k)) {
        const auto& b = static_cast<const TBauwerk&>(e);
        StructureBalanceRow(t, b, label, vector, f);
        // A structure writes both a balance row and a load row for the same label and factor.
        StructureLoadsRow(t, b, label, vector, f);
    } else if (k == ElementKind::TreatmentPlant) {
        PlantBalanceRow(t, label, e.Name(), e.State.*vector, f);
    } else if (k == ElementKind::RainGauge) {
        GaugeRow(t, e, label, vector, f);
    }
}

void WriteSystemRows(TDataModule2& t, const TSystemSums& sums, double pavedArea,
                     std::string_view label, std::string_view name, double divisor) {
    const double f = 1.0 / divisor;
    // Everything the catchments produced: the inflow of the system, of which the overflow
    // rates take the rain part.
    const TFrachten& p = sums[SystemSum::CatchmentProduction].Total;
    // The rain part of the catchment production, which the overflow rates of the system rows are
    // measured against.
    const double rain = (p.Q - p.SewageVolume - p.InfiltrationVolume) * f;
    const TableValue none;
    // The per-catchment production cells stay empty; the catchment production sum fills the total
    // volume, sewage, infiltration and rain cells, then rain per paved area.
    TDataModule2::AppendRow(t.CDSSumKEZ,
                            {label, name, kSystemTypeCode, pavedArea, none, none, none, none, none,
                             none, none, none, p.Q * f, p.SewageVolume * f,
                             p.InfiltrationVolume * f, rain, rain * Reciprocal(pavedArea)});

    const auto overflowRow = [&](TDataTable& table, const TableValue& type, SystemSum throttle,
                                 SystemSum clarifier, SystemSum tank, SystemSum inflow) {
        // The structures' overflow events, counted in the Stat5 of their inflow.
        TFrachten in = p;
        // Rain and volumes stay those of the whole system, while the event count comes from the
        // group's inflow sum and the throttle and overflow volumes from the group's sums.
        in.Stat5 = sums[inflow].Total.Stat5;
        OverflowBalanceRow(table, label, name, type, pavedArea, in, sums[throttle].Total,
                           sums[clarifier].Total, sums[tank].Total, in.Stat5, f);
    };
    // Storage structures and measures each get one system row in their own table, CDSSumA128 with
    // the system type code and CDSSumOMA without a type.
    overflowRow(t.CDSSumA128, TableValue(kSystemTypeCode), SystemSum::StorageThrottle,
                SystemSum::StorageClarifierOverflow, SystemSum::StorageTankOverflow,
                SystemSum::StorageInflow);
    overflowRow(t.CDSSumOMA, none, SystemSum::MeasureThrottle, SystemSum::MeasureClarifierOverflow,
                SystemSum::MeasureTankOverflow, SystemSum::MeasureInflow);
    // The plant row uses the sum over all treatment plants.
    PlantBalanceRow(t, label, name, sums[SystemSum::TreatmentPlants].Total, f);
}

} // namespace quelmo
