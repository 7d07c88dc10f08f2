#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lists of text lines as one text, and text files of lines.
namespace quelmo {

// The lines joined with CR LF between them (none after the last), so that splitting and
// joining again gives the same text.
std::string JoinLines(const std::vector<std::string>& lines);
// Splits at CR LF, LF or CR; an empty text has no lines, a text ending in a break ends with an
// empty line.
std::vector<std::string> SplitLines(std::string_view text);

// A text file as UTF-8: taken as it is when it is valid UTF-8 (after a byte-order mark),
// otherwise read as Windows-1252. Nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);
// Writes UTF-8 text as Windows-1252 (characters the code page lacks become "?"), replacing the
// file only once the new one is complete. False with error set on failure.
bool WriteTextFile(const std::filesystem::path& path, std::string_view text, std::string& error);

} // namespace quelmo
