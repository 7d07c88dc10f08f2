#pragma once

namespace quelmo {

// Oxygen saturation in mg/l for water temperature T (°C) at elevation h (m above sea level).
double O2Saturation(double temperatureC, double elevationM);
// pKa of the ammonium/ammonia equilibrium at water temperature T (°C).
double PKaNH4(double temperatureC);
// Total inorganic carbon (mmol/l) of water with the given pH and alkalinity (mmol/l), pK 6.3.
double TICFromPH(double pH, double alkalinity);
// Share of the suspended solids (AFS) a clarifier tank retains at surface load q (m/h).
double SettlingEfficiency(double surfaceLoadMPerH);
// Daily potential evapotranspiration in mm for day of year J, air temperature T and latitude.
double PotentialEvaporation(int dayOfYear, double airTemperatureC, double latitudeDeg);

} // namespace quelmo
