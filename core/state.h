#pragma once

#include <cstdint>

#include "core/load_vector.h"

namespace quelmo {

// The four vectors of an element (running step, event, year, total) and a carried scalar.
struct TState {
    TFrachten Current;
    TFrachten EventSum;
    // Holds the additions counted by AddToYear only once FlushYear made them.
    TFrachten Year;
    TFrachten Total;
    double Carry = 0.0;

    // Adds a step's vector to the year. `same`: the vector holds the bits it held in the last
    // step. Such a repetition is only counted (a dry step repeats the last one for most
    // elements), and the counted additions are made later at once, in order, which gives the
    // same bits for much less work. A step that adds nothing for a reason of the vector's own
    // bits (no volume) adds nothing for their repetition either, so a count never spans other
    // bits.
    void AddToYear(const TFrachten& step, bool same) {
        AddCounted(Year, yearAddend_, yearRepeats_, step, same);
    }
    // Makes the counted additions; before anything else reads or writes Year.
    void FlushYear() { MakeCounted(Year, yearAddend_, yearRepeats_); }
    // The same for the event sum, which steps outside events leave alone: a repetition counts
    // only when the step before (numbered stepNumber - 1) added to it too.
    void AddToEvent(const TFrachten& step, bool same, int64_t stepNumber) {
        const bool follows = stepNumber == lastEventStep_ + 1;
        lastEventStep_ = stepNumber;
        AddCounted(EventSum, eventAddend_, eventRepeats_, step, same && follows);
    }
    void FlushEvent() { MakeCounted(EventSum, eventAddend_, eventRepeats_); }
    void ClearEvent() {
        EventSum.Clear();
        eventRepeats_ = 0;
    }
    // Adds a step's vector to the year and, while events gather, to the event sum.
    void Gather(const TFrachten& step, bool eventSumsGather, bool same, int64_t stepNumber) {
        if (eventSumsGather)
            AddToEvent(step, same, stepNumber);
        AddToYear(step, same);
    }
    // Counts a step of `hours` into the event's and the year's duration.
    void AddHours(double hours) {
        FlushEvent();
        EventSum.Duration += hours;
        FlushYear();
        Year.Duration += hours;
    }
    // Clears the four vectors and what is counted, not Carry.
    void ClearAll() {
        Current.Clear();
        EventSum.Clear();
        Year.Clear();
        Total.Clear();
        yearRepeats_ = 0;
        eventRepeats_ = 0;
        lastEventStep_ = -2;
    }

private:
    static void AddCounted(TFrachten& sum, TFrachten& addend, uint32_t& count,
                           const TFrachten& step, bool same) {
        if (same) {
            if (count == 0)
                addend = step;
            ++count;
            return;
        }
        MakeCounted(sum, addend, count);
        step.AccumulateDeferringPH(sum);
    }
    static void MakeCounted(TFrachten& sum, const TFrachten& addend, uint32_t& count) {
        if (count > 0) {
            addend.AccumulateRepeatedDeferringPH(sum, count);
            count = 0;
        }
    }

    // The counts beside each other: a step reads them, the addends only at a run's first step.
    uint32_t yearRepeats_ = 0;
    uint32_t eventRepeats_ = 0;
    int64_t lastEventStep_ = -2;
    TFrachten yearAddend_;
    TFrachten eventAddend_;
};

} // namespace quelmo
