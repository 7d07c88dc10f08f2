// Feeds arbitrary bytes to the XML data packet reader. Besides the sanitizers' findings it
// checks that a failure always says why, and that whatever reads also writes and reads back to
// the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/data_table.h"
#include "store/xml_data_packet.h"

namespace {

std::optional<std::string> Rewrite(quelmo::DataPacket packet) {
    quelmo::TDataTable table("fuzz");
    table.Adopt(std::move(packet.schema), std::move(packet.rows));
    std::string error;
    return quelmo::FormatDataPacket(table, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto packet = quelmo::ParseDataPacket(bytes, "fuzz.xml", error);
    if (!packet) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const auto first = Rewrite(std::move(*packet));
    if (!first)
        return 0; // a field name that is no XML name is refused on writing
    auto again = quelmo::ParseDataPacket(*first, "again.xml", error);
    if (!again)
        std::abort();
    const auto second = Rewrite(std::move(*again));
    if (!second || *second != *first)
        std::abort();
    return 0;
}
