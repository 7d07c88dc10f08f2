#pragma once

namespace quelmo {

class TShapeRegistry;

// One prototype of every creatable shape kind, made once and kept until the program ends.
const TShapeRegistry& StandardShapeKinds();

} // namespace quelmo
