/*
 * Gives a treatment measure its two paths: the static summary, and the time step where
 * AfterThrottle rewrites the quality of what the throttle drew. The summary passes at most the
 * throttle flow of the upstream summary, with loads reduced by the removal fractions and the
 * effluent pH, alkalinity and oxygen put in where they are set. Set and Values convert between the
 * percent form of the measure table and the fractions held in Eta. Step stores the step's oxygen
 * saturation before the base storage step runs, so a treatment within that step reads the current
 * value.
 */
#include "core/measure.h"

#include "core/number_format.h"
#include "core/reciprocal.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/water_chemistry.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace quelmo {

namespace {

// Without a settlement area the saturation of a default-constructed one is used.
double SettlementO2Saturation(const TElement& e) {
    if (const TNET* net = SettlementAreaOf(e))
        return net->O2Sat0;
    static const TNET defaults;
    return defaults.O2Sat0;
}

} // namespace

void TOMA::Set(const TOMAValues& v) {
    n = v.N;
    Art = v.Art;
    // Percentages become fractions (30 % BSB removal gives 0.3); the PHQ slot holds the effluent
    // pH itself, not pH × Q, as Values reads it back, and TIC stays 0.
    Eta.Set(v.QD, v.BSB / 100.0, v.NH4 / 100.0, v.AFS / 100.0, v.PH, v.ALK, v.CSB / 100.0, 0.0,
            v.DO2);
    QD = v.QD;
    V = v.Volumen;
    MaxQKUE = v.MaxQKUE;
    Nebenschluss = v.Nebenschluss;
    O2DefizitBUE = v.DO2BUE;
    O2DefizitKUE = v.DO2KUE;
}

TOMAValues TOMA::Values() const {
    TOMAValues v;
    v.N = n;
    v.Art = Art;
    v.BSB = Eta.BSB5 * 100.0;
    v.NH4 = Eta.NH4N * 100.0;
    v.AFS = Eta.AFS * 100.0;
    v.CSB = Eta.CSB * 100.0;
    v.PH = Eta.PHQ;
    v.ALK = Eta.Alk;
    v.QD = QD;
    v.Volumen = V;
    v.MaxQKUE = MaxQKUE;
    v.Nebenschluss = Nebenschluss;
    v.DO2 = Eta.O2;
    v.DO2BUE = O2DefizitBUE;
    v.DO2KUE = O2DefizitKUE;
    return v;
}

void TOMA::Summarize(const TElement& acc) {
    const TSUM& a = acc.Summary;
    TSUM& own = Summary;
    own.CopyFrom(a);
    // A throttle flow of 0 takes the upstream QBem as the limit.
    if (QD == 0.0)
        Eta.Q = a.QBem();
    const double limit = Eta.Q; // l/s
    own.TF = 0.0;
    own.QRTF = 0.0;

    // The part of the upstream flow that passes, capped at 1: a limit of 20 l/s with QT 80 l/s
    // passes a quarter of each dry-weather part.
    const double share = std::min(1.0, limit * Reciprocal(a.QT()));
    own.QH = a.QH * share;
    own.QG = a.QG * share;
    own.QF = a.QF * share;
    own.QH24 = a.QH24 * share;
    own.QG24 = a.QG24 * share;
    // The capacity left after QT24 goes first to QRTr, then to QR15, each clamped between 0 and
    // the remainder: limit 20, QT24 15, upstream QRTr 8 gives QRTr 5 and QR15 0.
    own.QRTr = std::max(0.0, std::min(a.QRTr, limit - own.QT24()));
    own.QR15 = a.QBem() > 0.0
                   ? std::max(0.0, std::min(a.QRTF + a.QR15, limit - own.QT24() - own.QRTr))
                   : 0.0;
    own.QDr = own.QT24() + own.QR15 + own.QRTr;
    own.SumV += V;

    const double o2Sat = SettlementO2Saturation(*this);
    // Each load case is throttled to the limit and its concentrations reduced by the removal
    // fractions; the oxygen in percent is turned into mg/l, e.g. 80 % at 10 mg/l saturation gives
    // 8 mg/l, and TIC follows from the chosen pH and alkalinity.
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        const TParameter& u = acc.Cases.Item(i);
        const double h = std::min(u.Q, limit);
        const double pH = Eta.PHQ != 0.0 ? Eta.PHQ : u.PH();
        const double alk = Eta.Alk != 0.0 ? Eta.Alk : u.ConcAlk();
        const double o2 = Eta.O2 != 0.0 ? Eta.O2 / 100.0 * o2Sat : u.ConcO2();
        Cases.Item(i).Set(h, h * u.ConcBSB5() * (1.0 - Eta.BSB5),
                          h * u.ConcNH4N() * (1.0 - Eta.NH4N), h * u.ConcAFS() * (1.0 - Eta.AFS),
                          h * pH, h * alk, h * u.ConcCSB() * (1.0 - Eta.CSB),
                          h * TICFromPH(pH, alk), h * o2);
    }

    own.AFS63E = 0.0;
    own.AFS63R = (1.0 - Eta.AFS) * a.AFS63R;

    // No static split: in the summary nothing leaves over the overflows.
    for (TElement* out : {&KUEOut, &BUEOut}) {
        out->Summary.Clear();
        out->Cases.Clear();
    }
    Notes.clear();
    // A limit of 0 leaves the measure with a note.
    if (limit == 0.0)
        Notes.emplace_back("nicht konfiguriert");
}

void TOMA::Step(RunContext& run) {
    stepO2Sat_ = run.O2Sat;
    TBauwerk::Step(run);
}

void TOMA::AfterThrottle(double fraction) {
    // Nothing was drawn from the storage, so nothing is treated.
    if (fraction <= 0.0)
        return;
    const TFrachten& s = Storage.Current;
    TFrachten& t = Throttle.Current;
    // The stored water gives the quality to keep; when the throttle emptied the storage, the
    // throttled water is what was stored.
    const TParameter& kept = Reciprocal(s.Q) > 0.0 ? s : t;
    const double pH = Eta.PHQ != 0.0 ? Eta.PHQ : kept.PH();
    const double alk = Eta.Alk != 0.0 ? Eta.Alk : kept.ConcAlk();

    t.BSB5 *= 1.0 - Eta.BSB5;
    t.NH4N *= 1.0 - Eta.NH4N;
    t.AFS *= 1.0 - Eta.AFS;
    t.CSB *= 1.0 - Eta.CSB;
    // SetPHQ writes pH × Q and drops any pending pH update of the throttled vector, which the
    // direct writes of Alk and TIC below require.
    t.SetPHQ(t.Q * pH);
    t.Alk = t.Q * alk;
    // TICFromPH runs again only when pH or alkalinity differs bit for bit from the cached pair, so
    // the cached TIC equals a fresh one.
    if (!ticKnown_ || std::bit_cast<uint64_t>(pH) != std::bit_cast<uint64_t>(ticPH_) ||
        std::bit_cast<uint64_t>(alk) != std::bit_cast<uint64_t>(ticAlk_)) {
        ticKnown_ = true;
        ticPH_ = pH;
        ticAlk_ = alk;
        treatedTIC_ = TICFromPH(pH, alk);
    }
    t.TIC = treatedTIC_ * t.Q;
    t.Duration = 0.0;
    t.Inflow = t.Q;
    // Without an effluent oxygen the throttled water keeps its own.
    if (Eta.O2 != 0.0)
        t.O2 = t.Q * stepO2Sat_ * Eta.O2 / 100.0;
}

std::string TOMA::ExportHeader(std::string_view sep) const {
    std::string line = "ELEMENT";
    for (std::string_view name : {"ART", "n", "eta BSB5", "eta NH4-N", "eta AFS", "eta CSB",
                                  "eta pH", "eta ALK", "QD", "maxQKÜ", "VOLUMEN", "Nebenschluss"}) {
        line += sep;
        line += name;
    }
    return line;
}

std::string TOMA::ExportValues(std::string_view sep) const {
    std::string line = Art;
    // Removal rates are written as held, as fractions and not in percent.
    for (double v : {n, Eta.BSB5, Eta.NH4N, Eta.AFS, Eta.CSB, Eta.PHQ, Eta.Alk, QD, MaxQKUE}) {
        line += sep;
        line += FormatGeneral(v);
    }
    line += sep;
    line += std::to_string(V);
    line += sep;
    // True is written as -1.
    line += Nebenschluss ? "-1" : "0";
    return line;
}

void TOMA::AssignFrom(const TElement& src) {
    TBauwerk::AssignFrom(src);
    // Only another measure carries the treatment parameters; self-assignment and other kinds stop
    // after the base copy.
    if (&src == this || src.Kind() != ElementKind::Measure)
        return;
    const auto& m = static_cast<const TOMA&>(src);
    Art = m.Art;
    n = m.n;
    Eta = m.Eta;
}

void TOMA::ResetForRun() {
    TBauwerk::ResetForRun();
    // The TIC cache stays valid across runs, as it is keyed by pH and alkalinity alone.
    stepO2Sat_ = 0.0;
}

} // namespace quelmo
