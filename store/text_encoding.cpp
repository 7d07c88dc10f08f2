/*
 * Converts text between Windows-1252 and UTF-8 and reads or counts UTF-8 code points. Decoding and
 * encoding share the kHighControls table for bytes 0x80..0x9F; the bytes 0xA0..0xFF equal their
 * own code points, so they need no table. NextUtf8 rejects malformed input, and Utf8Length relies
 * on it to validate a whole text.
 */
#include "store/text_encoding.h"

#include <array>

namespace quelmo {

namespace {
// Code points of the bytes 0x80..0x9F; the undefined bytes map to themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

// Code points at or above 0x10000 take the four-byte form; the caller passes a value no higher
// than 0x10FFFF. For example, U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string DecodeWindows1252(std::string_view bytes) {
    std::string out;
    // The extra eighth leaves room for bytes that grow to two or three UTF-8 bytes.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            AppendUtf8(out, kHighControls[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::optional<unsigned char> EncodeWindows1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    // A linear search of the 32 entries; index i gives byte 0x80 + i, so the undefined bytes map
    // back to themselves.
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

bool NextUtf8(std::string_view text, size_t& pos, char32_t& cp) {
    if (pos >= text.size())
        return false;
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        return true;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text is refused before any continuation byte is read.
    if (pos + size_t(length) > text.size())
        return false;
    for (int i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[pos + size_t(i)]);
        if ((c & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (c & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    cp = value;
    pos += size_t(length);
    return true;
}

long Utf8Length(std::string_view text) {
    long count = 0;
    size_t pos = 0;
    char32_t cp = 0;
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        // ASCII bytes are counted without decoding; "aé" (three bytes) counts 2.
        if (b < 0x80)
            ++pos;
        else if (!NextUtf8(text, pos, cp))
            return -1;
        ++count;
    }
    return count;
}

} // namespace quelmo
