#pragma once

#include <string>

namespace quelmo {

class NetworkBuilder;

// The bundled example: the village Kleinwalde and the town district Mühlberg on the small river
// Weidenbach. Combined sewers drain through an overflow, a collector and two overflow tanks to
// the treatment plant; a new estate and a business park have separate sewers, the latter with a
// clarifier tank; a natural side valley and two discharge points complete it. Every catchment
// is on one rain gauge reading rainFile. The shapes are laid out from the rain gauge at the top
// to the river at the bottom.
void BuildExampleNetwork(NetworkBuilder& net, const std::string& rainFile);

// The example network as the project file base + ".Q21", its rain file named relative to the
// project's folder, so the project and its series travel together.
bool SaveExampleProject(const std::string& base, std::string& error);

// The project's name in the examples folder and the name of its rain series there.
inline constexpr char kExampleProjectName[] = "Beispielstadt.Q21";
inline constexpr char kExampleRainName[] = "goerlitz_5min.REG";

} // namespace quelmo
