#include "water/response_unit.h"

#include "core/reciprocal.h"

#include <algorithm>
#include <cmath>

namespace quelmo {

void THRU::Prepare(double cS, double cI) {
    Interception = 0.0;
    CNUsed = CN;
    CNDry = CN * Reciprocal(2.334 - 0.01334 * CN);
    CNWet = CN * Reciprocal(0.4036 + 0.0059 * CN);
    // CN of 100 and more retains nothing: the unit then runs off whatever passes interception.
    SDry = std::max(25400.0 * Reciprocal(CNDry) - 254.0, 0.0);
    SWet = std::max(25400.0 * Reciprocal(CNWet) - 254.0, 0.0);
    if (Inert())
        SDry = SWet = 0.0;
    soilMax_ = std::max(cS * SDry, 0.0);
    interceptionMax_ = std::max(cI * SDry, 0.0);
    // Water above the soil capacity could only be lost in the first step.
    Soil = std::min(SDry / 2.0, soilMax_);
}

THRUFlows THRU::Step(double input, double demand, double dtSeconds, double percolationSeconds) {
    THRUFlows flows;
    double store = Interception + input - demand;
    double residual = 0.0; // evaporation demand the interception store could not meet
    if (store > interceptionMax_) {
        flows.Throughfall = store - interceptionMax_;
        store = interceptionMax_;
    } else if (store <= 0.0) {
        residual = -store;
        store = 0.0;
    }
    Interception = store;
    flows.InterceptionEvaporation = demand - residual;

    const double s0 = Soil;
    const double f = flows.Throughfall;
    if (!(soilMax_ > 0.0)) {
        flows.Runoff = f + s0;
        Soil = 0.0;
        return flows;
    }
    if (!(percolationSeconds > 0.0)) {
        flows.Percolation = f + s0;
        Soil = 0.0;
        return flows;
    }
    // dS/dt = f/dt − a·S with the loss rates of runoff, soil evaporation and percolation, solved
    // exactly over the step: the loss L is what entered and is no longer there, so the balance
    // holds to rounding however stiff the step.
    const double runoffRate = f / dtSeconds / soilMax_;
    const double evaporationRate = residual / dtSeconds / soilMax_;
    const double percolationRate = 1.0 / percolationSeconds;
    const double a = runoffRate + evaporationRate + percolationRate;
    const double equilibrium = f / dtSeconds / a;
    double loss = f + (s0 - equilibrium) * -std::expm1(-a * dtSeconds);
    loss = std::clamp(loss, 0.0, s0 + f);
    double s1 = s0 + f - loss;
    if (s1 > soilMax_) {
        loss += s1 - soilMax_;
        s1 = soilMax_;
    }
    flows.Runoff = loss * (runoffRate / a);
    flows.SoilEvaporation = loss * (evaporationRate / a);
    flows.Percolation = loss - flows.Runoff - flows.SoilEvaporation;
    Soil = s1;
    return flows;
}

} // namespace quelmo
