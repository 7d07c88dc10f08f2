#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelmo {

// A sewage pattern: factors for the hours 0..23 of the day, mean 1.
struct TSWGanglinie {
    std::string Name;
    std::array<double, 24> Factors{};

    double AtHour(int hour) const { return Factors.at(hour); }
    bool operator==(const TSWGanglinie&) const = default;
};

// An infiltration-water pattern: factors for the months 1..12, mean 1.
struct TFWGanglinie {
    std::string Name;
    std::array<double, 12> Factors{};

    double AtMonth(int month) const { return Factors.at(month - 1); }
    bool operator==(const TFWGanglinie&) const = default;
};

// An ordered list of patterns, addressed by 0-based position.
template <class Pattern> class TGanglinienList {
public:
    int Count() const { return static_cast<int>(patterns_.size()); }
    bool Contains(int index) const { return index >= 0 && index < Count(); }
    const Pattern& operator[](int index) const { return patterns_.at(index); }
    Pattern& operator[](int index) { return patterns_.at(index); }
    // Index of the first pattern with this name, or -1.
    int IndexOf(std::string_view name) const {
        for (int i = 0; i < Count(); ++i)
            if (patterns_[i].Name == name)
                return i;
        return -1;
    }
    void Add(Pattern pattern) { patterns_.push_back(std::move(pattern)); }
    void Clear() { patterns_.clear(); }

private:
    std::vector<Pattern> patterns_;
};

// The program-wide sewage patterns.
class TSWGanglinien : public TGanglinienList<TSWGanglinie> {
public:
    // The list as the program starts: a flat pattern and five settlement sizes.
    static TSWGanglinien WithBuiltIns();
};

// The program-wide infiltration-water patterns.
class TFWGanglinien : public TGanglinienList<TFWGanglinie> {
public:
    // The list as the program starts: one flat pattern.
    static TFWGanglinien WithBuiltIns();
};

} // namespace quelmo
