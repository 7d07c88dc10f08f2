#include "core/structure.h"

#include "core/reciprocal.h"
#include "core/run_context.h"

#include <algorithm>
#include <cmath>

namespace quelmo {

void TBauwerk::Step(RunContext& run) { StorageStep(run); }

void TBauwerk::AfterThrottle(double) {}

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
    xDI = s.xDI;
}

void TBauwerk::ResetForRun() {
    TElement::ResetForRun();
    Throttle.ClearAll();
    Throttle.Carry = 0.0;
    Storage.ClearAll();
    Storage.Carry = 0.0;
    KUEOut.State.ClearAll();
    KUEOut.State.Carry = 0.0;
    BUEOut.State.ClearAll();
    BUEOut.State.Carry = 0.0;
    QDRun = QD;
}

void TBauwerk::StorageStep(RunContext& run) {
    const double w = run.StepVolume;
    const double theta = run.ZeroThreshold;
    TFrachten& in = State.Current;
    TFrachten& s = Storage.Current;
    TFrachten& throttle = Throttle.Current;
    TFrachten& kue = KUEOut.State.Current;
    TFrachten& bue = BUEOut.State.Current;

    double f = QDRun * w;
    if (std::fabs(in.Q - in.DryPart() + s.Q) > theta)
        run.WetFlag = true;
    if (throttle.Q != 0.0)
        throttle.Clear();
    if (kue.Q != 0.0)
        kue.Clear();
    if (bue.Q != 0.0)
        bue.Clear();

    const double rin = Reciprocal(in.Q);
    const double direct = Nebenschluss ? std::min(f, in.Q) : 0.0;
    if (direct * rin > 0.0)
        throttle.AddWeightedAll(direct * rin, in);

    if (ScriptActive && !PreparedScript.empty() && run.Scripts) {
        const double saved = s.Q;
        s.Q += in.Q - direct;
        run.Scripts->RunScript(*this);
        s.Q = saved;
        f = (f + QDRun * w) / 2.0;
    }

    const double overflow = std::max(in.Q - f - w * MaxQKUE - V + s.Q, 0.0);
    if (overflow * rin > 0.0) {
        bue.AddWeightedAll(overflow * rin, in);
        if (thirdTarget_)
            bue.AccumulateInto(thirdTarget_->State.Current);
    }

    const double share = std::max((in.Q - overflow - direct) * rin, 0.0);
    if (share > 0.0)
        s.AddWeightedAll(share, in);

    const double drawn = std::min(s.Q, f - direct);
    const double b = std::max(drawn * Reciprocal(s.Q), 0.0);
    if (b > 0.0) {
        throttle.AddWeightedAll(b, s);
        s.ScaleAll(1.0 - b);
        AfterThrottle(b);
    }
    if (SettledAFS > 0.0) {
        throttle.AFS += SettledAFS;
        SettledAFS = 0.0;
    }
    if (throttle.Q > 0.0 && followerTarget_)
        throttle.AccumulateInto(followerTarget_->State.Current);

    const double excess = std::max(s.Q - V, 0.0);
    const double fraction = std::min(excess * Reciprocal(s.Q), 1.0);
    if (fraction > 0.0) {
        kue.AddWeightedAll(fraction, s);
        s.ScaleAll(1.0 - fraction);
        if (Kind() == ElementKind::ClarifierTank) {
            const double surfaceLoad = excess / run.StepHours * Reciprocal(Ased); // m/h
            const double eta = 0.667 * std::exp(-0.1279 * surfaceLoad);
            SettledAFS += eta * kue.AFS;
            kue.AFS = (1.0 - eta) * kue.AFS;
        }
        if (secondTarget_)
            kue.AccumulateInto(secondTarget_->State.Current);
    }
    if (overflow + excess > theta)
        run.EventOverflow = true;

    if (!run.Recording)
        return;
    const bool eventOn = run.WetFlag || run.EventWet;
    if (in.Q > 0.0) {
        in.AccumulateInto(State.Year);
        if (eventOn) {
            in.AccumulateInto(State.EventSum);
            if (std::fabs(in.Q - in.DryPart()) > theta) {
                State.EventSum.Duration += run.StepHours;
                State.Year.Duration += run.StepHours;
            }
        }
    }
    bue.AccumulateInto(BUEOut.State.EventSum);
    bue.AccumulateInto(BUEOut.State.Year);
    if (overflow * rin > 1e-4) {
        BUEOut.State.EventSum.Duration += run.StepHours;
        BUEOut.State.Year.Duration += run.StepHours;
    }
    if (throttle.Q > 0.0) {
        throttle.AccumulateInto(Throttle.EventSum);
        throttle.AccumulateInto(Throttle.Year);
        if (eventOn && throttle.DryPart() < throttle.Q) {
            Throttle.EventSum.Duration += run.StepHours;
            Throttle.Year.Duration += run.StepHours;
        }
    }
    kue.AccumulateInto(KUEOut.State.EventSum);
    kue.AccumulateInto(KUEOut.State.Year);
    if (excess > theta) {
        KUEOut.State.EventSum.Duration += run.StepHours;
        KUEOut.State.Year.Duration += run.StepHours;
    }
}

} // namespace quelmo
