#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/field_def.h"
#include "store/table_records.h"

// The dataset file format: an XML data packet in Windows-1252 with METADATA (fields) and
// ROWDATA (one ROW per record, nested rows inside their parent row).
namespace quelmo {

class TDataTable;

// Fields and rows read from one packet.
struct DataPacket {
    std::shared_ptr<TableSchema> schema;
    std::unique_ptr<RecordList> rows;
};

// Parses packet bytes: Windows-1252 whatever the declaration says, or UTF-8 after a byte-order
// mark. On failure returns nothing and sets error to one German message that names
// sourceName, the line and the fault; nothing half-read is returned.
std::optional<DataPacket> ParseDataPacket(std::string_view bytes, const std::string& sourceName,
                                          std::string& error);
std::optional<DataPacket> LoadDataPacket(const std::filesystem::path& path, std::string& error);
// A new open table holding the file's fields and rows, or nullptr with error set.
std::unique_ptr<TDataTable> ReadDataPacket(const std::filesystem::path& path, std::string& error);

// The packet bytes of every record of the table. Refuses (nothing, error naming table and
// field) a non-finite number, a date outside the years 1 to 9999 and a field name that is no
// XML name.
std::optional<std::string> FormatDataPacket(const TDataTable& table, std::string& error);
// Writes to a temporary file in the target's folder and renames it over the target only when
// complete, so a failed save leaves the previous file as it was.
bool WriteDataPacket(const TDataTable& table, const std::filesystem::path& path,
                     std::string& error);

} // namespace quelmo
