#pragma once

#include <string>

namespace quelmo {

// The folder the build fills with the example project and its converted rain series: beside
// the runner's own folder ("<build>/app/quelmo-run" → "<build>/examples"). Nothing in the
// program points into the source tree, so a built runner can be moved with its examples.
std::string ExampleFolder();

// The example's rain series in the M layout, inside ExampleFolder().
std::string ExampleRainFile();
// The example project, inside ExampleFolder().
std::string ExampleProjectFile();

} // namespace quelmo
