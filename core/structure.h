#pragma once

#include "core/element.h"
#include "core/run_context.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quelmo {

// Columns of a structure's row in the project's structure table, in table order; both the
// writer and the reader of that table use this list.
inline constexpr std::array<std::string_view, 10> kStructureTableColumns = {
    "ID",           "QM",           "V",     "Nebenschluss", "MaxQKUE", "Ased",
    "O2DefizitBUE", "O2DefizitKUE", "rkrit", "xDI"};

// Base of every structure: storage, throttle and the two overflow outputs.
class TBauwerk : public TElement {
public:
    double QD = 0.0;           // throttle flow, l/s
    double QDRun = 0.0;        // throttle flow of the run; a script may change it, l/s
    double MaxQKUE = 0.0;      // largest flow towards the clarifier overflow, l/s
    int V = 0;                 // storage volume, m³
    bool Nebenschluss = false; // bypass: inflow goes to the throttle first
    double rkrit = 0.0;        // critical rain spend, l/(s·ha)
    double Ased = 0.0;         // settling surface, m²
    double O2DefizitBUE = 0.0; // oxygen of the tank overflow, % of saturation
    double O2DefizitKUE = 0.0; // oxygen of the clarifier overflow, % of saturation
    double xDI = 0.0;          // length-weighted slope product dI, m; 0 = from the slope group

    TElement KUEOut; // clarifier-overflow discharge of each step
    TElement BUEOut; // tank-overflow discharge of each step
    TState Storage;
    TState Throttle;
    double SettledAFS = 0.0; // load retained by sedimentation, released with the next throttle

    void Step(RunContext& run) override;
    // Step without the virtual call: the run steps overflow tanks and clarifier tanks with it.
    void StructureStep(RunContext& run);
    // Copies the parameters and QDRun; the slope value only where the kind uses it.
    void AssignFrom(const TElement& src) override;
    void ResetForRun() override;
    // Calls f on every state the structure gathers event and yearly sums in: its own (the
    // inflow), the throttle's and the two overflows'.
    template <class F> void ForEachSumState(F&& f) {
        f(State);
        f(Throttle);
        f(KUEOut.State);
        f(BUEOut.State);
    }
    // Forgets what the structure gathered for an event.
    void ClearEventSums() {
        ForEachSumState([](TState& s) { s.ClearEvent(); });
    }
    // Called after the throttle drew `fraction` of the storage.
    virtual void AfterThrottle(double fraction);
    // Called after the clarifier overflow took excessM3 from the storage into KUEOut.State.Current,
    // before it is passed on.
    virtual void AfterSpill(double excessM3, const RunContext& run);

protected:
    explicit TBauwerk(ElementKind kind) : TElement(kind) {}

    // A step without spill or script may leave its throttle vector for the next one, which takes
    // it as it is when its inflow, throttle flow and step volume are the same bits.
    struct KeptThrottle {
        bool kept = false;
        bool flows = false; // the throttle took water
        uint64_t qd = 0;    // QDRun, bits
        uint64_t w = 0;     // step volume, bits
        TFrachten inflow;

        // inflowRepeats: the inflow is known to hold the last step's bits; a kept throttle's
        // inflow is the last step's, so only the rest needs comparing.
        bool Matches(double qdRun, double stepVolume, const TFrachten& in,
                     bool inflowRepeats) const {
            return kept && std::bit_cast<uint64_t>(qdRun) == qd &&
                   std::bit_cast<uint64_t>(stepVolume) == w &&
                   (inflowRepeats || SameBits(in, inflow));
        }
        void Keep(double qdRun, double stepVolume, const TFrachten& in, bool throttled) {
            kept = true;
            flows = throttled;
            qd = std::bit_cast<uint64_t>(qdRun);
            w = std::bit_cast<uint64_t>(stepVolume);
            inflow = in;
        }
    };
    KeptThrottle keptThrottle_;
    // What the storage step that kept its throttle passed on to the flags and the records.
    struct KeptStorageStep {
        bool spills = false;
        double overflowShare = 0.0;
        double excess = 0.0; // m³
    };
    KeptStorageStep keptStep_;
    // The throttle's water is only what the storage step mixes: AfterThrottle changes nothing
    // that a kept throttle would miss.
    bool plainThrottle_ = true;

    // Store, throttle and spill one step (overflow tanks, clarifier tanks, measures): what
    // StructureStep leaves, everything but a structure without water and a kept throttle.
    [[gnu::noinline]] void StorageStep(RunContext& run, bool script);
    // The step of a structure that takes its kept throttle: hands it on and records.
    [[gnu::noinline]] void TakeKeptThrottle(RunContext& run);
    // Records the step's inflow into the year and, while an event runs, the event accumulator.
    // In the header, so that the step functions take it without a call of its own.
    void RecordInflow(const RunContext& run, bool eventOn) {
        TFrachten& in = State.Current;
        if (in.Q <= 0.0)
            return;
        const bool same = InflowRepeats() && run.CountRepeats;
        State.AddToYear(in, same);
        if (!eventOn)
            return;
        State.AddToEvent(in, same, run.Steps);
        if (std::fabs(in.Q - in.DryPart()) > run.ZeroThreshold)
            State.AddHours(run.StepHours);
    }

private:
    // Adds the step's throttle and overflows to the event and year sums, with their hours.
    // kept: the throttle is the one the last step passed on.
    void RecordOutflows(const RunContext& run, bool eventOn, double overflowShare, double excess,
                        bool kept);
};

// Storage structure: splits the static load cases and summary between throttle, clarifier
// overflow and tank overflow, then verifies its design.
class TEBW : public TBauwerk {
public:
    // The accumulator of everything draining to the structure, as seen by the last check.
    TSUM InflowSummary;
    TParameter InflowDryWeather; // its dry-weather load case (flow l/s, loads per second)

    void Summarize(const TElement& acc) override;
    // Design check from InflowSummary, InflowDryWeather and the parameters; appends to Notes.
    virtual void Verify() {}

protected:
    explicit TEBW(ElementKind kind) : TBauwerk(kind) {}
    // Oxygen saturation of the settlement area, mg/l.
    double SettlementO2Saturation() const;

private:
    void SplitCases(const TParameterArray& upstream, double o2Sat);
    void SplitSummary(const TSUM& acc);
};

} // namespace quelmo
