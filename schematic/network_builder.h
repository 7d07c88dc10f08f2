#pragma once

#include "schematic/drawing.h"

#include <string>
#include <string_view>

namespace quelmo {

class TElement;

// Builds a drawing's network in code: the root settlement area first, then components that hang
// below it until linked otherwise. Used by the command-line example, benchmarks and tests.
class NetworkBuilder {
public:
    explicit NetworkBuilder(TCadModel& model);

    TCadShape* Root() const { return root_; }
    // A component of the given type code, named name, following the root.
    TCadShape* Add(std::string_view typeCode, std::string name);
    // The same with the shape's lower-left corner at world point (x, y), y upwards.
    TCadShape* Add(std::string_view typeCode, std::string name, double x, double y);
    template <class T> T& ElementOf(TCadShape* shape) { return *static_cast<T*>(shape->Element()); }

private:
    TCadModel& model_;
    TCadShape* root_;
};

} // namespace quelmo
