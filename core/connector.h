#pragma once

#include "core/element.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quelmo {

// Columns of a connector's row in the project's connector table, in table order; both the writer
// and the reader of that table use this list.
inline constexpr std::array<std::string_view, 2> kConnectorTableColumns = {"ID", "TF"};

// A transport element that delays everything by a flow time.
class TCON : public TElement {
public:
    TCON() : TElement(ElementKind::Connector) {}
    std::string_view TypeCode() const override { return "CON"; }

    double TF = 0.0; // flow time, minutes

    void SetFlowTime(double minutes) { TF = minutes; }
    // Builds the delay line for the run's step: TF / StepMinutes steps, rounded half to even.
    // Water still in the current vector goes to the follower first.
    void ResetDelay(const RunContext& run);
    // Steps of delay of the line built by ResetDelay.
    std::size_t DelaySteps() const { return delay_.size(); }
    // Rain water in transit, m³: part of the run's volume balance.
    double DelayedStormVolume() const;

    void Summarize(const TElement& acc) override;
    void Step(RunContext& run) override;
    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    void AssignFrom(const TElement& src) override;
    // Empties the delay line; ResetDelay rebuilds it once the step is known.
    void ResetForRun() override;

private:
    // Passes the oldest vector of the line on and takes in the step's inflow.
    void DelayStep(RunContext& run);
    // A line left with less than the tail hands it on with the step's outflow.
    void PassTail();

    // Ring of the vectors in transit; oldest_ indexes the one that leaves next. Its size is fixed
    // for the run, so a step only exchanges vectors.
    std::vector<TFrachten> delay_;
    std::size_t oldest_ = 0;
    // Per ring vector: it entered with the bits of the one that entered before it, so it leaves
    // as the last step's outflow left.
    std::vector<uint8_t> sameAsBefore_;
    // Ring vectors that did not enter with the bits of the one before: with none, the ring holds
    // the last outflow's bits throughout.
    std::size_t differing_ = 0;
};

} // namespace quelmo
