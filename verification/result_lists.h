#pragma once

#include <string>
#include <vector>

namespace quelmo {

class TElement;
class TNET;

// The small lists beside the schematic that show a component's stationary results.
enum class ResultListKind {
    DryWeather,     // "Trockenwetter"
    RainWater,      // "Regenwasser"
    Catchment,      // "Netz"
    SettlementArea, // "Netz"
    Overflow,       // "Regenüberlauf"
    ClarifierTank,  // "Regenklärbecken"
    OverflowTank,   // "Regenüberlaufbecken"
    DischargePoint, // "Einleitung"
};

// One line of a list: symbol, formatted value and unit.
struct ResultRow {
    std::string Symbol;
    std::string Value;
    std::string Unit;
    bool operator==(const ResultRow&) const = default;
};

struct ResultList {
    ResultListKind Kind;
    std::vector<ResultRow> Rows;
};

// The lists that show for the element, in the order of ResultListKind, with their rows; none
// without an element. An element that is no component (the accumulator of a component's
// inflows) shows the dry-weather and rain-water lists. Discharge points show nothing until
// they carry their river values. area: the settlement area of the element's project, whose
// design rain and climate some rows read (nullptr: those rows read 0).
std::vector<ResultList> ElementResultLists(const TElement* element, const TNET* area);

} // namespace quelmo
