#pragma once

#include "core/element.h"

namespace quelmo {

// A natural (unpaved) catchment.
class TAEO : public TElement {
public:
    TAEO() : TElement(ElementKind::NaturalCatchment) {}
    std::string_view TypeCode() const override { return "AEO"; }
};

// An area-list component.
class TAEK : public TElement {
public:
    TAEK() : TElement(ElementKind::AreaList) {}
    std::string_view TypeCode() const override { return "AEK"; }
};

} // namespace quelmo
