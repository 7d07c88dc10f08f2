/*
 * A treatment plant replaces the quality of what it receives with a fixed effluent quality. Set
 * fills the effluent concentrations. ResetForRun fixes the settlement area's AFS and CSB for the
 * run, and after that Step takes each step's inflow, rewrites its loads, hands it to the follower
 * and records it for the year. Summarize builds the static load cases and the summary from the
 * upstream accumulator, and EffluentTIC keeps the inorganic carbon until the pH or the alkalinity
 * changes.
 */
#include "core/treatment_plant.h"

#include "core/number_format.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/water_chemistry.h"

#include <bit>
#include <cstdint>

namespace quelmo {

namespace {

// A plant without a settlement area reads one default-constructed TNET, shared by all such plants.
const TNET& SettlementOrDefaults(const TElement& e) {
    if (const TNET* net = SettlementAreaOf(e))
        return *net;
    static const TNET defaults;
    return defaults;
}

// Q with the effluent quality: every load is Q times its effluent concentration; tic is
// TICFromPH of the effluent's pH and alkalinity.
void SetEffluentLoads(TParameter& v, double q, const TParameter& effluent, double afs, double csb,
                      double o2Sat, double tic) {
    const double pH = effluent.PHQ;
    const double alk = effluent.Alk;
    // Every load is q times a concentration, and pH and alkalinity are also carried as q-weighted
    // values. O2 turns from % of saturation into mg/l; e.g. q 100, 80 % and a saturation of 10
    // give 800.
    v.Set(q, q * effluent.BSB5, q * effluent.NH4N, q * afs, q * pH, q * alk, q * csb, tic * q,
          q * effluent.O2 / 100.0 * o2Sat);
}

} // namespace

void TKLG::Set(double o2Percent, double alkalinity, double pH, double nh4n, double bsb5) {
    // The Clear comes first, so that the fields not set here, such as Q, AFS and CSB, do not keep
    // old values.
    Effluent.Clear();
    Effluent.O2 = o2Percent;
    Effluent.Alk = alkalinity;
    Effluent.PHQ = pH;
    Effluent.NH4N = nh4n;
    Effluent.BSB5 = bsb5;
}

double TKLG::EffluentAFS() const {
    return SettlementOrDefaults(*this).AFSOut;
}
double TKLG::EffluentCSB() const {
    return SettlementOrDefaults(*this).CSBOut;
}

void TKLG::Summarize(const TElement& acc) {
    const TNET& net = SettlementOrDefaults(*this);
    Notes.clear();
    Summary.CopyFrom(acc.Summary);
    Summary.QT24Own = 0.0;
    // The plant adds no dry-weather flow of its own and no flow time, so in AddTo downstream the
    // other side's flow time governs.
    Summary.TF = 0.0;
    Summary.LTF = 0.0;
    // Each load case keeps its upstream flow and gets the effluent quality, using the saturation
    // at zero from the settlement area.
    for (std::size_t i = 0; i < kLoadCases; ++i)
        SetEffluentLoads(Cases.Item(i), acc.Cases.Item(i).Q, Effluent, net.AFSOut, net.CSBOut,
                         net.O2Sat0, TICFromPH(Effluent.PHQ, Effluent.Alk));
    // kg/a: dry-weather flow over a year of 3.1536e7 s at 15 mg/l, 280 kg/(ha·a) of rain-water
    // AFS63 on the paved area, less what the overflows upstream discharged.
    const TSUM& a = acc.Summary;
    // For example, QT24 10 l/s gives 10 × 3.1536e7 × 15 / 1e6 = 4730.4 kg/a, plus 280 kg per
    // hectare of SumAba.
    Summary.AFS63R = a.QT24() * 3.1536e7 * 15.0 / 1000.0 / 1000.0 + 280.0 * a.SumAba - a.AFS63E;
}

double TKLG::EffluentTIC() {
    const double pH = Effluent.PHQ;
    const double alk = Effluent.Alk;
    // The bit comparison requires exact equality; TICFromPH runs again only when pH or alkalinity
    // changed since the last call.
    if (!ticKnown_ || std::bit_cast<uint64_t>(pH) != std::bit_cast<uint64_t>(ticPH_) ||
        std::bit_cast<uint64_t>(alk) != std::bit_cast<uint64_t>(ticAlk_)) {
        ticKnown_ = true;
        ticPH_ = pH;
        ticAlk_ = alk;
        effluentTIC_ = TICFromPH(pH, alk);
    }
    return effluentTIC_;
}

void TKLG::Step(RunContext& run) {
    // Out starts from the step's inflow; its loads are then recomputed from its Q with the AFS and
    // CSB that ResetForRun fixed, so ResetForRun must run before the first step.
    Out = State.Current;
    SetEffluentLoads(Out, Out.Q, Effluent, runAFS_, runCSB_, run.O2Sat, EffluentTIC());
    // A step without water hands on and records nothing.
    if (Out.Q > 0.0 && followerTarget_)
        followerTarget_->Receive(Out, false);
    if (Out.StormVolume > run.ZeroThreshold)
        run.WetFlag = true;
    // Only steps with water are recorded, and only while the run is recording.
    if (Out.Q > 0.0 && run.Recording)
        Out.AccumulateDeferringPH(State.Year);
}

std::string TKLG::ExportHeader(std::string_view sep) const {
    std::string line = "ELEMENT";
    for (std::string_view name :
         {"eta BSB5", "eta NH4-N", "eta AFS", "eta CSB", "eta pH", "eta ALK"}) {
        line += sep;
        line += name;
    }
    return line;
}

std::string TKLG::ExportValues(std::string_view sep) const {
    std::string line;
    for (double v :
         {Effluent.BSB5, Effluent.NH4N, EffluentAFS(), EffluentCSB(), Effluent.PHQ, Effluent.Alk}) {
        // A separator goes before every value except the first, so the line has no leading
        // separator.
        if (!line.empty())
            line += sep;
        line += FormatGeneral(v);
    }
    return line;
}

void TKLG::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    // The base part is always copied; the effluent is copied only from another treatment plant.
    if (&src == this || src.Kind() != ElementKind::TreatmentPlant)
        return;
    Effluent = static_cast<const TKLG&>(src).Effluent;
}

void TKLG::ResetForRun() {
    TElement::ResetForRun();
    Out.Clear();
    const TNET& net = SettlementOrDefaults(*this);
    // The settlement area is looked up once per run, so that Step can use these values directly.
    runAFS_ = net.AFSOut;
    runCSB_ = net.CSBOut;
}

} // namespace quelmo
