#pragma once

#include <string_view>

namespace quelmo {

// Inputs and result of the simplified assessment of how well the river near a discharge can
// be recolonised from the stretches above and below it.
struct TRecolonisation {
    int StrukturO = 0;     // structure class above the discharge, 1 ... 7; 0: not given ("?")
    int StrukturU = 0;     // the same below the discharge
    int Aufwander = 0;     // obstacles to upstream migration: 0 none ... 3 high intensity
    int AufUndAb = 0;      // obstacles to up- and downstream migration, the same codes
    bool ZuflussO = false; // above: a tributary of structure class 1 to 5 joins
    bool ZuflussU = false; // below: a tributary of structure class 1 to 3 joins
    double Punkte = 0.0;   // resulting points
    double N = 0.0;        // recolonisation factor: 0.5, 1.0 or 2.0

    // Computes Punkte and N from the inputs.
    void AssessRecolonisation();

    bool operator==(const TRecolonisation&) const = default;
};

// The result lists' word for a recolonisation factor: "gering", "mittel" or "hoch".
std::string_view RecolonisationWord(double n);

} // namespace quelmo
