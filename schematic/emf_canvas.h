#pragma once

#include "schematic/canvas.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelmo {

// A canvas that records what is drawn as an enhanced metafile (EMF) of a given size in pixels at
// 96 per inch: GDI pens, brushes and fonts, lines, figures, texts with their character
// advances, pixels and bitmaps. Texts are measured, and picture files read, by the functions
// given, since the canvas itself knows no fonts and no picture formats.
class TEmfCanvas : public TCanvas {
public:
    using Measure = std::function<TSize(const TFont& font, std::string_view text)>;
    using LoadPicture = std::function<std::optional<TBitmap>(const std::string& path)>;

    TEmfCanvas(int width, int height, Measure measure, LoadPicture load = {});

    // The finished metafile: header, records and end record.
    std::vector<std::uint8_t> Bytes() const;

    void Line(TPoint from, TPoint to) override;
    void Polyline(std::span<const TPoint> points) override;
    void Polygon(std::span<const TPoint> points) override;
    void Rectangle(const TRect& r) override;
    void FillRect(const TRect& r) override;
    void RoundRect(const TRect& r, int cornerWidth, int cornerHeight) override;
    void Ellipse(const TRect& r) override;
    void Arc(const TRect& r, TPoint start, TPoint end) override;
    void Chord(const TRect& r, TPoint start, TPoint end) override;
    void Pie(const TRect& r, TPoint start, TPoint end) override;
    void TextOut(TPoint at, std::string_view text, TTextAlign align, int escapement) override;
    TSize TextExtent(std::string_view text) override;
    void SetPixel(TPoint at, TColor color) override;
    void DrawBitmap(const TRect& target, const TBitmap& bitmap) override;
    bool DrawPictureFile(const TRect& target, const std::string& path, bool stretch) override;
    void SetClipRect(const TRect& r) override;
    void ResetClip() override;

private:
    class Record;
    void Add(const Record& record);
    // Selects GDI objects that match the canvas's pen and brush (no brush: the null brush).
    void UsePenAndBrush(bool filled);
    void UseFont(int escapement);
    void UseRop(TPenMode mode);
    void Figure(std::uint32_t type, const TRect& r);
    void ArcFigure(std::uint32_t type, const TRect& r, TPoint start, TPoint end);
    void Poly(std::uint32_t type, std::span<const TPoint> points);

    int width_;
    int height_;
    Measure measure_;
    LoadPicture load_;
    std::vector<std::uint8_t> records_;
    std::uint32_t count_ = 0;
    std::optional<TPen> pen_;
    std::optional<TBrush> brush_; // nullopt also while the null brush is selected
    bool nullBrush_ = false;
    std::optional<TFont> font_;
    int fontEscapement_ = 0;
    std::optional<TPenMode> rop_;
    std::optional<bool> opaqueText_;
    std::optional<TColor> textColor_;
    std::optional<TColor> backColor_;
    std::optional<std::uint32_t> textAlign_;
};

} // namespace quelmo
