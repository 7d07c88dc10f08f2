#pragma once

#include "core/dry_weather_patterns.h"
#include "core/events.h"
#include "core/network.h"
#include "core/run_context.h"
#include "core/state.h"
#include "core/system_sums.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TCadShape;
class TAEO;
class TElement;
class TEST;
class TKEZ;
class TREG;
class RunOutput;
class RunObserver;
class TbbInterpreter;

// The report row that opens the volume balance; the balance runs to the end of the report.
inline constexpr std::string_view kBalanceTitle = "Volumenbilanz befestigte Flächen";

// One long-term simulation over a balance period: preparation, pre-run checks, the time loop
// with events and year ends, and the closing totals and volume balance.
class TSimulation : public RunContext {
public:
    enum class Outcome { Finished, InvalidPeriod, ChecksFailed, Aborted, ScriptFailed };

    TSimulation(TCadShape* root, RunOutput& output, RunObserver* observer = nullptr);
    ~TSimulation();
    TSimulation(const TSimulation&) = delete;
    TSimulation& operator=(const TSimulation&) = delete;

    // The management scripts run on this interpreter (the drawing's) instead of the run's own.
    void UseInterpreter(TbbInterpreter& interpreter);
    TbbInterpreter& Interpreter() const { return *interpreter_; }

    // Runs from startDate + startTime to endDate + endTime (whole days plus a time of day);
    // animation, if given, has its step values logged.
    Outcome Run(DateTime startDate, DateTime startTime, DateTime endDate, DateTime endTime,
                TElement* animation = nullptr);
    // Whether overflows and tanks may keep their gathered inflow over steps whose hand-ons
    // repeat the last step's (on by default; the results are the same bits either way).
    void SetKeepGatheredInflow(bool keep) { keepGatheredInflow_ = keep; }
    // Whether yearly and event sums count the additions that repeat the last step's and make
    // them when read (on by default; the same bits either way).
    void SetCountRepeats(bool count) { countRepeats_ = count; }
    // The pre-run checks alone, writing their message rows: Finished when a run could start.
    Outcome Check(DateTime startDate, DateTime startTime, DateTime endDate, DateTime endTime);

    // The folder of the project file, against which rain-file names that are not absolute count;
    // empty: the working directory.
    std::string ProjectFolder;
    int Days = 0;
    int64_t StartTicks = 0;
    DateTime LastRainLine = 0.0;
    int ModelChanges = 0;
    double ExternalTransfer = 0.0; // m³ of rain water over unset overflow links
    double PavedArea = 0.0;        // ha of the combined and storm catchments
    double RestDepressions = 0.0;  // m³, change of water held in depressions over the period
    double RestStorage = 0.0;      // m³, change of rain water held in the system over the period
    std::vector<TElement*> Elements;
    std::vector<TREG*> Gauges;
    TSystemSums SystemAccumulators; // the whole-system sums of the result rows
    std::vector<TEreignis> Events;

    // Gross rain (m³) on the connected paved area over the balance period.
    double GrossRain() const;

private:
    struct Content {
        double depressions = 0.0; // m³ in wetting and depression storage
        double storage = 0.0;     // m³ of rain water in cascades, tanks and delay lines
    };

    Outcome PrepareAndCheck(DateTime startDate, DateTime startTime, DateTime endDate,
                            DateTime endTime);
    bool Prepare(DateTime startDate, DateTime startTime, DateTime endDate, DateTime endTime);
    bool CheckNetwork();
    // Prepares and trial-runs an element's active script; false when it fails.
    bool CheckScript(TElement& e);
    Outcome StopOnScriptFailure();
    // Ends a run before its period ends (abort or script failure): sums settled, abort rows.
    Outcome StopEarly(Outcome outcome);
    bool OpenRainSeries();
    void ChooseTimeStep();
    void DailyClimate();
    void StepClimate();
    void TimeStep();
    void EventLogic();
    void RecordEvent();
    void CloseYear();
    void Finish();
    void WriteBalance();
    void WriteAbortRows();
    void AnimationRow(const TElement& e);
    // Writes and discards the receiving-water events that are over, or all at the end.
    void CloseRiverEvents(bool all);
    Content MeasureContent() const;
    void AdvanceClock();

    TCadShape* root_;
    RunOutput& out_;
    std::unique_ptr<TbbInterpreter> ownInterpreter_;
    TbbInterpreter* interpreter_;
    RunObserver* observer_;
    TElement* animation_ = nullptr;
    NetworkOrder order_;
    int64_t timeMs_ = 0;       // the clock, exact
    int64_t balanceEndMs_ = 0; // exact forms of the period
    int64_t balanceStartMs_ = 0;
    bool yearHasRecords_ = false;
    int64_t lastRecordedMs_ = 0; // clock of the year's latest recorded step
    // How the step loops treat an element: the classes of the engine's own kinds are stepped and
    // finished by direct calls; any other class goes through its virtual Step and FinishStep.
    enum class StepKind : uint8_t {
        Virtual,
        Catchment,
        Overflow,
        Store, // overflow and clarifier tanks
        Measure,
        Connector,
        Plant,
        Root,
    };
    struct StepEntry {
        TElement* element;
        StepKind kind;
    };
    // Elements in processing order with their step kinds.
    std::vector<StepEntry> steps_;
    // The ends of a step by kind: each element ends its own step, in any order.
    std::vector<TKEZ*> catchmentEnds_;
    std::vector<TElement*> plainEnds_;
    std::vector<TElement*> virtualEnds_;
    // The animation element is one of steps_ (not a gauge).
    bool animatesElement_ = false;
    void BuildStepTable();
    void StepElement(const StepEntry& s);
    // Leaves every step vector as the end of a step clears it.
    void EndSteps();
    std::vector<TEST*> dischargePoints_; // in element order
    std::vector<TAEO*> naturalCatchments_;
    bool startContentTaken_ = false;
    bool endContentTaken_ = false;
    Content startContent_;
    TSWGanglinien builtInSewage_ = TSWGanglinien::WithBuiltIns();
    TFWGanglinien builtInInfiltration_ = TFWGanglinien::WithBuiltIns();
    Content endContent_;
    bool keepGatheredInflow_ = true;
    bool countRepeats_ = true;
    int lastClimateHour_ = -1;
    double lossesBeforeEnd_ = 0.0;
};

} // namespace quelmo
