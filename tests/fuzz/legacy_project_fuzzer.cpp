// Feeds arbitrary bytes to the reader of older projects. The input is cut at each "\n@@\n" into
// the files of one project (the first byte chooses the generation); files the input does not
// give are written as empty packets so that the completeness check lets the rebuild run. Besides
// the sanitizers' findings it checks that every opened project has its root and that what the
// writer accepts reads back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/shape.h"
#include "store/legacy_import.h"
#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEmptyPacket =
    "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"ID\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA/>"
    "</DATAPACKET>";

// Given parts first, in this order; the required files after them.
const std::vector<std::string_view> kFirstFiles = {".HYD", ".KEZ", ".EBW", ".NET", ".EST",
                                                   ".AEK", ".VBE", ".KLG", ".OMA"};
const std::vector<std::string_view> kSecondFiles = {"_HYD.xml", "_SHP.xml", "_KEZ.xml", ".MOD",
                                                    "_EBW.xml", "_NET.xml", "_EST.xml", "_AEK.xml",
                                                    "_VBE.xml", "_KLG.xml", "_OMA.xml", "_CON.xml"};

// One folder per process, removed when it ends (libFuzzer ends through exit()). Held by a
// pointer that is never freed, so the exit handler never sees a destroyed path.
const fs::path& Folder() {
    static const fs::path* folder = [] {
        const fs::path shm = "/dev/shm";
        auto* f = new fs::path((fs::exists(shm) ? shm : fs::temp_directory_path()) /
                               ("quelmo_fuzz_legacy_" + std::to_string(::getpid())));
        fs::create_directories(*f);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Folder(), ec);
        });
        return f;
    }();
    return *folder;
}

void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static quelmo::TDataModule1 tables;
    if (size == 0)
        return 0;
    const bool first = (data[0] & 1) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const size_t at = rest.find("\n@@\n");
        parts.push_back(rest.substr(0, at));
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 4);
    }
    const fs::path folder = Folder();
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove(entry.path());
    const std::string base = (folder / "P").string();
    const auto& files = first ? kFirstFiles : kSecondFiles;
    for (size_t i = 0; i < files.size(); ++i)
        Write(base + std::string(files[i]), i < parts.size() ? parts[i] : kEmptyPacket);
    if (first)
        Write(base + ".TRE", "");

    const auto generation =
        first ? quelmo::LegacyGeneration::First : quelmo::LegacyGeneration::Second;
    std::string error;
    tables.CreateMessages();
    auto model = quelmo::OpenLegacyProject(tables, base, generation, error);
    tables.FreeMessages();
    if (!model) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const quelmo::TCadShape* root = model->Root();
    if (!root || root->KindCode() != "NET" || root->Name != quelmo::kRootName || root->Visible)
        std::abort();
    const auto bytes = quelmo::FormatProjectFile(*model, error);
    if (!bytes)
        return 0; // names or values the writer refuses
    quelmo::TM3Model again(tables);
    if (!quelmo::ReadProjectPacket(*bytes, "again.Q21", again, error))
        std::abort();
    return 0;
}
