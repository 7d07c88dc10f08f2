/*
 * A flat summary record of zero-initialised doubles, one int and a street text. CopyFrom keeps
 * seven of the target's own fields, and AddTo adds into another record. TSpenden is only named
 * here, since AddTo takes it by reference.
 */
#pragma once

#include <string>

namespace quelmo {

class TSpenden;

// Placeholder of the network summary record until the full record lands.
struct TSUM {
    double E = 0, QH = 0, QH24 = 0, QG = 0, QG24 = 0, QF = 0, QT24Own = 0, QR15 = 0, QRTF = 0,
           QRTr = 0, NGSum = 0, TF = 0, LTF = 0, QDr = 0, VErf = 0, Unused1 = 0, Unused2 = 0,
           RW = 0, HW = 0, Gelaende = 0, AE = 0, Aba = 0, AbaI = 0, AbaII = 0, AbaIII = 0,
           AuOwn = 0, SumAE = 0, SumAba = 0, SumAbaI = 0, SumAbaII = 0, SumAbaIII = 0,
           SumAbaFD = 0, Au = 0, SumAEM3 = 0, SumAuM3 = 0, AFS63R = 0, AFS63E = 0;
    int SumV = 0;
    std::string Strasse;

    void CopyFrom(const TSUM& src);
    void AddTo(TSUM& dst, const TSpenden& series) const;
};

} // namespace quelmo
