/*
 * Builds design rain-intensity series and looks up values in them. Reinhold series are computed
 * from their annual frequency, and the A 138 samples are copied from fixed tables. WithBuiltIns
 * adds them in a fixed order, so index 0 is the annual Reinhold series. SpendFor interpolates
 * linearly between the duration steps.
 */
#include "core/rain_intensity.h"

#include <cmath>

#include "core/reciprocal.h"

namespace quelmo {

namespace {

// Reinhold's time-frequency relation, anchored on the 15-minute spend of the annual rain.
TSpenden ReinholdSeries(std::string name, double frequency) {
    TSpenden series;
    series.Name = std::move(name);
    series.T = frequency;
    // At frequency 1 the scale is (1 - 0.3684) * 3800 = 2400.08; lower frequencies give larger
    // scales, since frequency^-0.25 grows as the frequency falls.
    const double scale = (std::pow(frequency, -0.25) - 0.3684) * 3800.0;
    for (int k = 0; k < kRainDurationCount; ++k)
        series.Spends[k] = scale * Reciprocal(kRainDurationsMin[k] + 9.0);
    return series;
}

TSpenden TabulatedSeries(std::string name, double frequency,
                         const std::array<double, kRainDurationCount>& spends) {
    TSpenden series;
    series.Name = std::move(name);
    series.T = frequency;
    series.Spends = spends;
    return series;
}

} // namespace

double TSpenden::SpendFor(double durationMin) const {
    constexpr int k15 = 2;
    // The comparison is negated so that a NaN duration also gets the 15-minute value.
    if (!(durationMin > kRainDurationsMin[k15]))
        return Spends[k15];
    for (int k = k15 + 1; k < kRainDurationCount; ++k) {
        const double upper = kRainDurationsMin[k];
        if (durationMin > upper)
            continue;
        const double lower = kRainDurationsMin[k - 1];
        // Example: 25 minutes lies between the steps 20 and 30, giving a fraction of 0.5, so the
        // result is the mean of Spends[3] and Spends[4].
        const double fraction = (durationMin - lower) * Reciprocal(upper - lower);
        return Spends[k - 1] + fraction * (Spends[k] - Spends[k - 1]);
    }
    // Only durations above the last step, 4320 minutes, reach this line.
    return Spends.back();
}

int TKostraList::IndexOf(std::string_view name) const {
    // This is a linear scan, so with duplicate names the earliest added series wins.
    for (int i = 0; i < Count(); ++i)
        if (series_[i].Name == name)
            return i;
    return -1;
}

const TSpenden* TKostraList::Find(std::string_view name) const {
    const int index = IndexOf(name);
    return index < 0 ? nullptr : &series_[index];
}

TSpenden* TKostraList::Find(std::string_view name) {
    const int index = IndexOf(name);
    return index < 0 ? nullptr : &series_[index];
}

TKostraList TKostraList::WithBuiltIns() {
    TKostraList list;
    // This Add must stay first, because the override below writes through index 0.
    list.Add(ReinholdSeries("Reinhold (n=1,0)", 1.0));
    // The annual series is the reference rain of 100 l/(s·ha) in 15 minutes, which the formula
    // only approximates.
    list[0].Spends[2] = 100.0;
    list.Add(ReinholdSeries("Reinhold (n=0,1)", 0.1));
    list.Add(ReinholdSeries("Reinhold (n=0,2)", 0.2));
    list.Add(ReinholdSeries("Reinhold (n=0,5)", 0.5));
    list.Add(TabulatedSeries("Muster A138 (n=0,1)", 0.1,
                             {398.3, 238.0, 176.4, 142.7, 106.0, 78.8, 63.9, 47.7, 38.8, 28.9, 23.5,
                              17.5, 13.1, 10.6, 7.7, 6.2, 3.4, 2.6}));
    list.Add(TabulatedSeries("Muster A138 (n=0,2)", 0.2,
                             {338.3, 204.6, 152.6, 124.0, 92.6, 69.2, 56.4, 42.0, 34.1, 25.4, 20.7,
                              15.4, 11.5, 9.3, 6.8, 5.5, 3.0, 2.3}));
    return list;
}

} // namespace quelmo
