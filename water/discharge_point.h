#pragma once

#include "core/structure.h"

namespace quelmo {

// A discharge point into a receiving water.
class TEST : public TBauwerk {
public:
    TEST() : TBauwerk(ElementKind::DischargePoint) {}
    std::string_view TypeCode() const override { return "EST"; }
    TParameter Background; // the river water at mean low flow: loads at that flow
    // The river model replaces this; until then the inflow passes to the next element.
    void Step(RunContext& run) override { StepBase(run); }
};

} // namespace quelmo
