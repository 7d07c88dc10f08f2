#pragma once

#include "core/date_time.h"
#include "core/element.h"
#include "core/run_context.h"
#include "core/runoff_cascade.h"
#include "water/area_item.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quelmo {

class TNET;

// Fields of a catchment's row in the project's catchment table, in the table's order; the row
// key "ID" is written by the table module in front of them.
inline constexpr std::array<std::string_view, 43> kCatchmentTableColumns = {
    "AEK",   "B",    "NGM",    "Q1",    "WS",    "ED",    "X",     "QG",    "AG",
    "BG",    "QF",   "PQRT24", "CHBSB", "CHNH4", "CHCSB", "CHPH",  "CHAFS", "CGBSB",
    "CGNH4", "CGPH", "CGAFS",  "CGCSB", "CRBSB", "CRNH4", "CRAFS", "CRPH",  "CRCSB",
    "CRALK", "PSI",  "TF",     "PSIb",  "PSInb", "SWGL",  "FWGL",  "K",     "N",
    "PSIa",  "MV",   "BV",     "dNBSB", "dNNH4", "dNAFS", "PSIm"};

// Sewage concentrations of a new catchment (mg/l, pH 7.4); only the CSB differs by origin.
inline TParameter DefaultSewage(double csbMgL) {
    TParameter p;
    p.BSB5 = 500.0;
    p.NH4N = 90.0;
    p.AFS = 150.0;
    p.CSB = csbMgL;
    p.PHQ = 7.4;
    p.Alk = 2.8; // 2·(pH − 6)
    return p;
}

// Numbers a gauge's steps by what its catchments' steps read from outside their own state: the
// rain depth, the hour and month of the dry-weather patterns and whether these still apply, and
// the step length. Consecutive steps with the same inputs share a number, so that a catchment at
// rest can tell that its last step repeats.
class CatchmentInputSerial {
public:
    // The number of this step; never 0.
    uint64_t Next(double e, const RunContext& run, const DateTimeParts& time);

private:
    struct Inputs {
        uint64_t rain = 0; // bits
        int hour = -1;
        int month = -1;
        bool dryWeatherTime = false;
        uint64_t stepMinutes = 0; // bits
        uint64_t stepVolume = 0;
        uint64_t zeroThreshold = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs last_;
    uint64_t serial_ = 0;
};

// The input parameters of a sewer catchment as the editor and the project tables give them.
// Defaults are those of a new catchment.
struct TKEZParameters {
    // Sewage concentrations (Q = 0): loads hold mg/l, PHQ holds the pH, Alk is derived by Set.
    TParameter Household = DefaultSewage(1000.0);
    TParameter Commercial = DefaultSewage(600.0);
    double ED = 0.0;     // inhabitants per ha (combined), inhabitants (sanitary)
    double WS = 120.0;   // water use, l/(E·d)
    double QG = 0.0;     // commercial sewage, l/(s·ha) (combined) or l/s (sanitary)
    double AG = 8.0;     // commercial working hours, h/d
    double BG = 220.0;   // commercial working days, d/a
    double QF = 0.0;     // infiltration water, l/(s·ha) (combined) or l/s (sanitary)
    double PQRT24 = 0.0; // sanitary: misconnected rainwater, % of the mean sewage flow
    double X = 12.0;     // hours per day carrying the daily sewage at peak, h
    double NGM = 2.0;    // mean slope group 1 ... 4
    double TF = 0.0;     // flow time, min
    double Q1 = 0.0;     // inflow from outside, l/s
    int SWGL = 0;        // sewage pattern index
    int FWGL = 0;        // infiltration pattern index
    double K = 0.0;      // cascade storage constant, min; 0 = derived
    int N = 3;           // cascade reservoirs; -1 = 3
    double BV = 0.3;     // wetting loss, mm; negative = 0.5
    double MV = -1.0;    // depression storage, mm; negative = from NGM, 0 = none
    double PSIe = 0.9;   // final runoff coefficient
    double PSIa = 0.3;   // initial runoff coefficient
    std::vector<TAE> Areas;
};

// A sewer catchment: an urban area drained by one sewer branch. It turns rain into runoff
// (losses, then a reservoir cascade), adds dry-weather flow after hourly and monthly patterns and
// contributes its own areas, flows and load cases to the network summary.
class TKEZ : public TElement, public TKEZParameters {
public:
    // Own runoff and sewage of the step and its yearly accumulation; Store sums the cascade
    // output (mm·ha) and Stat2 the losses (mm·ha).
    TState Production;

    // Takes all parameters; derives the sewage alkalinities from their pH and the area values.
    void Set(const TKEZParameters& parameters);
    const TKEZParameters& Parameters() const { return *this; }
    // Recomputes the values derived from the area items.
    void UpdateAreas();

    double AE() const { return ae_; }           // ha
    double Au() const { return au_; }           // paved area, ha
    double AuCategory(int category) const;      // paved area of category 1 ... 3, ha
    double AuFD() const { return auFD_; }       // Σ paved area × coefficient, ha
    double B() const { return b_; }             // paving degree, %
    double PSIm() const { return psim_; }       // mean coefficient of the paved areas
    double PSI() const { return psi_; }         // peak runoff coefficient
    double QHmean() const { return qhMean_; }   // l/s
    double QGmean() const { return qgMean_; }   // l/s
    double QFtotal() const { return qfTotal_; } // l/s
    double QTx() const { return qtx_; }         // peak dry-weather flow, l/s
    double RainAFS() const { return rainAFS_; } // mg/l
    double PollutionFactor() const { return pollutionFactor_; }

    // Prepares the cascade and the loss model; the largest admissible time step in minutes.
    double MaxStep();
    // Per-run preparation after MaxStep: pollution factor, cascade, cached rain and sewage loads.
    void RunStart(const RunContext& run);
    // Runoff and dry-weather flow of one step for rain depth e (mm; negative: evaporation).
    void Rain(double e, RunContext& run);
    // The same with run.Time already decoded, as a gauge does once for all its catchments.
    void Rain(double e, RunContext& run, const DateTimeParts& time);
    // The gauge's step, with the serial of its inputs: a catchment that its last step left at
    // rest, under the same inputs, repeats that step in short.
    void Rain(double e, RunContext& run, const DateTimeParts& time, uint64_t inputSerial) {
        if (inputSerial == restSerial_) {
            // A kept dry-weather vector is the one handed on in the last step.
            handsOnSame_ = currentIsDryWeather_;
            RepeatRest(e, run);
        } else {
            RainNotingRest(e, run, time, inputSerial);
        }
    }
    // Records the step's outflow and hands it to the follower.
    void Step(RunContext& run) override;
    // Step's work, inlined into the run's step loop.
    [[gnu::always_inline]] void StepInRun(RunContext& run) {
        const bool same = handsOnSame_;
        handsOnSame_ = false;
        if (State.Current.Q > 0.0) {
            if (run.Recording && !yearFollowsProduction_)
                State.AddToYear(State.Current, same && run.CountRepeats);
            if (followerTarget_)
                followerTarget_->Receive(State.Current, same);
        }
    }
    // For a catchment that nothing hands water to, set by the run: its step vector is its
    // production, so its yearly sum is the production's without the losses, and the steps leave
    // State.Year alone until CompleteYear writes it. ResetForRun turns it off.
    void SetYearFollowsProduction(bool follows);
    // Writes State.Year where it follows the production; the run calls it before reading it.
    void CompleteYear();
    // End of a step, before FinishStep: keeps the per-event start conditions in line with the
    // recorded events and opens one when an event starts at this step.
    void AfterStep(const RunContext& run);
    // Carries the inflow from upstream: the step's volume without the own production.
    void FinishStep() override {
        restSerial_ = 0;
        State.Carry = State.Current.Q - Production.Current.Q;
        if (State.Current.Q > 0.0)
            State.Current.Clear();
        currentIsDryWeather_ = false;
    }
    // FinishStep of the run's steps: a catchment whose year follows its production keeps a step
    // vector that is the hour's dry-weather production, which the next rain would write again.
    void FinishStepInRun() {
        State.Carry = State.Current.Q - Production.Current.Q;
        if (State.Current.Q > 0.0 && !currentIsDryWeather_)
            State.Current.Clear();
    }
    // Clears what FinishStepInRun kept; the run calls it when its steps end.
    void FinishRun() {
        if (currentIsDryWeather_)
            State.Current.Clear();
        currentIsDryWeather_ = false;
        restSerial_ = 0;
    }
    void ResetForRun() override;
    // Water left in the depression storage, mm·ha.
    double RemainingDepressionStorage() const { return fill_ * mve_ * au_; }
    // Rain water held in wetting and depression storage, mm·ha.
    double DepressionContent() const { return (fill_ * mve_ + bve_ - wetting_) * au_; }
    // Rain water on its way through the runoff cascade, m³.
    double CascadeContent() const { return kCubicMetresPerMmHa * cascadeContent_; }
    // Sets the depression filling back to the start of recorded event i.
    void RestoreEvent(std::size_t i);

    double Fill() const { return fill_; } // relative filling 0 ... 1
    double FillPrev() const { return fillPrev_; }
    double Wetting() const { return wetting_; } // remaining wetting loss, mm
    double BVe() const { return bve_; }         // mm
    double MVe() const { return mve_; }         // mm
    double Kf() const { return kf_; }
    const TSpeiKa& Cascade() const { return cascade_; }
    // FillPrev at the start of each recorded event.
    const std::vector<double>& EventStarts() const { return eventStarts_; }

    int SewagePattern() const { return SWGL; }
    int InfiltrationPattern() const { return FWGL; }
    TCadShape* GaugeShape() const;

    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    void AssignFrom(const TElement& src) override;
    // The catchment-table row, aligned with kCatchmentTableColumns.
    std::array<double, kCatchmentTableColumns.size()> TableValues() const;

protected:
    explicit TKEZ(ElementKind kind);

    bool HasRunoff() const { return Kind() != ElementKind::SanitaryCatchment; }
    bool HasDryWeatherFlow() const { return Kind() != ElementKind::StormCatchment; }

    // Building blocks of the kinds' summaries, in the order they are called.
    void AreasAndRunoffSummary(const TNET& net);
    void DryWeatherSummary();
    void NoDryWeatherFlow();
    void NoRunoffAreas(const TNET& net);
    void ComputeLoadCases(const TElement& acc, const TNET& net);
    void AddUpstreamSummary(const TSUM& acc, const TNET& net);
    void CheckNotes();
    // The drawing's settlement area, or one with default values when there is none.
    const TNET& Settlement() const;

private:
    double Loss(double e, RunContext& run);

    double ae_ = 0.0;
    std::array<double, 3> auCategory_{};
    double au_ = 0.0;
    double auFD_ = 0.0;
    double b_ = 0.0;
    double psim_ = 0.0;
    double psi_ = 0.0;
    double qhMean_ = 0.0;
    double qgMean_ = 0.0;
    double qfTotal_ = 0.0;
    double qtx_ = 0.0;
    double rainAFS_ = 0.0;
    double pollutionFactor_ = 1.0;

    bool yearFollowsProduction_ = false;
    double fill_ = 0.0;
    double fillPrev_ = 0.0;
    double wetting_ = 0.0;
    double bve_ = 0.5;
    double mve_ = 1e-9;
    double kf_ = 0.0;
    TSpeiKa cascade_;
    double cascadeContent_ = 0.0; // mm·ha fed into the cascade and not yet out of it
    // What the last cascade output and effective rain gave; a cascade at rest repeats them step
    // after step.
    struct RunoffStep {
        bool known = false;
        uint64_t y = 0; // cascade output, bits
        uint64_t r = 0; // effective rain, bits
        double v = 0.0; // runoff, m³
        double contentChange = 0.0;
        TParameter runoff; // the production's runoff part
    };
    RunoffStep runoffStep_;
    // The dry-weather flow of one hour of a month: the factors change by the hour, so it is
    // computed once an hour.
    struct DryWeatherStep {
        bool known = false;
        int hour = -1;
        int month = -1;
        uint64_t w = 0;     // step volume, bits
        bool flows = false; // patterns found and a mean flow to follow
        // The production of a step without runoff: the flow, its volume slots and Inflow, its pH
        // pending as its carbonate state sets one.
        TFrachten production;
    };
    DryWeatherStep dryWeatherStep_;
    // The production holds the hour's dry-weather production as copied from dryWeatherStep_,
    // unchanged but for its cascade output.
    bool productionIsDryWeather_ = false;
    // The step vector holds that production and its cascade output, kept by FinishStepInRun.
    bool currentIsDryWeather_ = false;
    // This step's rain left the step vector as the last step handed it on.
    bool handsOnSame_ = false;
    // The dry-weather flow of the step, or null when there is none.
    const DryWeatherStep* DryWeatherFlow(const RunContext& run, const DateTimeParts& time);
    [[gnu::noinline]] const DryWeatherStep* NewDryWeatherHour(const RunContext& run,
                                                              const DateTimeParts& time);
    std::vector<double> eventStarts_;

    // The input serial under which the last step left the catchment at rest, 0 when it did not: a
    // step under the same inputs changes nothing but the wetting and depression storages' drying
    // and, where the catchment flows, the production's yearly sum.
    uint64_t restSerial_ = 0;
    // Whether the step just taken with rain depth e left the catchment at rest.
    bool AtRest(double e, const RunContext& run) const;
    // Rain's work, without the rest.
    void RainStep(double e, RunContext& run, const DateTimeParts& time);
    [[gnu::noinline]] void RainNotingRest(double e, RunContext& run, const DateTimeParts& time,
                                          uint64_t inputSerial);
    void RepeatRest(double e, RunContext& run) {
        if (HasRunoff()) {
            // Loss's dry step with the decay it found last time.
            fillPrev_ = fill_;
            const double v = -e;
            wetting_ = std::min(bve_, wetting_ + v);
            fill_ *= decayFactor_;
        }
        if (currentIsDryWeather_) {
            if (run.Recording)
                Production.AddToYear(Production.Current, run.CountRepeats);
        } else if (State.Current.Q != 0.0) {
            State.Current.Clear();
        }
    }

    // Cached by RunStart so that a step reads no other element.
    TParameter runoffPerM3_; // storm runoff loads per m³
    TParameter sewageLoad_;  // household plus commercial mean loads, l/s × mg/l
    double afsDry_ = 0.0;    // mg/l
    double infiltrationTIC_ = 0.0;

    // A dry step's depression decay repeats for as long as the evaporation stays the same: the
    // exponent and the factor of the last one.
    double decayExponent_ = 0.0;
    double decayFactor_ = 1.0;
};

// Combined-sewer catchment.
class TKEM : public TKEZ {
public:
    TKEM() : TKEZ(ElementKind::CombinedCatchment) {}
    std::string_view TypeCode() const override { return "KEM"; }
    void Summarize(const TElement& acc) override;
};

// Sanitary-sewer catchment (dry-weather flow only).
class TKES : public TKEZ {
public:
    TKES() : TKEZ(ElementKind::SanitaryCatchment) {}
    std::string_view TypeCode() const override { return "KES"; }
    void Summarize(const TElement& acc) override;
};

// Storm-sewer catchment (rain runoff only).
class TKER : public TKEZ {
public:
    TKER() : TKEZ(ElementKind::StormCatchment) {}
    std::string_view TypeCode() const override { return "KER"; }
    void Summarize(const TElement& acc) override;
};

} // namespace quelmo
