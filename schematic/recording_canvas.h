#pragma once

#include "schematic/canvas.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quelmo {

enum class TCanvasOp {
    Line,
    Polyline,
    Polygon,
    Rectangle,
    FillRect,
    RoundRect,
    Ellipse,
    Arc,
    Chord,
    Pie,
    Text,
    Pixel,
    Bitmap,
    PictureFile,
    Clip,
    ResetClip
};

// One operation with the attributes that were current when it was made.
struct TCanvasCall {
    TCanvasOp Op = TCanvasOp::Line;
    // Line: from, to; Polyline, Polygon: the vertices; Arc, Chord, Pie: start, end;
    // RoundRect: the corner size as X, Y; Text, Pixel: the reference point.
    std::vector<TPoint> Points;
    TRect Rect;
    std::string Text; // Text: the text; Bitmap: its name; PictureFile: the path
    TTextAlign Align;
    int Escapement = 0;
    bool Stretch = false;
    TColor Color = clBlack; // Pixel
    TPen Pen;
    TBrush Brush;
    TFont Font;
};

// A canvas that remembers what was drawn, for tests. Texts measure with fixed metrics: a
// character is (font height + 1) / 2 pixels wide and a text is as high as its font.
class TRecordingCanvas : public TCanvas {
public:
    const std::vector<TCanvasCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    std::size_t Count(TCanvasOp op) const;
    // Whether some text operation drew exactly this text.
    bool DrewText(std::string_view text) const;
    // What DrawPictureFile answers; no file is read.
    bool PictureFilesLoad = false;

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
    TCanvasCall& Record(TCanvasOp op);
    std::vector<TCanvasCall> calls_;
};

} // namespace quelmo
