#pragma once

#include <memory>
#include <string_view>

namespace quelmo {

class TElement;

// A new element for a type code, including the older codes "KEZ", "EBW" and "RUE"; nullptr for
// an unknown code.
std::unique_ptr<TElement> CreateElement(std::string_view code);

} // namespace quelmo
