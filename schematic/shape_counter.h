#pragma once

namespace quelmo {

class TCadShape;

// Selected shapes per kind and in all, for the context menu. Lines count their arc kinds too; a
// settlement area counts only in Total.
struct TShapeCounter {
    int KES = 0;
    int KER = 0;
    int KEM = 0;
    int RU = 0;
    int RUB = 0;
    int RKB = 0;
    int KLG = 0;
    int OMA = 0;
    int EST = 0;
    int CON = 0;
    int REG = 0;
    int LIN = 0;
    int REC = 0;
    int RRE = 0;
    int CIR = 0;
    int Dim = 0;
    int DOT = 0;
    int IMP = 0;
    int TEX = 0;
    int BMP = 0;
    int POG = 0;
    int POL = 0;
    int RAU = 0;
    int YON = 0;
    int AEO = 0;
    int AEK = 0;
    int VFL = 0;
    int VBE = 0;
    int VMU = 0;
    int VRI = 0;
    int VSC = 0;
    int Total = 0;

    void Reset() { *this = TShapeCounter{}; }
    void Add(const TCadShape& shape);
};

} // namespace quelmo
