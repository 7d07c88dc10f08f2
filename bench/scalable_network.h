#pragma once

#include "schematic/network_builder.h"

#include <string>
#include <vector>

namespace quelmo::bench {

// Builds a town of `districts` drainage districts of ten components each, plus one rain gauge,
// one treatment plant and the settlement area (10 · districts + 3 elements in all).
//
// A district: combined catchments A and B -> overflow RU1, combined catchment C -> overflow RU2
// (two overflows in parallel branches), both throttles and a sanitary catchment -> overflow tank
// RUB -> connector -> the next district's tank, or the plant at the end of a trunk of five
// districts (a chain of tanks); a storm catchment and the spill of RU1 -> clarifier tank RKB ->
// settlement area; the tank's and the clarifier's overflows go to the settlement area too.
//
// Parameters vary from district to district but are fixed by its index, so every build of a size
// is the same network. Flow times of 10 to 25 minutes and slope groups 1 to 4 give derived
// cascade constants of 2.75 to 7.25 minutes: the run's step is 2.5 minutes.
void BuildScalableNetwork(NetworkBuilder& net, int districts, const std::string& rainFile);

// A management script of ten lines as a tank might carry one: it raises the throttle while the
// tank fills or the inflow is high, and sums the inflow of all tanks in a global variable.
const std::vector<std::string>& TankScript();
// Gives every overflow tank and clarifier tank of the drawing TankScript(), active; returns how
// many structures run it.
int AddTankScripts(TCadModel& model);

} // namespace quelmo::bench
