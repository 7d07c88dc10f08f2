#pragma once

#include "core/date_time.h"

#include <array>
#include <span>
#include <vector>

namespace quelmo {

// The substances a discharge point is evaluated for, numbered as the evaluation calls them.
enum class RiverSubstance { Oxygen = 1, Ammonia = 2, AFS63 = 3 };

// Frequency classes of the limit values, in the order the limit sets and the rows list them.
inline constexpr int kFrequencyClasses = 3; // selten, mittel, häufig
// Violations per year each class permits, for the extreme and for the event-mean limits.
inline constexpr std::array<double, kFrequencyClasses> kExtremeViolationsAllowed = {0.0, 4.0, 25.0};
inline constexpr std::array<double, kFrequencyClasses> kMeanViolationsAllowed = {0.5, 4.0, 25.0};

// The limits of one frequency class: the extreme limit, and the event-mean limit
// m + s · k / (60 · D) for an event of D hours (k is a duration in minutes).
struct TLimitClass {
    double EG = 0.0;
    double m = 0.0;
    double k = 0.0;
    bool operator==(const TLimitClass&) const = default;
};

// Oxygen limits are lower bounds (−1), ammonia limits upper bounds (+1).
double LimitSign(RiverSubstance substance);

// A limit set for oxygen or ammonia: the limits of the three frequency classes.
struct TLimitSet {
    std::array<TLimitClass, kFrequencyClasses> Classes{};

    // The event-mean limit of class j for an event of the given hours. An event without
    // duration has no finite mean limit: it lies at infinity on the lenient side of sign.
    double MeanLimit(int j, double hours, double sign) const;
    // The nine numbers in row order: selten (EG, m, k), mittel (...), häufig (...).
    std::array<double, 9> AsRow() const;
    bool operator==(const TLimitSet&) const = default;
};

// The oxygen set for a water in the uplands (lage 1) or lowlands (otherwise).
const TLimitSet& OxygenLimits(int lage, bool salmoniden);
const TLimitSet& AmmoniaLimits(bool salmoniden);
// All nine numbers 0.
const TLimitSet& NoLimits();
// The set a stored row names by its G8 (the mean-limit base of the frequent class).
const TLimitSet& LimitsForStoredG8(double g8);

// One receiving-water event as the quality evaluation sees it.
struct TEventQuality {
    double Hours = 0.0;   // duration
    double Extreme = 0.0; // lowest oxygen or highest ammonia, mg/l
    double Mean = 0.0;    // event mean, mg/l
};

// Violations of the limits of each class and whether the requirement is violated.
struct TViolationCount {
    std::array<int, kFrequencyClasses> Extreme{};
    std::array<int, kFrequencyClasses> Mean{};
    std::array<double, kFrequencyClasses> ExtremePerYear{};
    std::array<double, kFrequencyClasses> MeanPerYear{};
    bool Violated = false;
};

// Counts the events that pass a limit (a value equal to it does not) over `years` years; the
// requirement is violated when any class is passed more often per year than it permits.
TViolationCount CountViolations(const TLimitSet& limits, double sign,
                                std::span<const TEventQuality> events, double years);

// The peak values of the events ranked against their return periods, and the fitted line
// value = A + B · ln(T years).
struct TReturnPeriodFit {
    std::vector<double> Periods; // T_i, years, for the i-th largest value
    std::vector<double> Values;  // descending
    double A = 0.0;
    double B = 0.0;

    double At(double years) const;
};

// Ranks the largest min(3·Y, count) values over a period of Y whole years.
TReturnPeriodFit FitReturnPeriods(std::vector<double> values, int years);

// Whole calendar years from start to end, at least 1.
int EvaluationYears(DateTime start, DateTime end);
// The length of the period in years of 365.25 days.
double FractionalYears(DateTime start, DateTime end);

// Permissible annual AFS63 load (kg) of a period with discharge volume q (m³) and background
// load b (kg) for a limit concentration of 20 or 30 mg/l.
double PermissibleAFSLoad(double limitMgL, double dischargeM3, double backgroundKg);

} // namespace quelmo
