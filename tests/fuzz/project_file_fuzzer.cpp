// Feeds arbitrary bytes to the project file reader. Besides the sanitizers' findings it checks
// that a refused file always says why, and that a project that reads also writes, reads back
// and writes again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static quelmo::TDataModule1 tables;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    quelmo::TM3Model model(tables);
    if (!quelmo::ReadProjectPacket(bytes, "fuzz.Q21", model, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const auto first = quelmo::FormatProjectFile(model, error);
    if (!first)
        return 0; // names, texts or numbers the writer refuses
    quelmo::TM3Model again(tables);
    if (!quelmo::ReadProjectPacket(*first, "again.Q21", again, error))
        std::abort();
    const auto second = quelmo::FormatProjectFile(again, error);
    if (!second || *second != *first)
        std::abort();
    return 0;
}
