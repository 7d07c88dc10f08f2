#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Text is UTF-8 inside the program; files of the dataset format are Windows-1252.
namespace quelmo {

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the C1 controls of the same number, so every byte survives a round trip.
std::string DecodeWindows1252(std::string_view bytes);

// The Windows-1252 byte of a code point, or nothing when the code page cannot hold it.
std::optional<unsigned char> EncodeWindows1252(char32_t codePoint);

// Reads the code point at pos and advances pos; false (pos unchanged) for an invalid, overlong
// or truncated sequence or a surrogate.
bool NextUtf8(std::string_view text, size_t& pos, char32_t& codePoint);

void AppendUtf8(std::string& out, char32_t codePoint);

// Number of code points, or -1 when text is not valid UTF-8.
long Utf8Length(std::string_view text);

} // namespace quelmo
