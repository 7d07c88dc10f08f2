#pragma once

#include "core/element.h"

namespace quelmo {

// A sewer catchment: an urban area drained by one sewer branch.
class TKEZ : public TElement {
public:
    TState Production; // own runoff and sewage of the step and its accumulation

    void Rain(double e, RunContext& run);
    double MaxStep() { return 5.0; }
    void RunStart(const RunContext&) {}
    void AfterStep(const RunContext&) {}
    double RemainingDepressionStorage() const { return 0.0; }
    double DepressionContent() const { return 0.0; }
    double CascadeContent() const { return 0.0; }
    double Au() const { return 0.0; }
    int SewagePattern() const { return 0; }
    int InfiltrationPattern() const { return 0; }

protected:
    explicit TKEZ(ElementKind kind) : TElement(kind) {}
};

// Combined-sewer catchment.
class TKEM : public TKEZ {
public:
    TKEM() : TKEZ(ElementKind::CombinedCatchment) {}
    std::string_view TypeCode() const override { return "KEM"; }
};

// Sanitary-sewer catchment (dry-weather flow only).
class TKES : public TKEZ {
public:
    TKES() : TKEZ(ElementKind::SanitaryCatchment) {}
    std::string_view TypeCode() const override { return "KES"; }
};

// Storm-sewer catchment (rain runoff only).
class TKER : public TKEZ {
public:
    TKER() : TKEZ(ElementKind::StormCatchment) {}
    std::string_view TypeCode() const override { return "KER"; }
};

} // namespace quelmo
