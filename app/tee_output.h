/*
 * Declares a RunOutput that splits one stream of run output into two. The simulation writes each
 * row once, and every call is passed on to both targets. The tee holds the targets by reference
 * and owns neither.
 */
#pragma once

#include "core/run_output.h"

namespace quelmo {

// Hands every row of a run to two outputs: the console and the result tables.
class TeeOutput : public RunOutput {
public:
    // Both outputs must outlive the tee because only references are kept; passing the same output
    // twice would deliver every call to it twice.
    TeeOutput(RunOutput& first, RunOutput& second) : first_(first), second_(second) {}

    void Clear() override;
    void Message(MessageKind kind, std::string_view subject, std::string_view text) override;
    void Report(std::string_view s1, std::string_view s2, std::string_view s3) override;
    void Gauge(std::string_view element, std::string_view station, std::string_view seriesStart,
               std::string_view seriesEnd) override;
    void Event(int number, DateTime begin, DateTime end, std::string_view duration,
               bool overflow) override;
    void Animation(DateTime time, double q, double p1, double p2, double p3, double p4,
                   double p5) override;
    void SystemDescription(const TElement& element) override;
    void StructureEvent(const TElement& element, int eventNumber, const TEreignis& event) override;
    void YearRows(const TElement& element, std::string_view label) override;
    void TotalRows(const TElement& element, double yearFactor) override;
    void SystemRows(const TSystemSums& sums, double pavedArea, double yearFactor) override;
    void ReceivingWaterEvent(const TElement& dischargePoint, int eventNumber) override;
    void EvaluateDischargePoints(std::span<TElement* const> points, DateTime balanceStart,
                                 DateTime balanceEnd) override;

private:
    // Reference members make the class non-assignable, so a tee stays bound to the two outputs it
    // was built with.
    RunOutput& first_;
    RunOutput& second_;
};

} // namespace quelmo
