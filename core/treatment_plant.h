#pragma once

#include "core/element.h"

namespace quelmo {

// A treatment plant: everything it receives leaves with fixed effluent quality.
class TKLG : public TElement {
public:
    TKLG() : TElement(ElementKind::TreatmentPlant) {}
    std::string_view TypeCode() const override { return "KLG"; }

    TParameter Effluent;
    TFrachten Out;
};

} // namespace quelmo
