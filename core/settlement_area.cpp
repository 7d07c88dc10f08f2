#include "core/settlement_area.h"

#include "core/run_context.h"

namespace quelmo {

TNET::TNET() : TElement(ElementKind::SettlementArea) {}

void TNET::Step(RunContext& run) {
    // The root hands nothing on.
    if (run.Recording && State.Current.Q > 0.0)
        State.Current.AccumulateInto(State.Year);
}

} // namespace quelmo
