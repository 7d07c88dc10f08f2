#pragma once

#include "core/uKlassen.h"
#include "core/water_chemistry.h"
#include "schematic/drawing.h"
#include "schematic/shape.h"

#include <gtest/gtest.h>

#include <memory>

namespace quelmo::testing {

// A drawing whose root is a settlement area; tests add elements below it and drive their steps by
// hand on a bare run context with 5-minute steps.
class HandNetwork : public ::testing::Test {
protected:
    HandNetwork() {
        TCadShape* s = model_.Add(std::make_unique<TCadShape>("NET", true));
        s->Name = "geschlossenes Siedlungsgebiet";
        s->SetElement(CreateElement("NET"));
        root_ = s;
        run_.SetStep(5.0);
    }

    // A new element of kind T whose follower is `follower` (the root when null).
    template <class T = TElement>
    T& Add(const char* kind, const char* name, TElement* follower = nullptr) {
        auto owned = std::make_unique<T>();
        T& e = *owned;
        TCadShape* s = model_.Add(std::make_unique<TCadShape>(kind, true));
        s->Name = name;
        s->SetElement(std::move(owned));
        s->SetParent(follower ? follower->Shape() : root_);
        return e;
    }

    TNET& Net() { return *static_cast<TNET*>(root_->Element()); }

    // Run start for every element: clears the run state and binds the links.
    void ResetAll() {
        for (const auto& s : model_.Shapes())
            s->Element()->ResetForRun();
    }

    // Water of q m³ with 200 mg/l BSB5, 20 NH4-N, 300 AFS, 400 CSB, pH 7, 3 mmol/l alkalinity
    // and 1 mg/l O2.
    static TFrachten Water(double q) {
        TFrachten v;
        v.Set(q, 200 * q, 20 * q, 300 * q, 7 * q, 3 * q, 400 * q, TICFromPH(7, 3) * q, q);
        return v;
    }

    TCadModel model_;
    TCadShape* root_ = nullptr;
    RunContext run_;
};

} // namespace quelmo::testing
