/*
 * Combines and derives the stationary totals of an element. CopyFrom takes over an upstream
 * summary but keeps the fields that belong to this element. AddTo folds one summary into a
 * downstream accumulator: most totals add up, while flow times and the design rain flow are
 * recombined. Clear zeroes the totals but keeps the location. The remaining members compute mean
 * values and design figures from the totals, or build the export line.
 */
#include "core/summary_record.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/reciprocal.h"

namespace quelmo {

void TSUM::CopyFrom(const TSUM& src) {
    if (&src == this)
        return;
    // These fields belong to this element, not to src, so they are saved before the whole-struct
    // assignment overwrites them and are restored after it.
    const double rw = RW, hw = HW, gelaende = Gelaende;
    const double au = Au, sumAEM3 = SumAEM3, sumAuM3 = SumAuM3;
    std::string strasse = std::move(Strasse);
    *this = src;
    RW = rw;
    HW = hw;
    Gelaende = gelaende;
    Au = au;
    SumAEM3 = sumAEM3;
    SumAuM3 = sumAuM3;
    Strasse = std::move(strasse);
}

void TSUM::AddTo(TSUM& dst, const TSpenden& series) const {
    // Inhabitants, flows, areas, loads and upstream storage add up unchanged; flow times and QRTF
    // are recombined below.
    dst.E += E;
    dst.QH += QH;
    dst.QH24 += QH24;
    dst.QG += QG;
    dst.QG24 += QG24;
    dst.QF += QF;
    dst.QT24Own += QT24Own;
    dst.QR15 += QR15;
    dst.QRTr += QRTr;
    dst.NGSum += NGSum;
    dst.QDr += QDr;
    dst.VErf += VErf;
    dst.AE += AE;
    dst.Aba += Aba;
    dst.AbaI += AbaI;
    dst.AbaII += AbaII;
    dst.AbaIII += AbaIII;
    dst.AuOwn += AuOwn;
    dst.SumAE += SumAE;
    dst.SumAba += SumAba;
    dst.SumAbaI += SumAbaI;
    dst.SumAbaII += SumAbaII;
    dst.SumAbaIII += SumAbaIII;
    dst.SumAbaFD += SumAbaFD;
    dst.AFS63R += AFS63R;
    dst.AFS63E += AFS63E;
    dst.SumV += SumV;

    // The longest flow time is the longer of the two sides, not a sum.
    dst.LTF = std::max(dst.LTF, LTF);

    // Where one side has no flow time of its own, the other side's time governs instead of
    // being diluted by an area that does not run off through it.
    if (dst.TF > 0.0 && TF > 0.0)
        dst.TF = (dst.Au * dst.TF + Au * TF) * Reciprocal(dst.Au + Au);
    else
        dst.TF = std::max(dst.TF, TF);
    // Au grows only after the TF weighting, because that weighting needs dst's old area; e.g. dst
    // Au 2, TF 10 plus this Au 1, TF 16 gives TF (20 + 16) / 3 = 12 and Au 3.
    dst.Au += Au;

    // Uses dst's updated TF and Au, so the design spend fits the combined flow time; this side's
    // own QRTF stays as a lower bound.
    dst.QRTF = std::max(QRTF, series.SpendFor(dst.TF) * dst.Au);
}

void TSUM::SetLocation(double easting, double northing, double groundLevel, std::string street) {
    RW = easting;
    HW = northing;
    Gelaende = groundLevel;
    Strasse = std::move(street);
}

void TSUM::Clear() {
    TSUM cleared;
    // A default summary with the old location moved into it replaces this one, so every total
    // returns to its initial value.
    cleared.SetLocation(RW, HW, Gelaende, std::move(Strasse));
    *this = std::move(cleared);
}

double TSUM::R(double settlementR15) const {
    // For example, TF 20 with QRTF 300 l/s on Au 3 ha gives 100 l/(s·ha).
    return TF >= 15.0 ? QRTF * Reciprocal(Au) : settlementR15;
}

double TSUM::NGm() const {
    // Area-weighted mean; e.g. 2 ha of group 1 and 1 ha of group 4 give NGSum 6 over SumAE 3, so
    // 2.
    return NGSum * Reciprocal(SumAE);
}

double TSUM::FD() const {
    // Paved-area-weighted mean fD.
    return SumAbaFD * Reciprocal(SumAba);
}

double TSUM::AFS63Categories() const {
    // Each category's paved area in ha is weighted with that category's own rate.
    return 280.0 * SumAbaI + 530.0 * SumAbaII + 760.0 * SumAbaIII;
}

double TSUM::Tm() const {
    const double n = NGm();
    // True when at most half of the catchment is paved. For example, NGm 2 with 40 % paved gives
    // 10, NGm 4 with 60 % paved gives 5, and NGm 1 with 50 % paved gives 15.
    const bool halfPavedOrLess = 0.5 * SumAE >= SumAba;
    if (n <= 1.0 && halfPavedOrLess)
        return 15.0;
    if (n <= 3.0 || halfPavedOrLess)
        return 10.0;
    return 5.0;
}

double TSUM::Aa() const {
    const double qt24 = QT24();
    const double ratio = QT() * Reciprocal(qt24);
    // SumAba times FD equals SumAbaFD, the effective area, so this is the dry-weather flow per
    // hectare of effective area.
    const double dryFlowPerArea = qt24 * Reciprocal(SumAba * FD());
    const double aa =
        ratio * ratio *
        (2.0 - 430.0 * std::pow(dryFlowPerArea, 0.45) * ((NGm() - 1.0) * 2.0 + 1.0) * 0.001) / 10.0;
    // Empty totals or a negative base of pow can leave NaN or infinity; those results become 0,
    // and negative results are cut to 0.
    if (!std::isfinite(aa))
        return 0.0;
    return std::max(0.0, aa);
}

std::vector<std::string> TSUM::ExportHeaderNames() {
    return {"ELEMENT",     "FOLGEELEMENT", "KLASSE", "E",      "QHx",    "QGx",       "QSx",
            "QF",          "QTx",          "QH24",   "QG24",   "QS24",   "QT24",      "QR15",
            "QR",          "AE",           "Au",     "Sum AE", "Sum Au", "Sum Au M3", "NGm",
            "Sum TF",      "l TF",         "QRT24",  "Sum QD", "Sum V",  "CSB",       "BSCSB",
            "QT24 direkt", "RW",           "HW",     "STRASSE"};
}

std::array<double, TSUM::kExportNumberCount> TSUM::ExportNumbers() const {
    // Must match the value columns of ExportHeaderNames position by position; for example the "Au"
    // column carries Aba, "Sum V" carries VErf, and "CSB"/"BSCSB" carry the two unused fields.
    return {E,    QH,   QG,   QS(),    QF,      QT(),    QH24,    QG24,  QS24(), QT24(),
            QR15, QRTF, AE,   Aba,     SumAE,   SumAba,  SumAuM3, NGm(), TF,     LTF,
            QRTr, QDr,  VErf, Unused1, Unused2, QT24Own, RW,      HW};
}

} // namespace quelmo
