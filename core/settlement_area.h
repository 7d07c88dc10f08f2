#pragma once

#include "core/date_time.h"
#include "core/element.h"
#include "core/peak_runoff_coefficient.h"
#include "core/rain_intensity.h"

#include <string>

namespace quelmo {

// The settlement area: root of the network and carrier of the project's identification, climate,
// rain-water quality and design-rain constants that every other element reads.
class TNET : public TElement {
public:
    TNET();
    std::string_view TypeCode() const override { return "NET"; }

    std::string Nummer;
    std::string ProjectName;
    std::string Variante;
    std::string Auftraggeber;
    DateTime Datum = 0.0;
    double PSIA = 0.7;  // annual runoff coefficient
    double HNA = 800.0; // annual precipitation, mm/a
    int ZEBEV = 0;      // 1: catchments derive their reduced area from their given rain flow
    bool NAM = false;   // natural-catchment model
    double cS = 0.667;
    double cI = 0.05;
    double cM = 2.74;
    double CrDO2 = 10.0; // rain-water oxygen, % of saturation
    TParameter RainWater;  // rain-water concentrations (Q = 0)
    TParameter RunoffLoad; // storm-runoff concentrations of the catchments (Q = 0)
    double WaterTemp0 = 20.0; // °C
    double Elevation = 0.0;   // m above sea level
    double O2Sat0 = 0.0;      // mg/l, derived
    double PKa0 = 0.0;        // derived
    TSpenden Spenden;         // rain-intensity series of the summary
    TPeakRunoffTable PeakTable;
    int CSBRain = 107; // mg/l, CSB of storm runoff
    int CSBOut = 70;   // mg/l, CSB of treated water and clarified overflow
    int AFSDry = 150;  // mg/l, AFS of dry-weather flow
    int AFSOut = 15;   // mg/l, AFS of treated water

    // Recomputes the oxygen saturation, the rain-water oxygen, pKa and the peak table.
    void UpdateDerived();
    void Step(RunContext& run) override;
};

} // namespace quelmo
