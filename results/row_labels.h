#pragma once

#include <string_view>

namespace quelmo {

// Period labels of the "Jahr" column and names of the whole-system rows.
inline constexpr std::string_view kTotalLabel = "Simulation";        // the whole balance period
inline constexpr std::string_view kElementMeanLabel = "i.M.";        // an element's mean per year
inline constexpr std::string_view kSystemMeanLabel = "Jahresmittel"; // the system's mean per year
inline constexpr std::string_view kSystemTotalName = "Gesamtsystem";
inline constexpr std::string_view kSystemMeanName = "Gesamtsystem (365 Tage)";
// "Typ" of the whole-system rows.
inline constexpr std::string_view kSystemTypeCode = "***";

} // namespace quelmo
