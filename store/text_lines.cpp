/*
 * Splits and joins line lists, and reads and writes whole text files, converting between UTF-8 in
 * memory and Windows-1252 on disk.
 */
#include "store/text_lines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "store/text_encoding.h"

namespace quelmo {

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // CR LF is one break, so "a\r\n\nb" gives "a", "", "b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    // The text after the last break is always pushed, which is why "a\n" ends with an empty line.
    lines.push_back(std::move(line));
    return lines;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
    // Binary mode keeps CR LF intact for SplitLines.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    std::string text = bytes.str();
    // The byte-order mark is dropped before the UTF-8 check.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    if (Utf8Length(text) >= 0)
        return text;
    return DecodeWindows1252(text);
}

bool WriteTextFile(const std::filesystem::path& path, std::string_view text, std::string& error) {
    std::string bytes;
    for (size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        // An invalid byte becomes one "?" and the scan moves on by a single byte.
        if (!NextUtf8(text, pos, c)) {
            ++pos;
            bytes += '?';
            continue;
        }
        const auto b = EncodeWindows1252(c);
        bytes += b ? char(*b) : '?';
    }
    const auto fail = [&](const std::string& why) {
        error = "Die Datei '" + path.string() + "' kann nicht geschrieben werden: " + why + ".";
        return false;
    };
    // The new content goes to a fixed ".~tmp" name next to the target, so the target is untouched
    // until the rename.
    std::filesystem::path temp = path;
    temp += ".~tmp";
    std::FILE* file = std::fopen(temp.string().c_str(), "wb");
    if (!file)
        return fail(std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    // A failed write or close removes the temporary file and leaves the original file as it was.
    if (!written || !closed) {
        std::filesystem::remove(temp, ec);
        return fail("Schreibfehler");
    }
    // The rename replaces the existing file; if it fails, the temporary file is removed.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return fail(ec.message());
    }
    return true;
}

} // namespace quelmo
