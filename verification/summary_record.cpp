/*
 * Copies and adds summary records. CopyFrom takes the whole source but keeps the target's RW, HW,
 * Gelaende, Au, SumAEM3, SumAuM3 and Strasse.
 */
#include "verification/summary_record.h"

namespace quelmo {

void TSUM::CopyFrom(const TSUM& src) {
    // Saved before the whole assignment, which overwrites them, and put back after it.
    const double rw = RW, hw = HW, gel = Gelaende, au = Au, ae3 = SumAEM3, au3 = SumAuM3;
    const std::string street = Strasse;
    *this = src;
    RW = rw;
    HW = hw;
    Gelaende = gel;
    Au = au;
    SumAEM3 = ae3;
    SumAuM3 = au3;
    Strasse = street;
}

// Only E is added; the series argument is not read.
void TSUM::AddTo(TSUM& dst, const TSpenden&) const { dst.E += E; }

} // namespace quelmo
