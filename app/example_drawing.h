#pragma once

#include <string>

namespace quelmo {

class Project;

// The name the bundled example carries in the program folder.
inline constexpr const char* kExampleName = "Beispiel Görlitz";

// The rain file of the example: the measured 5-minute rain of Görlitz converted once into the
// folder; its path, or an empty text and error.
std::string EnsureExampleRainFile(const std::string& folder, std::string& error);

// The example network on the project's drawing, laid out from the rain gauge at the top to
// the treatment plant, with a heading.
void BuildExampleDrawing(Project& project, const std::string& rainFile);

} // namespace quelmo
