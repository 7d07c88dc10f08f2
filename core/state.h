#pragma once

#include <cstdint>

#include "core/load_vector.h"

namespace quelmo {

// Additions into one sum of a step vector that repeats the last one added: counted, and made
// later at once, in order, which gives the same bits for much less work.
class CountedAdditions {
public:
    // `same`: the vector holds the bits of the one added in the step before.
    void Add(TFrachten& sum, const TFrachten& step, bool same) {
        if (same) {
            if (count_ == 0)
                addend_ = step;
            ++count_;
            return;
        }
        Make(sum);
        step.AccumulateDeferringPH(sum);
    }
    // Makes the counted additions; before anything else reads or writes the sum.
    void Make(TFrachten& sum) {
        if (count_ > 0) {
            addend_.AccumulateRepeatedDeferringPH(sum, count_);
            count_ = 0;
        }
    }
    // The sum was cleared: what was counted for it goes with it.
    void Forget() { count_ = 0; }

private:
    uint32_t count_ = 0;
    TFrachten addend_;
};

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
    // elements). A step that adds nothing for a reason of the vector's own bits (no volume)
    // adds nothing for their repetition either, so a count never spans other bits.
    void AddToYear(const TFrachten& step, bool same) { yearCounts_.Add(Year, step, same); }
    void FlushYear() { yearCounts_.Make(Year); }
    // The same for the event sum, which steps outside events leave alone: a repetition counts
    // only when the step before (numbered stepNumber - 1) added to it too.
    void AddToEvent(const TFrachten& step, bool same, int64_t stepNumber) {
        const bool follows = stepNumber == lastEventStep_ + 1;
        lastEventStep_ = stepNumber;
        eventCounts_.Add(EventSum, step, same && follows);
    }
    void FlushEvent() { eventCounts_.Make(EventSum); }
    void ClearEvent() {
        EventSum.Clear();
        eventCounts_.Forget();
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
        yearCounts_.Forget();
        eventCounts_.Forget();
        lastEventStep_ = -2;
    }

private:
    CountedAdditions yearCounts_;
    CountedAdditions eventCounts_;
    int64_t lastEventStep_ = -2;
};

} // namespace quelmo
