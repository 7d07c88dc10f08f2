/*
 * Builds the pattern lists the program starts with. The sewage list gets a flat pattern and then
 * five hourly patterns for settlement sizes; the infiltration list gets only the flat one. Lists
 * are addressed by 0-based position, so the flat pattern is index 0 in both.
 */
#include "core/dry_weather_patterns.h"

namespace quelmo {

TSWGanglinien TSWGanglinien::WithBuiltIns() {
    TSWGanglinien list;
    TSWGanglinie flat{"ausgeglichen", {}};
    // Factors starts as all zeros, so fill(1.0) is what gives the flat pattern its mean of 1.
    flat.Factors.fill(1.0);
    list.Add(flat);
    // Entries are hours 0..23 in order. These sum to 24, so the mean is 1, and hour 12's 3.0 is
    // three times the daily mean.
    list.Add({"Dorf,  <=  5.000 E", {0,   0,   0,   0.1, 0.6, 1.6, 1.9, 1.3, 1.1, 0.8, 1.0, 1.9,
                                     3.0, 2.5, 1.6, 0.8, 0.7, 1.3, 1.8, 1.5, 0.4, 0.1, 0,   0}});
    list.Add({"Kleinstadt,  5.000 - 10.000 E",
              {0,   0,   0.1, 0.2, 0.4, 1.1, 1.2, 1.1, 0.9, 0.7, 1.1, 1.7,
               2.4, 2.2, 1.7, 1.4, 1.4, 1.6, 1.6, 1.3, 0.9, 0.5, 0.3, 0.2}});
    list.Add({"Mittelstadt,  10.000 - 50.000 E",
              {0.2, 0.2, 0.2, 0.3, 0.6, 0.9, 1.1, 1.3, 1.3, 1.4, 1.6, 1.8,
               2.0, 1.8, 1.4, 1.2, 1.1, 1.1, 1.1, 1.2, 1.0, 0.7, 0.3, 0.2}});
    list.Add({"größere Stadt,  50.000 - 250.000 E",
              {0.4, 0.3, 0.3, 0.5, 0.7, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.6,
               1.7, 1.6, 1.4, 1.3, 1.2, 1.1, 1.2, 1.0, 0.9, 0.8, 0.6, 0.5}});
    list.Add(
        {"Großstadt,  > 250.000 E", {0.6, 0.5, 0.6, 0.7, 0.9, 1.0, 1.0, 1.1, 1.1, 1.2, 1.3, 1.4,
                                     1.5, 1.4, 1.3, 1.1, 1.1, 1.1, 1.0, 0.9, 0.9, 0.8, 0.8, 0.7}});
    return list;
}

TFWGanglinien TFWGanglinien::WithBuiltIns() {
    TFWGanglinien list;
    // The twelve entries are months 1..12, since AtMonth reads index month - 1.
    TFWGanglinie flat{"ausgeglichen", {}};
    flat.Factors.fill(1.0);
    list.Add(flat);
    return list;
}

} // namespace quelmo
