/*
 * Resolves where the gauge's rain file lies, copies and exports its file name, and during a run
 * turns the current line of its rain series into one value per step: rain, or minus the
 * evaporation in a dry step. BindCatchments must run before StepRain, because StepRain hands its
 * value only to the catchments cached by that call. StepRain reads the values of File's current
 * line and advances File to its next line after the final sub-step of the last slot.
 */
#include "core/rain_gauge.h"

#include "core/catchment.h"
#include "core/date_time.h"
#include "core/run_context.h"
#include "schematic/shape.h"
#include "water/natural_catchment.h"

#include <cmath>
#include <filesystem>

namespace quelmo {

std::string TREG::ResolvedFileName(const std::string& projectFolder) const {
    const std::filesystem::path name = FileName;
    if (name.empty() || name.is_absolute())
        return FileName;
    // lexically_normal only rewrites the text and never touches the disk: "../rain/a.dat" under
    // "/p/x" becomes "/p/rain/a.dat".
    const std::filesystem::path base = projectFolder.empty() ? std::filesystem::current_path()
                                                             : std::filesystem::path(projectFolder);
    return (base / name).lexically_normal().string();
}

std::string TREG::ExportHeader(std::string_view sep) const {
    return "ELEMENT" + std::string(sep) + "Datei";
}

std::string TREG::ExportValues(std::string_view) const {
    return FileName;
}

void TREG::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    // The cast is made only after the kind check; from any other element only the base fields are
    // copied.
    if (src.Kind() == ElementKind::RainGauge)
        FileName = static_cast<const TREG&>(src).FileName;
}

void TREG::BindCatchments() {
    catchments_.clear();
    naturalCatchments_.clear();
    if (!Shape())
        return;
    for (TCadShape* s : Shape()->LinkedFrom()) {
        TElement* e = s->Element();
        // Only shapes whose KUE() is this gauge's shape count; shapes without an element are
        // skipped, as are links to this shape through another field.
        if (!e || s->KUE() != Shape())
            continue;
        if (e->Kind() == ElementKind::NaturalCatchment)
            naturalCatchments_.push_back(static_cast<TAEO*>(e));
        else if (IsCatchmentKind(e->Kind()))
            catchments_.push_back(static_cast<TKEZ*>(e));
    }
}

void TREG::StepRain(RunContext& run) {
    double e = -run.PETStep;
    const DateTime lineTime = File.LineTime();
    // The balance period is half-open: rain of a step that starts at its end would open events
    // that lie wholly after it.
    if (lineTime != 0.0 && lineTime - kTimeTolerance <= run.Time && run.Time < run.BalanceEnd) {
        // For intervals other than one minute, the run's block number is the slot. In a one-minute
        // series the slot is the minutes since the line start, rounded half to even, plus one: 2.5
        // minutes after the line start gives 2, so slot 3.
        int slot = run.Block;
        if (File.Interval() == 1)
            slot = int(RoundHalfEven((run.Time - lineTime) * 1440.0)) + 1;
        // A slot outside the line can only follow a gap in a one-minute series: no rain there.
        if (slot >= 1 && slot <= TRainSeriesFile::kSlots) {
            const double value = File.Values()[std::size_t(slot - 1)];
            if (value != 0.0) {
                run.RainFlag = true;
                run.LastRain = run.Time;
                // The slot's depth is spread evenly over the sub-steps: 0.6 mm over 3 sub-steps
                // gives 0.2 mm in each.
                e = value / run.SubSteps;
            }
        }
        // The next line is read only after the final sub-step of the last slot, so every sub-step
        // of a line uses the same values.
        if (slot >= TRainSeriesFile::kSlots && run.SubStep == run.SubSteps)
            File.ReadNextLine(run.Time, run.BalanceEnd, run.FirstInterval);
    }

    TFrachten& current = State.Current;
    if (e >= 0.0) {
        current.Q = e;
        current.BSB5 = 0.0;
        // A dry step without evaporation gives e = -0, which is no rain hour.
        if (run.Recording && e > 0.0) {
            State.Year.Q += e;
            State.Year.Duration += run.StepHours;
        }
    } else {
        // In a dry step BSB5 carries the evaporation as a positive value, while the year total
        // adds e and so grows negative.
        current.Q = 0.0;
        current.BSB5 = -e;
        if (run.Recording)
            State.Year.BSB5 += e;
    }
    const DateTimeParts time = DecodeDateTime(run.Time);
    // One serial is drawn per step and passed unchanged to every catchment of this gauge.
    const uint64_t inputSerial = catchmentInputs_.Next(e, run, time);
    for (TKEZ* c : catchments_)
        c->Rain(e, run, time, inputSerial);
    for (TAEO* n : naturalCatchments_)
        n->Rain(e, run);
}

} // namespace quelmo
