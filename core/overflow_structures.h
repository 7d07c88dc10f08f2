#pragma once

#include "core/structure.h"
#include "verification/overflow_verification.h"

namespace quelmo {

// Overflow tank or storage sewer (RÜB/SK).
class TRUB : public TEBW {
public:
    TRUB() : TEBW(ElementKind::OverflowTank) {}
    std::string_view TypeCode() const override { return "RUB"; }

    OverflowTankDesign Design; // values of the last check

    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    // Also copies the slope value xDI, which only the tank's check reads.
    void AssignFrom(const TElement& src) override;
    void Verify() override;
};

// Combined sewer overflow without storage (RÜ).
class TRU : public TEBW {
public:
    TRU();
    std::string_view TypeCode() const override { return "RU"; }

    CombinedOverflowDesign Design; // values of the last check

    void Step(RunContext& run) override;
    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    void Verify() override;

private:
    // Throttles what it can and spills the rest over the clarifier overflow.
    void OverflowStep(RunContext& run);
    // The step of a throttle that is not kept, apart from the hot path of one that is.
    [[gnu::noinline]] void ThrottleAndSpill(RunContext& run, bool script);
    void RecordThrottle(const RunContext& run, bool eventOn, bool kept);
};

// Stormwater clarifier tank (RKB).
class TRKB : public TEBW {
public:
    TRKB() : TEBW(ElementKind::ClarifierTank) {}
    std::string_view TypeCode() const override { return "RKB"; }

    ClarifierTankDesign Design; // values of the last check

    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    // Also overwrites rkrit with the computed critical rain spend.
    void Verify() override;
    // Settles part of the spilled solids, released with the next throttle.
    void AfterSpill(double excessM3, const RunContext& run) override;
};

// The rows of the structure editor's "Bemessung" list after the last check.
std::vector<DesignRow> DesignRows(const TRUB& tank);
std::vector<DesignRow> DesignRows(const TRKB& tank);

} // namespace quelmo
