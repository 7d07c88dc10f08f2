/*
 * Builds the labelled value lists shown for an element, and the element's kind decides which lists
 * are built. ElementResultLists dispatches on Kind and calls per-list builders. These read the
 * element's summary, its stored design struct, or both. Each builder fills a Rows accumulator
 * through chained Add calls and hands the finished ResultList out with Take. Numbers become
 * strings at build time, so the lists carry no raw values.
 */
#include "verification/result_lists.h"

#include "core/catchment.h"
#include "core/date_time.h"
#include "core/element.h"
#include "core/number_format.h"
#include "core/overflow_structures.h"
#include "core/reciprocal.h"
#include "core/settlement_area.h"

namespace quelmo {

namespace {

// Appends rows in the list's number forms: "%.2n" unless a row asks for another.
class Rows {
public:
    explicit Rows(ResultListKind kind) : list_{kind, {}} {}

    // Returns *this so that calls can be chained. Decimals default to 2, and counts and annual
    // loads pass 0.
    Rows& Add(const char* symbol, double value, const char* unit, int decimals = 2) {
        list_.Rows.push_back({symbol, FormatNumber(value, decimals), unit});
        return *this;
    }
    // "%u": a whole number without grouping.
    Rows& AddWhole(const char* symbol, double value, const char* unit) {
        // Rounds half to even, then clamps negatives to 0. For example, 2.5 becomes "2" and −3
        // becomes "0".
        const int64_t rounded = RoundHalfEven(value);
        list_.Rows.push_back({symbol, std::to_string(rounded > 0 ? rounded : 0), unit});
        return *this;
    }
    // Moves the list out, so Take belongs at the end of a chain and is called once.
    ResultList Take() { return std::move(list_); }

private:
    ResultList list_;
};

ResultList DryWeather(const TSUM& s) {
    Rows r(ResultListKind::DryWeather);
    r.Add("E", s.E, "-", 0)
        .Add("Q_H", s.QH, "l/s")
        .Add("Q_G", s.QG, "l/s")
        .Add("Q_S", s.QS(), "l/s")
        .Add("Q_F", s.QF, "l/s")
        .Add("Q_T", s.QT(), "l/s")
        .Add("Q_H,24", s.QH24, "l/s")
        .Add("Q_G,24", s.QG24, "l/s")
        .Add("Q_S,24", s.QS24(), "l/s")
        .Add("Q_T,24", s.QT24(), "l/s")
        .Add("Q_R,Tr", s.QRTr, "l/s");
    return r.Take();
}

// Only r depends on the settlement's R15 value, which the caller passes in. Every other row reads
// the summary alone.
ResultList RainWater(const TSUM& s, double settlementR15) {
    Rows r(ResultListKind::RainWater);
    r.Add("uQ_R", s.QR15, "l/s")
        .Add("Q_R", s.QRTF, "l/s")
        .Add("Q_Bem", s.QBem(), "l/s")
        .Add("r", s.R(settlementR15), "l/(s*ha)")
        .Add("Sum T_F", s.TF, "min")
        .Add("LTF", s.LTF, "min")
        .Add("NG_m", s.NGm(), "-")
        .Add("A_E", s.AE, "ha")
        .Add("A_b,a", s.Aba, "ha")
        .Add("SUM A_E", s.SumAE, "ha")
        .Add("SUM A_b,a,I", s.SumAbaI, "ha")
        .Add("SUM A_b,a,II", s.SumAbaII, "ha")
        .Add("SUM A_b,a,III", s.SumAbaIII, "ha")
        .Add("SUM A_b,a", s.SumAba, "ha")
        .Add("A_u", s.Au, "ha")
        .Add("AFS63_R", s.AFS63R, "kg", 0)
        .Add("SUM V_erf", s.VErf, "cbm")
        .Add("SUM Q_Dr", s.QDr, "l/s")
        .Add("f_D", s.FD(), "-");
    return r.Take();
}

ResultList CatchmentList(const TKEZ& catchment, const TNET* area) {
    const double hna = area ? area->HNA : 0.0;
    const double psia = area ? area->PSIA : 0.0;
    Rows r(ResultListKind::Catchment);
    // With no area both factors are 0, so f_R rests on whatever Reciprocal returns for 0.
    r.Add("f_R", 560.0 * Reciprocal(hna * psia), "-")
        .Add("aa", catchment.Summary.Aa(), "-")
        .Add("PSI-s", catchment.PSI(), "-");
    return r.Take();
}

ResultList OverflowList(const TRU& ru) {
    const CombinedOverflowDesign& d = ru.Design;
    Rows r(ResultListKind::Overflow);
    r.Add("C_T", d.CT, "mg/l")
        .Add("r_krit", d.rkrit, "l/(s*ha)")
        .Add("Q_R,krit", d.rkrit * ru.InflowSummary.Aba, "l/s")
        .Add("Q_krit", d.Qkrit, "l/s")
        .Add("m", d.m, "-")
        .Add("AFS63_e", ru.Summary.AFS63E, "kg/a", 0);
    return r.Take();
}

ResultList ClarifierList(const TRKB& rkb) {
    const ClarifierTankDesign& d = rkb.Design;
    const TSUM& acc = rkb.InflowSummary;
    // One reciprocal of the inflow area, used to turn the annual loads into per-hectare rows.
    const double perHa = Reciprocal(acc.Aba);
    const double b = d.BAFS63zu * perHa;
    Rows r(ResultListKind::ClarifierTank);
    r.Add("AFS63_zu", d.BAFS63zu, "kg/a", 0)
        .Add("", d.BAFS63zu * perHa, "kg/(ha*a)", 0)
        .Add("AFS63_e", rkb.Summary.AFS63E, "kg/a", 0)
        .Add("", rkb.Summary.AFS63E * perHa, "kg/(ha*a)", 0)
        .Add("q_A,b", d.qAb, "m/h")
        .Add("ETA_sed", 100.0 * d.ETAsed, "%")
        .Add("ETA_ges", 100.0 * d.ETAges, "%")
        .Add("ETA_erf", 100.0 * (1.0 - (280.0 - 0.1 * b) * Reciprocal(b - 0.1 * b)), "%")
        .Add("Q_krit", d.Qkrit, "l/s")
        .Add("Q_r,krit", d.Qkrit - acc.QF, "l/s")
        .Add("r_krit", d.rkrit, "l/(s*ha)")
        .Add("fD", rkb.Summary.SumAbaFD * Reciprocal(rkb.Summary.SumAba), "-");
    return r.Take();
}

ResultList OverflowTankList(const TRUB& rub) {
    const OverflowTankDesign& d = rub.Design;
    const TSUM& acc = rub.InflowSummary;
    Rows r(ResultListKind::OverflowTank);
    r.Add("h_N,aM", d.hNaM, "mm")
        .Add("A_b,a1", acc.SumAbaI, "ha")
        .Add("A_b,a2", acc.SumAbaII, "ha")
        .Add("A_b,a3", acc.SumAbaIII, "ha")
        .Add("f_D", d.fD, "-")
        .Add("t_f", acc.LTF, "min")
        .Add("NG_m", acc.NGm(), "-")
        .Add("dI", d.dI, "m", 5)
        .Add("Q_M", d.QM, "l/s")
        .Add("Q_T,aM", d.QTaM, "l/s")
        .Add("Q_T,h,max", acc.QT(), "l/s")
        .Add("Q_R,Tr", d.QRTr, "l/s")
        .Add("C_T,aM,CSB", d.CTaMCSB, "mg/l")
        .Add("C_R,CSB", 107, "mg/l")
        .Add("C_K,CSB", 70, "mg/l")
        .Add("C_T,aM,AFS63", 150, "mg/l")
        .Add("C_K,AFS63", 15, "mg/l")
        .Add("Q_R,Dr", d.QRDr, "l/s")
        .Add("q_R,Dr", d.qRDr, "l/(s*ha)")
        .Add("q_T,aM", d.qTaM, "l/(s*ha)")
        .Add("a_f", d.af, "-")
        .Add("Q_R,e", d.QRe, "l/s")
        .Add("m", d.m, "-")
        .Add("a_c", d.aC, "-", 5)
        .Add("a_h", d.ah, "-", 5)
        .Add("x_a", d.xa, "-")
        .Add("dI", d.dI, "-", 5)
        .Add("TAU", d.tau, "-")
        .Add("a_a", d.aa, "-", 5)
        .Add("C_b,CSB", d.CbCSB, "mg/l")
        .Add("b_R,AFS63", d.bRAFS63, "kg/(ha*a)")
        .Add("a_R,AFS63", d.aRAFS63, "-")
        .Add("C_e,CSB", d.CeCSB, "mg/l")
        .Add("e_0,CSB", d.e0CSB, "%")
        .Add("H1", d.H1, "-")
        .Add("H2", d.H2, "-")
        .Add("V_s", d.Vs, "cbm/ha")
        .Add("V_gesamt", d.Vges, "cbm")
        .Add("V*", d.Vvor, "cbm")
        .Add("V_erf", d.Verf, "cbm")
        .Add("C_b,AFS63", d.CbAFS63, "mg/l")
        .Add("C_R,AFS63", d.CRAFS63, "mg/l")
        .Add("C_e,AFS63", d.CeAFS63, "mg/l")
        .Add("V_e", d.Ve, "cbm/a")
        .Add("V_R,K", d.VRK, "cbm/a")
        .Add("F_e,AFS63", d.FeAFS63, "kg/(ha*a)")
        .Add("F_R,K,AFS63", d.FRKAFS63, "kg/(ha*a)")
        .Add("F_ges,AFS63", d.FRausAFS63, "kg/(ha*a)")
        .Add("F_e,CSB", d.FeCSB, "kg/(ha*a)")
        .Add("F_R,K,CSB", d.FRKCSB, "kg/(ha*a)")
        .Add("F_ges,CSB", d.FRausCSB, "kg/(ha*a)")
        .Add("Q_R,krit", 15.0 * acc.Aba, "l/s")
        .Add("Q_krit", d.Qkrit, "l/s");
    return r.Take();
}

} // namespace

// A null element gives an empty list, and a discharge point gives none. Catchments, overflows and
// settlement areas get the dry-weather and rain lists plus one specific list. Clarifier and
// overflow tanks get only their own list, and any other kind gets just the two general lists.
std::vector<ResultList> ElementResultLists(const TElement* element, const TNET* area) {
    std::vector<ResultList> lists;
    if (!element)
        return lists;
    const TSUM& s = element->Summary;
    // With no area, R15 counts as 0 for the rain list's r row.
    const double r15 = area ? area->Spenden.R15() : 0.0;
    switch (element->Kind()) {
    case ElementKind::DischargePoint:
        break;
    case ElementKind::SettlementArea:
        lists.push_back(DryWeather(s));
        lists.push_back(RainWater(s, r15));
        lists.push_back(Rows(ResultListKind::SettlementArea).AddWhole("T_m", s.Tm(), "min").Take());
        break;
    case ElementKind::CombinedCatchment:
    case ElementKind::SanitaryCatchment:
    case ElementKind::StormCatchment:
        lists.push_back(DryWeather(s));
        lists.push_back(RainWater(s, r15));
        // The static casts rely on Kind() matching the element's concrete type.
        lists.push_back(CatchmentList(static_cast<const TKEZ&>(*element), area));
        break;
    case ElementKind::ClarifierTank:
        lists.push_back(ClarifierList(static_cast<const TRKB&>(*element)));
        break;
    case ElementKind::Overflow:
        lists.push_back(DryWeather(s));
        lists.push_back(RainWater(s, r15));
        lists.push_back(OverflowList(static_cast<const TRU&>(*element)));
        break;
    case ElementKind::OverflowTank:
        lists.push_back(OverflowTankList(static_cast<const TRUB&>(*element)));
        break;
    default:
        lists.push_back(DryWeather(s));
        lists.push_back(RainWater(s, r15));
        break;
    }
    return lists;
}

} // namespace quelmo
