#include "core/overflow_structures.h"

#include "core/reciprocal.h"
#include "core/run_context.h"

#include <algorithm>
#include <cmath>

namespace quelmo {

TRU::TRU() : TEBW(ElementKind::Overflow) { MaxQKUE = 999999.0; }

void TRU::Step(RunContext& run) {
    const double w = run.StepVolume;
    const double theta = run.ZeroThreshold;
    TFrachten& in = State.Current;
    TFrachten& throttle = Throttle.Current;
    TFrachten& kue = KUEOut.State.Current;

    if (throttle.Q > 0.0)
        throttle.Clear();
    if (kue.Q > 0.0)
        kue.Clear();
    if (std::fabs(in.Q - in.DryPart()) > theta)
        run.WetFlag = true;

    const double q0 = QDRun;
    if (ScriptActive && !PreparedScript.empty() && run.Scripts)
        run.Scripts->RunScript(*this);

    const double rin = Reciprocal(in.Q);
    const double e = std::min((QDRun * w + q0 * w) / 2.0 * rin, 1.0);
    if (e > 0.0) {
        throttle.AddWeightedAll(e, in);
        if (followerTarget_)
            throttle.AccumulateInto(followerTarget_->State.Current);
    }
    const double g = std::max(in.Q - throttle.Q, 0.0);
    const double k = std::min(g * rin, 1.0);
    if (k > 0.0) {
        kue.AddWeightedAll(k, in);
        run.EventOverflow = true;
        if (secondTarget_)
            kue.AccumulateInto(secondTarget_->State.Current);
    }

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
    if (throttle.Q > 0.0) {
        throttle.AccumulateInto(Throttle.Year);
        if (eventOn) {
            if (std::fabs(throttle.Q - throttle.DryPart()) > theta) {
                Throttle.EventSum.Duration += run.StepHours;
                Throttle.Year.Duration += run.StepHours;
            }
            throttle.AccumulateInto(Throttle.EventSum);
        }
    }
    if (kue.Q > 0.0) {
        kue.AccumulateInto(KUEOut.State.EventSum);
        kue.AccumulateInto(KUEOut.State.Year);
        if (g > theta) {
            KUEOut.State.EventSum.Duration += run.StepHours;
            KUEOut.State.Year.Duration += run.StepHours;
        }
    }
}

} // namespace quelmo
