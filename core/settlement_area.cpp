#include "core/settlement_area.h"

#include "core/run_context.h"
#include "core/water_chemistry.h"

namespace quelmo {

TNET::TNET() : TElement(ElementKind::SettlementArea) {
    RainWater.BSB5 = 20.0;
    RainWater.NH4N = 5.0;
    RainWater.PHQ = 7.4; // pH while Q = 0
    RainWater.Alk = 2.8;
    RainWater.CSB = 107.0;
    RunoffLoad.BSB5 = 10.0;
    RunoffLoad.NH4N = 2.0;
    const TKostraList builtIns = TKostraList::WithBuiltIns();
    if (builtIns.Count() > 0)
        Spenden = builtIns[0];
    UpdateDerived();
}

void TNET::UpdateDerived() {
    O2Sat0 = O2Saturation(WaterTemp0, Elevation);
    RainWater.O2 = CrDO2 * O2Sat0 / 100.0;
    PKa0 = PKaNH4(WaterTemp0);
    PeakTable.Update(Spenden.R15());
}

void TNET::Step(RunContext& run) {
    // The root hands nothing on.
    if (run.Recording && State.Current.Q > 0.0)
        State.Current.AccumulateInto(State.Year);
}

} // namespace quelmo
