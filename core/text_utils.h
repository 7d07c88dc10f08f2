#pragma once

#include <string>
#include <string_view>

namespace quelmo {

// head := text before the first sep, text := rest after it; without sep head takes it all.
void SplitAt(std::string_view sep, std::string& text, std::string& head);
// The number in text (decimal point or comma, surrounding blanks allowed), or fallback.
double ToFloat(std::string_view text, double fallback);
// The path without its extension (the last dot after the last path separator).
std::string WithoutExtension(std::string_view path);
std::string Trim(std::string_view text);

} // namespace quelmo
