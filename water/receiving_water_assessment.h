#pragma once

#include "results/run_evaluation.h"
#include "water/river_requirements.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TDataModule2;
class TEST;

// The length of the evaluated period: whole years for the return periods, years of 365.25 days
// for the frequencies.
struct TEvaluationPeriod {
    int Years = 1;
    double FractionalYears = 0.0;

    static TEvaluationPeriod Between(DateTime balanceStart, DateTime balanceEnd);
    // From the balance start and end in the first two "CDSReport" rows; nothing when they are
    // missing or hold no date.
    static std::optional<TEvaluationPeriod> FromReport(TDataModule2& tables);
};

// Hydraulic load of the river: event peak flows against the natural two-year flood.
struct TFlowEvaluation {
    double MNQ = 0.0;
    double HQ1pnat = 0.0;
    double HQ2pnat = 0.0;
    TReturnPeriodFit RiverFlows; // peak river flows of the events, l/s
    TReturnPeriodFit Discharges; // largest discharges of the events, l/s
    double HQ1vorh = 0.0;
    double HQ2vorh = 0.0;
    double QE1vorh = 0.0;
    double QE2vorh = 0.0;
    bool Violated = false;
};

// Oxygen or ammonia: event values against the limits of the three frequency classes.
struct TQualityEvaluation {
    RiverSubstance Substance = RiverSubstance::Oxygen;
    TLimitSet Limits;
    double Sign = 0.0;
    std::vector<TEventQuality> Events; // in table order
    TViolationCount Count;
};

// Suspended solids: the mean annual load and concentration against the limit.
struct TAFSEvaluation {
    struct Year {
        std::string Label;
        double Load = 0.0;          // kg
        double Concentration = 0.0; // mg/l
    };
    double LimitConcentration = 30.0; // mg/l
    std::vector<Year> Years;
    double Load = 0.0;            // mean per year, kg
    double Concentration = 0.0;   // mean, mg/l
    double PermissibleLoad = 0.0; // kg
    bool Violated = false;
};

// After a run: evaluate the point from the result tables and append the rows of
// "CDSHDAbfluss", "CDSHDAuswertung" and, for a requirement not met, "CDSReport".
TFlowEvaluation EvaluateFlow(TDataModule2& tables, const TEST& point,
                             const TEvaluationPeriod& period);
// substance: oxygen or ammonia.
TQualityEvaluation EvaluateQuality(TDataModule2& tables, const TEST& point,
                                   RiverSubstance substance, const TEvaluationPeriod& period);
TAFSEvaluation EvaluateAFS(TDataModule2& tables, const TEST& point);

// The same figures recomputed from stored results for the point named name; nothing is
// written. Nothing is returned when the stored results do not hold what the figures need (the
// period in "CDSReport", the point's row of the evaluation tables).
std::optional<TFlowEvaluation> ViewFlow(TDataModule2& tables, std::string_view name);
std::optional<TQualityEvaluation> ViewQuality(TDataModule2& tables, std::string_view name,
                                              RiverSubstance substance);
std::optional<TAFSEvaluation> ViewAFS(TDataModule2& tables, std::string_view name);

// Evaluates every discharge point of a finished run: flow, then oxygen, ammonia and AFS63.
class TReceivingWaterAssessment : public RunEvaluation {
public:
    void EvaluateRun(TDataModule2& tables, std::span<TElement* const> dischargePoints,
                     DateTime balanceStart, DateTime balanceEnd) override;
};

} // namespace quelmo
