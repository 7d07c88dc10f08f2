#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rain_intensity.h"

namespace quelmo {

// The note of a storm sewer or clarifier tank that receives dry-weather sewage.
inline constexpr std::string_view kNoteMisconnections = "Fehlanschlüsse!";

// Stationary totals of everything that drains to an element: inhabitants, flows, flow times,
// areas by pollution category, rain-water loads and the storage of the structures upstream.
// Flows in l/s, areas in ha, times in minutes.
struct TSUM {
    static constexpr int kExportNumberCount = 28;

    double E = 0.0;        // inhabitants
    double QH = 0.0;       // domestic sewage, daily peak
    double QH24 = 0.0;     // domestic sewage, 24-hour mean
    double QG = 0.0;       // commercial sewage, peak
    double QG24 = 0.0;     // commercial sewage, 24-hour mean
    double QF = 0.0;       // extraneous water
    double QT24Own = 0.0;  // dry-weather flow of the element itself
    double QR15 = 0.0;     // rain flow with the 15-minute design rain
    double QRTF = 0.0;     // rain flow with the design rain for the flow time, on Au
    double QRTr = 0.0;     // rain flow from separate-system areas
    double NGSum = 0.0;    // sum of slope group × catchment area, ha
    double TF = 0.0;       // flow time
    double LTF = 0.0;      // longest flow time
    double QDr = 0.0;      // throttle flows of the structures upstream
    double VErf = 0.0;     // required storage volumes upstream, m³
    double Unused1 = 0.0;  // never set; exported as 0
    double Unused2 = 0.0;  // never set; exported as 0
    double RW = 0.0;       // easting
    double HW = 0.0;       // northing
    double Gelaende = 0.0; // ground level, m
    double AE = 0.0;       // catchment area of the element
    double Aba = 0.0;      // connected paved area of the element
    double AbaI = 0.0;     // paved area of the element, pollution category I
    double AbaII = 0.0;    // ... category II
    double AbaIII = 0.0;   // ... category III
    double AuOwn = 0.0;    // effective area (paved area × fD) of the element
    double SumAE = 0.0;    // catchment area upstream
    double SumAba = 0.0;   // connected paved area upstream
    double SumAbaI = 0.0;
    double SumAbaII = 0.0;
    double SumAbaIII = 0.0;
    double SumAbaFD = 0.0; // sum of paved area × fD upstream
    double Au = 0.0;       // area that produces QRTF
    double SumAEM3 = 0.0;  // catchment area total kept by the network pass
    double SumAuM3 = 0.0;  // paved area total kept by the network pass
    double AFS63R = 0.0;   // annual AFS63 load of the rain water, kg/a
    double AFS63E = 0.0;   // annual AFS63 load discharged by the overflows upstream, kg/a
    std::int32_t SumV = 0; // built storage volume upstream, m³
    std::string Strasse;   // street of the element

    bool operator==(const TSUM&) const = default;

    // Takes over src's totals; the element's location, its Au and the network pass's M3 totals
    // stay as they are.
    void CopyFrom(const TSUM& src);
    // Combines this summary into the downstream accumulator dst; series gives the design rain
    // for dst's combined flow time.
    void AddTo(TSUM& dst, const TSpenden& series) const;
    void SetLocation(double easting, double northing, double groundLevel, std::string street);
    // Zeroes all totals; the location belongs to the element and is kept.
    void Clear();

    double QS() const { return QH + QG; }
    double QT() const { return QS() + QF; }
    double QS24() const { return QH24 + QG24; }
    double QT24() const { return QS24() + QF; }
    // Design flow.
    double QBem() const { return QT24() + QR15 + QRTF + QRTr; }
    // Design rain spend in l/(s·ha); below 15 minutes of flow time the settlement area's r15.
    double R(double settlementR15) const;
    // Mean slope group.
    double NGm() const;
    double FD() const;
    // Annual AFS63 load of the paved areas from their pollution categories, kg/a.
    double AFS63Categories() const;
    // Minutes.
    double Tm() const;
    // Sewer-deposit factor; 0 where the quantities give no finite value.
    double Aa() const;

    // Column names of the summary export line: element, follower, class, then the value columns.
    static std::vector<std::string> ExportHeaderNames();
    // The numeric value columns in export order; the street follows them.
    std::array<double, kExportNumberCount> ExportNumbers() const;
    const std::string& ExportStreet() const { return Strasse; }
};

} // namespace quelmo
