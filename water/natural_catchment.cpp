/*
 * Runs a natural catchment step by step. Rain or evaporative demand passes through snow, then
 * through each unit's own stores, and the units' runoff and percolation fill one linear reservoir
 * whose outflow is the element's discharge. RunStart sets the model switch and melt factor that
 * Rain uses, resets stores and water-balance totals, and reads background concentrations from the
 * discharge point downstream. AfterStep records the state at the start of each event, and
 * RestoreEvent rewinds to it. Table rows carry kB, kD and one row per unit.
 */
#include "water/natural_catchment.h"

#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/water_chemistry.h"
#include "water/discharge_point.h"

#include <algorithm>
#include <optional>

namespace quelmo {

namespace {
constexpr double kSecondsPerDay = 86400.0;
constexpr const char* kInertUnit = ": CN = 0, Teilfläche ohne Abflussbildung";
constexpr const char* kInstantPercolation =
    "kB = 0: Bodenspeicher entleert sich in jedem Zeitschritt";
constexpr const char* kInstantReservoir =
    "kD <= Zeitschritt: Gebietsspeicher entleert sich in jedem "
    "Zeitschritt";

// The discharge point the follower chain reaches past connectors, or nullptr.
const TEST* ReceivingDischargePoint(const TElement& start) {
    // Connectors are skipped. Any other element ends the search, and only a discharge point is
    // returned.
    const TElement* e = start.Follower();
    // A chain of connectors cannot be longer than the drawing; the bound only guards a cycle.
    for (int guard = 0; e && e->Kind() == ElementKind::Connector && guard < 100000; ++guard)
        e = e->Follower();
    return e && e->Kind() == ElementKind::DischargePoint ? static_cast<const TEST*>(e) : nullptr;
}
} // namespace

void TAEO::SetParameters(double kBDays, double kDDays) {
    kB = kBDays;
    kD = kDDays;
}

void TAEO::AddUnit(std::string name, double areaHa, double cn) {
    THRU unit;
    unit.Bezeichnung = std::move(name);
    unit.AE = areaHa;
    unit.CN = cn;
    Units.push_back(std::move(unit));
}

void TAEO::RunStart(const RunContext&) {
    const TNET* net = SettlementAreaOf(*this);
    // The optional's default TNET lives until the function ends, so the reference stays valid
    // throughout.
    std::optional<TNET> standalone; // a catchment outside a drawing runs with the defaults
    const TNET& settlement = net ? *net : standalone.emplace();
    modelOn_ = settlement.NAM;
    melt_ = settlement.cM;
    Snow = 0.0;
    Reservoir = 0.0;
    Aggregate.AE = 0.0;
    activeArea_ = 0.0;
    for (THRU& u : Units) {
        u.Prepare(settlement.cS, settlement.cI);
        u.EventStarts.clear();
        u.StartState = {u.Interception, u.Soil};
        Aggregate.AE += u.AE;
        // Only non-inert units count towards the active area, which is used for the rain total and
        // for stored snow.
        if (!u.Inert())
            activeArea_ += u.AE;
    }
    EventStarts.clear();
    StartState = {Reservoir, Snow};
    Account = {};

    backgroundPerM3_.Clear();
    backgroundDeficit_ = 0.0;
    hasBackground_ = false;
    if (const TEST* point = ReceivingDischargePoint(*this)) {
        // The background holds loads at the river's low flow: only its concentrations travel.
        const TParameter& b = point->Background;
        const double pH = b.PH();
        const double alk = b.ConcAlk();
        // A flow of 1.0 makes every stored value a concentration per m³, so Rain multiplies them
        // by the outflow to get loads. TIC is derived from pH and alkalinity.
        backgroundPerM3_.Set(1.0, b.ConcBSB5(), b.ConcNH4N(), b.ConcAFS(), pH, alk, b.ConcCSB(),
                             TICFromPH(pH, alk), 0.0);
        backgroundDeficit_ = b.ConcO2();
        hasBackground_ = true;
    }
}

std::vector<std::string> TAEO::RunWarnings(const RunContext& run) const {
    std::vector<std::string> warnings;
    if (!modelOn_)
        return warnings;
    for (const THRU& u : Units)
        if (u.Inert())
            warnings.push_back(u.Bezeichnung + kInertUnit);
    if (!(kB > 0.0))
        warnings.emplace_back(kInstantPercolation);
    // Example: a step of 3600 s with kD = 0.04 d (3456 s) raises this warning.
    if (!(kD * kSecondsPerDay > run.StepSeconds))
        warnings.emplace_back(kInstantReservoir);
    return warnings;
}

void TAEO::Rain(double e, RunContext& run) {
    if (!modelOn_)
        return;
    // In the main run, the state before each step is kept so that AfterStep can record it when an
    // event opens in this step.
    if (run.IsMainRun) {
        StartState = {Reservoir, Snow};
        for (THRU& u : Units)
            u.StartState = {u.Interception, u.Soil};
    }
    const double dt = run.StepSeconds;
    // A positive e is rain; a negative one is evaporative demand.
    const double rain = std::max(e, 0.0);
    const double demand = std::max(-e, 0.0);
    double input = 0.0;
    if (run.AirTempStep > 0.0) {
        // Melt in mm is cM per day scaled to the step and to the air temperature, capped at the
        // snow present. Example: cM = 3, dt = 3600 s and 5 °C give 0.625 mm. At or below zero, all
        // rain is stored as snow and no water reaches the units.
        const double melt = std::min(Snow, melt_ / kSecondsPerDay * dt * run.AirTempStep);
        Snow -= melt;
        input = rain + melt;
    } else {
        Snow += rain;
    }

    double inflow = 0.0; // m³ into the reservoir
    const double percolationSeconds = kB * kSecondsPerDay;
    for (THRU& u : Units) {
        if (u.Inert())
            continue;
        const THRUFlows f = u.Step(input, demand, dt, percolationSeconds);
        // 1 mm over 1 ha is 10 m³.
        const double m3PerMm = u.AE * 10.0;
        inflow += m3PerMm * (f.Runoff + f.Percolation);
        Account.Evaporation += m3PerMm * (f.InterceptionEvaporation + f.SoilEvaporation);
        Account.Runoff += m3PerMm * f.Runoff;
        Account.Percolation += m3PerMm * f.Percolation;
    }
    Account.Rain += rain * activeArea_ * 10.0;

    // A storage constant at or below the step empties the reservoir within the step.
    const double k = kD * kSecondsPerDay;
    // Example: kD = 1 d and dt = 3600 s release 1/24 of the store, so 240 m³ gives 10 m³.
    const double fraction = k > dt ? dt / k : 1.0;
    const double q = (Reservoir + inflow) * fraction;
    Reservoir = Reservoir + inflow - q;
    Account.Outflow += q;

    TFrachten& out = State.Current;
    out.Clear();
    if (q > 0.0) {
        const TParameter& b = backgroundPerM3_;
        // Water entering the network carries oxygen, the river's vectors a deficit.
        const double o2 = hasBackground_ ? std::max(run.O2Sat - backgroundDeficit_, 0.0) : 0.0;
        out.Set(q, q * b.BSB5, q * b.NH4N, q * b.AFS, q * b.PHQ, q * b.Alk, q * b.CSB, q * b.TIC,
                q * o2);
        out.NaturalRunoff = q;
    }
}

void TAEO::AfterStep(const RunContext& run) {
    // A negative count is treated as 0.
    const std::size_t recorded = std::size_t(std::max(run.RecordedEvents, 0));
    const bool opens = run.EventOpen && run.EventStart == run.Time;
    auto keep = [&](std::vector<TStartCondition>& list, const TStartCondition& start) {
        // A list holds at most one entry beyond the recorded events. Example: with 2 recorded
        // events, 3 entries and a new event opening, the third entry is dropped and the new start
        // appended, which leaves 3.
        if (list.size() > recorded + 1)
            list.resize(recorded + 1);
        if (opens) {
            // An entry beyond the recorded events belongs to an event that closed without being
            // recorded; the new event takes its place.
            if (list.size() > recorded)
                list.resize(recorded);
            list.push_back(start);
        }
    };
    keep(EventStarts, StartState);
    for (THRU& u : Units)
        keep(u.EventStarts, u.StartState);
}

void TAEO::RestoreEvent(std::size_t i) {
    // An index without a recorded entry leaves that store as it is.
    if (i < EventStarts.size()) {
        Reservoir = EventStarts[i].First;
        Snow = EventStarts[i].Second;
    }
    for (THRU& u : Units)
        if (i < u.EventStarts.size()) {
            u.Interception = u.EventStarts[i].First;
            u.Soil = u.EventStarts[i].Second;
        }
}

void TAEO::ResetForRun() {
    TElement::ResetForRun();
    Account = {};
}

void TAEO::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    // Copies the parameters and units but not the current stores.
    if (src.Kind() != ElementKind::NaturalCatchment)
        return;
    const auto& other = static_cast<const TAEO&>(src);
    kB = other.kB;
    kD = other.kD;
    Units = other.Units;
}

double TAEO::StoredWater() const {
    double mm = 0.0; // mm·ha
    for (const THRU& u : Units)
        if (!u.Inert())
            mm += u.AE * u.Stored();
    // mm·ha times 10 gives m³. Snow counts over the active area, and the reservoir is already in
    // m³.
    return 10.0 * (mm + Snow * activeArea_) + Reservoir;
}

ParameterRow TAEO::TableRow(int id) const {
    return {{"ID", id}, {"kB", kB}, {"kD", kD}};
}

std::vector<ParameterRow> TAEO::UnitRows(int id) const {
    std::vector<ParameterRow> rows;
    rows.reserve(Units.size());
    for (const THRU& u : Units)
        rows.push_back({{"ID", id}, {"Bezeichnung", u.Bezeichnung}, {"AE", u.AE}, {"CN", u.CN}});
    return rows;
}

void TAEO::AssignFromRows(const ParameterRow& row, const std::vector<ParameterRow>& unitRows) {
    // Units are replaced entirely; a missing field in a unit row reads as an empty name or 0.
    ReadNumber(row, "kB", kB);
    ReadNumber(row, "kD", kD);
    Units.clear();
    for (const ParameterRow& r : unitRows)
        AddUnit(RowText(r, "Bezeichnung").value_or(std::string()), RowNumber(r, "AE").value_or(0.0),
                RowNumber(r, "CN").value_or(0.0));
}

} // namespace quelmo
