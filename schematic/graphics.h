#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Graphic attributes of shapes and canvases: colours, pens, brushes, fonts, points, rectangles
// and bitmaps. The enumerations keep the numbering that project files store.
namespace quelmo {

// 0x00BBGGRR, as stored in project files.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSkyBlue = 0xF0CAA6;

constexpr int RedOf(TColor c) {
    return int(c & 0xFF);
}
constexpr int GreenOf(TColor c) {
    return int((c >> 8) & 0xFF);
}
constexpr int BlueOf(TColor c) {
    return int((c >> 16) & 0xFF);
}
constexpr TColor RGBColor(int r, int g, int b) {
    return TColor(r & 0xFF) | TColor(g & 0xFF) << 8 | TColor(b & 0xFF) << 16;
}

enum class TPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
enum class TPenMode {
    Black,
    White,
    Nop,
    Not,
    Copy,
    NotCopy,
    MergePenNot,
    MaskPenNot,
    MergeNotPen,
    MaskNotPen,
    Merge,
    NotMerge,
    Mask,
    NotMask,
    Xor,
    NotXor
};
enum class TBrushStyle {
    Solid,
    Clear,
    Horizontal,
    Vertical,
    FDiagonal,
    BDiagonal,
    Cross,
    DiagCross
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1; // pixels
    TPenStyle Style = TPenStyle::Solid;
    TPenMode Mode = TPenMode::Copy;
    bool operator==(const TPen&) const = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::Solid;
    bool operator==(const TBrush&) const = default;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Fonts are sized in points at 96 pixels per inch, so 8 points are 11 pixels high.
struct TFont {
    static constexpr int PixelsPerInch = 96;

    std::string Name = "Arial";
    int Height = 11; // character height, pixels
    TColor Color = clBlack;
    int CharSet = 1;
    unsigned Style = 0; // TFontStyle bits

    int Size() const;         // points
    void SetSize(int points); // sets Height
    bool operator==(const TFont&) const = default;
};

// Letters "b", "i", "u", "s" for the set style bits, in that order.
std::string FontStyleLetters(unsigned style);
unsigned FontStyleFromLetters(std::string_view letters);

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TSize&) const = default;
};

// Screen rectangle by two corners; drawing operations accept either corner order.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
    // The same rectangle with Left <= Right and Top <= Bottom.
    TRect Normalized() const;
};

// True when p lies in r, left and top edges included, right and bottom excluded.
bool PointInRect(const TRect& r, TPoint p);

// An image of its own pixels, 0xAARRGGBB row by row from the top.
struct TBitmap {
    std::string Name;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
};

// A bitmap drawn as rows of characters, each standing for the colour the palette gives it;
// characters without a palette entry are transparent.
TBitmap BitmapFromRows(std::string name, const std::vector<std::string_view>& rows,
                       const std::vector<std::pair<char, std::uint32_t>>& palette);

// Texts are measured and cut by characters: the byte length of the UTF-8 character at pos (1
// for a byte that starts no valid character), and the number of characters so counted.
std::size_t Utf8CharBytes(std::string_view text, std::size_t pos);
std::size_t CharacterCount(std::string_view text);

} // namespace quelmo
