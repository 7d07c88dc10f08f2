#pragma once

#include "core/date_time.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace quelmo {

class TElement;
struct TEreignis;
struct TSystemSums;

// The kinds of the message rows ("CDSFehler"). Errors of the pre-run checks stop the run; the
// plain "Fehler" is the empty period, the plain "Warnung" what the run adjusts on its own.
enum class MessageKind { CheckError, CheckWarning, Note, Warning, Error };

inline constexpr std::array<std::string_view, 5> kMessageKindTexts = {
    "Fehler!", "Warnung!", "Hinweis", "Warnung", "Fehler"};

constexpr std::string_view MessageKindText(MessageKind kind) {
    return kMessageKindTexts[std::size_t(kind)];
}
constexpr bool IsErrorKind(MessageKind kind) {
    return kind == MessageKind::CheckError || kind == MessageKind::Error;
}

// Where a run writes its rows. The result tables implement it; tests record the calls.
class RunOutput {
public:
    virtual ~RunOutput() = default;

    virtual void Clear() {}
    // "CDSFehler": kind, subject, text.
    virtual void Message(MessageKind kind, std::string_view subject, std::string_view text) = 0;
    // "CDSReport": label, value, remark.
    virtual void Report(std::string_view s1, std::string_view s2 = {},
                        std::string_view s3 = {}) = 0;
    // "CDSREG1".
    virtual void Gauge(std::string_view element, std::string_view station,
                       std::string_view seriesStart, std::string_view seriesEnd) = 0;
    // "CDSEreignisse".
    virtual void Event(int number, DateTime begin, DateTime end, std::string_view duration,
                       bool overflow) = 0;
    // "CDSAnimation": one row per step of the animation element.
    virtual void Animation(DateTime time, double q, double p1, double p2 = 0.0, double p3 = 0.0,
                           double p4 = 0.0, double p5 = 0.0) = 0;

    // Per-element rows of the result tables.
    virtual void SystemDescription(const TElement&) {}
    virtual void StructureEvent(const TElement&, int /*eventNumber*/, const TEreignis&) {}
    virtual void YearRows(const TElement&, std::string_view /*label*/) {}
    virtual void TotalRows(const TElement&, double /*yearFactor*/) {}
    // The whole-system rows at the end of a run, from the run's system sums; pavedArea is the
    // paved area of the combined and storm catchments (ha).
    virtual void SystemRows(const TSystemSums&, double /*pavedArea*/, double /*yearFactor*/) {}
    // "CDSESTEreignisse": the receiving-water event a discharge point is done with;
    // eventNumber is the number of system events recorded so far.
    virtual void ReceivingWaterEvent(const TElement& /*dischargePoint*/, int /*eventNumber*/) {}
    // The evaluation of the discharge points against the river's requirements at the end of a
    // completed run, in element order.
    virtual void EvaluateDischargePoints(std::span<TElement* const> /*points*/,
                                         DateTime /*balanceStart*/, DateTime /*balanceEnd*/) {}
};

// The window's view of a running simulation: once per simulated day, and the final message.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void Progress(DateTime /*time*/, long long /*steps*/, int /*percent*/) {}
    virtual bool AbortRequested() { return false; }
    virtual void Notify(std::string_view /*message*/) {}
};

} // namespace quelmo
