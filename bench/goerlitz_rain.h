#pragma once

#include <filesystem>
#include <string>

namespace quelmo::bench {

// Converts the Görlitz five-minute series 1991-2020 (DWD station 01684) from the shared data
// into an M-layout rain file in dir, once per process; returns its path. Throws when the
// conversion fails.
const std::string& GoerlitzRainFile(const std::filesystem::path& dir);

} // namespace quelmo::bench
