/*
 * Base element: kind predicates, name and link lookups through the bound shape, summary copying,
 * and the base step. ResetForRun clears the state, resets the gather log and caches the three link
 * targets. StepBase then hands the current vector to the cached follower rather than looking it up
 * each step. Regather rebuilds a kept sum from the sources that Receive logged.
 */
#include "core/element.h"

#include "core/run_context.h"
#include "schematic/drawing.h"
#include "schematic/shape.h"

namespace quelmo {

bool IsCatchmentKind(ElementKind k) {
    return k == ElementKind::CombinedCatchment || k == ElementKind::SanitaryCatchment ||
           k == ElementKind::StormCatchment;
}

bool IsStorageStructureKind(ElementKind k) {
    return k == ElementKind::OverflowTank || k == ElementKind::Overflow ||
           k == ElementKind::ClarifierTank;
}

// Covers the three storage kinds plus Measure and DischargePoint.
bool IsStructureKind(ElementKind k) {
    return IsStorageStructureKind(k) || k == ElementKind::Measure ||
           k == ElementKind::DischargePoint;
}

TElement::TElement() : kind_(ElementKind::Plain) {}
TElement::TElement(ElementKind kind) : kind_(kind) {}
TElement::~TElement() = default;

std::string TElement::Name() const {
    return shape_ ? shape_->Name : std::string();
}

namespace {
// A null shape yields nullptr, so a missing link gives nullptr instead of failing.
TElement* ElementOf(const TCadShape* s) {
    return s ? s->Element() : nullptr;
}
} // namespace

TElement* TElement::Follower() const {
    return shape_ ? ElementOf(shape_->Parent()) : nullptr;
}
TElement* TElement::SecondLinkElement() const {
    return shape_ ? ElementOf(shape_->KUE()) : nullptr;
}
TElement* TElement::ThirdLinkElement() const {
    return shape_ ? ElementOf(shape_->GEW()) : nullptr;
}

// Returns nullptr if the shape, its drawing model or the model's root is missing.
TElement* TElement::RootElement() const {
    if (!shape_ || !shape_->Model || !shape_->Model->Root())
        return nullptr;
    return shape_->Model->Root()->Element();
}

// Replaces this element's summary and cases with acc's; AddSummaryTo is the adding counterpart.
void TElement::Summarize(const TElement& acc) {
    Summary.CopyFrom(acc.Summary);
    acc.Cases.AssignTo(Cases);
}

void TElement::AddSummaryTo(TElement& acc, const TSpenden& series) const {
    Summary.AddTo(acc.Summary, series);
    Cases.AddTo(acc.Cases);
}

std::string TElement::ExportHeader(std::string_view) const {
    return {};
}
std::string TElement::ExportValues(std::string_view) const {
    return {};
}

// Copies only memo and script fields; summary, cases, state and shape stay as they were.
void TElement::AssignFrom(const TElement& src) {
    Memo = src.Memo;
    Script = src.Script;
    PreparedScript = src.PreparedScript;
    ScriptActive = src.ScriptActive;
}

void TElement::BindLinks() {
    followerTarget_ = Follower();
    secondTarget_ = SecondLinkElement();
    thirdTarget_ = ThirdLinkElement();
}

void TElement::ResetForRun() {
    State.ClearAll();
    State.Carry = 0.0;
    // A default GatherLog has keeps false, so KeepGatheredInflow must be called after this to take
    // effect.
    gather_ = GatherLog();
    BindLinks();
}

void TElement::Regather() {
    GatherLog& g = gather_;
    // Cleared first so that Receive calls after the rebuild log and add in the plain way.
    g.kept = false;
    if (State.Current.Q > 0.0)
        State.Current.Clear();
    for (uint32_t i = 0; i < g.count; ++i)
        g.sources[i]->AccumulateDeferringPH(State.Current);
}

// Steps with zero volume neither record nor hand on. same is false, so the follower never counts
// this hand-on as a repeat.
void TElement::StepBase(RunContext& run) {
    if (State.Current.Q > 0.0) {
        if (run.Recording)
            State.Current.AccumulateDeferringPH(State.Year);
        if (followerTarget_)
            followerTarget_->Receive(State.Current, false);
    }
}

void TElement::Step(RunContext& run) {
    StepBase(run);
}

} // namespace quelmo
