#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// A table's records as the user sees them (filter and order applied) for the clipboard and for
// spreadsheet workbooks.
namespace quelmo {

class TDataTable;

// The most rows a worksheet holds, the header row included.
inline constexpr int kWorksheetRows = 1048576;

// Tab-separated text: the display labels, then one line per record with every value as text
// (empty for null); lines end with CR LF. Nothing for a table without records. The cursor
// stays where it was and bound controls hear nothing while the records are walked.
std::string TableClipboardText(TDataTable& table);

// Writes an .xlsx workbook with one worksheet named sheetName (the table's name when empty):
// the display labels in a bold row on yellow, then one row per record, numbers as numbers and
// everything else as text, a null value as an empty cell, every cell in the text number format.
// The file is written beside the target and renamed over it when complete. False with a German
// message when the table does not fit a worksheet or the file cannot be written.
bool ExportTableToWorkbook(TDataTable& table, const std::filesystem::path& file,
                           std::string_view sheetName, std::string& error);
// The same with one worksheet per table, each named after its table.
bool ExportTablesToWorkbook(std::span<TDataTable* const> tables, const std::filesystem::path& file,
                            std::string& error);

} // namespace quelmo
