#pragma once

#include <string>

namespace quelmo {

// Placeholder of the rain-intensity series until the full series lands.
class TSpenden {
public:
    std::string Name;
    double R15() const { return 100.0; }
    double SpendFor(double) const { return 100.0; }
};

} // namespace quelmo
