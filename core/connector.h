#pragma once

#include "core/element.h"

namespace quelmo {

// A transport element that delays everything by a flow time.
class TCON : public TElement {
public:
    TCON() : TElement(ElementKind::Connector) {}
    std::string_view TypeCode() const override { return "CON"; }

    double TF = 0.0; // flow time, minutes
};

} // namespace quelmo
