/*
 * Computes stationary design values for three kinds of structure from the summary of their inflow:
 * overflow tanks, combined sewer overflows without storage, and clarifier tanks. Each Design
 * function fills a plain result struct in a fixed order, and later quantities read earlier fields,
 * so reordering the assignments changes the results. The Notes functions only read a finished
 * struct and turn threshold breaches into short message strings. The DesignRows functions format a
 * finished struct into labelled rows for display. No state is kept between calls.
 */
#include "verification/overflow_verification.h"

#include "core/number_format.h"
#include "core/reciprocal.h"
#include "core/water_chemistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace quelmo {

namespace {

// Masks for FormatFloat. Row uses kTwoDecimals unless a row passes another mask.
constexpr std::string_view kTwoDecimals = "###,##0.00";
constexpr std::string_view kFourDecimals = "###,##0.0000";
constexpr std::string_view kWhole = "###,##0";

} // namespace

OverflowTankDesign DesignOverflowTank(const TSUM& acc, const TParameter& dryWeather, double qm,
                                      double dIGiven, const DesignConstants& constants) {
    // The inputs are copied into the result so that OverflowTankDesignRows can list them next to
    // the derived values without the summary.
    OverflowTankDesign d;
    d.hNaM = constants.HNA;
    d.QM = qm;
    d.dIGiven = dIGiven;
    d.Constants = constants;

    d.Aba = acc.SumAba;
    // Area-weighted mean reduction factor: the summed Aba·fD products divided by the summed area.
    d.fD = acc.SumAbaFD * Reciprocal(d.Aba);
    d.tf = acc.LTF;
    d.NGm = acc.NGm();
    d.QTaM = acc.QT24();
    d.QT = acc.QT();
    d.QRTr = acc.QRTr;
    d.CTaMCSB = dryWeather.CSB * Reciprocal(dryWeather.Q);
    d.AbaI = acc.SumAbaI;
    d.AbaII = acc.SumAbaII;
    d.AbaIII = acc.SumAbaIII;
    d.Vvor = acc.VErf;
    // One reciprocal of the area, reused for every per-hectare value below.
    const double ra = Reciprocal(d.Aba);
    const double cT = d.CTaMCSB;

    // o is 1 when QTaM + 15·Aba is positive and 0 otherwise. It multiplies QRDr, Vs, CbAFS63 and
    // CeAFS63, so an inflow with no area and no dry-weather flow gets no rain throttle flow and no
    // volume.
    d.o = d.QTaM + 15.0 * d.Aba > 0.0 ? 1.0 : 0.0;
    // This is the rain share of the throttle flow after dry-weather and separate-system rain flow,
    // floored at 0. For example, qm=100, QTaM=20 and QRTr=10 give 70 l/s.
    d.QRDr = std::max((qm - d.QTaM - d.QRTr) * d.o, 0.0);
    d.qRDr = d.QRDr * ra;
    d.qTaM = d.QTaM * ra;
    // Below qRDr=2 the factor is 0.5 + 50/(tf+100), but never less than 0.885. For example, tf=0
    // gives 1.0, while tf=100 gives 0.75, which is raised to 0.885.
    d.af = d.qRDr >= 2.0 ? 1.0 : std::max(0.5 + 50.0 * Reciprocal(d.tf + 100.0), 0.885);
    d.QRe = (3.0 * d.Aba * d.fD + 3.2 * d.QRDr) * d.af;
    d.m = (d.QRe + d.QRTr) * Reciprocal(d.QTaM);
    // cT up to 600 keeps the floor of 7. cT=780 gives (780−180)/60 = 10.
    d.mErf = std::max((cT - 180.0) / 60.0, 7.0);
    // The factor is at least 1. For example, cT=900 gives 1.5.
    d.aC = std::max(cT / 600.0, 1.0);
    // The factor is clamped to [−0.25, 0.25]. HNA=800 gives 0, 1000 gives +0.25 and 600 gives
    // −0.25.
    d.ah = std::min(0.25, std::max(constants.HNA / 800.0 - 1.0, -0.25));
    d.xa = 24.0 * d.QTaM * Reciprocal(d.QT);
    // A positive given dI wins. Otherwise it comes from the slope group: NGm=1 gives 0.001 and
    // NGm=2 gives 0.003.
    d.dI = dIGiven > 0.0 ? dIGiven : ((d.NGm - 1.0) * 2.0 + 1.0) * 0.001;
    d.tau = 430.0 * std::pow(d.qTaM * Reciprocal(d.fD), 0.45) * d.dI;
    // 24/xa reduces to QT/QTaM, the peak-to-mean ratio. aa grows with its square and stays
    // positive only while tau is below 2.
    const double peakRatio = 24.0 * Reciprocal(d.xa);
    d.aa = std::max(peakRatio * peakRatio * (2.0 - d.tau) / 10.0, 0.0);
    d.CbCSB = 600.0 * (d.aC + d.ah + d.aa);
    d.bRAFS63 = (280.0 * d.AbaI + 530.0 * d.AbaII + 760.0 * d.AbaIII) * ra;
    d.aRAFS63 = std::max(d.bRAFS63 / 478.0, 1.0);
    d.CRaCSB = d.aRAFS63 * constants.CSBRain;
    // The rain and design concentrations are mixed in the ratio m:1. With m=0 this is just CbCSB.
    d.CeCSB = (d.CRaCSB * d.m + d.CbCSB) * Reciprocal(d.m + 1.0);
    // The rate falls as the overflow concentration rises further above the effluent concentration
    // CSBOut.
    d.e0CSB = 3700.0 * Reciprocal(d.CeCSB - constants.CSBOut);
    d.L = d.qRDr * Reciprocal(d.fD);
    // H1 and H2 depend only on L. At L=0, H1 ≈ 4000/0.551 ≈ 7259.5 and H2 = 36.8/0.5 = 73.6.
    d.H1 = (25.0 * d.L + 4000.0) * Reciprocal(d.L + 0.551);
    d.H2 = (13.5 * d.L + 36.8) * Reciprocal(d.L + 0.5);
    d.Vs = d.o * std::max(d.H1 * Reciprocal(d.e0CSB + 6.0) - d.H2, 0.0);
    d.Vges = d.fD * d.Aba * d.Vs;
    // Verf is not clamped, so it goes negative when upstream volume Vvor exceeds Vges.
    d.Verf = d.Vges - d.Vvor;
    // Ve = 56·e0CSB and VRK = 5600 − 56·e0CSB, so together they always add up to 5600 m³/ha.
    d.Ve = d.e0CSB * 560.0 * 0.1;
    d.VRK = 56.0 * (100.0 - d.e0CSB);
    d.CbAFS63 = d.o * (d.ah + 1.0 + d.aa) * constants.AFSDry;
    d.CRAFS63 = d.bRAFS63 / 5.6;
    d.CeAFS63 = d.o * (d.CRAFS63 * d.m + d.CbAFS63) * Reciprocal(d.m + 1.0);
    // Volume in m³/ha times concentration in mg/l gives g/ha, and dividing by 1000 gives kg/ha.
    d.FRKAFS63 = constants.AFSOut * d.VRK / 1000.0;
    d.FeAFS63 = d.Ve * d.CeAFS63 / 1000.0;
    d.FRausAFS63 = d.FeAFS63 + d.FRKAFS63;
    d.FRKCSB = d.VRK * constants.CSBOut / 1000.0;
    // The fixed rain-water CSB, not the adjusted C_R,a.
    d.FeCSB = d.Ve * (107.0 * d.m + d.CbCSB) * Reciprocal(d.m + 1.0) / 1000.0;
    d.FRausCSB = d.FeCSB + d.FRKCSB;
    d.Qkrit = 15.0 * acc.Aba + acc.QT24Own + acc.QDr;

    // The category load is split by e0CSB. For example, a load of 1000 kg/a with e0CSB=40 gives
    // 400 discharged and 600 retained. The share subtracts the AFS63E already carried in the
    // inflow summary.
    const double loadOfCategories = acc.AFS63Categories();
    d.AFS63E = loadOfCategories * d.e0CSB / 100.0;
    d.AFS63R = loadOfCategories * (1.0 - d.e0CSB / 100.0);
    d.AFS63Share = d.AFS63E - acc.AFS63E;
    return d;
}

// The checks are independent, so several notes can appear at once. Each band check (qRDr outside
// 0.2–2, e0CSB outside 25–75) adds at most one of its two notes.
std::vector<std::string> OverflowTankNotes(const OverflowTankDesign& d) {
    std::vector<std::string> notes;
    if (d.qRDr < 0.2)
        notes.emplace_back("qr < 0,2 l/(s*ha); QD ++");
    else if (d.qRDr > 2.0)
        notes.emplace_back("qr > 2 l/(s*ha); QD --");
    if (d.e0CSB < 25.0)
        notes.emplace_back("eo < 25 %");
    else if (d.e0CSB > 75.0)
        notes.emplace_back("eo > 75 %");
    if (d.Vs > 40.0)
        notes.emplace_back("VS > 40 cbm");
    if (d.mErf > d.m)
        notes.emplace_back("m < m erf; QD ++");
    return notes;
}

// Unlike the tank check, this uses the 24-hour dry-weather flow for both the mixing ratio and the
// required throttle flow.
CombinedOverflowDesign DesignCombinedOverflow(const TSUM& acc, const TParameter& dryWeather,
                                              double qm) {
    CombinedOverflowDesign d;
    d.QM = qm;
    const double qt24 = acc.QT24();
    const double rq = Reciprocal(qt24);
    // For example, TF=0 gives 15 and TF=120 gives 1800/240 = 7.5, the floor. Longer flow times
    // also stay at 7.5.
    d.rkrit = std::max(1800.0 * Reciprocal(acc.TF + 120.0), 7.5);
    d.Qrkrit = d.rkrit * acc.Aba;
    d.Qkrit = d.Qrkrit + acc.QT24Own + acc.QDr;
    d.CT = dryWeather.CSB * rq;
    // For example, qm=80 with qt24=10 gives m=7.
    d.m = (qm - qt24) * rq;
    d.mErf = std::max((d.CT - 180.0) / 60.0, 7.0);
    // The required throttle flow is the larger of the critical flow and the flow needed to reach
    // mErf. For example, qt24=10 and mErf=7 give 80 l/s unless Qkrit is higher.
    d.QDErf = std::max(d.Qkrit, qt24 * (d.mErf + 1.0));

    // A fixed discharge rate of 10 %.
    const double loadOfCategories = acc.AFS63Categories();
    // For example, a category load of 1000 kg/a gives 100 discharged and 900 retained.
    d.AFS63E = loadOfCategories * 10.0 / 100.0;
    d.AFS63R = loadOfCategories * (1.0 - 10.0 / 100.0);
    d.AFS63Share = d.AFS63E - acc.AFS63E;
    return d;
}

// Each message embeds the compared values, formatted with different masks for the mixing ratios
// and the flows.
std::vector<std::string> CombinedOverflowNotes(const CombinedOverflowDesign& d) {
    std::vector<std::string> notes;
    constexpr std::string_view kFlow = "######0.00";
    if (d.mErf > d.m)
        notes.push_back("m = " + FormatFloat("##0.00", d.m) +
                        " < m erf = " + FormatFloat("#0.00", d.mErf));
    if (d.Qkrit > d.QM)
        notes.push_back("QD = " + FormatFloat(kFlow, d.QM) +
                        " < QKRIT = " + FormatFloat(kFlow, d.Qkrit));
    if (d.QDErf > d.QM)
        notes.push_back("QD = " + FormatFloat(kFlow, d.QM) +
                        " < QD erf = " + FormatFloat(kFlow, d.QDErf));
    return notes;
}

// Either branch of the treatment check leaves the struct complete. In the untreated branch,
// ETAges, qAb, Aerf and ETAsed keep their default of 0.
ClarifierTankDesign DesignClarifierTank(const TSUM& acc, double qm, double maxQKUE,
                                        const DesignConstants& constants) {
    ClarifierTankDesign d;
    d.QM = qm;
    d.MaxQKUE = maxQKUE;
    d.Aba = acc.Aba;
    d.QF = acc.QF;
    d.QS = acc.QS();
    d.BAFS63zu = acc.AFS63Categories();
    const double ra = Reciprocal(d.Aba);

    // The critical flow adds the maximum KUE flow to the throttle flow. Removing extraneous water
    // QF gives the rain part, which rkrit spreads per hectare.
    d.Qkrit = qm + maxQKUE;
    d.Qrkrit = d.Qkrit - acc.QF;
    d.rkrit = d.Qrkrit * ra;
    d.aBUE = 0.1;
    d.bAFS63zu = d.BAFS63zu * ra;
    d.bBUEAFS63 = d.aBUE * d.bAFS63zu;
    // For a positive Aba this equals Qkrit, because Aba·rkrit is Qrkrit again.
    d.Qbem = d.Aba * d.rkrit + acc.QF;
    d.CRAFS63 = d.bAFS63zu / 560.0 * 100.0;

    // 280 kg/(ha·a) is the limit on specific inflow load. Only above it is a required efficiency
    // and a tank surface derived.
    d.TreatmentRequired = d.bAFS63zu > 280.0;
    if (d.TreatmentRequired) {
        // For example, bAFS63zu=560 gives bBUEAFS63=56 and ETAges = 1 − 224/504 ≈ 0.556.
        d.ETAges = 1.0 - (280.0 - d.bBUEAFS63) * Reciprocal(d.bAFS63zu - d.bBUEAFS63);
        // A lower required efficiency gives a higher allowed surface load. ETAges=0.5 gives
        // −8.333·ln 0.5 − 1.6629 ≈ 4.11 m/h.
        d.qAb = -8.333 * std::log(d.ETAges) - 1.6629;
        // The factor 3.6 turns l/s into m³/h. For example, Qbem=100 l/s at 4.11 m/h needs about
        // 87.6 m².
        d.Aerf = 3.6 * d.Qbem * Reciprocal(d.qAb);
        d.ETAsed = SettlingEfficiency(d.qAb);
        d.CeKUE = (1.0 - d.ETAsed) * d.CRAFS63;
        d.e0 = (50.0 - (1.0 - d.aBUE) * constants.AFSOut - d.aBUE * d.CRAFS63) *
               Reciprocal((1.0 - d.aBUE) * (d.CeKUE - constants.AFSOut)) * 100.0;
    } else {
        // Without a required efficiency nothing settles and all rain water overflows.
        d.CeKUE = d.CRAFS63;
        d.e0 = 100.0;
    }
    // The volume is zero only when the throttle flow is exactly 0. Otherwise it is twice the
    // surface, which is 0 when no treatment is required.
    d.Verf = qm == 0.0 ? 0.0 : 2.0 * d.Aerf;
    // The three specific loads are the plant share, the clarifier overflow share and the tank
    // overflow share. beGes sums them, and AFS63E scales the two overflow shares back to kg/a by
    // area.
    d.beK = (1.0 - d.aBUE) * constants.AFSOut * 0.56 * 10.0 * (1.0 - d.e0 / 100.0);
    d.beKUE = d.e0 * (1.0 - d.aBUE) * d.CeKUE * 0.56 * 10.0 / 100.0;
    d.beGes = d.beK + d.beKUE + d.bBUEAFS63;
    d.AFS63E = (d.beKUE + d.bBUEAFS63) * d.Aba;
    return d;
}

// The third check divides the annual load back by area, so it compares the two overflow shares
// (beKUE + bBUEAFS63) with the 280 limit, not beGes.
std::vector<std::string> ClarifierTankNotes(const ClarifierTankDesign& d) {
    std::vector<std::string> notes;
    if (d.QS > 0.0)
        notes.emplace_back(kNoteMisconnections);
    if (d.rkrit < 15.0)
        notes.emplace_back("r_krit < 15 l/(s*ha)");
    if (d.AFS63E * Reciprocal(d.Aba) > 280.0)
        notes.emplace_back("b_e,ges > 280 kg/(ha*a)");
    return notes;
}

namespace {

// A heading row carries only its text, with symbol, value and unit left empty.
DesignRow Section(std::string title) {
    return {std::move(title), {}, {}, {}};
}

// The value is formatted once here, so DesignRow holds only strings.
DesignRow Row(std::string description, std::string symbol, double value, std::string unit,
              std::string_view mask = kTwoDecimals) {
    return {std::move(description), std::move(symbol), FormatFloat(mask, value), std::move(unit)};
}

} // namespace

// Rows appear in the order results, load balance, inputs, constants, then intermediate design
// values. The constants come from the copy stored in the design.
std::vector<DesignRow> OverflowTankDesignRows(const OverflowTankDesign& d) {
    const DesignConstants& c = d.Constants;
    return {
        Section("----- Ergebnisse -----"),
        Row("zulässige Entlastungsrate", "e_0,CSB", d.e0CSB, "%"),
        Row("spezifisches Speichervolumen", "V_s", d.Vs, "cbm/ha"),
        Row("erforderliches Gesamtspeichervolumen", "V_ges", d.Vges, "cbm"),
        Row("Speichervolumen Vorentlastungen", "V_vor", d.Vvor, "cbm"),
        Row("erforderliches lokales Speichervolumen", "V_erf", d.Verf, "cbm"),
        Section("----- Frachtbilanz -----"),
        Row("AFS63-Bemessungskonzentration", "C_b,AFS63", d.CbAFS63, "mg/l"),
        Row("AFS63-Konzentration im Regenwasserabfluss", "C_R,AFS63", d.CRAFS63, "mg/l"),
        Row("AFS63-Entlastungskonzentration", "C_e,AFS63", d.CeAFS63, "mg/l"),
        Row("spez. Entlastungsvolumen", "V_e", d.Ve, "cbm/ha"),
        Row("spez. RW-Volumen im KA-Ablauf", "V_R,K", d.VRK, "cbm/ha"),
        Row("spez. AFS63-Stoffaustrag Regenwasser Kläranlage", "F_R,K,AFS63", d.FRKAFS63, "kg/ha"),
        Row("spez. AFS63-Stoffaustrag Regenentlastungen", "F_e,AFS63", d.FeAFS63, "kg/ha"),
        Row("gesamter spez. AFS63-Frachtaustrag", "F_R,aus,AFS63", d.FRausAFS63, "kg/ha"),
        Row("spez. CSB-Stoffaustrag Regenwasser Kläranlage", "F_R,K,CSB", d.FRKCSB, "kg/ha"),
        Row("spez. CSB-Stoffaustrag Regenentlastungen", "F_e,CSB", d.FeCSB, "kg/ha"),
        Row("gesamter spez. CSB-Frachtaustrag", "F_R,aus,CSB", d.FRausCSB, "kg/ha"),
        Section("----- Eingangsgrößen -----"),
        Row("mittlere Jahresniederschlagshöhe", "h_N,aM", d.hNaM, "mm"),
        Row("angeschlossene befestigte Gesamtfläche", "A_b,a", d.Aba, "ha"),
        Row("Abminderungsfaktor durchlässige Teilflächen in A_b,a", "f_D", d.fD, "-"),
        Row("längste Ffließzeit im Gesamtgebiet", "t_f", d.tf, "min"),
        Row("mittlere Geländeneigungsgruppe", "NG_m", d.NGm, "-"),
        Row("längengewichtetes Produkt dI", "dI", d.dIGiven, "-", kFourDecimals),
        Row("Mischwasserabfluss zur Kläranlage", "Q_M", d.QM, "l/s"),
        Row("Trockenwetterabfluss, 24-h-Mittel", "Q_T,aM", d.QTaM, "l/s"),
        Row("Trockenwetterabfluss, Tagesspitze", "Q_T", d.QT, "l/s"),
        Row("Regenabfluss aus Trenngebieten", "Q_R,Tr", d.QRTr, "l/s"),
        Row("mittlere CSB-Konzentration im Trockenwetterabfluss", "C_T,aM,CSB", d.CTaMCSB, "mg/l"),
        Row("Fläche der Belastungskategorie I (gering belastet)", "A_b,a,I", d.AbaI, "ha"),
        Row("Fläche der Belastungskategorie II (mäßig belastet)", "A_b,a,II", d.AbaII, "ha"),
        Row("Fläche der Belastungskategorie III (stark belastet)", "A_b,a,III", d.AbaIII, "ha"),
        Section("----- Konstanten -----"),
        Row("CSB-Konzentration im Regenwasserabfluss", "C_R,CSB", c.CSBRain, "mg/l"),
        Row("CSB-Konzentration im Kläranlagenablauf", "C_K,CSB", c.CSBOut, "mg/l"),
        Row("mittlere AFS63-Konzentration im TW-Abfluss", "C_T,AFS63", c.AFSDry, "mg/l"),
        Row("AFS63-Konzentration im Kläranlagenablauf", "C_K,AFS63", c.AFSOut, "mg/l"),
        Section("----- Bemessung -----"),
        Row("RW-Abfluss, Drosselabfluss zur Kläranlage, 24-h-Mittel", "Q_R,Dr", d.QRDr, "l/s"),
        Row("Regenabflussspende, Drosselabfluss zur Kläranlage", "q_R,Dr", d.qRDr, "l/(s*ha)"),
        Row("TW-Abflussspende aus Gesamtgebiet", "q_T,aM", d.qTaM, "l/(s*ha)"),
        Row("Fließzeitabminderung", "a_f", d.af, "-"),
        Row("mittlerer Regenabfluss bei Entlastung", "Q_R,e", d.QRe, "l/s"),
        Row("mittleres Mischverhältnis", "m", d.m, "-"),
        Row("Einflusswert CSB-TW-Konzentration", "a_C", d.aC, "-"),
        Row("Einflusswert Jahresniederschlag", "a_h", d.ah, "-", kFourDecimals),
        Row("x_a-Wert für Kanalablagerungen", "x_a", d.xa, "-", kFourDecimals),
        Row("dI-Wert für Kanalablagerungen", "dI", d.dI, "m", kFourDecimals),
        Row("tau-Wert für Kanalablagerungen", "tau", d.tau, "-", kFourDecimals),
        Row("Einflusswert Kanalablagerungen", "a_a", d.aa, "-", kFourDecimals),
        Row("Bemessungskonzentration CSB", "C_b,CSB", d.CbCSB, "mg/l"),
        Row("Flächenspezifischer Stoffabtrag AFS63", "b_R,AFS63", d.bRAFS63, "kg/(ha*a)"),
        Row("Konzentration AFS63 im Regenwasserabfluss", "C_R,AFS63", d.CRAFS63, "mg/l"),
        Row("Einflusswert AFS63-Fracht im Regenwasserabfluss", "a_R,AFS63", d.aRAFS63, "-"),
        Row("Angepasste Konzentration C_R,a im RW-Abfluss", "C_R,a,CSB", d.CRaCSB, "mg/l"),
        Row("rechnerische CSB-Entlastungskonzentration", "C_e,CSB", d.CeCSB, "mg/l"),
        Row("Hilfsgröße 1", "H1", d.H1, "-"),
        Row("Hilfsgröße 2", "H2", d.H2, "-"),
    };
}

// All rows are listed whether or not treatment was required, so the untreated case shows zeros for
// efficiency, surface load, surface and volume.
std::vector<DesignRow> ClarifierTankDesignRows(const ClarifierTankDesign& d) {
    return {
        Row("AFS63-Zulauffracht", "B_AFS63,zu", d.BAFS63zu, "kg/a", kWhole),
        Row("spezifische AFS63-Zulauffracht", "b_AFS63,zu", d.bAFS63zu, "kg/(ha*a)", kWhole),
        Row("Abflussanteil Beckenüberlauf", "a_BÜ", 100.0 * d.aBUE, "%"),
        Row("spez. AFS63-Ablauffracht Beckenüberlauf", "b_BÜ,AFS63", d.bBUEAFS63, "kg/(ha*a)",
            kWhole),
        Row("erforderlicher Gesamtwirkungsgrad", "ETA_ges", 100.0 * d.ETAges, "%"),
        Row("maximale Oberflächenbeschickung", "q_A,b", d.qAb, "m/h"),
        Row("Bemessungszufluss", "Q_bem", d.Qbem, "l/s", kWhole),
        Row("erforderliche Beckenoberfläche", "A_erf", d.Aerf, "m2", kWhole),
        Row("erforderliches Beckenvolumen (T=2,0 m)", "V_erf", d.Verf, "m3", kWhole),
        Row("kritischer Abfluss", "Q_krit", d.Qkrit, "l/s"),
        Row("kritischer Regenabfluss", "Q_r,krit", d.Qrkrit, "l/s"),
        Row("kritische Regenspende", "r_krit", d.rkrit, "l/(s*ha)"),
        Row("AFS63-Regenwasserkonzentration", "C_R,AFS63", d.CRAFS63, "mg/l"),
        Row("AFS63-Sedimentationwirkungsgrad", "ETA_sed", 100.0 * d.ETAsed, "%"),
        Row("AFS63-Entlastungskonzentration KÜ", "C_e,KÜ", d.CeKUE, "mg/l"),
        Row("relative Entlastungsrate", "e0", d.e0, "%"),
        Row("spez. AFS63-Entlastungsfracht Kläranlage", "b_e,K", d.beK, "kg/(ha*a)"),
        Row("spez. AFS63-Entlastungsfracht Klärüberlauf", "b_e,KÜ", d.beKUE, "kg/(ha*a)"),
        Row("spez. AFS-Einleitungsfracht gesamt", "b_e,ges", d.beGes, "kg/(ha*a)"),
        Row("AFS63-Entlastungsfracht", "B_AFS63,e", d.AFS63E, "kg/a", kWhole),
    };
}

} // namespace quelmo
