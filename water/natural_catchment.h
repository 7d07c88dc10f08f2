#pragma once

#include "core/element.h"
#include "water/parameter_row.h"
#include "water/response_unit.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quelmo {

// The parameters of a natural catchment's table row; defaults are those of a new row.
struct TAEOParameters {
    double kB = 1.0; // storage constant of the soil percolation, d
    double kD = 1.0; // storage constant of the catchment reservoir, d
};

// Where a natural catchment's water went since its run start, m³.
struct TNaturalWaterAccount {
    double Rain = 0.0; // on the units that take part
    double Evaporation = 0.0;
    double Runoff = 0.0; // surface runoff of the units
    double Percolation = 0.0;
    double Outflow = 0.0; // left the reservoir into the network
};

// A natural (unpaved) catchment split into response units. With the settlement area's
// water-balance model on, it turns its gauge's rain into soil moisture, runoff and percolation,
// routes them through one reservoir and sends the outflow, carrying the receiving water's
// background concentrations, into the network; with the model off it produces nothing.
// Its water carries NaturalRunoff and never StormVolume, so the paved-area balance of a run
// stays apart from it.
class TAEO : public TElement {
public:
    TAEO() : TElement(ElementKind::NaturalCatchment) {}
    std::string_view TypeCode() const override { return "AEO"; }

    double kB = TAEOParameters().kB;
    double kD = TAEOParameters().kD;
    double Snow = 0.0;      // mm
    double Reservoir = 0.0; // m³
    THRU Aggregate;         // its AE is the total area of the units
    THRUs Units;
    TStartCondition StartState; // Reservoir and Snow at the start of the current step
    std::vector<TStartCondition> EventStarts;
    TNaturalWaterAccount Account;

    void SetParameters(double kBDays, double kDDays);
    void AddUnit(std::string name, double areaHa, double cn);

    // Curve numbers and start storages, the settlement area's model switch and constants, and
    // the background of the receiving water; before the first step of a run.
    void RunStart(const RunContext& run);
    // Warnings for parameters the model can only take as a limit ("Warnung" rows of the run).
    std::vector<std::string> RunWarnings(const RunContext& run) const;
    // One step of rain depth e (mm), or minus the potential evaporation in dry steps.
    void Rain(double e, RunContext& run);
    // End of a step: keeps the start conditions in line with the recorded events and opens one
    // when an event starts at this step.
    void AfterStep(const RunContext& run);
    // Sets the storages back to the start of recorded event i (0-based).
    void RestoreEvent(std::size_t i);
    void ResetForRun() override;
    void AssignFrom(const TElement& src) override;

    bool ModelOn() const { return modelOn_; }
    // Area of the units that take part in the run, ha.
    double ActiveArea() const { return activeArea_; }
    // Water held in snow, interception, soil and reservoir, m³.
    double StoredWater() const;

    // The component's table row (after the key "ID": kB, kD) and one unit row per unit
    // (Bezeichnung, AE, CN); reading them back replaces the parameters and the units.
    ParameterRow TableRow(int id) const;
    std::vector<ParameterRow> UnitRows(int id) const;
    void AssignFromRows(const ParameterRow& row, const std::vector<ParameterRow>& unitRows);

private:
    bool modelOn_ = false;
    double melt_ = 0.0;              // mm per day and °C
    double activeArea_ = 0.0;        // ha
    TParameter backgroundPerM3_;     // loads of one m³ of background water; O2 set per step
    double backgroundDeficit_ = 0.0; // oxygen deficit of the background, mg/l
    bool hasBackground_ = false;
};

} // namespace quelmo
