#pragma once

#include "core/structure.h"

namespace quelmo {

// Overflow tank or storage sewer (RÜB/SK).
class TRUB : public TEBW {
public:
    TRUB() : TEBW(ElementKind::OverflowTank) {}
    std::string_view TypeCode() const override { return "RUB"; }
};

// Combined sewer overflow without storage (RÜ).
class TRU : public TEBW {
public:
    TRU();
    std::string_view TypeCode() const override { return "RU"; }
    void Step(RunContext& run) override;
};

// Stormwater clarifier tank (RKB).
class TRKB : public TEBW {
public:
    TRKB() : TEBW(ElementKind::ClarifierTank) {}
    std::string_view TypeCode() const override { return "RKB"; }
};

} // namespace quelmo
