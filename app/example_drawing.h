#pragma once

#include <string>

namespace quelmo {

class Project;

// The name the bundled example carries in the program folder.
inline constexpr const char* kExampleName = "Beispiel Görlitz";

// The example network on the project's drawing, laid out from the rain gauge at the top to
// the treatment plant, with a heading.
void BuildExampleDrawing(Project& project, const std::string& rainFile);

} // namespace quelmo
