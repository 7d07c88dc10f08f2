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
    // step. Such a repetition is only counted: a dry step repeats the last one for most
    // elements, and making the counted additions at once, in order, gives the same bits for
    // much less work. A step that adds nothing for a reason of the vector's own bits (no
    // volume) adds nothing for their repetition either, so a count never spans other bits.
    void AddToYear(const TFrachten& step, bool same) {
        if (same) {
            if (yearRepeats_ == 0)
                repeated_ = step;
            ++yearRepeats_;
            return;
        }
        FlushYear();
        step.AccumulateDeferringPH(Year);
    }
    // Makes the counted additions; before anything else reads or writes Year.
    void FlushYear() {
        if (yearRepeats_ > 0) {
            repeated_.AccumulateRepeatedDeferringPH(Year, yearRepeats_);
            yearRepeats_ = 0;
        }
    }
    // The same for the event sum, which steps outside events leave alone: a repetition counts
    // only when the step before (numbered stepNumber - 1) added to it too.
    void AddToEvent(const TFrachten& step, bool same, int64_t stepNumber) {
        const bool follows = stepNumber == lastEventStep_ + 1;
        lastEventStep_ = stepNumber;
        if (same && follows) {
            if (eventRepeats_ == 0)
                eventRepeated_ = step;
            ++eventRepeats_;
            return;
        }
        FlushEvent();
        step.AccumulateDeferringPH(EventSum);
    }
    // Makes the counted event additions; before anything else reads or writes EventSum.
    void FlushEvent() {
        if (eventRepeats_ > 0) {
            eventRepeated_.AccumulateRepeatedDeferringPH(EventSum, eventRepeats_);
            eventRepeats_ = 0;
        }
    }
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
    uint32_t yearRepeats_ = 0;
    uint32_t eventRepeats_ = 0;
    int64_t lastEventStep_ = -2;
    TFrachten repeated_;
    TFrachten eventRepeated_;
};

} // namespace quelmo
