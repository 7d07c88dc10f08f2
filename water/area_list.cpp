/*
 * Totals the areas of an area list onto the inflow's summary and copies the areas between
 * area-list elements. The area, the paved area and the PSI-weighted paved area each go into both
 * the own field and the summed field.
 */
#include "water/area_list.h"

namespace quelmo {

void TAEK::Summarize(const TElement& acc) {
    TElement::Summarize(acc);
    Notes.clear();
    double area = 0.0;
    double paved = 0.0;
    double effective = 0.0;
    for (const TAE& a : Areas) {
        area += a.AE;
        paved += a.Ab;
        // Example: Ab 1.0 ha with PSI 0.8 adds 0.8.
        effective += a.Ab * a.PSI;
    }
    Summary.AE = acc.Summary.AE + area;
    Summary.SumAE = acc.Summary.SumAE + area;
    Summary.Aba = acc.Summary.Aba + paved;
    Summary.SumAba = acc.Summary.SumAba + paved;
    Summary.AuOwn = acc.Summary.AuOwn + effective;
    Summary.SumAbaFD = acc.Summary.SumAbaFD + effective;
}

void TAEK::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    // A source of another kind leaves Areas as they were.
    if (src.Kind() == ElementKind::AreaList)
        Areas = static_cast<const TAEK&>(src).Areas;
}

} // namespace quelmo
