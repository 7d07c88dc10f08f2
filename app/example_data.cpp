/*
 * Finds the examples folder from the running executable's own path, then builds the paths of the
 * example project and its rain series inside that folder.
 */
#include "app/example_data.h"

#include "app/example_project.h"

#include <filesystem>
#include <system_error>

namespace quelmo {

std::string ExampleFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // On success this goes up two levels, so "/b/app/quelmo-run" gives "/b" and then
    // "/b/examples". If /proc/self/exe cannot be read, the current directory is used as the base.
    const fs::path base = ec ? fs::current_path(ec) : self.parent_path().parent_path();
    return (base / "examples").string();
}

std::string ExampleRainFile() {
    return ExampleFolder() + "/" + kExampleRainName;
}

std::string ExampleProjectFile() {
    return ExampleFolder() + "/" + kExampleProjectName;
}

} // namespace quelmo
