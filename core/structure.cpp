#include "core/structure.h"

#include "core/reciprocal.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/step_clones.h"

#include <algorithm>
#include <cmath>

namespace quelmo {

void TBauwerk::Step(RunContext& run) {
    StructureStep(run);
}

QUELMO_STEP_CLONES void TBauwerk::StructureStep(RunContext& run) {
    const TFrachten& in = State.Current;
    const TFrachten& s = Storage.Current;
    if (std::fabs(in.Q - in.DryPart() + s.Q) > run.ZeroThreshold)
        run.WetFlag = true;
    const bool script = ScriptActive && !PreparedScript.empty() && run.Scripts;
    // A structure without water (in dry weather a clarifier tank) has nothing else to do.
    if (in.Q == 0.0 && s.Q == 0.0 && Throttle.Current.Q == 0.0 && KUEOut.State.Current.Q == 0.0 &&
        BUEOut.State.Current.Q == 0.0 && !(SettledAFS > 0.0) && !keptThrottle_.kept && !script)
        return;
    // The store is part of what the kept throttle came from: it is kept only when the step left
    // the store as it found it. Most dry steps take it, in a step of its own so that they pay for
    // none of the full step's set-up.
    if (script || SettledAFS > 0.0 ||
        !keptThrottle_.Matches(QDRun, run.StepVolume, in, InflowRepeats()))
        StorageStep(run, script);
    else
        TakeKeptThrottle(run);
}

QUELMO_STEP_CLONES void TBauwerk::TakeKeptThrottle(RunContext& run) {
    if (Throttle.Current.Q > 0.0 && followerTarget_)
        followerTarget_->Receive(Throttle.Current, true);
    if (keptStep_.spills)
        run.EventOverflow = true;
    if (!run.Recording)
        return;
    const bool eventOn = run.WetFlag || run.EventWet;
    RecordInflow(run, eventOn);
    RecordOutflows(run, eventOn, keptStep_.overflowShare, keptStep_.excess, true);
}

void TBauwerk::AfterThrottle(double) {}

void TBauwerk::AfterSpill(double, const RunContext&) {}

void TBauwerk::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    if (!IsStructureKind(src.Kind()))
        return;
    const auto& s = static_cast<const TBauwerk&>(src);
    QD = s.QD;
    QDRun = s.QDRun;
    MaxQKUE = s.MaxQKUE;
    V = s.V;
    Nebenschluss = s.Nebenschluss;
    rkrit = s.rkrit;
    Ased = s.Ased;
    O2DefizitBUE = s.O2DefizitBUE;
    O2DefizitKUE = s.O2DefizitKUE;
}

void TBauwerk::ResetForRun() {
    TElement::ResetForRun();
    Throttle.ClearAll();
    Throttle.Carry = 0.0;
    keptThrottle_.kept = false;
    Storage.ClearAll();
    Storage.Carry = 0.0;
    KUEOut.State.ClearAll();
    KUEOut.State.Carry = 0.0;
    BUEOut.State.ClearAll();
    BUEOut.State.Carry = 0.0;
    SettledAFS = 0.0;
    QDRun = QD;
}

namespace {
// The store after a fraction of it left: empty when all of it did.
void EmptyOrScale(TFrachten& store, double drawn) {
    if (drawn == 1.0)
        store.Clear();
    else
        store.ScaleAllDeferringPH(1.0 - drawn);
}
} // namespace

[[gnu::always_inline]] inline void TBauwerk::RecordOutflows(const RunContext& run, bool eventOn,
                                                            double overflowShare, double excess,
                                                            bool kept) {
    const double theta = run.ZeroThreshold;
    TFrachten& throttle = Throttle.Current;
    TFrachten& kue = KUEOut.State.Current;
    TFrachten& bue = BUEOut.State.Current;
    // The overflow vectors are cleared whenever they hold water, and only ever filled with water:
    // without it they are empty and would add nothing.
    if (bue.Q != 0.0)
        BUEOut.State.Gather(bue, run.EventSumsGather, false, run.Steps);
    if (overflowShare > kOverflowDurationShare)
        BUEOut.State.AddHours(run.StepHours);
    if (throttle.Q > 0.0) {
        Throttle.Gather(throttle, run.EventSumsGather, kept && run.CountRepeats, run.Steps);
        if (eventOn && std::fabs(throttle.Q - throttle.DryPart()) > theta)
            Throttle.AddHours(run.StepHours);
    }
    if (kue.Q != 0.0)
        KUEOut.State.Gather(kue, run.EventSumsGather, false, run.Steps);
    if (excess > theta)
        KUEOut.State.AddHours(run.StepHours);
}

QUELMO_STEP_CLONES void TBauwerk::StorageStep(RunContext& run, bool script) {
    const double w = run.StepVolume;
    const double theta = run.ZeroThreshold;
    TFrachten& in = State.Current;
    TFrachten& s = Storage.Current;
    TFrachten& throttle = Throttle.Current;
    TFrachten& kue = KUEOut.State.Current;
    TFrachten& bue = BUEOut.State.Current;

    keptThrottle_.kept = false;

    double f = QDRun * w;
    bool throttleCleared = false;
    if (throttle.Q != 0.0) {
        throttle.Clear();
        throttleCleared = true;
    }
    if (kue.Q != 0.0)
        kue.Clear();
    if (bue.Q != 0.0)
        bue.Clear();

    // Without inflow, storage or settled solids there is nothing to store, throttle, spill or
    // record: the outflows stay cleared.
    if (in.Q == 0.0 && s.Q == 0.0 && !(SettledAFS > 0.0) && !script)
        return;
    const bool mayKeep = plainThrottle_ && !script && !(SettledAFS > 0.0) &&
                         (throttleCleared || SameBits(throttle, TFrachten()));
    TFrachten storeBefore;
    if (mayKeep)
        storeBefore = s;

    const double rin = Reciprocal(in.Q);
    const double direct = Nebenschluss ? std::min(f, in.Q) : 0.0;
    if (direct * rin > 0.0)
        throttle.AddWeightedAllDeferringPH(direct * rin, in);

    if (script) {
        // The script sees the storage with this step's inflow; its volume is written directly,
        // so its pH must be current first.
        s.SettlePH();
        const double saved = s.Q;
        s.Q += in.Q - direct;
        run.Scripts->RunScript(*this);
        s.Q = saved;
        f = (f + QDRun * w) / 2.0;
    }

    const double overflow = std::max(in.Q - f - w * MaxQKUE - V + s.Q, 0.0);
    if (overflow * rin > 0.0) {
        bue.AddWeightedAllDeferringPH(overflow * rin, in);
        if (thirdTarget_)
            thirdTarget_->Receive(bue, false);
    }

    const double share = std::max((in.Q - overflow - direct) * rin, 0.0);
    if (share > 0.0)
        s.AddWeightedAllDeferringPH(share, in);

    const double drawn = std::min(s.Q, f - direct);
    double b = std::max(drawn * Reciprocal(s.Q), 0.0);
    // A throttle that leaves less than the tail in the store takes it all.
    if (drawn > 0.0 && s.Q - drawn < kTailVolume)
        b = 1.0;
    if (b > 0.0) {
        throttle.AddWeightedAllDeferringPH(b, s);
        EmptyOrScale(s, b);
        AfterThrottle(b);
    }
    if (SettledAFS > 0.0) {
        throttle.AFS += SettledAFS;
        SettledAFS = 0.0;
    }
    if (throttle.Q > 0.0 && followerTarget_)
        followerTarget_->Receive(throttle, false);

    const double excess = std::max(s.Q - V, 0.0);
    double fraction = std::min(excess * Reciprocal(s.Q), 1.0);
    if (excess > 0.0 && s.Q - excess < kTailVolume)
        fraction = 1.0;
    if (fraction > 0.0) {
        kue.AddWeightedAllDeferringPH(fraction, s);
        EmptyOrScale(s, fraction);
        AfterSpill(excess, run);
        if (secondTarget_)
            secondTarget_->Receive(kue, false);
    }
    const bool spills = overflow + excess > theta;
    if (spills)
        run.EventOverflow = true;

    // Kept for the next step: a throttle that the next step clears (Q not 0) and would mix
    // again from the same store, with nothing spilled.
    if (mayKeep && !(overflow * rin > 0.0) && !(fraction > 0.0) && throttle.Q != 0.0 &&
        SameBits(s, storeBefore)) {
        keptThrottle_.Keep(QDRun, w, in, true);
        keptStep_ = {spills, overflow * rin, excess};
    }

    if (!run.Recording)
        return;
    const bool eventOn = run.WetFlag || run.EventWet;
    RecordInflow(run, eventOn);
    RecordOutflows(run, eventOn, overflow * rin, excess, false);
}

double TEBW::SettlementO2Saturation() const {
    if (const TNET* net = SettlementAreaOf(*this))
        return net->O2Sat0;
    static const TNET defaults;
    return defaults.O2Sat0;
}

void TEBW::Summarize(const TElement& acc) {
    Notes.clear();
    InflowSummary = acc.Summary;
    InflowDryWeather = acc.Cases.Item(0);
    SplitCases(acc.Cases, SettlementO2Saturation());
    SplitSummary(acc.Summary);
    Verify();
}

namespace {
// Every load of u scaled by w; pH·Q is scaled with the flow so that the pH stays.
void ScaleLoadsInto(TParameter& dst, const TParameter& u, double w, double q) {
    dst.Set(q, u.BSB5 * w, u.NH4N * w, u.AFS * w, u.PHQ * w, u.Alk * w, u.CSB * w, u.TIC * w,
            u.O2 * w);
}
} // namespace

void TEBW::SplitCases(const TParameterArray& upstream, double o2Sat) {
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        const TParameter& u = upstream.Item(i);
        const double r = Reciprocal(u.Q);
        const double throttled = std::min(u.Q, QD);
        const double clarifier = std::max(std::min(u.Q - throttled, MaxQKUE), 0.0);
        const double tank = std::max(u.Q - throttled - clarifier, 0.0);
        ScaleLoadsInto(Cases.Item(i), u, throttled * r, throttled);
        TParameter& k = KUEOut.Cases.Item(i);
        ScaleLoadsInto(k, u, clarifier * r, clarifier);
        k.O2 = clarifier * o2Sat * O2DefizitKUE / 100.0;
        TParameter& b = BUEOut.Cases.Item(i);
        ScaleLoadsInto(b, u, tank * r, tank);
        b.O2 = tank * o2Sat * O2DefizitBUE / 100.0;
    }
}

void TEBW::SplitSummary(const TSUM& acc) {
    TSUM& own = Summary;
    TSUM& k = KUEOut.Summary;
    TSUM& t = BUEOut.Summary;

    own.E = acc.E;
    own.NGSum = acc.NGSum;
    own.LTF = acc.LTF;
    own.SumAE = acc.SumAE;
    own.SumAba = acc.SumAba;
    own.SumAbaI = acc.SumAbaI;
    own.SumAbaII = acc.SumAbaII;
    own.SumAbaIII = acc.SumAbaIII;
    own.SumAbaFD = acc.SumAbaFD;
    own.Au = 0.0;

    const auto takeDryWeatherShare = [&acc](TSUM& dst, double share) {
        dst.QH = acc.QH * share;
        dst.QG = acc.QG * share;
        dst.QF = acc.QF * share;
        dst.QH24 = acc.QH24 * share;
        dst.QG24 = acc.QG24 * share;
    };

    // Throttle first: dry weather as far as QD reaches, then rain flows in a fixed order.
    const double throttled = std::min(1.0, QD * Reciprocal(acc.QT()));
    takeDryWeatherShare(own, throttled);
    double capacity = QD - own.QT24();
    own.QRTr = std::min(capacity, acc.QRTr);
    capacity -= own.QRTr;
    own.QR15 = std::min(capacity, acc.QR15);
    own.QRTF = std::min(capacity - own.QR15, acc.QRTF);

    const double clarified =
        (1.0 - throttled) * std::min(1.0, MaxQKUE * Reciprocal(acc.QT() - own.QT()));
    takeDryWeatherShare(k, clarified);
    k.NGSum = 0.0;
    k.TF = acc.TF;
    k.Au = 0.0;
    double rest = MaxQKUE - k.QT24();
    k.QRTr = std::min(rest, acc.QRTr - own.QRTr);
    rest -= k.QRTr;
    k.QR15 = std::min(rest, acc.QR15 - own.QR15);
    k.QRTF = std::min(rest - k.QR15, acc.QRTF - own.QRTF);

    takeDryWeatherShare(t, std::max(1.0 - throttled - clarified, 0.0));
    t.NGSum = 0.0;
    t.TF = acc.TF;
    t.Au = 0.0;
    t.QRTr = std::max(acc.QRTr - own.QRTr - k.QRTr, 0.0);
    t.QR15 =
        std::max(acc.QR15 - own.QR15 - k.QR15, 0.0) + std::max(acc.QRTF - own.QRTF - k.QRTF, 0.0);
    t.QRTF = 0.0;

    // Below a structure all design rain flow travels as QR15.
    k.QR15 += k.QRTF;
    k.QRTF = 0.0;
    own.QR15 += own.QRTF;
    own.QRTF = 0.0;
}

} // namespace quelmo
