#pragma once

#include "core/catchment.h"
#include "core/element.h"
#include "core/rain_series_file.h"

#include <string>
#include <vector>

namespace quelmo {

class TAEO;

// A rain gauge: one rain series file that drives the catchments linked to it.
class TREG : public TElement {
public:
    TREG() : TElement(ElementKind::RainGauge) {}
    std::string_view TypeCode() const override { return "REG"; }

    std::string FileName;
    double ConnectedArea = 0.0; // ha of paved area of the sewer catchments using this gauge
    TRainSeriesFile File;

    void SetFileName(const std::string& path) { FileName = path; }
    // FileName as the run opens it: a name that is not absolute counts from projectFolder (the
    // folder of the project file; empty for a project not yet saved: the working directory).
    std::string ResolvedFileName(const std::string& projectFolder) const;
    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    void AssignFrom(const TElement& src) override;

    // Collects the catchments and natural catchments whose second link names this gauge; called
    // at run start.
    void BindCatchments();
    // Rain of the step (mm, or minus the evaporation in dry steps) handed to the catchments.
    void StepRain(RunContext& run);

private:
    std::vector<TKEZ*> catchments_; // cached for the run
    CatchmentInputSerial catchmentInputs_;
    std::vector<TAEO*> naturalCatchments_;
};

} // namespace quelmo
