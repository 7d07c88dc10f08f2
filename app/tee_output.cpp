/*
 * Forwards each RunOutput call unchanged to two outputs, always first and then second, so both
 * receive the same rows in the same order. Nothing is buffered or copied here: string views, date
 * values, element references and spans pass straight through. Each target therefore sees them only
 * for the duration of its call and must copy anything it wants to keep.
 */
#include "app/tee_output.h"

namespace quelmo {

// Both outputs are cleared together, so neither keeps rows from an earlier run while the other
// starts empty.
void TeeOutput::Clear() {
    first_.Clear();
    second_.Clear();
}
// Kind, subject and text reach both outputs unchanged, so each can sort or filter messages on its
// own.
void TeeOutput::Message(MessageKind kind, std::string_view subject, std::string_view text) {
    first_.Message(kind, subject, text);
    second_.Message(kind, subject, text);
}
void TeeOutput::Report(std::string_view s1, std::string_view s2, std::string_view s3) {
    first_.Report(s1, s2, s3);
    second_.Report(s1, s2, s3);
}
void TeeOutput::Gauge(std::string_view element, std::string_view station,
                      std::string_view seriesStart, std::string_view seriesEnd) {
    first_.Gauge(element, station, seriesStart, seriesEnd);
    second_.Gauge(element, station, seriesStart, seriesEnd);
}
// Number, bounds and overflow flag reach both identically, so the two event lists line up by event
// number.
void TeeOutput::Event(int number, DateTime begin, DateTime end, std::string_view duration,
                      bool overflow) {
    first_.Event(number, begin, end, duration, overflow);
    second_.Event(number, begin, end, duration, overflow);
}
void TeeOutput::Animation(DateTime time, double q, double p1, double p2, double p3, double p4,
                          double p5) {
    first_.Animation(time, q, p1, p2, p3, p4, p5);
    second_.Animation(time, q, p1, p2, p3, p4, p5);
}
void TeeOutput::SystemDescription(const TElement& element) {
    first_.SystemDescription(element);
    second_.SystemDescription(element);
}
// The event number and event go to both, so per-structure event rows in both outputs match.
void TeeOutput::StructureEvent(const TElement& element, int eventNumber, const TEreignis& event) {
    first_.StructureEvent(element, eventNumber, event);
    second_.StructureEvent(element, eventNumber, event);
}
void TeeOutput::YearRows(const TElement& element, std::string_view label) {
    first_.YearRows(element, label);
    second_.YearRows(element, label);
}
// The same year factor goes to both, so totals scaled per year agree between console and tables.
void TeeOutput::TotalRows(const TElement& element, double yearFactor) {
    first_.TotalRows(element, yearFactor);
    second_.TotalRows(element, yearFactor);
}
void TeeOutput::SystemRows(const TSystemSums& sums, double pavedArea, double yearFactor) {
    first_.SystemRows(sums, pavedArea, yearFactor);
    second_.SystemRows(sums, pavedArea, yearFactor);
}
void TeeOutput::ReceivingWaterEvent(const TElement& dischargePoint, int eventNumber) {
    first_.ReceivingWaterEvent(dischargePoint, eventNumber);
    second_.ReceivingWaterEvent(dischargePoint, eventNumber);
}
// Both see the same discharge point pointers and the same balance period, so their evaluations
// cover the same span.
void TeeOutput::EvaluateDischargePoints(std::span<TElement* const> points, DateTime balanceStart,
                                        DateTime balanceEnd) {
    first_.EvaluateDischargePoints(points, balanceStart, balanceEnd);
    second_.EvaluateDischargePoints(points, balanceStart, balanceEnd);
}

} // namespace quelmo
