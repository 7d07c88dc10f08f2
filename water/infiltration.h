#pragma once

#include "core/element.h"

namespace quelmo {

// An infiltration facility.
class TVersickerung : public TElement {
protected:
    TVersickerung() : TElement(ElementKind::Infiltration) {}
};

class TVFL : public TVersickerung {
public:
    std::string_view TypeCode() const override { return "VFL"; }
};
class TVBE : public TVersickerung {
public:
    std::string_view TypeCode() const override { return "VBE"; }
};
class TVSC : public TVersickerung {
public:
    std::string_view TypeCode() const override { return "VSC"; }
};
class TVMU : public TVersickerung {
public:
    std::string_view TypeCode() const override { return "VMU"; }
};
class TVRI : public TVersickerung {
public:
    std::string_view TypeCode() const override { return "VRI"; }
};

} // namespace quelmo
