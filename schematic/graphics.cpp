/*
 * Helpers for the graphic attribute types: font point size against pixel height, style bits
 * against their letters, rectangle normalizing and hit testing, bitmaps built from character rows,
 * and stepping through UTF-8 characters. The pieces are independent; only TFont's two conversions
 * share the rounding MulDiv.
 */
#include "schematic/graphics.h"

#include "store/text_encoding.h"

#include <algorithm>
#include <cstdlib>

namespace quelmo {

namespace {
// a × b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
    // The product is formed in 64 bits so a × b cannot overflow int; adding c before dividing by
    // 2c rounds the magnitude half up. E.g. 8 × 96 / 72: q = (1536 + 72) / 144 = 11.
    const long long p = static_cast<long long>(a) * b;
    const long long q = (std::llabs(p) * 2 + c) / (2LL * c);
    return static_cast<int>(p < 0 ? -q : q);
}
} // namespace

int TFont::Size() const {
    // Height 11 gives 11 × 72 / 96 = 8.25, rounded to 8 points, so SetSize(8) and Size()
    // round-trip at the default.
    return MulDiv(Height, 72, PixelsPerInch);
}

void TFont::SetSize(int points) {
    Height = MulDiv(points, PixelsPerInch, 72);
}

std::string FontStyleLetters(unsigned style) {
    std::string letters;
    if (style & fsBold)
        letters += 'b';
    if (style & fsItalic)
        letters += 'i';
    if (style & fsUnderline)
        letters += 'u';
    if (style & fsStrikeOut)
        letters += 's';
    return letters;
}

unsigned FontStyleFromLetters(std::string_view letters) {
    // Letters other than b, i, u and s are skipped, and a repeated letter sets the same bit again.
    unsigned style = 0;
    for (char c : letters) {
        switch (c) {
        case 'b':
            style |= fsBold;
            break;
        case 'i':
            style |= fsItalic;
            break;
        case 'u':
            style |= fsUnderline;
            break;
        case 's':
            style |= fsStrikeOut;
            break;
        default:
            break;
        }
    }
    return style;
}

TRect TRect::Normalized() const {
    return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
            std::max(Top, Bottom)};
}

bool PointInRect(const TRect& r, TPoint p) {
    // Both Left < Right and Top < Bottom are needed for any point to match, so an inverted
    // rectangle holds nothing; call Normalized first when the corner order is unknown.
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

TBitmap BitmapFromRows(std::string name, const std::vector<std::string_view>& rows,
                       const std::vector<std::pair<char, std::uint32_t>>& palette) {
    TBitmap b;
    b.Name = std::move(name);
    b.Height = int(rows.size());
    // Rows may differ in length: the width is the longest row, and the cells a shorter row lacks
    // keep the value 0.
    for (auto row : rows)
        b.Width = std::max(b.Width, int(row.size()));
    b.Pixels.assign(std::size_t(b.Width) * std::size_t(b.Height), 0);
    for (int y = 0; y < b.Height; ++y) {
        const auto row = rows[std::size_t(y)];
        for (int x = 0; x < int(row.size()); ++x) {
            // A linear search per character; the first palette entry with that character wins.
            const auto it =
                std::find_if(palette.begin(), palette.end(),
                             [c = row[std::size_t(x)]](auto& e) { return e.first == c; });
            if (it != palette.end())
                b.Pixels[std::size_t(y) * std::size_t(b.Width) + std::size_t(x)] = it->second;
        }
    }
    return b;
}

std::size_t Utf8CharBytes(std::string_view text, std::size_t pos) {
    std::size_t next = pos;
    char32_t codePoint;
    // When NextUtf8 fails, the byte at pos counts as one character of length 1.
    return NextUtf8(text, next, codePoint) ? next - pos : 1;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += Utf8CharBytes(text, pos))
        ++count;
    return count;
}

} // namespace quelmo
