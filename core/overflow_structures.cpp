/*
 * Implements three structure elements: the overflow tank TRUB, the combined overflow TRU and the
 * clarifier tank TRKB. Each writes its design results as separator-joined export columns. In
 * Verify, each runs its design routine, fills its Summary from the inflow summary and the design,
 * and appends the design notes. TRU also simulates each step. OverflowStep reuses a throttle
 * remembered from an earlier spill-free step when keptThrottle_ matches the current inputs;
 * otherwise ThrottleAndSpill splits the inflow into throttle and overflow shares, passes them
 * downstream and records them. ExportValues and DesignRows read the Design left by the last
 * Verify.
 */
#include "core/overflow_structures.h"

#include "core/number_format.h"
#include "core/reciprocal.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/step_clones.h"
#include "core/water_chemistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace quelmo {

namespace {

// The values of net, or those of a new settlement area when net is null.
DesignConstants DesignConstantsOf(const TNET* net) {
    DesignConstants c;
    if (!net)
        return c;
    c.HNA = net->HNA;
    c.CSBRain = net->CSBRain;
    c.CSBOut = net->CSBOut;
    c.AFSDry = net->AFSDry;
    c.AFSOut = net->AFSOut;
    return c;
}

// The separator is added only once the line holds something, so three items give "a;b;c" with no
// leading or trailing separator.
std::string Join(std::initializer_list<std::string> items, std::string_view sep) {
    std::string line;
    for (const std::string& item : items) {
        if (!line.empty())
            line += sep;
        line += item;
    }
    return line;
}

// Export form of the bypass flag: "-1" when Nebenschluss is set, "0" otherwise.
std::string Arrangement(bool bypass) {
    return bypass ? "-1" : "0";
}

// The overflow shares of the AFS63 load discharged at the structure: most of it leaves over
// the clarifier overflow where the tank has one.
void PassAFS63Share(TBauwerk& s, double share) {
    // Example: a share of 0.2 with a clarifier overflow gives 0.18 to KUEOut and 0.02 to BUEOut;
    // with MaxQKUE at 0 all 0.2 goes to BUEOut.
    const bool clarifierOverflow = s.MaxQKUE > 0.0;
    s.KUEOut.Summary.AFS63R = clarifierOverflow ? 0.9 * share : 0.0;
    s.BUEOut.Summary.AFS63R = clarifierOverflow ? 0.1 * share : share;
}

// Moves the new strings to the end, so notes already held stay in front of them.
void AppendNotes(std::vector<std::string>& notes, std::vector<std::string> more) {
    notes.insert(notes.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
}

} // namespace

// The first header column "Element" has no counterpart in ExportValues, whose 26 values pair in
// order with the remaining names from QD on.
std::string TRUB::ExportHeader(std::string_view sep) const {
    return Join({"Element", "QD",    "QKRIT", "maxQKÜ", "VOLUMEN", "NEBENSCHLUSS", "E0",  "ct",
                 "cb",      "ce",    "ac",    "ah",     "n",       "Qr24",         "_qr", "_qt",
                 "af",      "QRE",   "QRMIN", "m",      "m_erf",   "xa",           "VS",  "V",
                 "QRKRIT",  "Rkrit", "VSMIN"},
                sep);
}

std::string TRUB::ExportValues(std::string_view sep) const {
    const TSUM& acc = InflowSummary;
    const OverflowTankDesign& d = Design;
    // VOLUMEN is written with std::to_string's fixed form rather than FormatGeneral, and ac,
    // QRMIN, Rkrit and VSMIN are constant zeros. The n column is (QD − QF) / QS, so QD 30, QF 10
    // and QS 5 give 4. QRKRIT is 15 times Aba, and the V column holds the design's required volume
    // Verf.
    return Join({FormatGeneral(QD),         FormatGeneral(d.Qkrit),
                 FormatGeneral(MaxQKUE),    std::to_string(V),
                 Arrangement(Nebenschluss), FormatGeneral(d.e0CSB),
                 FormatGeneral(d.CTaMCSB),  FormatGeneral(d.CbAFS63),
                 FormatGeneral(d.CeAFS63),  FormatGeneral(0.0),
                 FormatGeneral(d.ah),       FormatGeneral((QD - acc.QF) * Reciprocal(acc.QS())),
                 FormatGeneral(d.QRDr),     FormatGeneral(d.qRDr),
                 FormatGeneral(d.qTaM),     FormatGeneral(d.af),
                 FormatGeneral(d.QRe),      FormatGeneral(0.0),
                 FormatGeneral(d.m),        FormatGeneral(d.mErf),
                 FormatGeneral(d.xa),       FormatGeneral(d.Vs),
                 FormatGeneral(d.Verf),     FormatGeneral(15.0 * acc.Aba),
                 FormatGeneral(0.0),        FormatGeneral(0.0)},
                sep);
}

void TRUB::AssignFrom(const TElement& src) {
    // The base copy runs first; xDI is read only when the Kind test shows the source really is an
    // overflow tank, which makes the static_cast valid.
    TBauwerk::AssignFrom(src);
    if (src.Kind() == ElementKind::OverflowTank)
        xDI = static_cast<const TRUB&>(src).xDI;
}

void TRUB::Verify() {
    // The design must be computed first because the summary fields below read it.
    Design = DesignOverflowTank(InflowSummary, InflowDryWeather, QD, xDI,
                                DesignConstantsOf(SettlementAreaOf(*this)));
    // The required volume adds this tank's Verf to the volumes required upstream, while SumV adds
    // its built volume V.
    Summary.VErf = InflowSummary.VErf + Design.Verf;
    Summary.SumV = InflowSummary.SumV + V;
    Summary.QDr = QD;
    Summary.AFS63E = Design.AFS63E;
    Summary.AFS63R = Design.AFS63R;
    // The AFS63 share is split over the two outflows after the summary has taken the design's
    // loads; notes are appended, not replaced.
    PassAFS63Share(*this, Design.AFS63Share);
    AppendNotes(Notes, OverflowTankNotes(Design));
}

std::vector<DesignRow> DesignRows(const TRUB& tank) {
    return OverflowTankDesignRows(tank.Design);
}

TRU::TRU() : TEBW(ElementKind::Overflow) {
    MaxQKUE = 999999.0;
}

void TRU::Step(RunContext& run) {
    OverflowStep(run);
}

// kept: the throttle is the one the last step recorded.
[[gnu::always_inline]] inline void TRU::RecordThrottle(const RunContext& run, bool eventOn,
                                                       bool kept) {
    const TFrachten& throttle = Throttle.Current;
    // An empty throttle records nothing; the negated test also skips a NaN flow.
    if (!(throttle.Q > 0.0))
        return;
    // Repeats are marked to the year sums only when the step reused the kept throttle and the run
    // counts repeats.
    const bool same = kept && run.CountRepeats;
    Throttle.AddToYear(throttle, same);
    if (eventOn) {
        // Hours count only while the throttle carries more than its dry-weather part, so a dry
        // throttle adds to the event sums but not to the hours.
        if (std::fabs(throttle.Q - throttle.DryPart()) > run.ZeroThreshold)
            Throttle.AddHours(run.StepHours);
        Throttle.AddToEvent(throttle, same, run.Steps);
    }
}

QUELMO_STEP_CLONES void TRU::OverflowStep(RunContext& run) {
    const TFrachten& in = State.Current;
    // An inflow differing from its dry-weather part by more than ZeroThreshold marks the run wet,
    // which turns eventOn on for the recording below.
    if (std::fabs(in.Q - in.DryPart()) > run.ZeroThreshold)
        run.WetFlag = true;
    // A script may change QDRun, so any scripted step takes the full path, as does any step whose
    // QDRun, step volume, inflow or repeat count differ from those kept.
    const bool script = ScriptActive && !PreparedScript.empty() && run.Scripts;
    if (script || !keptThrottle_.Matches(QDRun, run.StepVolume, in, InflowRepeats())) {
        ThrottleAndSpill(run, script);
        return;
    }
    // The same throttle as in the last step, which spilled nothing: most dry steps, kept apart
    // from the full step so that they pay for none of its set-up.
    if (keptThrottle_.flows && followerTarget_)
        followerTarget_->Receive(Throttle.Current, true);
    if (!run.Recording)
        return;
    const bool eventOn = run.WetFlag || run.EventWet;
    RecordInflow(run, eventOn);
    RecordThrottle(run, eventOn, true);
}

QUELMO_STEP_CLONES void TRU::ThrottleAndSpill(RunContext& run, bool script) {
    const double w = run.StepVolume;
    TFrachten& in = State.Current;
    TFrachten& throttle = Throttle.Current;
    TFrachten& kue = KUEOut.State.Current;

    if (throttle.Q > 0.0)
        throttle.Clear();
    if (kue.Q > 0.0)
        kue.Clear();
    // q0 keeps QDRun from before the script, so the throttle volume uses the mean of the rate
    // before and after any change the script makes.
    const double q0 = QDRun;
    if (script)
        run.Scripts->RunScript(*this);

    const double rin = Reciprocal(in.Q);
    // e is the inflow share the throttle takes: the mean rate times the step volume over the
    // inflow, capped at 1. With QDRun·w = 3, an inflow of 5 gives e = 0.6, and an inflow of 2
    // gives 1.
    const double e = std::min((QDRun * w + q0 * w) / 2.0 * rin, 1.0);
    if (e > 0.0) {
        throttle.AddWeightedAllDeferringPH(e, in);
        if (followerTarget_)
            followerTarget_->Receive(throttle, false);
    }
    // The overflow takes what the throttle left, as a share of the inflow: a throttle holding 3 of
    // an inflow of 5 gives g = 2 and k = 0.4. A negative remainder counts as 0.
    const double g = std::max(in.Q - throttle.Q, 0.0);
    const double k = std::min(g * rin, 1.0);
    if (k > 0.0) {
        kue.AddWeightedAllDeferringPH(k, in);
        run.EventOverflow = true;
        if (secondTarget_)
            secondTarget_->Receive(kue, false);
    }
    // kept is reset first, and Keep records only a step without script and without spill, together
    // with its e > 0 test, for the fast path of the next step.
    keptThrottle_.kept = false;
    if (!script && !(k > 0.0))
        keptThrottle_.Keep(QDRun, w, in, e > 0.0);

    if (!run.Recording)
        return;
    const bool eventOn = run.WetFlag || run.EventWet;
    RecordInflow(run, eventOn);
    RecordThrottle(run, eventOn, false);
    // Overflow loads are gathered only on a spilling step, and hours are added only when the
    // remainder g exceeds ZeroThreshold.
    if (kue.Q > 0.0) {
        KUEOut.State.Gather(kue, run.EventSumsGather, false, run.Steps);
        if (g > run.ZeroThreshold)
            KUEOut.State.AddHours(run.StepHours);
    }
}

// As in TRUB, ELEMENT gets no value here; the eight values begin at QD.
std::string TRU::ExportHeader(std::string_view sep) const {
    return Join({"ELEMENT", "QD", "QKRIT", "ct", "m", "m_erf", "QRKRIT", "Rkrit", "QD_erf"}, sep);
}

std::string TRU::ExportValues(std::string_view sep) const {
    const CombinedOverflowDesign& d = Design;
    return Join({FormatGeneral(QD), FormatGeneral(d.Qkrit), FormatGeneral(d.CT), FormatGeneral(d.m),
                 FormatGeneral(d.mErf), FormatGeneral(d.Qrkrit), FormatGeneral(d.rkrit),
                 FormatGeneral(d.QDErf)},
                sep);
}

void TRU::Verify() {
    Design = DesignCombinedOverflow(InflowSummary, InflowDryWeather, QD);
    Summary.QDr = QD;
    // An overflow stores nothing itself; the volumes of the tanks above it still count below it.
    Summary.VErf = InflowSummary.VErf;
    Summary.SumV = InflowSummary.SumV;
    Summary.AFS63E = Design.AFS63E;
    Summary.AFS63R = Design.AFS63R;
    AppendNotes(Notes, CombinedOverflowNotes(Design));
}

// ELEMENT again has no value; the five values are QD, Qkrit, maxQKÜ, the volume and the bypass
// flag.
std::string TRKB::ExportHeader(std::string_view sep) const {
    return Join({"ELEMENT", "QD", "Qkrit", "maxQKÜ", "VOLUMEN", "NEBENSCHLUSS"}, sep);
}

std::string TRKB::ExportValues(std::string_view sep) const {
    return Join({FormatGeneral(QD), FormatGeneral(Design.Qkrit), FormatGeneral(MaxQKUE),
                 std::to_string(V), Arrangement(Nebenschluss)},
                sep);
}

void TRKB::AfterSpill(double excessM3, const RunContext& run) {
    TFrachten& spill = KUEOut.State.Current;
    // Excess volume per hour over the settling area: 360 m³ in a 0.25 h step over an Ased of 1200
    // m² gives 1.2 m/h.
    const double surfaceLoad = excessM3 / run.StepHours * Reciprocal(Ased); // m/h
    const double eta = SettlingEfficiency(surfaceLoad);
    // The settled part eta moves from the spill into SettledAFS, so the two together keep the
    // spilled AFS.
    SettledAFS += eta * spill.AFS;
    spill.AFS = (1.0 - eta) * spill.AFS;
}

void TRKB::Verify() {
    // Unlike TRUB, the summary's VErf becomes the tank's own required volume instead of adding it
    // to the upstream one.
    Design =
        DesignClarifierTank(InflowSummary, QD, MaxQKUE, DesignConstantsOf(SettlementAreaOf(*this)));
    rkrit = Design.rkrit;
    Summary.VErf = Design.Verf;
    Summary.AFS63E = Design.AFS63E;
    AppendNotes(Notes, ClarifierTankNotes(Design));
    if (QD == 0.0) {
        // Without a throttle nothing passes downstream but the tank's AFS63 loads.
        const TSUM kept = Summary;
        Summary.Clear();
        Summary.Au = kept.Au;
        Summary.SumAEM3 = kept.SumAEM3;
        Summary.SumAuM3 = kept.SumAuM3;
        Summary.AFS63R = kept.AFS63R;
        Summary.AFS63E = kept.AFS63E;
    }
}

std::vector<DesignRow> DesignRows(const TRKB& tank) {
    return ClarifierTankDesignRows(tank.Design);
}

} // namespace quelmo
