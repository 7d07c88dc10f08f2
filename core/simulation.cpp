/*
 * Runs the water-quantity and water-quality simulation of one drawn network. PrepareAndCheck
 * resets every element, turns the chosen period into an integer millisecond clock with one warm-up
 * day, and checks the network, its scripts and its rain files. Run then starts every element,
 * builds a table that steps the elements in processing order with type-resolved calls, and loops
 * block by block until the balance end and any open event have passed. Each TimeStep updates the
 * climate, lets the gauges rain, steps the elements and runs the event logic. Events and year ends
 * settle and roll the elements' sums into rows of the RunOutput. Finish or StopEarly end the
 * stepping, close the rain files and write the totals and volume balance, or the abort rows.
 */
#include "core/simulation.h"

#include "core/catchment.h"
#include "core/connector.h"
#include "core/date_format.h"
#include "core/measure.h"
#include "core/number_format.h"
#include "core/overflow_structures.h"
#include "core/rain_gauge.h"
#include "core/reciprocal.h"
#include "core/run_output.h"
#include "core/settlement_area.h"
#include "core/step_clones.h"
#include "core/structure.h"
#include "core/treatment_plant.h"
#include "core/water_chemistry.h"
#include "schematic/shape.h"
#include "script/interpreter.h"
#include "script/script_messages.h"
#include "water/discharge_point.h"
#include "water/natural_catchment.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <typeinfo>

namespace quelmo {

namespace {
constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kMsPerHour = 3600000;
// EventLogic closes an open event once more than this has passed since the last rain, with no rain
// and no wet flow in the step.
constexpr int64_t kEventGapMs = 6 * kMsPerHour;
// How long an event open at the balance end may keep the run going.
constexpr int64_t kMaxEventOverrunMs = 30 * kMsPerDay;
// The model climate: air temperature follows a cosine over the year, coldest kColdestDay days
// into it; the water temperature follows the air's daily mean, and water temperature and
// evaporation swing around their daily values over the hours, least at the given hour.
constexpr double kLatitude = 51.13;       // degrees north, for the evaporation
constexpr double kMeanAirTemp = 8.2;      // °C
constexpr double kAirTempAmplitude = 8.7; // K
constexpr int kColdestDay = 20;           // day of the year
// The period of the air-temperature cosine, so it repeats once per year.
constexpr double kDaysPerYear = 365.242;
constexpr double kWaterPerAirTemp = 0.75; // K per K
constexpr double kWaterTempOffset = 5.0;  // °C
constexpr double kWaterTempSwing = 0.13;  // share of the daily value
constexpr int kWaterTempLeastHour = 5;
constexpr double kEvaporationSwing = 0.9; // share of the daily value
constexpr double kEvaporationLeastHour = 2.5;
// Date mask for the report lines of Run, Finish and WriteBalance.
constexpr const char* kReportDate = "dd.mm.yy hh:nn:ss";
// Mask of every cubic-metre figure in the volume balance, with nine decimals.
constexpr const char* kBalanceMask = "###,###,##0.000000000";

// Monotonic milliseconds; only the difference between StartTicks and the value read in
// WriteBalance is used, as the run time.
int64_t TicksNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The kinds whose KÜ and BÜ outputs, throttle and event sums TimeStep, RecordEvent, CloseYear and
// Finish read through TBauwerk.
bool HasOverflowOutputs(ElementKind k) {
    return IsStorageStructureKind(k) || k == ElementKind::Measure;
}

// Share of the gross rain in percent; for example, 250 cbm of 1000 cbm gives "25.00 %".
std::string Percent(double value, double grossRain) {
    return FormatFloat("##0.00", value * Reciprocal(grossRain) * 100.0) + " %";
}

std::string Cbm(double value) {
    return FormatFloat(kBalanceMask, value) + " cbm";
}

// Unchecked downcasts: every caller tests the kind first with IsCatchmentKind, IsStructureKind or
// an exact kind.
TKEZ& AsCatchment(TElement* e) {
    return *static_cast<TKEZ*>(e);
}
TBauwerk& AsStructure(TElement* e) {
    return *static_cast<TBauwerk*>(e);
}

// Calls f on every state of an element that gathers event and yearly sums.
template <class F> void ForEachSumState(TElement* e, F&& f) {
    // A structure visits its own set of states; every other element has only State. A catchment
    // also gathers sums in Production.
    if (IsStructureKind(e->Kind()))
        AsStructure(e).ForEachSumState(f);
    else
        f(e->State);
    if (IsCatchmentKind(e->Kind()))
        f(AsCatchment(e).Production);
}

// Event and yearly sums defer their pH and count repeated additions during the steps; rows and
// rolls read them with both made.
void SettleSums(TElement* e) {
    // The flushes come first, so that CompleteYear and the pH settling below see every deferred
    // addition.
    ForEachSumState(e, [](TState& s) {
        s.FlushYear();
        s.FlushEvent();
    });
    if (IsCatchmentKind(e->Kind()))
        AsCatchment(e).CompleteYear();
    ForEachSumState(e, [](TState& s) {
        s.EventSum.SettlePH();
        s.Year.SettlePH();
    });
}
} // namespace

// Owns a default interpreter and publishes the active one through Scripts, which the elements
// reach during the run.
TSimulation::TSimulation(TCadShape* root, RunOutput& output, RunObserver* observer)
    : root_(root), out_(output), ownInterpreter_(std::make_unique<TbbInterpreter>()),
      interpreter_(ownInterpreter_.get()), observer_(observer) {
    Scripts = interpreter_;
}

// From here on the given interpreter is used for checks and steps; the owned one stays alive but
// idle. The caller keeps the given one alive for the whole run.
void TSimulation::UseInterpreter(TbbInterpreter& interpreter) {
    interpreter_ = &interpreter;
    Scripts = interpreter_;
}

TSimulation::~TSimulation() = default;

// Shared part of Check and Run. Without caller patterns the built-in ones are used, so the pattern
// checks always have a list to test. The || stops early: the rain files are opened only when the
// network check passed. On success the files stay open for the run.
TSimulation::Outcome TSimulation::PrepareAndCheck(DateTime startDate, DateTime startTime,
                                                  DateTime endDate, DateTime endTime) {
    if (!SewagePatterns)
        SewagePatterns = &builtInSewage_;
    if (!InfiltrationPatterns)
        InfiltrationPatterns = &builtInInfiltration_;
    if (!Prepare(startDate, startTime, endDate, endTime))
        return Outcome::InvalidPeriod;
    if (!CheckNetwork() || !OpenRainSeries()) {
        for (TREG* g : Gauges)
            g->File.Close();
        return Outcome::ChecksFailed;
    }
    return Outcome::Finished;
}

// No run follows a plain check, so the files opened by PrepareAndCheck are closed again.
TSimulation::Outcome TSimulation::Check(DateTime startDate, DateTime startTime, DateTime endDate,
                                        DateTime endTime) {
    const Outcome checked = PrepareAndCheck(startDate, startTime, endDate, endTime);
    if (checked == Outcome::Finished)
        for (TREG* g : Gauges)
            g->File.Close();
    return checked;
}

TSimulation::Outcome TSimulation::Run(DateTime startDate, DateTime startTime, DateTime endDate,
                                      DateTime endTime, TElement* animation) {
    // Set before the checks, because BuildStepTable and Finish read it.
    animation_ = animation;
    if (const Outcome checked = PrepareAndCheck(startDate, startTime, endDate, endTime);
        checked != Outcome::Finished) {
        // Prepare has already reported a bad period, so no abort rows are written for it.
        if (checked == Outcome::InvalidPeriod)
            return checked;
        WriteAbortRows();
        if (observer_)
            observer_->Notify(
                "Der Systemaufbau ist fehlerhaft\nDer Simulationslauf wird abgebrochen");
        return Outcome::ChecksFailed;
    }
    // Connectors reset their delay only after ChooseTimeStep has set the step.
    ChooseTimeStep();
    for (TElement* e : Elements)
        if (e->Kind() == ElementKind::Connector)
            static_cast<TCON*>(e)->ResetDelay(*this);

    dischargePoints_.clear();
    naturalCatchments_.clear();
    // One pass over the processing order starts the discharge points, natural catchments and
    // catchments, and writes each element's system description.
    for (TElement* e : Elements) {
        if (e->Kind() == ElementKind::DischargePoint) {
            TEST* point = static_cast<TEST*>(e);
            point->PrepareRun(StepMinutes);
            point->StartRun(*this);
            dischargePoints_.push_back(point);
        }
        if (e->Kind() == ElementKind::NaturalCatchment) {
            auto* n = static_cast<TAEO*>(e);
            n->RunStart(*this);
            for (const std::string& w : n->RunWarnings(*this))
                out_.Message(MessageKind::Warning, e->Name(), w);
            naturalCatchments_.push_back(n);
        }
        if (IsCatchmentKind(e->Kind())) {
            TKEZ& c = AsCatchment(e);
            c.RunStart(*this);
            // A gauge's ConnectedArea becomes the sum of the reduced areas of the non-sanitary
            // catchments linked to it; GrossRain multiplies it by the gauge's total rain depth.
            if (e->Kind() != ElementKind::SanitaryCatchment)
                if (TElement* g = c.SecondLinkElement(); g && g->Kind() == ElementKind::RainGauge)
                    static_cast<TREG*>(g)->ConnectedArea += c.Au();
        }
        out_.SystemDescription(*e);
    }
    // Bound only after the loop above, when every catchment has started and added its area.
    for (TREG* g : Gauges)
        g->BindCatchments();
    BuildStepTable();
    out_.Report("Bilanzierungsbeginn", FormatDateTime(kReportDate, BalanceStart));
    out_.Report("Bilanzierungsende", FormatDateTime(kReportDate, BalanceEnd));
    out_.Report("erstes Intervall", FormatDateTime(kReportDate, FirstInterval));
    for (TREG* g : Gauges)
        out_.Gauge(g->Name(), g->File.StationName(), DateTimeToStr(g->File.SeriesStart()),
                   DateTimeToStr(g->File.SeriesEnd()));

    // The start of the last step taken. It starts at 0, so the first block always sees a new day
    // and computes the climate and the progress.
    int64_t prevMs = 0;
    // The run goes on past the balance end while an event is still open, so that event is recorded
    // complete.
    while (timeMs_ < balanceEndMs_ || EventOpen) {
        // Thirty days past the end the open event is forced shut. It is recorded only if it had
        // wet flow.
        if (timeMs_ >= balanceEndMs_ + kMaxEventOverrunMs) {
            // A store that never drains keeps the event wet forever; close it as it stands.
            EventOpen = false;
            if (EventWet)
                RecordEvent();
            break;
        }
        // Each pass of the outer loop covers twelve blocks of SubSteps steps each. Day changes and
        // abort requests are checked only at block starts; year ends only at block ends.
        for (Block = 1; Block <= 12; ++Block) {
            // A new day starts when the date of the previous step lies before the current date;
            // the tolerance keeps a step that lands exactly on midnight on the new date.
            if (DateOf(FromMilliseconds(prevMs)) < DateOf(Time + kTimeTolerance)) {
                DailyClimate();
                if (observer_) {
                    // Share of the balance days done. For example, Days = 365 and 73 days in gives
                    // 20; at and after the balance end it stays 100.
                    const int percent =
                        timeMs_ < balanceEndMs_
                            ? int(RoundHalfEven(100.0 * (Time - BalanceStart) * Reciprocal(Days)))
                            : 100;
                    observer_->Progress(Time, Steps, percent);
                    if (observer_->AbortRequested())
                        return StopEarly(Outcome::Aborted);
                }
            }
            for (SubStep = 1; SubStep <= SubSteps; ++SubStep) {
                TimeStep();
                // A script that failed or looped endlessly during the step stops the run at once,
                // and the failing element is reported.
                if (interpreter_->RunFailure().element)
                    return StopOnScriptFailure();
                prevMs = timeMs_;
                AdvanceClock();
            }
            // The day of the year drops only when a block crosses New Year, for example from 365
            // to 1, and that closes the year.
            if (DayOfYear(Time) < DayOfYear(FromMilliseconds(prevMs)))
                CloseYear();
        }
    }
    Finish();
    return Outcome::Finished;
}

// Clears the output, sets the period, resets every element and sums up the shapes. It fails only
// when the end is not after the start.
bool TSimulation::Prepare(DateTime startDate, DateTime startTime, DateTime endDate,
                          DateTime endTime) {
    out_.Clear();
    // Whole days of the date plus the hours, minutes and seconds of the time; milliseconds are
    // dropped. For example, day N at 06:30:15 gives N·86400000 + 23415000.
    auto compose = [](DateTime date, DateTime time) {
        const DateTimeParts t = DecodeDateTime(time);
        return DateOf(date) * kMsPerDay + ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL;
    };
    balanceStartMs_ = compose(startDate, startTime);
    balanceEndMs_ = compose(endDate, endTime);
    BalanceStart = FromMilliseconds(balanceStartMs_);
    BalanceEnd = FromMilliseconds(balanceEndMs_);
    if (balanceEndMs_ <= balanceStartMs_) {
        if (observer_)
            observer_->Notify("Simulations-Ende <= Simulationsanfang!");
        out_.Message(MessageKind::Error, "Simulations-Ende <= ", "Simulationsanfang!");
        return false;
    }
    // One full day of warm-up precedes the balance period.
    timeMs_ = (balanceStartMs_ / kMsPerDay - 1) * kMsPerDay;
    Time = FirstInterval = FromMilliseconds(timeMs_);

    order_ = ComputeProcessingOrder(root_);
    Elements = order_.Elements;
    Gauges = order_.Gauges;
    // The step starts at 5 minutes and drops to the smallest MaxStep of the combined and storm
    // catchments; only these add to PavedArea.
    StepMinutes = 5.0;
    PavedArea = 0.0;
    TNET* net = root_ && root_->Element() && root_->Element()->Kind() == ElementKind::SettlementArea
                    ? static_cast<TNET*>(root_->Element())
                    : nullptr;
    // An empty series, used for summarizing when the root shape carries no settlement area.
    static const TSpenden kNoSeries;
    for (TCadShape* s : order_.Shapes) {
        TElement* e = s->Element();
        if (!e)
            continue; // a plain graphic linked into the network
        e->ResetForRun();
        if (e->Kind() == ElementKind::RainGauge)
            static_cast<TREG*>(e)->ConnectedArea = 0.0;
        if (e->Kind() == ElementKind::CombinedCatchment ||
            e->Kind() == ElementKind::StormCatchment) {
            TKEZ& c = AsCatchment(e);
            StepMinutes = std::min(StepMinutes, c.MaxStep());
            PavedArea += c.Au();
        }
        SummarizeShape(*s, net ? net->Spenden : kNoSeries);
    }
    return true;
}

// Binds the interpreter first, so trial script runs see the network. Only fail, or a failing
// script, makes the check fail; notes and warnings are written without stopping the run.
bool TSimulation::CheckNetwork() {
    interpreter_->Bind(this, root_, Elements);
    bool ok = true;
    auto fail = [&](std::string_view subject, std::string_view text) {
        out_.Message(MessageKind::CheckError, subject, text);
        ok = false;
    };
    if (Gauges.empty())
        fail("Das System enthält keinen Regenschreiber", "Abbruch");
    for (TREG* g : Gauges) {
        const std::string path = g->ResolvedFileName(ProjectFolder);
        if (path.empty() || !std::filesystem::is_regular_file(path))
            fail(g->Name(), "Regendatei nicht gefunden: " + path);
    }
    // With fewer than two elements there is nothing beside the settlement area to simulate.
    if (Elements.size() < 2)
        fail("Das System enthält keine Komponenten", "Abbruch");
    if (order_.CycleShape)
        fail(order_.CycleShape->Name, "Netz enthält einen Kreislauf");

    for (TElement* e : Elements) {
        const ElementKind k = e->Kind();
        if (k == ElementKind::SettlementArea)
            continue;
        TCadShape* shape = e->Shape();
        // A shape hanging directly under the root has no follower in the network and gets only a
        // note.
        if (shape->Parent() == root_)
            out_.Message(MessageKind::Note, e->Name(), "Nachfolger undefiniert");
        if (IsCatchmentKind(k)) {
            const TElement* gauge = e->SecondLinkElement();
            if (!gauge || gauge->Kind() != ElementKind::RainGauge)
                fail(e->Name(), "Kein Regenschreiber!");
            if (k != ElementKind::SanitaryCatchment && !shape->GEW())
                out_.Message(MessageKind::CheckWarning, e->Name(), "Keine Gewässerzuordnung");
            // Combined and sanitary catchments need valid indices into both pattern lists; storm
            // catchments need none.
            if (k != ElementKind::StormCatchment) {
                const TKEZ& c = AsCatchment(e);
                if (c.SewagePattern() < 0 || c.SewagePattern() >= SewagePatterns->Count())
                    fail(e->Name(), "SW-Ganglinie fehlt!");
                if (c.InfiltrationPattern() < 0 ||
                    c.InfiltrationPattern() >= InfiltrationPatterns->Count())
                    fail(e->Name(), "FW-Ganglinie fehlt!");
            }
        }
        // Only a discharge point with a basin has an overflow to send on.
        const TEST* point =
            k == ElementKind::DischargePoint ? static_cast<const TEST*>(e) : nullptr;
        // Plain overflows are exempt from the BÜ warning.
        if (HasOverflowOutputs(k) && k != ElementKind::Overflow && !shape->GEW())
            out_.Message(MessageKind::CheckWarning, e->Name(), "BÜ undefiniert");
        if ((HasOverflowOutputs(k) || (point && point->Throttled)) && !shape->KUE())
            out_.Message(MessageKind::CheckWarning, e->Name(), "KÜ undefiniert");
        if (point && point->FloodAboveBankFull())
            out_.Message(MessageKind::CheckWarning, e->Name(), TEST::kFloodAboveBankFull);
        // Each structure starts the run with no settled AFS.
        if (IsStructureKind(k))
            AsStructure(e).SettledAFS = 0.0;
        if (e->ScriptActive && !CheckScript(*e))
            ok = false;
    }
    // A period shorter than 365.25 days only warns, because Finish scales the totals by
    // yearFactor.
    if (balanceEndMs_ - balanceStartMs_ < int64_t(365.25 * kMsPerDay))
        out_.Message(MessageKind::CheckWarning, "Simulationsdauer < 1 Jahr",
                     "Ergebnisse werden hochgerechnet");
    return ok;
}

// Prepares the element's script and, if that works, runs it once as a trial; an invalid script, a
// failed run or an endless one each gives its own message.
bool TSimulation::CheckScript(TElement& e) {
    std::vector<std::string> errors;
    const TbbInterpreter::Preparation prepared =
        interpreter_->PrepareScript(e.Script, e.PreparedScript, errors);
    std::string_view failure;
    if (prepared == TbbInterpreter::Preparation::Invalid) {
        failure = script_text::kScriptInvalid;
    } else if (prepared == TbbInterpreter::Preparation::Failed) {
        failure = script_text::kScriptFailed;
    } else {
        const TbbInterpreter::Outcome trial = interpreter_->DoScript(e, e.PreparedScript);
        if (trial == TbbInterpreter::Outcome::Failed)
            failure = script_text::kScriptFailed;
        else if (trial == TbbInterpreter::Outcome::Endless)
            failure = script_text::kScriptEndless;
    }
    // Whatever the trial run left, a structure starts the run with QDRun equal to its QD; this
    // happens before the outcome decides the return value.
    if (IsStructureKind(e.Kind()))
        AsStructure(&e).QDRun = AsStructure(&e).QD;
    if (failure.empty())
        return true;
    out_.Message(MessageKind::CheckError, e.Name(), failure);
    return false;
}

// Called when the interpreter records a failure during a step. It reports the element, tells the
// observer, and ends the run through StopEarly.
TSimulation::Outcome TSimulation::StopOnScriptFailure() {
    const TbbInterpreter::Failure& f = interpreter_->RunFailure();
    const std::string_view text = f.outcome == TbbInterpreter::Outcome::Endless
                                      ? script_text::kScriptEndless
                                      : script_text::kScriptFailed;
    out_.Message(MessageKind::CheckError, f.element->Name(), text);
    if (observer_)
        observer_->Notify(f.element->Name() + "\n" + std::string(text));
    return StopEarly(Outcome::ScriptFailed);
}

// The common end of aborted runs. Sums are settled but not rolled, rain files are closed, and
// Recording is cleared for anything that reads the elements afterwards.
TSimulation::Outcome TSimulation::StopEarly(Outcome outcome) {
    // What the elements hold stays readable as the steps left it.
    EndSteps();
    for (TElement* e : Elements)
        SettleSums(e);
    for (TREG* g : Gauges)
        g->File.Close();
    WriteAbortRows();
    Recording = false;
    return outcome;
}

bool TSimulation::OpenRainSeries() {
    bool ok = true;
    // Every gauge is tried, even after one fails, so that all faulty files are reported. The width
    // checks below run only when all files opened.
    for (TREG* g : Gauges) {
        std::vector<std::string> warnings;
        std::string error;
        if (!g->File.OpenForRun(g->ResolvedFileName(ProjectFolder), BalanceStart, BalanceEnd,
                                FirstInterval, warnings, error)) {
            out_.Message(MessageKind::CheckError, g->Name(), "Regendatei fehlerhaft");
            if (observer_)
                observer_->Notify(error);
            ok = false;
            continue;
        }
        for (const std::string& w : warnings) {
            out_.Message(MessageKind::Warning, g->Name(), w);
            if (observer_)
                observer_->Notify(g->Name() + "\n" + w);
        }
    }
    if (!ok)
        return false;
    // Only five- and one-minute slots fit the block counter; gauges of different widths would
    // read one series at the other's pace.
    for (TREG* g : Gauges) {
        const int width = g->File.Interval();
        if (width != 5 && width != 1) {
            out_.Message(MessageKind::CheckError, g->Name(), "Intervallbreite nicht 1 oder 5 min");
            ok = false;
        } else if (width != Gauges.front()->File.Interval()) {
            out_.Message(MessageKind::CheckError, g->Name(), "abweichende Intervallbreite");
            ok = false;
        }
    }
    return ok;
}

// Picks the largest step 5/i, for i from 1 to 20, that is at most StepMinutes, divides 5 minutes
// exactly and is a whole number of quarter minutes. For example, StepMinutes 2 skips 5, 2.5 and
// 1.67 and takes 1.25. If none fits, it stays 0.25.
void TSimulation::ChooseTimeStep() {
    double a = 0.25;
    for (int i = 1; i <= 20; ++i) {
        const double candidate = 5.0 / i;
        const double quarters = candidate / 0.25;
        if (candidate <= StepMinutes && 5.0 - i * candidate == 0.0 &&
            quarters == std::floor(quarters)) {
            a = candidate;
            break;
        }
    }
    // No step may exceed a gauge's interval; for example, 1-minute gauges turn 1.25 into 1.
    for (TREG* g : Gauges)
        a = std::min(a, double(g->File.Interval()));
    SetStep(a);
    StartTicks = TicksNow();
    const int lastWidth = Gauges.empty() ? 5 : Gauges.back()->File.Interval();
    // With 5-minute files a block is one rain slot of 5/a steps, for example 4 steps of 1.25 min;
    // with 1-minute files each block is one step.
    SubSteps = lastWidth == 1 ? 1 : int(RoundHalfEven(5.0 * Reciprocal(a)));
    // Whole days of the balance period; a remaining part of a day is dropped.
    Days = int((balanceEndMs_ - balanceStartMs_) / kMsPerDay);
    Steps = 0;
    WetFlag = RainFlag = EventOpen = EventWet = EventOverflow = Recording = false;
    // The first day's climate is ready before the first step.
    DailyClimate();
}

// Air temperature is lowest on day 20: c = 1 gives 8.2 − 8.7 = −0.5 °C, and the water 0.75·(−0.5)
// + 5 = 4.625 °C. Half a year later c ≈ −1 gives about 16.9 °C.
void TSimulation::DailyClimate() {
    const int day = DayOfYear(Time);
    const double c = std::cos((day - kColdestDay) * 2.0 * std::numbers::pi / kDaysPerYear);
    AirTemp = kMeanAirTemp - kAirTempAmplitude * c;
    WaterTempDay = kWaterPerAirTemp * AirTemp + kWaterTempOffset;
    PETDay = PotentialEvaporation(day, AirTemp, kLatitude);
    // Forces StepClimate to recompute at the next step with the new daily values.
    lastClimateHour_ = -1;
}

void TSimulation::StepClimate() {
    // Depends on the hour only: recomputed when the hour changes.
    const int hour = int((timeMs_ % kMsPerDay) / kMsPerHour);
    if (hour == lastClimateHour_)
        return;
    lastClimateHour_ = hour;
    const double twoPi = 2.0 * std::numbers::pi;
    AirTempStep = AirTemp;
    // Coolest at 05:00, with a factor of 1 − 0.13 = 0.87, and warmest twelve hours later at 1.13.
    WaterTemp = WaterTempDay *
                (1.0 - kWaterTempSwing * std::cos((hour - kWaterTempLeastHour) * twoPi / 24.0));
    // The daily value is shaped over the hours, divided into a per-minute rate and scaled to the
    // step; for example, at the hour of mean swing a 5-minute step gets PETDay/288.
    PETStep = PETDay *
              (1.0 - kEvaporationSwing * std::cos((hour - kEvaporationLeastHour) * twoPi / 24.0)) /
              24.0 / 60.0 * StepMinutes;
    const TElement* root = root_->Element();
    // The oxygen saturation uses the settlement area's elevation, or sea level when the root
    // carries none.
    const double elevation = root && root->Kind() == ElementKind::SettlementArea
                                 ? static_cast<const TNET*>(root)->Elevation
                                 : 0.0;
    O2Sat = O2Saturation(WaterTemp, elevation);
    PKa = PKaNH4(WaterTemp);
}

// StepKind comes from the exact typeid in BuildStepTable, so the static casts and qualified calls
// skip virtual dispatch. CompleteGather runs before overflows, stores, connectors and plants, but
// not before catchments, measures or the root.
[[gnu::always_inline]] inline void TSimulation::StepElement(const StepEntry& s) {
    TElement* e = s.element;
    // Qualified calls: the table holds these kinds only for exactly these classes.
    switch (s.kind) {
    case StepKind::Catchment:
        static_cast<TKEZ*>(e)->StepInRun(*this);
        break;
    case StepKind::Overflow:
        e->CompleteGather();
        static_cast<TRU*>(e)->TRU::Step(*this);
        break;
    case StepKind::Store:
        e->CompleteGather();
        static_cast<TBauwerk*>(e)->StructureStep(*this);
        break;
    case StepKind::Measure:
        static_cast<TOMA*>(e)->TOMA::Step(*this);
        break;
    case StepKind::Connector:
        e->CompleteGather();
        static_cast<TCON*>(e)->TCON::Step(*this);
        break;
    case StepKind::Plant:
        e->CompleteGather();
        static_cast<TKLG*>(e)->TKLG::Step(*this);
        break;
    case StepKind::Root:
        static_cast<TNET*>(e)->TNET::Step(*this);
        break;
    case StepKind::Virtual:
        e->Step(*this);
        break;
    }
}

// Built for AVX2 as well: the end of the step clears whole vectors.
QUELMO_STEP_CLONES void TSimulation::TimeStep() {
    ++Steps;
    WetFlag = false;
    RainFlag = false;
    // The balance period is half-open: a step belongs to it when it starts inside it.
    Recording = IsMainRun && timeMs_ >= balanceStartMs_ && timeMs_ < balanceEndMs_;
    // The start content is taken once, at the first recorded step, before that step changes
    // anything.
    if (Recording && !startContentTaken_) {
        startContent_ = MeasureContent();
        startContentTaken_ = true;
    }
    // The end content is taken at the first step at or after the balance end, before that step
    // runs.
    if (!Recording && timeMs_ >= balanceEndMs_ && !endContentTaken_) {
        endContent_ = MeasureContent();
        endContentTaken_ = true;
    }
    if (Recording) {
        yearHasRecords_ = true;
        lastRecordedMs_ = timeMs_;
    }
    StepClimate();
    // Gauges step before all elements; RainFlag, cleared above, is read right after them.
    for (TREG* g : Gauges) {
        g->StepRain(*this);
        if (g == animation_)
            AnimationRow(*g);
    }
    if (RainFlag && !EventOpen) {
        // An event opens in this step: what the structures gathered outside events, and any
        // overflow before it, belong to no event.
        for (TElement* e : Elements)
            if (HasOverflowOutputs(e->Kind()))
                AsStructure(e).ClearEventSums();
        EventOverflow = false;
    }
    // Sums gather event values during an open event and from the step that opens one.
    EventSumsGather = EventOpen || RainFlag;
    // Before the points step: storm water that returns six hours after an event opens another.
    if (!dischargePoints_.empty())
        CloseRiverEvents(false);
    // Two loops, so that runs without an animated element skip the comparison in every step.
    if (animatesElement_) {
        for (const StepEntry& s : steps_) {
            StepElement(s);
            if (s.element == animation_)
                AnimationRow(*s.element);
        }
    } else {
        for (const StepEntry& s : steps_)
            StepElement(s);
    }
    // The event state is updated after all elements stepped, so WetFlag covers the whole step.
    EventLogic();
    // The catchments' event bookkeeping changes only in the step an event opens: their list
    // never outgrows the recorded events by more than the open one.
    const bool eventOpened = EventOpen && EventStart == Time;
    // Catchments get AfterStep before FinishStepInRun, and only in the step that opened the event.
    if (eventOpened)
        for (TKEZ* c : catchmentEnds_)
            c->AfterStep(*this);
    for (TKEZ* c : catchmentEnds_)
        c->FinishStepInRun();
    // The qualified call skips virtual dispatch; only exact types from the step table are in this
    // list.
    for (TElement* e : plainEnds_)
        e->TElement::FinishStep();
    for (TElement* e : virtualEnds_) {
        if (eventOpened && IsCatchmentKind(e->Kind()))
            static_cast<TKEZ*>(e)->AfterStep(*this);
        e->FinishStep();
    }
    if (eventOpened)
        for (TAEO* n : naturalCatchments_)
            n->AfterStep(*this);
}

// Sorts the elements into step kinds by exact type, so derived classes fall back to the virtual
// Step. It also fills the lists used at the end of each step, keeping the processing order.
void TSimulation::BuildStepTable() {
    steps_.clear();
    catchmentEnds_.clear();
    plainEnds_.clear();
    virtualEnds_.clear();
    // With a script in the run every step vector may be read before its element stepped; only
    // runs without one let the structures keep their gathered inflow.
    bool scripts = false;
    for (const TElement* e : Elements)
        if (e->ScriptActive && !e->PreparedScript.empty())
            scripts = true;
    const bool keepInflow = keepGatheredInflow_ && !scripts;
    CountRepeats = countRepeats_;
    for (TElement* e : Elements) {
        const std::type_info& type = typeid(*e);
        StepKind kind = StepKind::Virtual;
        if (type == typeid(TKEM) || type == typeid(TKES) || type == typeid(TKER)) {
            kind = StepKind::Catchment;
            // A catchment whose shape nothing links into has yearly sums that follow its
            // production.
            static_cast<TKEZ*>(e)->SetYearFollowsProduction(e->Shape()->LinkedFrom().empty());
        } else if (type == typeid(TRU))
            kind = StepKind::Overflow;
        else if (type == typeid(TRUB) || type == typeid(TRKB))
            kind = StepKind::Store;
        else if (type == typeid(TOMA))
            kind = StepKind::Measure;
        else if (type == typeid(TCON))
            kind = StepKind::Connector;
        else if (type == typeid(TKLG))
            kind = StepKind::Plant;
        else if (type == typeid(TNET))
            kind = StepKind::Root;
        // Overflows, tanks and plants read their step vector without writing it and step after
        // all that hands water to them; a connector's last inflow waits in its delay line.
        e->KeepGatheredInflow(keepInflow &&
                              (kind == StepKind::Overflow || kind == StepKind::Store ||
                               kind == StepKind::Plant || kind == StepKind::Connector));
        // steps_ keeps the processing order of Elements, so each element steps after those that
        // feed it.
        steps_.push_back({e, kind});
        if (kind == StepKind::Catchment)
            catchmentEnds_.push_back(static_cast<TKEZ*>(e));
        else if (kind == StepKind::Virtual)
            virtualEnds_.push_back(e);
        else
            plainEnds_.push_back(e);
    }
    // Only an animation element that belongs to this network writes rows during the steps.
    animatesElement_ =
        animation_ && std::find(Elements.begin(), Elements.end(), animation_) != Elements.end();
}

// Rain opens an event. Wet flow marks it wet and moves LastWet. The event closes at the first dry
// step more than six hours after LastRain; for example, with last rain at 10:00 and 5-minute steps
// it closes at 16:05.
void TSimulation::EventLogic() {
    if (RainFlag && !EventOpen) {
        EventStart = Time;
        EventOpen = true;
    }
    // Only wet flow inside an open event counts for it, so an event never ends before it begins.
    if (WetFlag && EventOpen) {
        EventWet = true;
        LastWet = Time;
    }
    if (!RainFlag && EventOpen && !WetFlag && timeMs_ - ToMilliseconds(LastRain) > kEventGapMs) {
        EventOpen = false;
        // Events that never had wet flow are dropped without a record.
        if (EventWet)
            RecordEvent();
        EventOverflow = false;
        EventWet = false;
    }
}

// Duration runs from the start to the last wet step in hours; for example, 10:00 to 14:30 gives
// 4.5.
void TSimulation::RecordEvent() {
    TEreignis event;
    event.Start = EventStart;
    event.End = LastWet;
    event.Overflow = EventOverflow;
    event.Duration = double(ToMilliseconds(LastWet) - ToMilliseconds(EventStart)) / kMsPerHour;
    Events.push_back(event);
    RecordedEvents = int(Events.size());
    out_.Event(RecordedEvents, event.Start, event.End, FormatFloat("###,##0.00", event.Duration),
               event.Overflow);
    // Sums are settled before the rows, so every event row sees its complete values.
    for (TElement* e : Elements)
        SettleSums(e);
    for (TElement* e : Elements) {
        const ElementKind k = e->Kind();
        if (k == ElementKind::DischargePoint) {
            out_.StructureEvent(*e, RecordedEvents, event);
        } else if (HasOverflowOutputs(k)) {
            TBauwerk& b = AsStructure(e);
            // Only structures whose throttle ran during the event get an event row. Stat5 counts
            // those events whose KÜ and BÜ volume exceeded kOverflowEventVolume.
            if (b.Throttle.EventSum.Duration > 0.0) {
                out_.StructureEvent(*e, RecordedEvents, event);
                if (b.KUEOut.State.EventSum.Q + b.BUEOut.State.EventSum.Q > kOverflowEventVolume)
                    b.State.Year.Stat5 += 1.0;
            }
        }
        // Event sums are cleared for the next event, whether or not a row was written.
        if (IsStructureKind(k))
            AsStructure(e).ClearEventSums();
    }
}

// Settles and writes the yearly rows when the year had recorded steps. It then rolls every yearly
// sum into the totals and clears the year and the event, records or not.
void TSimulation::CloseYear() {
    for (TElement* e : Elements)
        SettleSums(e);
    if (yearHasRecords_) {
        // Overflow and rain-water figures of the structures reach the plants (and every element)
        // on their way to the root.
        for (TElement* e : Elements) {
            const ElementKind k = e->Kind();
            if (!IsStorageStructureKind(k) && k != ElementKind::Measure)
                continue;
            const TBauwerk& b = AsStructure(e);
            const double overflow = b.KUEOut.State.Year.Q + b.BUEOut.State.Year.Q;
            const TFrachten& y = b.State.Year;
            const double rain = y.Q - y.SewageVolume - y.InfiltrationVolume;
            int guard = 0;
            // The guard stops the follower walk after as many steps as there are elements; the
            // settlement area ends it too.
            for (TElement* d = e->Follower(); d && guard < int(Elements.size());
                 d = d->Follower(), ++guard) {
                const bool plant = d->Kind() == ElementKind::TreatmentPlant;
                // Plants downstream add the overflow to Stat2. Rain water reaches Stat3 of every
                // follower of a storage structure, but only of the plants below a measure.
                if (plant)
                    d->State.Year.Stat2 += overflow;
                if (plant || k != ElementKind::Measure)
                    d->State.Year.Stat3 += rain;
                if (d->Kind() == ElementKind::SettlementArea)
                    break;
            }
        }
        // The label is the year of the last recorded step, so a year closed after the balance end
        // keeps its own number.
        const std::string label =
            std::to_string(DecodeDateTime(FromMilliseconds(lastRecordedMs_)).year);
        for (TElement* e : Elements) {
            out_.YearRows(*e, label);
            SystemAccumulators.AddYear(*e);
        }
        for (TREG* g : Gauges)
            out_.YearRows(*g, label);
    }
    // Discharge points close their yearly extremes even in years without records.
    for (TEST* p : dischargePoints_)
        p->CloseExtremesYear();
    auto roll = [](TState& s) {
        s.Year.AccumulateInto(s.Total);
        s.Year.Clear();
        s.ClearEvent();
    };
    for (TElement* e : Elements) {
        ForEachSumState(e, roll);
        if (IsStructureKind(e->Kind()))
            AsStructure(e).Storage.Year.Clear();
    }
    for (TREG* g : Gauges)
        roll(g->State);
    yearHasRecords_ = false;
}

// Snapshot of the rain water held in the network: depression content, converted from mm·ha to
// cubic metres, and the storm volume held in catchment cascades, discharge points, structures and
// connector delays.
TSimulation::Content TSimulation::MeasureContent() const {
    Content c;
    for (TElement* e : Elements) {
        const ElementKind k = e->Kind();
        if (k == ElementKind::CombinedCatchment || k == ElementKind::StormCatchment) {
            const TKEZ& kez = AsCatchment(e);
            c.depressions += kCubicMetresPerMmHa * kez.DepressionContent();
            c.storage += kez.CascadeContent();
        } else if (k == ElementKind::DischargePoint) {
            c.storage += static_cast<const TEST*>(e)->StoredStormVolume();
        } else if (IsStructureKind(k)) {
            c.storage += AsStructure(e).Storage.Current.StormVolume;
        } else if (k == ElementKind::Connector) {
            c.storage += static_cast<const TCON*>(e)->DelayedStormVolume();
        }
    }
    return c;
}

// Sums area times total rain depth times the mm·ha-to-cubic-metre factor over all gauges.
double TSimulation::GrossRain() const {
    double p = 0.0;
    for (const TREG* g : Gauges)
        p += g->ConnectedArea * g->State.Total.Q * kCubicMetresPerMmHa;
    return p;
}

// Ends the stepping phase of each element in step-table order; catchments also finish their run.
void TSimulation::EndSteps() {
    // Whatever steps elements after the run reads its yearly sums as it goes.
    CountRepeats = false;
    for (const StepEntry& s : steps_) {
        if (s.kind == StepKind::Catchment)
            static_cast<TKEZ*>(s.element)->FinishRun();
        s.element->EndGather();
    }
}

// With all set, every open receiving-water event is written; otherwise only those that are due at
// the current time.
void TSimulation::CloseRiverEvents(bool all) {
    for (TEST* p : dischargePoints_)
        if (p->RiverEvent && (all || p->RiverEventDue(Time))) {
            out_.ReceivingWaterEvent(*p, RecordedEvents);
            p->RiverEvent.reset();
        }
}

// The order matters: the end content must exist before the rests are derived, and CloseYear writes
// the last, partial year before the total rows.
void TSimulation::Finish() {
    EndSteps();
    Recording = false;
    // An event still running when the run ends is written as it stands.
    CloseRiverEvents(true);
    if (!endContentTaken_) {
        endContent_ = MeasureContent();
        endContentTaken_ = true;
    }
    if (!startContentTaken_)
        startContent_ = endContent_; // no step started inside the period
    LastRainLine = 0.0;
    for (TREG* g : Gauges) {
        LastRainLine = std::max(LastRainLine, g->File.LineTime());
        if (g->File.BadLineCount() > 0)
            out_.Message(MessageKind::Warning, g->Name(),
                         std::to_string(g->File.BadLineCount()) + " Zeilen nicht lesbar");
        g->File.Close();
    }
    // The rests are what the network held at the end beyond what it held at the start.
    RestDepressions = endContent_.depressions - startContent_.depressions;
    RestStorage = endContent_.storage - startContent_.storage;
    CloseYear();
    // Totals are scaled to years; for example, 730 days gives 2.0. A period under one day counts
    // as one day.
    const double yearFactor = Days == 0 ? 1.0 / 365.0 : Days / 365.0;
    for (TElement* e : Elements)
        out_.TotalRows(*e, yearFactor);
    for (TREG* g : Gauges)
        out_.TotalRows(*g, yearFactor);
    out_.SystemRows(SystemAccumulators, PavedArea, yearFactor);
    // Storm volume sent through a KÜ or BÜ that has no target shape leaves the network and counts
    // as transferred out.
    ExternalTransfer = 0.0;
    for (TElement* e : Elements)
        if (HasOverflowOutputs(e->Kind())) {
            const TBauwerk& b = AsStructure(e);
            if (!b.Shape()->KUE())
                ExternalTransfer += b.KUEOut.State.Total.StormVolume;
            if (!b.Shape()->GEW())
                ExternalTransfer += b.BUEOut.State.Total.StormVolume;
        }
    WriteBalance();
    if (!dischargePoints_.empty()) {
        out_.Report("");
        const std::vector<TElement*> points(dischargePoints_.begin(), dischargePoints_.end());
        out_.EvaluateDischargePoints(points, BalanceStart, BalanceEnd);
    }
    if (animation_) {
        out_.Report("");
        out_.Report(animation_->Name(), animation_->TypeCode(), "Animationsobjekt");
    }
    if (observer_) {
        observer_->Progress(Time, Steps, 100);
        observer_->Notify("Simulation abgeschlossen");
    }
}

// Writes the run facts and the rain-water balance. Gross rain minus the sum of paved runoff,
// evaporation, rests and external transfer is shown as the volume error, together with the A128
// CSB overflow load.
void TSimulation::WriteBalance() {
    const double p = GrossRain();
    const TElement* root = root_->Element();
    // Natural runoff never carries StormVolume; QR shows it with the paved runoff so that the
    // row after it takes it off again.
    const double natural = root->State.Total.NaturalRunoff;
    const double qr = root->State.Total.StormVolume + natural;
    double losses = 0.0;
    double csb = 0.0;
    for (TElement* e : Elements) {
        if (IsCatchmentKind(e->Kind()))
            losses += kCubicMetresPerMmHa * AsCatchment(e).Production.Total.Stat2;
        if (IsStorageStructureKind(e->Kind())) {
            const TBauwerk& b = AsStructure(e);
            csb += b.KUEOut.State.Total.CSB + b.BUEOut.State.Total.CSB;
        }
    }
    // Losses hold everything that entered wetting and depression storage; what of it is still
    // there at the end is shown apart, so each term counts rain water once.
    const double evaporated = losses - RestDepressions;
    // Equal to the root's storm volume.
    const double paved = qr - natural;
    const double load = paved + evaporated + RestDepressions + RestStorage + ExternalTransfer;
    const double yearFactor = Days == 0 ? 1.0 / 365.0 : Days / 365.0;
    // Whole seconds since ChooseTimeStep started the run.
    const int64_t seconds = (TicksNow() - StartTicks) / 1000;

    out_.Report("Bilanzierungsdauer", std::to_string(Days) + " Tage");
    out_.Report("letzte Regenstunde", FormatDateTime(kReportDate, LastRainLine));
    out_.Report("letztes Intervall", FormatDateTime(kReportDate, Time));
    out_.Report("Zeitschrittweite dt", FormatGeneral(StepMinutes) + " min");
    out_.Report("Zeitschritte", std::to_string(Steps));
    out_.Report("Rechenzeit", std::to_string(seconds) + " sec");
    out_.Report(" ");
    out_.Report(kBalanceTitle);
    out_.Report("Regenwasserabfluss QR", Cbm(qr));
    out_.Report("- Abfluss natürlicher Flächen", Cbm(natural));
    out_.Report("= QR befestigter Flächen", Cbm(paved), Percent(paved, p));
    out_.Report("+ Verdunstung und Versickerung", Cbm(evaporated), Percent(evaporated, p));
    out_.Report("+ Restinhalt Mulden", Cbm(RestDepressions), Percent(RestDepressions, p));
    out_.Report("+ Restinhalt Speicher", Cbm(RestStorage), Percent(RestStorage, p));
    out_.Report("+ Überleitung extern", Cbm(ExternalTransfer), Percent(ExternalTransfer, p));
    out_.Report("= Niederschlagsbelastung", Cbm(load), Percent(load, p));
    out_.Report("Brutto-Niederschlag", Cbm(p), Percent(p, p));
    out_.Report("Volumenfehler/Systeminhalt", Cbm(p - load), Percent(p - load, p));
    out_.Report("");
    // The summed CSB is divided by 1000 for the kg figure; the mean also divides by yearFactor.
    out_.Report("gesamte CSB-Entlastungsfracht",
                std::to_string(RoundHalfEven(csb / 1000.0)) + "   kg", "(A128)");
    out_.Report("mittlere CSB Entlastungsfracht",
                std::to_string(RoundHalfEven(csb / 1000.0 / yearFactor)) + " kg/a", "(A128)");
}

// Closes the report of a run that did not finish, with an abort line.
void TSimulation::WriteAbortRows() {
    out_.Report("");
    out_.Report("Abbruch!", "Simulation abgebrochen");
}

// One animation row for the element at the current time. Volumes are divided by StepVolume; a
// gauge's rain is divided by StepMinutes.
void TSimulation::AnimationRow(const TElement& e) {
    const double perStep = Reciprocal(StepVolume);
    const ElementKind k = e.Kind();
    if (k == ElementKind::RainGauge) {
        out_.Animation(Time, e.State.Current.Q / StepMinutes, e.State.Current.BSB5 / StepMinutes);
    } else if (k == ElementKind::DischargePoint) {
        const auto& p = static_cast<const TEST&>(e);
        out_.Animation(Time, p.State.Current.Q * perStep, p.Throttle.Current.Q * perStep,
                       p.BUEOut.State.Current.Q * perStep,
                       p.HQ1Rest() + p.DischargeVolume * perStep, p.Storage.Current.Q);
    } else if (IsStructureKind(k)) {
        const auto& b = static_cast<const TBauwerk&>(e);
        out_.Animation(Time, b.State.Current.Q * perStep, b.Throttle.Current.Q * perStep,
                       b.BUEOut.State.Current.Q * perStep, b.KUEOut.State.Current.Q * perStep,
                       b.Storage.Current.Q);
    } else {
        out_.Animation(Time, e.State.Current.Q * perStep, e.State.Current.DryPart() * perStep);
    }
}

void TSimulation::AdvanceClock() {
    // An integer millisecond clock keeps every step on its grid over decades.
    timeMs_ += int64_t(StepSeconds) * 1000;
    Time = FromMilliseconds(timeMs_);
}

} // namespace quelmo
