#pragma once

#include "core/load_vector.h"
#include "core/summary_record.h"

#include <string>
#include <vector>

// Stationary design checks of overflow tanks, combined sewer overflows and clarifier tanks,
// computed from the summary of everything that drains to the structure and its parameters.
// Every quotient goes through the safe reciprocal, so empty inputs give 0 and never fail.
namespace quelmo {

// The settlement-area values the checks read.
struct DesignConstants {
    double HNA = 800.0;     // h_N,aM, mean annual precipitation, mm
    double CSBRain = 107.0; // C_R,CSB, CSB of the rain runoff, mg/l
    double CSBOut = 70.0;   // C_K,CSB, CSB of the plant effluent, mg/l
    double AFSDry = 150.0;  // C_T,AFS63, AFS63 of the dry-weather flow, mg/l
    double AFSOut = 15.0;   // C_K,AFS63, AFS63 of the plant effluent, mg/l
};

// Design values of an overflow tank or storage sewer (required volume and annual loads).
struct OverflowTankDesign {
    // Inputs as the check used them.
    double hNaM = 0.0;    // mean annual precipitation, mm
    double QM = 0.0;      // throttle flow, l/s
    double dIGiven = 0.0; // the structure's dI parameter, m (0 = from the slope group)
    DesignConstants Constants;
    double Aba = 0.0;     // A_b,a, ha
    double fD = 0.0;      // -
    double tf = 0.0;      // longest flow time, min
    double NGm = 0.0;     // -
    double QTaM = 0.0;    // Q_T,aM, l/s
    double QT = 0.0;      // Q_T, l/s
    double QRTr = 0.0;    // Q_R,Tr, l/s
    double CTaMCSB = 0.0; // C_T,aM,CSB, mg/l
    double AbaI = 0.0;    // ha
    double AbaII = 0.0;   // ha
    double AbaIII = 0.0;  // ha
    double Vvor = 0.0;    // V_vor, m³

    double o = 0.0;          // 1 when the provisional critical flow is positive
    double QRDr = 0.0;       // Q_R,Dr, l/s
    double qRDr = 0.0;       // q_R,Dr, l/(s·ha)
    double qTaM = 0.0;       // q_T,aM, l/(s·ha)
    double af = 0.0;         // -
    double QRe = 0.0;        // Q_R,e, l/s
    double m = 0.0;          // -
    double mErf = 0.0;       // -
    double aC = 0.0;         // -
    double ah = 0.0;         // -
    double xa = 0.0;         // -
    double dI = 0.0;         // m
    double tau = 0.0;        // -
    double aa = 0.0;         // -
    double CbCSB = 0.0;      // mg/l
    double bRAFS63 = 0.0;    // kg/(ha·a)
    double aRAFS63 = 0.0;    // -
    double CRaCSB = 0.0;     // mg/l
    double CeCSB = 0.0;      // mg/l
    double e0CSB = 0.0;      // %
    double L = 0.0;          // q_R,Dr / f_D
    double H1 = 0.0;         // -
    double H2 = 0.0;         // -
    double Vs = 0.0;         // m³/ha
    double Vges = 0.0;       // m³
    double Verf = 0.0;       // m³
    double Qkrit = 0.0;      // l/s
    double Ve = 0.0;         // m³/ha
    double VRK = 0.0;        // m³/ha
    double CbAFS63 = 0.0;    // mg/l
    double CRAFS63 = 0.0;    // mg/l
    double CeAFS63 = 0.0;    // mg/l
    double FRKAFS63 = 0.0;   // kg/ha
    double FeAFS63 = 0.0;    // kg/ha
    double FRausAFS63 = 0.0; // kg/ha
    double FRKCSB = 0.0;     // kg/ha
    double FeCSB = 0.0;      // kg/ha
    double FRausCSB = 0.0;   // kg/ha
    double AFS63E = 0.0;     // AFS63 load discharged by all overflows up to here, kg/a
    double AFS63R = 0.0;     // AFS63 load of the rain water that stays, kg/a
    double AFS63Share = 0.0; // AFS63 load discharged at this structure, kg/a
};

// acc: the inflow summary; dryWeather: its dry-weather load case; qm: throttle flow (l/s);
// dIGiven: the structure's dI (m, 0 = from the slope group).
OverflowTankDesign DesignOverflowTank(const TSUM& acc, const TParameter& dryWeather, double qm,
                                      double dIGiven, const DesignConstants& constants);
std::vector<std::string> OverflowTankNotes(const OverflowTankDesign& d);

// Design values of a combined sewer overflow without storage.
struct CombinedOverflowDesign {
    double QM = 0.0;         // throttle flow, l/s
    double rkrit = 0.0;      // l/(s·ha)
    double Qrkrit = 0.0;     // l/s
    double Qkrit = 0.0;      // l/s
    double CT = 0.0;         // mg/l
    double m = 0.0;          // -
    double mErf = 0.0;       // -
    double QDErf = 0.0;      // l/s
    double AFS63E = 0.0;     // kg/a
    double AFS63R = 0.0;     // kg/a
    double AFS63Share = 0.0; // kg/a
};

CombinedOverflowDesign DesignCombinedOverflow(const TSUM& acc, const TParameter& dryWeather,
                                              double qm);
std::vector<std::string> CombinedOverflowNotes(const CombinedOverflowDesign& d);

// Design values of a stormwater clarifier tank. When the specific AFS63 inflow does not exceed
// 280 kg/(ha·a) no treatment is required: the required efficiency, surface load, surface and
// volume are 0, nothing settles and all rain water is counted as discharged.
struct ClarifierTankDesign {
    double QM = 0.0;       // throttle flow, l/s
    double MaxQKUE = 0.0;  // l/s
    double Aba = 0.0;      // paved area of the inflow, ha
    double QF = 0.0;       // extraneous water of the inflow, l/s
    double QS = 0.0;       // sewage of the inflow, l/s
    double BAFS63zu = 0.0; // AFS63 inflow load of the categories, kg/a

    double Qkrit = 0.0;     // l/s
    double Qrkrit = 0.0;    // l/s
    double rkrit = 0.0;     // l/(s·ha)
    double aBUE = 0.0;      // share leaving through the tank overflow, -
    double bAFS63zu = 0.0;  // kg/(ha·a)
    double bBUEAFS63 = 0.0; // kg/(ha·a)
    bool TreatmentRequired = false;
    double ETAges = 0.0;  // -
    double qAb = 0.0;     // m/h
    double Qbem = 0.0;    // l/s
    double Aerf = 0.0;    // m²
    double Verf = 0.0;    // at 2.0 m depth, m³ (0 when the throttle flow is 0)
    double CRAFS63 = 0.0; // mg/l
    double ETAsed = 0.0;  // -
    double CeKUE = 0.0;   // mg/l
    double e0 = 0.0;      // %
    double beK = 0.0;     // kg/(ha·a)
    double beKUE = 0.0;   // kg/(ha·a)
    double beGes = 0.0;   // kg/(ha·a)
    double AFS63E = 0.0;  // kg/a
};

ClarifierTankDesign DesignClarifierTank(const TSUM& acc, double qm, double maxQKUE,
                                        const DesignConstants& constants);
std::vector<std::string> ClarifierTankNotes(const ClarifierTankDesign& d);

// One row of the structure editor's "Bemessung" list; a section row has only its description.
struct DesignRow {
    std::string Description;
    std::string Symbol;
    std::string Value;
    std::string Unit;

    bool operator==(const DesignRow&) const = default;
};

std::vector<DesignRow> OverflowTankDesignRows(const OverflowTankDesign& d);
std::vector<DesignRow> ClarifierTankDesignRows(const ClarifierTankDesign& d);

} // namespace quelmo
