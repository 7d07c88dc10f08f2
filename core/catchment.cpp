/*
 * Implements the sewer catchment: the network summary and load cases of its three kinds, and the
 * run step that turns rain into runoff and adds dry-weather flow. Each kind's Summarize clears the
 * summary, fills in its own areas and flows, builds the load cases on the upstream accumulation
 * acc, adds acc's sums and then sets notes. A run calls MaxStep and then RunStart. In each step,
 * Rain fills the step vector, Step hands it on, and AfterStep runs before FinishStep. Rain passes
 * through Loss into the cascade, and RainStep merges the runoff with the hour's cached dry-weather
 * production. Bit-exact comparisons of cached inputs let repeated steps reuse work and let a
 * catchment at rest repeat its last step in short.
 */
#include "core/catchment.h"

#include "core/number_format.h"

#include "core/date_time.h"
#include "core/dry_weather_patterns.h"
#include "core/reciprocal.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/water_chemistry.h"
#include "schematic/shape.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace quelmo {

namespace {

constexpr std::string_view kNoteNotConfigured = "nicht konfiguriert; kein Abfluss";

// Annual runoff depth (mm/a) for which the storm-runoff concentrations hold: 800 mm of rain at a
// runoff coefficient of 0.7.
constexpr double kReferenceRunoffMm = 800.0 * 0.7;
// Infiltration from the depressions, mm/h.
constexpr double kDepressionInfiltrationMmPerH = 0.072;
// Infiltration water: pH 7, alkalinity 2 mmol/l.
constexpr double kInfiltrationPH = 7.0;
constexpr double kInfiltrationAlk = 2.0;

// Alkalinity follows pH as 2·(pH − 6), floored at 0: pH 7.4 gives 2.8, and any pH at or below 6
// gives 0. The constructor and Set both apply it, so Alk never lags PHQ.
TParameter WithDerivedAlkalinity(TParameter sewage) {
    sewage.Alk = std::max(2.0 * (sewage.PHQ - 6.0), 0.0);
    return sewage;
}

// TIC of water whose concentrations are held with Q = 0 and its pH in PHQ.
double TICOf(const TParameter& concentrations) {
    return TICFromPH(concentrations.PHQ, concentrations.Alk);
}

} // namespace

TKEZ::TKEZ(ElementKind kind) : TElement(kind) {
    Household = WithDerivedAlkalinity(Household);
    Commercial = WithDerivedAlkalinity(Commercial);
}

void TKEZ::Set(const TKEZParameters& parameters) {
    // Overwrites only the parameter base, leaving the element part and the derived members alone;
    // the alkalinities and area values are then derived again.
    static_cast<TKEZParameters&>(*this) = parameters;
    Household = WithDerivedAlkalinity(Household);
    Commercial = WithDerivedAlkalinity(Commercial);
    UpdateAreas();
}

// Each item's paved area is B percent of its AE: 2 ha at B 40 gives 0.8 ha. Items with a category
// outside 1 to 3 still count toward ae_ and the PSI-weighted auFD_, but not toward au_.
void TKEZ::UpdateAreas() {
    ae_ = 0.0;
    auCategory_ = {};
    auFD_ = 0.0;
    for (const TAE& item : Areas) {
        const double paved = item.B * item.AE / 100.0;
        if (item.Kategorie >= 1 && item.Kategorie <= 3)
            auCategory_[item.Kategorie - 1] += paved;
        ae_ += item.AE;
        auFD_ += paved * item.PSI;
    }
    au_ = auCategory_[0] + auCategory_[1] + auCategory_[2];
    b_ = Reciprocal(ae_) * au_ * 100.0;
    psim_ = Reciprocal(au_) * auFD_;
}

double TKEZ::AuCategory(int category) const {
    // at() throws std::out_of_range for a category outside 1 to 3.
    return auCategory_.at(category - 1);
}

const TNET& TKEZ::Settlement() const {
    // Falls back to a static default settlement area, so summaries and runs work in a drawing
    // without one; the returned reference stays valid for the program's life.
    if (const TNET* net = SettlementAreaOf(*this))
        return *net;
    static const TNET defaults;
    return defaults;
}

TCadShape* TKEZ::GaugeShape() const {
    return Shape() ? Shape()->KUE() : nullptr;
}

void TKEZ::AreasAndRunoffSummary(const TNET& net) {
    UpdateAreas();
    // The peak coefficient is looked up from the paving degree and the mean slope group, so it
    // must follow UpdateAreas, which sets b_.
    psi_ = net.PeakTable.Psi(b_, NGM);
    TSUM& s = Summary;
    s.AE = s.SumAE = s.SumAEM3 = ae_;
    s.Aba = s.SumAba = s.SumAuM3 = au_;
    s.AbaI = s.SumAbaI = auCategory_[0];
    s.AbaII = s.SumAbaII = auCategory_[1];
    s.AbaIII = s.SumAbaIII = auCategory_[2];
    s.AuOwn = s.SumAbaFD = auFD_;
    s.TF = s.LTF = TF;
    s.NGSum = ae_ * NGM;
    s.QR15 = s.QRTr = 0.0;
    // With ZEBEV == 1 the effective area is worked back from the outside inflow Q1 divided by the
    // settlement's spend for flow time TF; otherwise it is AE times the peak coefficient.
    s.Au = net.ZEBEV == 1 ? Q1 * Reciprocal(net.Spenden.SpendFor(TF)) : ae_ * psi_;
    // The solids load is weighted by paved-area category, with category III the heaviest.
    s.AFS63R = 280.0 * auCategory_[0] + 530.0 * auCategory_[1] + 760.0 * auCategory_[2];
    s.AFS63E = 0.0;
    // The category loads spread over 560 mm of annual runoff.
    rainAFS_ = Reciprocal(5.6 * au_) * s.AFS63R;
}

void TKEZ::DryWeatherSummary() {
    const bool sanitary = Kind() == ElementKind::SanitaryCatchment;
    TSUM& s = Summary;
    // A sanitary catchment gives ED as a head count and QG and QF in l/s; a combined one gives
    // them per ha, scaled by AE or the paved area. trunc drops fractional inhabitants: 12.5 per ha
    // on 3 ha gives 37.
    s.E = std::trunc(sanitary ? ED : ED * s.AE);
    s.QG = sanitary ? QG : QG * s.Aba;
    s.QF = sanitary ? QF : QF * s.Aba;
    // The mean sewage flow spreads E × WS l/d over 86400 s: 1000 inhabitants at 120 l/d give about
    // 1.39 l/s. QH is the peak when the day's sewage runs in X hours; X = 12 doubles the mean.
    s.QH24 = s.E * WS / 86400.0;
    s.QH = Reciprocal(X) * 24.0 * s.QH24;
    // The commercial flow QG runs AG of 24 hours on BG of 365 days: 2 l/s at 8 h and 220 d
    // averages about 0.40 l/s.
    s.QG24 = s.QG / 24.0 * AG / 365.0 * BG;
    if (sanitary)
        s.QRTr = (s.QH24 + s.QG24) * PQRT24 / 100.0;
    s.QT24Own = s.QH24 + s.QG24 + s.QF;
    // RunStart and the run's dry-weather hours read these means, not the summary.
    qhMean_ = s.QH24;
    qgMean_ = s.QG24;
    qfTotal_ = s.QF;
    qtx_ = s.QG + s.QH + s.QF;
}

void TKEZ::NoDryWeatherFlow() {
    TSUM& s = Summary;
    s.E = s.QH = s.QH24 = s.QG = s.QG24 = s.QT24Own = 0.0;
    // Zeroes the members that RunStart and the steps read, so a storm catchment produces no sewage
    // even when its parameters name some.
    qhMean_ = qgMean_ = qfTotal_ = qtx_ = 0.0;
}

void TKEZ::NoRunoffAreas(const TNET& net) {
    UpdateAreas();
    // The peak coefficient of its areas is shown and exported as for the other kinds.
    psi_ = net.PeakTable.Psi(b_, NGM);
    // No runoff is produced in the steps, so no rain solids concentration is needed.
    rainAFS_ = 0.0;
}

void TKEZ::ComputeLoadCases(const TElement& acc, const TNET& net) {
    const TParameter& cr = net.RainWater;
    const double ticH = TICOf(Household);
    const double ticG = TICOf(Commercial);
    const double ticR = TICOf(cr);
    const double qt24 = Summary.QT24Own;
    const double cS = net.AFSDry;
    const double qh = qhMean_, qg = qgMean_, qf = qfTotal_;
    // Case i builds on acc's case i, so along a branch every case's totals share one rain spend.
    // Case 0 is dry weather; case 3, for example, adds 2 l/(s·ha) × Aba plus QRTr.
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        // Rain spends 0.5, 1, 2, ... 128 l/(s·ha) on the paved area, plus misconnected rain.
        const double a = i == 0 ? 0.0 : std::ldexp(1.0, int(i) - 2) * Summary.Aba + Summary.QRTr;
        const TParameter& u = acc.Cases.Item(i);
        TParameter& c = Cases.Item(i);
        // Loads are flow × mg/l. Household and commercial water use their mean flows. Infiltration
        // brings only alkalinity and TIC, at household chemistry. Dry-flow solids use AFSDry on
        // the whole dry flow, and rain solids use the category mix. pH comes from upstream and is
        // then recomputed.
        c.Set(u.Q + qt24 + a, u.BSB5 + qh * Household.BSB5 + qg * Commercial.BSB5 + a * cr.BSB5,
              u.NH4N + qh * Household.NH4N + qg * Commercial.NH4N + a * cr.NH4N,
              u.AFS + qt24 * cS + a * rainAFS_, u.PHQ,
              u.Alk + Household.Alk * (qh + qf) + Commercial.Alk * qg + a * cr.Alk,
              u.CSB + qh * Household.CSB + qg * Commercial.CSB + a * cr.CSB,
              u.TIC + qh * ticH + qg * ticG + qf * ticH + a * ticR,
              u.O2 + qt24 * net.O2Sat0 + a * cr.O2);
        c.UpdatePH();
    }
}

// Runs after the load cases, so ComputeLoadCases reads only the catchment's own QT24Own, Aba and
// QRTr from Summary.
void TKEZ::AddUpstreamSummary(const TSUM& acc, const TNET& net) {
    TSUM& s = Summary;
    s.E += acc.E;
    s.QH += acc.QH;
    s.QH24 += acc.QH24;
    s.QG += acc.QG;
    s.QG24 += acc.QG24;
    s.QF += acc.QF;
    s.QT24Own += acc.QT24Own;
    s.QR15 += acc.QR15;
    s.QRTr += acc.QRTr;
    s.NGSum += acc.NGSum;
    s.AE += acc.AE;
    s.Aba += acc.Aba;
    s.AuOwn += acc.AuOwn;
    s.SumAE += acc.SumAE;
    s.SumAba += acc.SumAba;
    s.SumAbaI += acc.SumAbaI;
    s.SumAbaII += acc.SumAbaII;
    s.SumAbaIII += acc.SumAbaIII;
    s.SumAbaFD += acc.SumAbaFD;
    s.Au += acc.Au;
    s.AFS63R += acc.AFS63R;
    // Catchments in series: their flow times add up.
    s.TF += acc.TF;
    s.LTF += acc.LTF;
    // The storage and throttle values are taken from upstream as they stand, not summed.
    s.QDr = acc.QDr;
    s.VErf = acc.VErf;
    s.SumV = acc.SumV;
    // QRTF is the larger of upstream's value and the spend for the summed flow time applied to the
    // summed Au.
    s.QRTF = std::max(acc.QRTF, net.Spenden.SpendFor(s.TF) * s.Au);
}

void TKEZ::CheckNotes() {
    if (Summary.QBem() == 0.0)
        Notes.emplace_back(kNoteNotConfigured);
    if (Kind() == ElementKind::StormCatchment && Summary.QT() > 0.0)
        Notes.emplace_back(kNoteMisconnections);
}

void TKEM::Summarize(const TElement& acc) {
    Notes.clear();
    const TNET& net = Settlement();
    Summary.Clear();
    // The order matters: DryWeatherSummary scales by the AE and Aba that the area step writes, the
    // load cases read both, and the upstream sums come last.
    AreasAndRunoffSummary(net);
    DryWeatherSummary();
    ComputeLoadCases(acc, net);
    AddUpstreamSummary(acc.Summary, net);
    CheckNotes();
}

void TKES::Summarize(const TElement& acc) {
    Notes.clear();
    const TNET& net = Settlement();
    // A sanitary catchment has no runoff areas of its own in the summary.
    Summary.Clear();
    NoRunoffAreas(net);
    DryWeatherSummary();
    ComputeLoadCases(acc, net);
    AddUpstreamSummary(acc.Summary, net);
    CheckNotes();
}

void TKER::Summarize(const TElement& acc) {
    Notes.clear();
    const TNET& net = Settlement();
    Summary.Clear();
    NoDryWeatherFlow();
    AreasAndRunoffSummary(net);
    ComputeLoadCases(acc, net);
    AddUpstreamSummary(acc.Summary, net);
    CheckNotes();
}

// N = −1 means 3, clamped to 1 up to kMaxReservoirs. Without a given K, TF 20, NGM 2 and n 3 give
// (20 + 5 − 2)·0.5/2 = 5.75 min. A single reservoir gets 1, and every k is floored at 1 min. The
// returned k bounds the run's step.
double TKEZ::MaxStep() {
    const int n = std::clamp(N == -1 ? 3 : N, 1, TSpeiKa::kMaxReservoirs);
    double k = 1.0;
    if (K != 0.0)
        k = K;
    else if (n >= 2)
        k = (TF + 5.0 - NGM) * 0.5 / (n - 1);
    k = std::max(1.0, k);
    cascade_.Configure(n, k);

    // A negative MV derives the depression storage from the slope group: NGM 1 gives 2 mm and NGM
    // 4 gives 0.5 mm.
    if (MV == 0.0)
        mve_ = 1e-9; // no depressions: the coefficient reaches PSIe at once
    else if (MV > 0.0)
        mve_ = MV;
    else
        mve_ = 2.5 - 0.5 * NGM;
    bve_ = BV >= 0.0 ? BV : 0.5;
    // kf_ sets how fast the coefficient climbs from PSIa to PSIe as the depressions fill; it
    // scales with 1/mve_, so shallow depressions fill sooner.
    kf_ = Reciprocal(mve_) * (PSIe - PSIa);
    // A run starts with the full wetting loss still to satisfy and with empty depressions.
    wetting_ = bve_;
    fill_ = 0.0;
    fillPrev_ = 0.0;
    restSerial_ = 0;
    return k;
}

void TKEZ::RunStart(const RunContext& run) {
    const TNET& net = Settlement();
    pollutionFactor_ = 1.0;
    if (HasRunoff()) {
        // The factor scales the runoff loads to the settlement's annual runoff: 560 mm over HNA ×
        // PSIA, so 700 mm at 0.8 gives 1.0. When either reciprocal is zero, the factor stays 1.
        const bool defined = Reciprocal(net.HNA) != 0.0 && Reciprocal(net.PSIA) != 0.0;
        const double factor = defined ? kReferenceRunoffMm / (net.HNA * net.PSIA) : 0.0;
        if (factor != 0.0)
            pollutionFactor_ = factor;
        cascade_.Init(run.StepMinutes);
        cascade_.SetTail(kTailVolume / kCubicMetresPerMmHa); // mm·ha
        cascadeContent_ = 0.0;
        // Drops the cached runoff step, so the first step recomputes it under this run's factor.
        runoffStep_.known = false;
    }

    const TParameter& cr = net.RainWater;
    const double pf = pollutionFactor_;
    // BSB5, NH4N and solids per m³ are scaled by the pollution factor; CSB comes unscaled from
    // CSBRain, and the rest from the settlement's rain water.
    runoffPerM3_.Set(1.0, net.RunoffLoad.BSB5 * pf, net.RunoffLoad.NH4N * pf, rainAFS_ * pf, cr.PHQ,
                     cr.Alk, net.CSBRain, TICOf(cr), cr.O2);

    // Clears every cache tied to the previous run's step length and patterns.
    dryWeatherStep_.known = false;
    productionIsDryWeather_ = false;
    currentIsDryWeather_ = false;
    restSerial_ = 0;
    sewageLoad_.Clear();
    // Mean loads as l/s × mg/l, so a step multiplies only by the hour's factor and the step
    // volume.
    sewageLoad_.BSB5 = qhMean_ * Household.BSB5 + qgMean_ * Commercial.BSB5;
    sewageLoad_.NH4N = qhMean_ * Household.NH4N + qgMean_ * Commercial.NH4N;
    sewageLoad_.CSB = qhMean_ * Household.CSB + qgMean_ * Commercial.CSB;
    sewageLoad_.Alk = qhMean_ * Household.Alk + qgMean_ * Commercial.Alk;
    sewageLoad_.TIC = qhMean_ * TICOf(Household) + qgMean_ * TICOf(Commercial);
    afsDry_ = net.AFSDry;
    infiltrationTIC_ = TICFromPH(kInfiltrationPH, kInfiltrationAlk);

    eventStarts_.clear();
    Production.ClearAll();
    Production.Carry = 0.0;
}

[[gnu::always_inline]] inline double TKEZ::Loss(double e, RunContext& run) {
    // fillPrev_ keeps the filling at the step's start; AfterStep stores it when an event opens.
    fillPrev_ = fill_;
    double r = 0.0;
    if (e > 0.0) {
        // Rain first uses up the remaining wetting loss. The rest runs off at PSIe, less what
        // fills the depressions, whose filling approaches 1 exponentially. With fill 0, PSIe 0.9,
        // PSIa 0.3 and mve 2, kf is 0.3, and eEff 2 mm gives f ≈ 0.451 and r ≈ 1.8 − 0.902 = 0.898
        // mm.
        if (e >= wetting_) {
            const double eEff = e - wetting_;
            wetting_ = 0.0;
            const double f = 1.0 - std::exp(-kf_ * eEff) * (1.0 - fill_);
            r = eEff * PSIe - (f - fill_) * mve_;
            fill_ = f;
        } else {
            wetting_ -= e;
        }
        if (run.Recording) {
            Production.FlushYear();
            Production.Year.Stat2 += (e - r) * au_;
        }
    } else {
        // An e of exactly 0 lands here too: the wetting storage stays, and the depressions still
        // drain by infiltration. Evaporation restores wetting up to bve_.
        const double v = -e;
        wetting_ = std::min(bve_, wetting_ + v);
        const double infiltration = run.StepMinutes * kDepressionInfiltrationMmPerH / 60.0;
        const double exponent = -kf_ * (v + infiltration);
        // Bit comparison reuses the cached exp only for an identical exponent; −0 and +0 count as
        // different.
        if (std::bit_cast<uint64_t>(exponent) != std::bit_cast<uint64_t>(decayExponent_)) {
            decayExponent_ = exponent;
            decayFactor_ = std::exp(exponent);
        }
        fill_ *= decayFactor_;
    }
    // Loss only ever sets WetFlag and never clears it.
    if (r > run.ZeroThreshold)
        run.WetFlag = true;
    return r;
}

// Past the balance end there is no dry-weather flow. Otherwise the cached hour is reused while the
// hour, month and step-volume bits match, including a cached "no flow".
[[gnu::always_inline]] inline const TKEZ::DryWeatherStep*
TKEZ::DryWeatherFlow(const RunContext& run, const DateTimeParts& t) {
    if (run.Time > run.BalanceEnd + kTimeTolerance)
        return nullptr;
    const DryWeatherStep& d = dryWeatherStep_;
    const uint64_t w = std::bit_cast<uint64_t>(run.StepVolume);
    if (d.known && t.hour == d.hour && t.month == d.month && w == d.w)
        return d.flows ? &d : nullptr;
    return NewDryWeatherHour(run, t);
}

const TKEZ::DryWeatherStep* TKEZ::NewDryWeatherHour(const RunContext& run, const DateTimeParts& t) {
    DryWeatherStep& d = dryWeatherStep_;
    const uint64_t w = std::bit_cast<uint64_t>(run.StepVolume);
    // A new hour changes the production, so the flags claiming that the vectors hold the old one
    // are dropped.
    productionIsDryWeather_ = false;
    currentIsDryWeather_ = false;
    d.known = true;
    d.hour = t.hour;
    d.month = t.month;
    d.w = w;
    // Flow needs a positive mean, both pattern sets and both indices present; otherwise the null
    // answer is cached for the hour as well.
    d.flows = qhMean_ + qgMean_ + qfTotal_ > 0.0 && run.SewagePatterns &&
              run.InfiltrationPatterns && run.SewagePatterns->Contains(SWGL) &&
              run.InfiltrationPatterns->Contains(FWGL);
    if (!d.flows)
        return nullptr;
    // Sewage follows the hourly factor and infiltration the monthly one: household plus commercial
    // of 2 at factor 1.5 gives 3 × the step volume.
    const double fS = (*run.SewagePatterns)[SWGL].AtHour(t.hour);
    const double fF = (*run.InfiltrationPatterns)[FWGL].AtMonth(t.month);
    const double stepVolume = run.StepVolume;
    const double sewage = (qhMean_ + qgMean_) * fS * stepVolume;
    const double infiltration = qfTotal_ * fF * stepVolume;
    const double m = sewage + infiltration;
    // As added to a cleared production: every slot from +0.
    TFrachten& p = d.production;
    p.Clear();
    p.Q += m;
    p.BSB5 += sewageLoad_.BSB5 * fS * stepVolume;
    p.NH4N += sewageLoad_.NH4N * fS * stepVolume;
    p.CSB += sewageLoad_.CSB * fS * stepVolume;
    // Solids use AFSDry over the whole volume, infiltration included; infiltration's alkalinity
    // and TIC are those of the fixed infiltration water.
    p.AFS += afsDry_ * m;
    p.Alk += (sewageLoad_.Alk * fS + qfTotal_ * kInfiltrationAlk * fF) * stepVolume;
    p.TIC += (sewageLoad_.TIC * fS + qfTotal_ * infiltrationTIC_ * fF) * stepVolume;
    p.SewageVolume += sewage;
    p.InfiltrationVolume += infiltration;
    p.Inflow = p.Q;
    // Nothing in the step reads the production's pH.
    p.UpdatePHLater();
    return &d;
}

void TKEZ::Rain(double e, RunContext& run) {
    Rain(e, run, DecodeDateTime(run.Time));
}

// Any input differing bit for bit takes a new number. The first call always does, since serial_
// starts at 0, so 0 is never returned. Only whether the balance end has passed enters, not the
// time itself.
uint64_t CatchmentInputSerial::Next(double e, const RunContext& run, const DateTimeParts& time) {
    Inputs in;
    in.rain = std::bit_cast<uint64_t>(e);
    in.hour = time.hour;
    in.month = time.month;
    in.dryWeatherTime = !(run.Time > run.BalanceEnd + kTimeTolerance);
    in.stepMinutes = std::bit_cast<uint64_t>(run.StepMinutes);
    in.stepVolume = std::bit_cast<uint64_t>(run.StepVolume);
    in.zeroThreshold = std::bit_cast<uint64_t>(run.ZeroThreshold);
    if (serial_ == 0 || !(in == last_)) {
        last_ = in;
        ++serial_;
    }
    return serial_;
}

void TKEZ::Rain(double e, RunContext& run, const DateTimeParts& time) {
    // No gauge step has the serial 0: the catchment does not note a rest.
    RainNotingRest(e, run, time, 0);
}

void TKEZ::RainNotingRest(double e, RunContext& run, const DateTimeParts& time,
                          uint64_t inputSerial) {
    RainStep(e, run, time);
    // Keeps the serial only when the step left the catchment at rest; serial 0, from the plain
    // Rain, always clears it, so the next gauge step runs in full.
    restSerial_ = inputSerial != 0 && AtRest(e, run) ? inputSerial : 0;
}

bool TKEZ::AtRest(double e, const RunContext& run) const {
    if (HasRunoff()) {
        // A dry step, without effective rain; the cascade answers a step without input with its
        // last output, which gives no runoff and leaves its content.
        const RunoffStep& s = runoffStep_;
        const auto same = [](double a, double b) {
            return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
        };
        // A negative ZeroThreshold also rules out rest.
        if (e > 0.0 || 0.0 > run.ZeroThreshold)
            return false;
        // The cascade must be stationary and give no runoff, and adding its content change must
        // leave cascadeContent_ unchanged bit for bit.
        if (!cascade_.Stationary() || !same(au_ * 0.0, 0.0) || s.v > 0.0 ||
            !same(cascadeContent_ + s.contentChange, cascadeContent_))
            return false;
    }
    // Either the step vector is the hour's production, kept from step to step, or there is no
    // production at all.
    return currentIsDryWeather_ || !(Production.Current.Q > 0.0);
}

[[gnu::always_inline]] inline void TKEZ::RainStep(double e, RunContext& run,
                                                  const DateTimeParts& time) {
    TFrachten& p = Production.Current;
    const RunoffStep* runoff = nullptr;
    double y = 0.0;
    if (HasRunoff()) {
        const double r = Loss(e, run);
        // y is the cascade's output for effective rain r over the paved area au_.
        y = cascade_.Step(au_, r);
        RunoffStep& s = runoffStep_;
        // The runoff vector is rebuilt only when y or r changes bit for bit; a cascade at rest
        // repeats both and skips the multiplications.
        if (!s.known || std::bit_cast<uint64_t>(y) != s.y || std::bit_cast<uint64_t>(r) != s.r) {
            s.known = true;
            s.y = std::bit_cast<uint64_t>(y);
            s.r = std::bit_cast<uint64_t>(r);
            s.v = kCubicMetresPerMmHa * y;
            // The content change is inflow au_·r less outflow y, both in mm·ha; it is summed into
            // cascadeContent_ every step, even when reused.
            s.contentChange = au_ * r - y;
            const double v = s.v;
            const TParameter& c = runoffPerM3_;
            s.runoff.Set(v, v * c.BSB5, v * c.NH4N, v * c.AFS, v * c.PHQ, v * c.Alk, v * c.CSB,
                         v * c.TIC, v * c.O2);
        }
        cascadeContent_ += s.contentChange;
        if (s.v > 0.0)
            runoff = &s;
    }
    const DryWeatherStep* dry = HasDryWeatherFlow() ? DryWeatherFlow(run, time) : nullptr;

    if (dry && !runoff) {
        // Dry weather: the hour's production as it stands, and the step vector is the same (its
        // slots start from +0 and its pH is left pending).
        if (!productionIsDryWeather_) {
            // The production is copied once per hour; productionIsDryWeather_ stays set until a
            // runoff step or a new hour clears it.
            p = dry->production;
            productionIsDryWeather_ = true;
        }
        if (HasRunoff())
            p.Store = y;
        if (p.Q > 0.0) {
            // Adding 0.0 turns −0 into +0, so the bit comparison below treats the two alike.
            const double store = p.Store + 0.0;
            // State.Current is rewritten only when it does not already hold this production with
            // this Store.
            if (!currentIsDryWeather_ ||
                std::bit_cast<uint64_t>(State.Current.Store) != std::bit_cast<uint64_t>(store)) {
                State.Current = dry->production;
                State.Current.Store = store;
            }
            // Only a catchment that nothing hands water to finds it unchanged next time.
            currentIsDryWeather_ = yearFollowsProduction_;
            if (run.Recording)
                Production.AddToYear(p, false);
            // Returns early and skips the reset of currentIsDryWeather_ below.
            return;
        }
    } else {
        // A runoff step, with or without dry weather: runoff goes into a cleared vector first,
        // then the hour's dry-weather loads are added.
        productionIsDryWeather_ = false;
        if (p.Q != 0.0)
            p.Clear();
        if (runoff) {
            runoff->runoff.AssignTo(p);
            p.StormVolume = runoff->v;
        }
        if (dry) {
            const TFrachten& f = dry->production;
            p.Q += f.Q;
            p.BSB5 += f.BSB5;
            p.NH4N += f.NH4N;
            p.CSB += f.CSB;
            p.AFS += f.AFS;
            p.Alk += f.Alk;
            p.TIC += f.TIC;
            p.SewageVolume += f.SewageVolume;
            p.InfiltrationVolume += f.InfiltrationVolume;
            p.UpdatePHLater();
        }
        p.Inflow = p.Q;
    }
    if (HasRunoff())
        p.Store = y;

    // From here on, State.Current is not the kept dry-weather vector.
    currentIsDryWeather_ = false;
    if (p.Q > 0.0) {
        // The step's current vector starts empty: nothing reaches a catchment before its rain.
        p.AccumulateIntoEmpty(State.Current);
        if (run.Recording)
            Production.AddToYear(p, false);
    } else if (State.Current.Q != 0.0) {
        State.Current.Clear();
    }
}

void TKEZ::Step(RunContext& run) {
    StepInRun(run);
}

void TKEZ::AfterStep(const RunContext& run) {
    // A negative RecordedEvents counts as 0.
    const std::size_t recorded = std::size_t(std::max(run.RecordedEvents, 0));
    // Keeps at most one entry beyond the recorded events, the one for an event still open.
    if (eventStarts_.size() > recorded + 1)
        eventStarts_.resize(recorded + 1);
    if (HasRunoff() && run.EventOpen && run.EventStart == run.Time) {
        // An entry beyond the recorded events belongs to an event that closed without being
        // recorded; the new event takes its place.
        if (eventStarts_.size() > recorded)
            eventStarts_.resize(recorded);
        // Stores the filling from the start of the event's first step, which RestoreEvent puts
        // back.
        eventStarts_.push_back(fillPrev_);
    }
}

void TKEZ::SetYearFollowsProduction(bool follows) {
    yearFollowsProduction_ = follows;
    // RainStep's rest logic depends on this flag, so a kept rest serial no longer holds.
    restSerial_ = 0;
}

void TKEZ::CompleteYear() {
    if (!yearFollowsProduction_)
        return;
    // Both sums took the same vectors in the same steps; only the losses are the production's.
    State.Year = Production.Year;
    State.Year.Stat2 = 0.0;
}

// Wetting starts full again at the bve_ set by MaxStep, and depression filling and event starts
// are cleared.
void TKEZ::ResetForRun() {
    TElement::ResetForRun();
    productionIsDryWeather_ = false;
    currentIsDryWeather_ = false;
    yearFollowsProduction_ = false;
    restSerial_ = 0;
    Production.ClearAll();
    Production.Carry = 0.0;
    fill_ = 0.0;
    fillPrev_ = 0.0;
    wetting_ = bve_;
    eventStarts_.clear();
}

void TKEZ::RestoreEvent(std::size_t i) {
    // An index past the stored events leaves the filling as it is.
    if (i < eventStarts_.size())
        fill_ = eventStarts_[i];
}

std::string TKEZ::ExportHeader(std::string_view sep) const {
    static constexpr std::string_view kNames[] = {
        "ELEMENT",   "CH BSB5",   "CH NH4-N", "CH AFS", "CH CSB", "CH pH",  "CH ALK",
        "CG BSB5",   "CG NH4-N",  "CG AFS",   "CG CSB", "CG pH",  "CG ALK", "NGM",
        "ED",        "WS",        "QG",       "AG",     "BG",     "QF",     "PQRT24",
        "X",         "PSIa",      "PSIe",     "AE",     "TF",     "B",      "QR1",
        "SW-GANGL.", "FW-GANGL.", "n",        "k",      "MV",     "BV"};
    std::string line;
    for (std::string_view name : kNames) {
        if (!line.empty())
            line += sep;
        line += name;
    }
    return line;
}

// One value per header column after ELEMENT, in the same order; the ELEMENT column is not part of
// this line.
std::string TKEZ::ExportValues(std::string_view sep) const {
    const double values[] = {Household.BSB5,
                             Household.NH4N,
                             Household.AFS,
                             Household.CSB,
                             Household.PHQ,
                             Household.Alk,
                             Commercial.BSB5,
                             Commercial.NH4N,
                             Commercial.AFS,
                             Commercial.CSB,
                             Commercial.PHQ,
                             Commercial.Alk,
                             NGM,
                             ED,
                             WS,
                             QG,
                             AG,
                             BG,
                             QF,
                             PQRT24,
                             X,
                             PSIa,
                             psi_,
                             ae_,
                             TF,
                             b_,
                             Q1,
                             double(SWGL),
                             double(FWGL),
                             double(N),
                             K,
                             MV,
                             BV};
    std::string line;
    bool first = true;
    for (double v : values) {
        if (!first)
            line += sep;
        first = false;
        line += FormatGeneral(v);
    }
    return line;
}

void TKEZ::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    // Parameters are copied only from another catchment kind, which the cast relies on; Set then
    // derives the alkalinities and areas again.
    if (IsCatchmentKind(src.Kind()))
        Set(static_cast<const TKEZ&>(src).Parameters());
}

// The order must match kCatchmentTableColumns; PSInb has no value here and is written as 0.
std::array<double, kCatchmentTableColumns.size()> TKEZ::TableValues() const {
    const TNET& net = Settlement();
    const TParameter& cr = net.RainWater;
    return {ae_,
            b_,
            NGM,
            Q1,
            WS,
            ED,
            X,
            QG,
            AG,
            BG,
            QF,
            PQRT24,
            Household.BSB5,
            Household.NH4N,
            Household.CSB,
            Household.PHQ,
            Household.AFS,
            Commercial.BSB5,
            Commercial.NH4N,
            Commercial.PHQ,
            Commercial.AFS,
            Commercial.CSB,
            cr.BSB5,
            cr.NH4N,
            cr.AFS,
            cr.PHQ,
            cr.CSB,
            cr.Alk,
            psi_,
            TF,
            PSIe,
            0.0, // PSInb
            double(SWGL),
            double(FWGL),
            K,
            double(N),
            PSIa,
            MV,
            BV,
            net.RunoffLoad.BSB5,
            net.RunoffLoad.NH4N,
            net.RunoffLoad.AFS,
            psim_};
}

} // namespace quelmo
