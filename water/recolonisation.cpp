#include "water/recolonisation.h"

#include <algorithm>

namespace quelmo {

void TRecolonisation::AssessRecolonisation() {
    // Halves round up: the mean of two whole classes is whole or a half.
    int p = (StrukturO + StrukturU + 1) / 2;
    if (StrukturO <= 0 || StrukturU <= 0)
        p = 7;
    if (Aufwander == 3 || AufUndAb == 3)
        p += 2;
    else if (Aufwander == 2 || AufUndAb == 2)
        p += 1;
    if (ZuflussO)
        --p;
    if (ZuflussU)
        --p;
    p = std::max(p, 0);
    Punkte = p;
    N = p <= 3 ? 2.0 : p <= 5 ? 1.0 : 0.5;
}

std::string_view RecolonisationWord(double n) {
    if (n >= 2.0)
        return "hoch";
    if (n >= 1.0)
        return "mittel";
    return "gering";
}

} // namespace quelmo
