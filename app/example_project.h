#pragma once

#include <string>

namespace quelmo {

class NetworkBuilder;

// The bundled example: a small town drained by a combined sewer with an overflow tank, a
// sanitary branch and a storm-sewer branch with a clarifier tank, all on one rain gauge.
void BuildExampleNetwork(NetworkBuilder& net, const std::string& rainFile);

} // namespace quelmo
