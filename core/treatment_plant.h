#pragma once

#include "core/element.h"

#include <array>
#include <string_view>

namespace quelmo {

// Columns of a plant's row in the project's plant table, in table order; both the writer and the
// reader of that table use this list. "AFS" and "CSB" hold the settlement area's values
// (EffluentAFS(), EffluentCSB()), not values of the plant's own.
inline constexpr std::array<std::string_view, 8> kTreatmentPlantTableColumns = {
    "ID", "BSB", "NH4", "AFS", "PH", "ALK", "CSB", "O2Defizit"};

// A treatment plant: everything it receives leaves with fixed effluent quality.
class TKLG : public TElement {
public:
    TKLG() : TElement(ElementKind::TreatmentPlant) {}
    std::string_view TypeCode() const override { return "KLG"; }

    // Effluent concentrations with Q = 0: BSB5 and NH4N in mg/l, PHQ the pH, Alk in mmol/l, O2 in
    // % of saturation. Its AFS and CSB fields are not used: solids and CSB always leave with the
    // settlement area's values.
    TParameter Effluent;
    TFrachten Out; // outflow of the current step

    void Set(double o2Percent, double alkalinity, double pH, double nh4n, double bsb5);
    // Effluent AFS and CSB in mg/l: the settlement area's treated-water values, or their defaults
    // when the plant belongs to no drawing.
    double EffluentAFS() const;
    double EffluentCSB() const;

    void Summarize(const TElement& acc) override;
    // Replaces the quality of the step's inflow by the effluent quality and hands it on.
    void Step(RunContext& run) override;
    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    void AssignFrom(const TElement& src) override;
    // Also takes over the settlement area's AFS and CSB for the steps of the run.
    void ResetForRun() override;

private:
    // Inorganic carbon of the effluent, mmol/l; recomputed only when its pH or alkalinity changed.
    double EffluentTIC();

    double runAFS_ = 0.0; // mg/l, fixed for the run
    double runCSB_ = 0.0; // mg/l
    double ticPH_ = 0.0;  // the pH and alkalinity effluentTIC_ was computed for
    double ticAlk_ = 0.0;
    double effluentTIC_ = 0.0;
    bool ticKnown_ = false;
};

} // namespace quelmo
