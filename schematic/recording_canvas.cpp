/*
 * A test canvas that turns each drawing call into a TCanvasCall, kept in call order. Record copies
 * the pen, brush and font current at that moment into each call. Tests read Calls or ask Count and
 * DrewText, and call Clear between checks. Text measuring is answered from fixed metrics and never
 * recorded. Picture files are recorded only when PictureFilesLoad says they would load.
 */
#include "schematic/recording_canvas.h"

#include <algorithm>

namespace quelmo {

// The returned reference holds only until the next entry is added, because the vector may
// reallocate; each caller fills its fields at once.
TCanvasCall& TRecordingCanvas::Record(TCanvasOp op) {
    TCanvasCall& c = calls_.emplace_back();
    c.Op = op;
    c.Pen = Pen;
    c.Brush = Brush;
    c.Font = Font;
    return c;
}

std::size_t TRecordingCanvas::Count(TCanvasOp op) const {
    // Counts the entries with a matching op; an empty record gives zero.
    return std::size_t(
        std::count_if(calls_.begin(), calls_.end(), [op](const auto& c) { return c.Op == op; }));
}

bool TRecordingCanvas::DrewText(std::string_view text) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [text](const auto& c) { return c.Op == TCanvasOp::Text && c.Text == text; });
}

void TRecordingCanvas::Line(TPoint from, TPoint to) {
    Record(TCanvasOp::Line).Points = {from, to};
}

void TRecordingCanvas::Polyline(std::span<const TPoint> points) {
    Record(TCanvasOp::Polyline).Points.assign(points.begin(), points.end());
}

void TRecordingCanvas::Polygon(std::span<const TPoint> points) {
    Record(TCanvasOp::Polygon).Points.assign(points.begin(), points.end());
}

void TRecordingCanvas::Rectangle(const TRect& r) {
    Record(TCanvasOp::Rectangle).Rect = r;
}

void TRecordingCanvas::FillRect(const TRect& r) {
    Record(TCanvasOp::FillRect).Rect = r;
}

void TRecordingCanvas::RoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
    TCanvasCall& c = Record(TCanvasOp::RoundRect);
    c.Rect = r;
    // The corner size is stored as one point, not as a vertex.
    c.Points = {{cornerWidth, cornerHeight}};
}

void TRecordingCanvas::Ellipse(const TRect& r) {
    Record(TCanvasOp::Ellipse).Rect = r;
}

void TRecordingCanvas::Arc(const TRect& r, TPoint start, TPoint end) {
    TCanvasCall& c = Record(TCanvasOp::Arc);
    c.Rect = r;
    c.Points = {start, end};
}

void TRecordingCanvas::Chord(const TRect& r, TPoint start, TPoint end) {
    TCanvasCall& c = Record(TCanvasOp::Chord);
    c.Rect = r;
    c.Points = {start, end};
}

void TRecordingCanvas::Pie(const TRect& r, TPoint start, TPoint end) {
    TCanvasCall& c = Record(TCanvasOp::Pie);
    c.Rect = r;
    c.Points = {start, end};
}

void TRecordingCanvas::TextOut(TPoint at, std::string_view text, TTextAlign align, int escapement) {
    TCanvasCall& c = Record(TCanvasOp::Text);
    c.Points = {at};
    c.Text = std::string(text);
    c.Align = align;
    c.Escapement = escapement;
}

TSize TRecordingCanvas::TextExtent(std::string_view text) {
    // Half the font height rounded up: a 13-pixel font gives 7-pixel characters, so a
    // three-character text measures 21 × 13.
    const int charWidth = (Font.Height + 1) / 2;
    return {int(CharacterCount(text)) * charWidth, Font.Height};
}

void TRecordingCanvas::SetPixel(TPoint at, TColor color) {
    TCanvasCall& c = Record(TCanvasOp::Pixel);
    c.Points = {at};
    c.Color = color;
}

void TRecordingCanvas::DrawBitmap(const TRect& target, const TBitmap& bitmap) {
    TCanvasCall& c = Record(TCanvasOp::Bitmap);
    c.Rect = target;
    c.Text = bitmap.Name;
    // A bitmap is always recorded as stretched to its target; only its name is kept, not its
    // pixels.
    c.Stretch = true;
}

bool TRecordingCanvas::DrawPictureFile(const TRect& target, const std::string& path, bool stretch) {
    // With PictureFilesLoad false, nothing is recorded and the call reports failure.
    if (!PictureFilesLoad)
        return false;
    TCanvasCall& c = Record(TCanvasOp::PictureFile);
    c.Rect = target;
    c.Text = path;
    c.Stretch = stretch;
    return true;
}

void TRecordingCanvas::SetClipRect(const TRect& r) {
    Record(TCanvasOp::Clip).Rect = r;
}

void TRecordingCanvas::ResetClip() {
    // Only the op and the current attributes are stored; the other fields keep their defaults.
    Record(TCanvasOp::ResetClip);
}

} // namespace quelmo
