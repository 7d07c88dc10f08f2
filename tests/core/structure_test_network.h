#pragma once

#include "core/element_factory.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/structure.h"
#include "schematic/drawing.h"

#include <memory>
#include <string_view>

namespace quelmo {

// One structure under a settlement area whose throttle, clarifier overflow and tank overflow
// each end in a plain element, so that every outflow of a step can be read off its target.
class StructureNetwork {
public:
    explicit StructureNetwork(std::string_view code) {
        root_ = Add("NET", "geschlossenes Siedlungsgebiet", CreateElement("NET"));
        throttle_ = Add("KLG", "Drossel", std::make_unique<TElement>());
        clarifier_ = Add("KEM", "KU", std::make_unique<TElement>());
        tank_ = Add("KEM", "BU", std::make_unique<TElement>());
        structure_ = Add(std::string(code).c_str(), "S", CreateElement(code));
        for (TCadShape* s : {throttle_, clarifier_, tank_})
            s->SetParent(root_);
        structure_->SetParent(throttle_);
        structure_->SetKUE(clarifier_);
        structure_->SetGEW(tank_);
        run.SetStep(5.0);
        run.Recording = true;
    }

    TBauwerk& Structure() const { return *static_cast<TBauwerk*>(structure_->Element()); }
    TNET& Net() const { return *static_cast<TNET*>(root_->Element()); }
    TFrachten& ThrottleOut() const { return throttle_->Element()->State.Current; }
    TFrachten& ClarifierOut() const { return clarifier_->Element()->State.Current; }
    TFrachten& TankOut() const { return tank_->Element()->State.Current; }

    // Run start: clears the structure's run state and binds its links.
    void Start() { Structure().ResetForRun(); }
    // One step of the structure with the given inflow; the targets keep what they received
    // until EndStep.
    void Step(const TFrachten& inflow) {
        run.WetFlag = false;
        Structure().State.Current = inflow;
        Structure().Step(run);
    }
    void EndStep() {
        for (TCadShape* s : {structure_, throttle_, clarifier_, tank_})
            s->Element()->FinishStep();
    }

    RunContext run;

private:
    TCadShape* Add(const char* kind, const char* name, std::unique_ptr<TElement> e) {
        TCadShape* s = model_.Add(std::make_unique<TCadShape>(kind, true));
        s->Name = name;
        s->SetElement(std::move(e));
        return s;
    }

    TCadModel model_;
    TCadShape* root_;
    TCadShape* throttle_;
    TCadShape* clarifier_;
    TCadShape* tank_;
    TCadShape* structure_;
};

// Water of volume q (m³) with the given concentrations (mg/l = g/m³; alkalinity and inorganic
// carbon mmol/l), pH 7.2.
inline TFrachten Water(double q, double bsb5, double nh4n, double afs, double csb, double alk = 0.0,
                       double tic = 0.0, double o2 = 0.0) {
    TFrachten v;
    v.Set(q, bsb5 * q, nh4n * q, afs * q, 7.2 * q, alk * q, csb * q, tic * q, o2 * q);
    return v;
}

} // namespace quelmo
