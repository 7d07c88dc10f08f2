#include "core/connector.h"

#include "core/date_time.h"
#include "core/number_format.h"
#include "core/reciprocal.h"
#include "core/run_context.h"
#include "core/step_clones.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quelmo {

void TCON::ResetDelay(const RunContext& run) {
    if (State.Current.Q > 0.0) {
        if (TElement* follower = followerTarget_ ? followerTarget_ : Follower())
            State.Current.AccumulateInto(follower->State.Current);
        State.Current.Clear();
    }
    const int64_t n = RoundHalfEven(TF * Reciprocal(run.StepMinutes));
    delay_.clear();
    sameAsBefore_.clear();
    oldest_ = 0;
    if (TF > 0.0 && n > 0) {
        delay_.assign(std::size_t(n), TFrachten());
        sameAsBefore_.assign(std::size_t(n), 0);
    }
    differing_ = sameAsBefore_.size();
}

double TCON::DelayedStormVolume() const {
    double sum = 0.0;
    for (const TFrachten& v : delay_)
        sum += v.StormVolume;
    return sum;
}

void TCON::Summarize(const TElement& acc) {
    TElement::Summarize(acc);
    Summary.TF += TF;
    Summary.LTF += TF;
    Summary.Au = acc.Summary.Au;
    Summary.SumAEM3 = acc.Summary.SumAEM3;
    Summary.SumAuM3 = acc.Summary.SumAuM3;
}

void TCON::Step(RunContext& run) {
    DelayStep(run);
}

namespace {
// std::swap of two vectors goes through a third copy; word by word, vector instructions take
// several words at a time.
void Exchange(TFrachten& a, TFrachten& b) {
    typedef uint64_t Word __attribute__((may_alias));
    constexpr std::size_t kWords = sizeof(TFrachten) / sizeof(Word);
    static_assert(kWords * sizeof(Word) == sizeof(TFrachten), "no padding");
    Word* x = reinterpret_cast<Word*>(&a);
    Word* y = reinterpret_cast<Word*>(&b);
    for (std::size_t i = 0; i < kWords; ++i) {
        const Word t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
}

} // namespace

QUELMO_STEP_CLONES void TCON::DelayStep(RunContext& run) {
    bool same = false;
    if (!delay_.empty()) {
        // A kept inflow is the last step's, which entered the ring then; the step vector holds
        // what left.
        const bool repeats = InflowRepeats();
        const std::size_t entered = oldest_;
        oldest_ = oldest_ + 1 == delay_.size() ? 0 : oldest_ + 1;
        if (repeats && differing_ == 0) {
            // The ring holds the last outflow throughout, which the step vector kept, and the
            // inflow repeats it: the line only turns.
            same = true;
        } else {
            // The inflow takes the oldest vector's place in the ring and the oldest leaves.
            const std::size_t newest = entered == 0 ? delay_.size() - 1 : entered - 1;
            if (repeats)
                State.Current = delay_[newest];
            const bool enters = repeats || SameBits(State.Current, delay_[newest]);
            same = sameAsBefore_[entered] != 0;
            differing_ += std::size_t(same) - std::size_t(enters);
            sameAsBefore_[entered] = enters;
            Exchange(State.Current, delay_[entered]);
            if (std::fabs(delay_[entered].Q) < kTailVolume) {
                PassTail();
                same = false;
                // The ring no longer holds this step's inflow for the next one.
                KeepNothing();
            }
        }
    }
    // The base step.
    if (State.Current.Q > 0.0) {
        if (run.Recording)
            State.AddToYear(State.Current, same && run.CountRepeats);
        if (followerTarget_)
            followerTarget_->Receive(State.Current, same);
    }
}

void TCON::PassTail() {
    double rest = 0.0;
    for (const TFrachten& v : delay_)
        rest += v.Q;
    if (rest == 0.0 || std::fabs(rest) >= kTailVolume)
        return;
    // Oldest first, as they would have left.
    for (std::size_t i = 0; i < delay_.size(); ++i) {
        TFrachten& v = delay_[(oldest_ + i) % delay_.size()];
        if (v.Q != 0.0)
            v.AccumulateDeferringPH(State.Current);
        v.Clear();
    }
    sameAsBefore_.assign(sameAsBefore_.size(), 0);
    differing_ = sameAsBefore_.size();
}

std::string TCON::ExportHeader(std::string_view sep) const {
    std::string line = "ELEMENT";
    line += sep;
    line += "TF";
    return line;
}

std::string TCON::ExportValues(std::string_view) const {
    return FormatGeneral(TF);
}

void TCON::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    if (&src == this || src.Kind() != ElementKind::Connector)
        return;
    TF = static_cast<const TCON&>(src).TF;
}

void TCON::ResetForRun() {
    TElement::ResetForRun();
    delay_.clear();
    sameAsBefore_.clear();
    differing_ = 0;
    oldest_ = 0;
}

} // namespace quelmo
