#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelmo {

inline constexpr int kRainDurationCount = 18;

// Duration steps of a rain-intensity series, minutes (table fields "R5" ... "R4320").
inline constexpr std::array<int, kRainDurationCount> kRainDurationsMin = {
    5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 540, 720, 1080, 1440, 2880, 4320};

// One design rain-intensity series: rain spends for the fixed duration steps at annual frequency T.
struct TSpenden {
    std::string Name;
    double T = 0.0;                                  // annual frequency n, 1/a
    std::array<double, kRainDurationCount> Spends{}; // l/(s·ha), one per kRainDurationsMin step

    double R15() const { return Spends[2]; }
    // Spend in l/(s·ha) for a rain of durationMin minutes; held at the 15-minute value below and
    // at the last value above the table.
    double SpendFor(double durationMin) const;

    bool operator==(const TSpenden&) const = default;
};

// Named list of rain-intensity series shared by all projects; lookups return the first match.
class TKostraList {
public:
    // The list as the program starts: four Reinhold series by formula, then two tabulated
    // A 138 sample series.
    static TKostraList WithBuiltIns();

    int Count() const { return static_cast<int>(series_.size()); }
    const TSpenden& operator[](int index) const { return series_.at(index); }
    TSpenden& operator[](int index) { return series_.at(index); }

    // Index of the first series with this name, or -1.
    int IndexOf(std::string_view name) const;
    // nullptr when no series carries the name.
    const TSpenden* Find(std::string_view name) const;
    TSpenden* Find(std::string_view name);

    void Add(TSpenden series) { series_.push_back(std::move(series)); }
    void Clear() { series_.clear(); }

private:
    std::vector<TSpenden> series_;
};

} // namespace quelmo
