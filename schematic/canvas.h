#pragma once

#include "schematic/graphics.h"

#include <span>
#include <string>
#include <string_view>

namespace quelmo {

enum class THorzAlign { Left, Center, Right };
enum class TVertAlign { Top, Baseline, Bottom };

// Where the reference point of a text lies on the text's cell, before it is turned.
struct TTextAlign {
    THorzAlign Horizontal = THorzAlign::Left;
    TVertAlign Vertical = TVertAlign::Top;
    bool operator==(const TTextAlign&) const = default;
};

// A surface that shapes paint on, in screen pixels with y downwards. Pen, brush and font are
// the current attributes that every operation uses: closed figures are filled with the brush
// and outlined with the pen; texts use the font (its colour) and, with a solid brush, fill their
// cell with the brush colour. Rectangles are given by two corners in either order and their
// outline runs through both corners.
class TCanvas {
public:
    virtual ~TCanvas();

    TPen Pen;
    TBrush Brush;
    TFont Font;

    virtual void Line(TPoint from, TPoint to) = 0;
    virtual void Polyline(std::span<const TPoint> points) = 0;
    virtual void Polygon(std::span<const TPoint> points) = 0;
    virtual void Rectangle(const TRect& r) = 0;
    // Fills with the brush, no outline.
    virtual void FillRect(const TRect& r) = 0;
    // cornerWidth × cornerHeight is the size of the ellipse that rounds each corner.
    virtual void RoundRect(const TRect& r, int cornerWidth, int cornerHeight) = 0;
    virtual void Ellipse(const TRect& r) = 0;
    // The ellipse inscribed in r, counter-clockwise on the screen from the ray through start to
    // the ray through end; the whole ellipse when the two rays coincide. Chord closes it with a
    // straight line, Pie with the two radii.
    virtual void Arc(const TRect& r, TPoint start, TPoint end) = 0;
    virtual void Chord(const TRect& r, TPoint start, TPoint end) = 0;
    virtual void Pie(const TRect& r, TPoint start, TPoint end) = 0;
    // escapement: tenths of a degree, counter-clockwise; the text turns about its reference
    // point.
    virtual void TextOut(TPoint at, std::string_view text, TTextAlign align,
                         int escapement = 0) = 0;
    // Width and height of the text's cell in the current font, unturned.
    virtual TSize TextExtent(std::string_view text) = 0;
    virtual void SetPixel(TPoint at, TColor color) = 0;
    // Stretched into the rectangle.
    virtual void DrawBitmap(const TRect& target, const TBitmap& bitmap) = 0;
    // The picture file stretched into target, or unscaled with its upper-left corner at target's
    // upper-left corner; false, drawing nothing, when the file cannot be read as a picture.
    virtual bool DrawPictureFile(const TRect& target, const std::string& path, bool stretch) = 0;
    virtual void SetClipRect(const TRect& r) = 0;
    virtual void ResetClip() = 0;
};

// Restores the canvas's pen, brush and font when it goes out of scope.
class TCanvasStateGuard {
public:
    explicit TCanvasStateGuard(TCanvas& canvas)
        : canvas_(canvas), pen_(canvas.Pen), brush_(canvas.Brush), font_(canvas.Font) {}
    ~TCanvasStateGuard() {
        canvas_.Pen = pen_;
        canvas_.Brush = brush_;
        canvas_.Font = font_;
    }
    TCanvasStateGuard(const TCanvasStateGuard&) = delete;
    TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

private:
    TCanvas& canvas_;
    TPen pen_;
    TBrush brush_;
    TFont font_;
};

} // namespace quelmo
