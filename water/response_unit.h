#pragma once

#include <string>
#include <vector>

namespace quelmo {

// Two storages at the start of a step or event: for a response unit its interception and soil
// (mm), for a natural catchment its reservoir (m³) and snow (mm).
struct TStartCondition {
    double First = 0.0;
    double Second = 0.0;
};

// What one response unit turned its input into over one step, mm.
struct THRUFlows {
    double Throughfall = 0.0; // what passed the interception store into the soil
    double InterceptionEvaporation = 0.0;
    double SoilEvaporation = 0.0;
    double Runoff = 0.0; // surface runoff
    double Percolation = 0.0;
};

// A hydrological response unit of a natural catchment: an area with a curve number, an
// interception store and a soil-moisture store.
class THRU {
public:
    std::string Bezeichnung;
    double AE = 0.0;           // ha
    double Interception = 0.0; // mm
    double Soil = 100.0;       // mm
    double SDry = 0.0;         // maximum retention for dry conditions, mm
    double SWet = 0.0;         // maximum retention for wet conditions, mm
    double CNDry = 0.0;
    double CN = 0.0; // curve number for normal conditions
    double CNWet = 0.0;
    double CNUsed = 0.0;
    TStartCondition StartState;
    std::vector<TStartCondition> EventStarts;

    // A unit with CN at or below 0 would retain without limit: it takes no part in the run.
    bool Inert() const { return !(CN > 0.0); }
    // Curve numbers, retentions and start storages for a run; cS and cI are the soil and
    // interception shares of SDry.
    void Prepare(double cS, double cI);
    // One step: input (rain and melt) and evaporation demand in mm over dtSeconds; the soil
    // drains with the storage constant percolationSeconds (0 or less: within the step). Every
    // mm that enters leaves as a flow or stays in a store.
    THRUFlows Step(double input, double demand, double dtSeconds, double percolationSeconds);

    double SoilCapacity() const { return soilMax_; }                 // mm
    double InterceptionCapacity() const { return interceptionMax_; } // mm
    // Water held in the unit, mm.
    double Stored() const { return Interception + Soil; }

private:
    double soilMax_ = 0.0;
    double interceptionMax_ = 0.0;
};

using THRUs = std::vector<THRU>;

} // namespace quelmo
