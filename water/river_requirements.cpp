/*
 * Holds the oxygen and ammonia limit sets and the arithmetic that judges events against them. The
 * sets are static constants that the selectors return by reference, so callers can compare them
 * with == against these same objects. CountViolations checks each event's extreme and
 * duration-dependent mean against every frequency class, then turns the counts into yearly rates
 * and compares them with the permitted rates. FitReturnPeriods ranks peaks against return periods
 * for a log fit, while EvaluationYears and FractionalYears supply the year counts.
 */
#include "water/river_requirements.h"

#include "core/reciprocal.h"
#include "core/vektor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

namespace quelmo {

namespace {
// Selten, mittel, häufig: (EG, m, k) each.
const TLimitSet kO2Lowland{{{{2.5, 4.0, 60.0}, {3.0, 4.5, 60.0}, {4.0, 5.0, 30.0}}}};
const TLimitSet kO2Upland{{{{2.5, 5.0, 60.0}, {4.0, 6.0, 60.0}, {5.0, 7.0, 60.0}}}};
const TLimitSet kO2Salmonid{{{{2.5, 5.0, 60.0}, {4.0, 6.0, 60.0}, {5.0, 8.0, 120.0}}}};
const TLimitSet kNH3{{{{0.2, 0.1, 3.0}, {0.15, 0.04, 3.6}, {0.1, 0.02, 1.2}}}};
const TLimitSet kNH3Salmonid{{{{0.2, 0.1, 3.0}, {0.15, 0.02, 1.2}, {0.1, 0.004, 0.96}}}};
const TLimitSet kNone{};
} // namespace

double LimitSign(RiverSubstance substance) {
    return substance == RiverSubstance::Oxygen ? -1.0 : 1.0;
}

double TLimitSet::MeanLimit(int j, double hours, double sign) const {
    // at() throws std::out_of_range for a class outside 0..2.
    const TLimitClass& c = Classes.at(std::size_t(j));
    if (hours > 0.0)
        return c.m + sign * c.k / (60.0 * hours);
    // A zero-hour event with k of 0, as in kNone, gets plain m instead of 0/0.
    if (c.k == 0.0)
        return c.m;
    return sign * std::numeric_limits<double>::infinity();
}

std::array<double, 9> TLimitSet::AsRow() const {
    std::array<double, 9> row{};
    for (std::size_t j = 0; j < Classes.size(); ++j) {
        row[3 * j] = Classes[j].EG;
        row[3 * j + 1] = Classes[j].m;
        row[3 * j + 2] = Classes[j].k;
    }
    return row;
}

const TLimitSet& OxygenLimits(int lage, bool salmoniden) {
    // Any lage other than 1 is lowland, and salmoniden only matters for uplands.
    if (lage != 1)
        return kO2Lowland;
    return salmoniden ? kO2Salmonid : kO2Upland;
}

const TLimitSet& AmmoniaLimits(bool salmoniden) {
    return salmoniden ? kNH3Salmonid : kNH3;
}

const TLimitSet& NoLimits() {
    return kNone;
}

// The häufig m values 5.0, 7.0, 8.0, 0.02 and 0.004 are distinct, so an exact match picks one set.
// Other values fall through by range, so 0.005 gives kNH3Salmonid.
const TLimitSet& LimitsForStoredG8(double g8) {
    for (const TLimitSet* set : {&kO2Lowland, &kO2Upland, &kO2Salmonid, &kNH3, &kNH3Salmonid})
        if (set->Classes[2].m == g8)
            return *set;
    if (g8 <= 0.001)
        return kNone;
    return g8 <= 0.01 ? kNH3Salmonid : kNH3;
}

TViolationCount CountViolations(const TLimitSet& limits, double sign,
                                std::span<const TEventQuality> events, double years) {
    TViolationCount count;
    for (const TEventQuality& e : events)
        for (int j = 0; j < kFrequencyClasses; ++j) {
            // Multiplying by sign counts oxygen values below the limit and ammonia values above
            // it. A zero-hour event's infinite mean limit never counts.
            if (sign * (e.Mean - limits.MeanLimit(j, e.Hours, sign)) > 0.0)
                ++count.Mean[std::size_t(j)];
            if (sign * (e.Extreme - limits.Classes[std::size_t(j)].EG) > 0.0)
                ++count.Extreme[std::size_t(j)];
        }
    const double perYear = Reciprocal(years);
    for (std::size_t j = 0; j < kFrequencyClasses; ++j) {
        count.ExtremePerYear[j] = count.Extreme[j] * perYear;
        count.MeanPerYear[j] = count.Mean[j] * perYear;
        // Class selten allows no extreme violations, so a single one violates. Two mean violations
        // in 3 years give 0.67 > 0.5.
        if (count.ExtremePerYear[j] > kExtremeViolationsAllowed[j] ||
            count.MeanPerYear[j] > kMeanViolationsAllowed[j])
            count.Violated = true;
    }
    return count;
}

double TReturnPeriodFit::At(double years) const {
    return A + B * std::log(years);
}

TReturnPeriodFit FitReturnPeriods(std::vector<double> values, int years) {
    TReturnPeriodFit fit;
    std::sort(values.begin(), values.end(), std::greater<>());
    // A negative year count clamps c to 0, which returns an empty fit with A and B at 0.
    const std::size_t c = std::min(values.size(), std::size_t(std::max(0, 3 * years)));
    if (c == 0)
        return fit;
    TVektor x, y;
    for (std::size_t i = 1; i <= c; ++i) {
        // With Y = 2 and c = 6, the largest value gets T = 2·7/6 ≈ 2.33 years and the sixth gets
        // 0.39.
        const double t = double(years) * double(c + 1) / (double(c) * double(i));
        fit.Periods.push_back(t);
        fit.Values.push_back(values[i - 1]);
        x.Append(std::log(t));
        y.Append(values[i - 1]);
    }
    Regression(int(c), x, y, fit.B, fit.A);
    return fit;
}

int EvaluationYears(DateTime start, DateTime end) {
    const DateTimeParts a = DecodeDateTime(start);
    const DateTimeParts b = DecodeDateTime(end);
    int years = b.year - a.year;
    if (std::tie(b.month, b.day, b.hour, b.minute, b.second, b.millisecond) <
        std::tie(a.month, a.day, a.hour, a.minute, a.second, a.millisecond))
        --years;
    return std::max(1, years);
}

double FractionalYears(DateTime start, DateTime end) {
    return (end - start) / 365.25;
}

double PermissibleAFSLoad(double limitMgL, double dischargeM3, double backgroundKg) {
    // Only an exact 20.0 takes this branch. For example, 50000 m³ and 100 kg give 1000 + 133 =
    // 1133 kg.
    if (limitMgL == 20.0)
        return 20.0 * dischargeM3 / 1000.0 + 1.33 * backgroundKg;
    return 30.0 * dischargeM3 / 1000.0 + 2.0 * backgroundKg;
}

} // namespace quelmo
