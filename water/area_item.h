#pragma once

#include <string>

namespace quelmo {

// One named area of an area list or a sewer catchment, with its paving and pollution category.
struct TAE {
    std::string Bezeichnung;
    double AE = 0.0;   // ha
    int B = 0;         // paved share, %
    double PSI = 0.0;  // runoff coefficient f_D
    int Kategorie = 1; // pollution category 1 ... 3
    double Ab = 0.0;   // paved area, ha

    // An item whose paved area follows from its area and paved share.
    static TAE Make(std::string name, double areaHa, int pavedPercent, double psi, int category) {
        return TAE{
            std::move(name), areaHa, pavedPercent, psi, category, pavedPercent * areaHa / 100.0};
    }

    bool operator==(const TAE&) const = default;
};

} // namespace quelmo
