#pragma once

#include "core/state.h"

#include <array>
#include <cstddef>

namespace quelmo {

class TElement;

// The whole-system sums of a run, one per kind of quantity the whole-system result rows read.
enum class SystemSum {
    CatchmentProduction, // own runoff and sewage of every sewer catchment
    StorageInflow,       // overflows, overflow tanks and clarifier tanks
    StorageThrottle,
    StorageClarifierOverflow,
    StorageTankOverflow,
    MeasureInflow, // site-specific measures
    MeasureThrottle,
    MeasureClarifierOverflow,
    MeasureTankOverflow,
    TreatmentPlants, // what the plants received, with the overflow figures of Stat2, Stat3
    Count
};

// The run's system accumulators. Each year's vectors of the elements are added to the Total of
// the sums their kind belongs to; the array is as long as the list of sums.
struct TSystemSums {
    std::array<TState, std::size_t(SystemSum::Count)> States{};

    TState& operator[](SystemSum s) { return States[std::size_t(s)]; }
    const TState& operator[](SystemSum s) const { return States[std::size_t(s)]; }

    // Adds the element's year vectors (settled) to its sums; kinds without sums add nothing.
    void AddYear(const TElement& e);
    void Clear();
};

} // namespace quelmo
