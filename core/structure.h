#pragma once

#include "core/element.h"

namespace quelmo {

// Base of every structure: storage, throttle and the two overflow outputs.
class TBauwerk : public TElement {
public:
    double QD = 0.0;        // throttle flow, l/s
    double QDRun = 0.0;     // throttle flow of the run; a script may change it
    double MaxQKUE = 0.0;   // largest flow towards the clarifier overflow, l/s
    int V = 0;              // storage volume, m³
    bool Nebenschluss = false; // bypass: inflow goes to the throttle first
    double rkrit = 0.0;     // critical rain spend, l/(s·ha)
    double Ased = 0.0;      // settling surface, m²
    double O2DefizitBUE = 0.0; // % of saturation
    double O2DefizitKUE = 0.0;
    double xDI = 0.0;

    TElement KUEOut; // clarifier-overflow discharge of each step
    TElement BUEOut; // tank-overflow discharge of each step
    TState Storage;
    TState Throttle;
    double SettledAFS = 0.0; // load retained by sedimentation

    void Step(RunContext& run) override;
    void AssignFrom(const TElement& src) override;
    void ResetForRun() override;
    // Called after the throttle drew `fraction` of the storage.
    virtual void AfterThrottle(double fraction);

protected:
    explicit TBauwerk(ElementKind kind) : TElement(kind) {}
    // Store, throttle and spill one step (overflow tanks, clarifier tanks, measures).
    void StorageStep(RunContext& run);
};

// Storage structure: splits the static load cases and summary, then verifies its design.
class TEBW : public TBauwerk {
public:
    virtual void Verify() {}

protected:
    explicit TEBW(ElementKind kind) : TBauwerk(kind) {}
};

} // namespace quelmo
