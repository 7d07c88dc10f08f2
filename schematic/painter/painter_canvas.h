#pragma once

#include "schematic/canvas.h"

class QPainter;

namespace quelmo {

// The canvas on a QPainter: screen pixels are the painter's units, fonts are sized in pixels at
// 96 per inch, and figures are drawn without smoothing as on the screen; texts are smoothed.
class QPainterCanvas : public TCanvas {
public:
    explicit QPainterCanvas(QPainter& painter);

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
    // Takes the canvas's pen and brush (or no brush) into the painter.
    void UsePenAndBrush(bool filled);
    enum class Figure { Arc, Chord, Pie };
    void DrawArcFigure(Figure figure, const TRect& r, TPoint start, TPoint end);

    QPainter& painter_;
};

} // namespace quelmo
