/*
 * Adds each element's yearly vectors to the whole-system sums chosen by its kind. Sewer catchments
 * add their production, overflow and clarifier structures and measures each add four states to
 * four separate sums, and plants add their own state. Clear empties every sum before a run.
 */
#include "core/system_sums.h"

#include "core/catchment.h"
#include "core/structure.h"

namespace quelmo {

namespace {
// The four states of a structure go to four different sums; the caller picks the storage set or
// the measure set.
void AddStructure(TSystemSums& sums, const TBauwerk& b, SystemSum inflow, SystemSum throttle,
                  SystemSum clarifier, SystemSum tank) {
    b.State.Year.AccumulateInto(sums[inflow].Total);
    b.Throttle.Year.AccumulateInto(sums[throttle].Total);
    b.KUEOut.State.Year.AccumulateInto(sums[clarifier].Total);
    b.BUEOut.State.Year.AccumulateInto(sums[tank].Total);
}
} // namespace

void TSystemSums::AddYear(const TElement& e) {
    const ElementKind k = e.Kind();
    if (IsCatchmentKind(k)) {
        static_cast<const TKEZ&>(e).Production.Year.AccumulateInto(
            (*this)[SystemSum::CatchmentProduction].Total);
    } else if (IsStorageStructureKind(k)) {
        // The static casts depend on the kind checks above; a kind outside these branches adds
        // nothing.
        AddStructure(*this, static_cast<const TBauwerk&>(e), SystemSum::StorageInflow,
                     SystemSum::StorageThrottle, SystemSum::StorageClarifierOverflow,
                     SystemSum::StorageTankOverflow);
    } else if (k == ElementKind::Measure) {
        AddStructure(*this, static_cast<const TBauwerk&>(e), SystemSum::MeasureInflow,
                     SystemSum::MeasureThrottle, SystemSum::MeasureClarifierOverflow,
                     SystemSum::MeasureTankOverflow);
    } else if (k == ElementKind::TreatmentPlant) {
        e.State.Year.AccumulateInto((*this)[SystemSum::TreatmentPlants].Total);
    }
}

void TSystemSums::Clear() {
    for (TState& s : States) {
        s.ClearAll();
        // Carry is zeroed here in addition to ClearAll, so a new run starts without a carried
        // amount.
        s.Carry = 0.0;
    }
}

} // namespace quelmo
