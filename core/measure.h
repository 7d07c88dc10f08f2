#pragma once

#include "core/structure.h"

#include <array>
#include <string>
#include <string_view>

namespace quelmo {

// Columns of a measure's row in the project's measure table, in table order; both the writer and
// the reader of that table use this list.
inline constexpr std::array<std::string_view, 16> kMeasureTableColumns = {
    "ID",  "N",  "ART",     "BSB",     "NH4",          "AFS", "CSB",    "PH",
    "ALK", "QD", "Volumen", "MaxQKUE", "Nebenschluss", "DO2", "DO2BUE", "DO2KUE"};

// The parameters of a measure as the editor and the measure table give them: removal rates in
// percent, the rest in the units of the measure.
struct TOMAValues {
    double N = 0.0; // design overflow frequency, 1/a
    std::string Art;
    double BSB = 0.0;     // removal rate, %
    double NH4 = 0.0;     // %
    double AFS = 0.0;     // %
    double CSB = 0.0;     // %
    double PH = 0.0;      // effluent pH; 0 keeps the stored water's
    double ALK = 0.0;     // effluent alkalinity, mmol/l; 0 keeps the stored water's
    double QD = 0.0;      // throttle flow, l/s
    int Volumen = 0;      // m³
    double MaxQKUE = 0.0; // l/s
    bool Nebenschluss = false;
    double DO2 = 0.0;    // oxygen of the throttled outflow, % of saturation
    double DO2BUE = 0.0; // %
    double DO2KUE = 0.0; // %

    bool operator==(const TOMAValues&) const = default;
};

// A site-specific measure: a storage structure whose throttled outflow is treated.
class TOMA : public TBauwerk {
public:
    TOMA() : TBauwerk(ElementKind::Measure) {
        // The treatment reads the step's oxygen saturation.
        plainThrottle_ = false;
    }
    std::string_view TypeCode() const override { return "OMA"; }

    std::string Art;
    double n = 0.0; // design overflow frequency, 1/a
    // BSB5, NH4N, AFS, CSB: removal fractions 0..1; PHQ: effluent pH and Alk: effluent
    // alkalinity in mmol/l (0 keeps the stored water's); O2: effluent oxygen in % of saturation;
    // Q: throttle flow of the static summary, l/s.
    TParameter Eta;

    void Set(const TOMAValues& values);
    TOMAValues Values() const;

    // Throttles the upstream flow up to Eta.Q with treated quality; nothing leaves over the
    // overflows in the static summary.
    void Summarize(const TElement& acc) override;
    // The storage step, with the step's oxygen saturation kept for the treatment.
    void Step(RunContext& run) override;
    // Treats the step's throttled outflow once it drew from the storage.
    void AfterThrottle(double fraction) override;
    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    void AssignFrom(const TElement& src) override;
    void ResetForRun() override;

private:
    double stepO2Sat_ = 0.0; // mg/l, of the running step
    // TICFromPH of the last treated outflow's pH and alkalinity, kept while they stay.
    double ticPH_ = 0.0;
    double ticAlk_ = 0.0;
    double treatedTIC_ = 0.0;
    bool ticKnown_ = false;
};

} // namespace quelmo
