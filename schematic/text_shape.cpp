/*
 * Turns a text shape's value into its shown string and draws it, refitting the shape's box to the
 * drawn text. FindTextDirective accepts a format only when it holds exactly one "%[-][width]s"
 * directive, so FormatTextValue otherwise returns the bare value. AppendLiteral copies the text on
 * either side of the directive. Draw formats and measures the text with the zoomed font, resolves
 * the direction after mirroring, and rewrites X1, X2 and Y2 before printing at the reference
 * point.
 */
#include "schematic/text_shape.h"

#include "schematic/cross_eval.h"

#include <optional>

namespace quelmo {

namespace {

// Where the single directive sits and how it pads; for "ab%-12sc" the scan gives Begin 2, End 7,
// PadRight true and Width 12.
struct TextDirective {
    std::size_t Begin = 0; // of the '%'
    std::size_t End = 0;   // after the 's'
    bool PadRight = false;
    std::size_t Width = 0;
};

// The one "%[-][width]s" of the format, or nullopt when the format is anything else.
std::optional<TextDirective> FindTextDirective(std::string_view f) {
    std::optional<TextDirective> found;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        if (found)
            return std::nullopt;
        TextDirective d;
        d.Begin = i;
        std::size_t j = i + 1;
        if (j < f.size() && f[j] == '-') {
            d.PadRight = true;
            ++j;
        }
        const std::size_t digits = j;
        // At most three digits are read, so "%1000s" stops after "100", then meets '0' instead of
        // 's' and is rejected.
        while (j < f.size() && f[j] >= '0' && f[j] <= '9' && j - digits < 3)
            d.Width = d.Width * 10 + std::size_t(f[j++] - '0');
        if (j >= f.size() || f[j] != 's' || d.Width > 255)
            return std::nullopt;
        d.End = j + 1;
        found = d;
        i = j;
    }
    return found;
}

// The literal text of a part of the format, "%%" read as "%".
void AppendLiteral(std::string& out, std::string_view part) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        out += part[i];
        if (part[i] == '%' && i + 1 < part.size() && part[i + 1] == '%')
            ++i;
    }
}

} // namespace

std::string FormatTextValue(std::string_view format, std::string_view value) {
    const auto d = FindTextDirective(format);
    if (!d)
        return std::string(value);
    std::string out;
    AppendLiteral(out, format.substr(0, d->Begin));
    // The value is never cut. For "[%5s]" and "ab", a count of 2 gives three spaces of padding and
    // "[   ab]"; a count at or above the width gives no padding.
    const std::size_t length = CharacterCount(value);
    const std::string padding(d->Width > length ? d->Width - length : 0, ' ');
    if (!d->PadRight)
        out += padding;
    out += value;
    if (d->PadRight)
        out += padding;
    AppendLiteral(out, format.substr(d->End));
    return out;
}

TCadTEX::TCadTEX() : TCadShape("TEX", false) {
    Ausrichtung = 9;
    Brush = {clWhite, TBrushStyle::Clear};
    Pen.Color = clBlack;
}

std::unique_ptr<TCadShape> TCadTEX::CreateNew() const {
    return std::make_unique<TCadTEX>();
}

bool TCadTEX::CrossesRect(const TRect& r) const {
    return EnclosedBy(*this, r);
}

void TCadTEX::Draw(TCanvas& canvas) {
    int x = ScreenX(X1);
    int y = ScreenY(Y1);
    const std::string text = FormatTextValue(Format, Val);
    TCanvasStateGuard keep(canvas);
    canvas.Font = ZoomedFont();
    canvas.Font.Color = Selected ? clRed : Font.Color;
    canvas.Brush.Color = Brush.Color;
    const TSize size = canvas.TextExtent(text);
    const int w = size.Width;
    const int h = size.Height;

    // Each mirror flag turns the text half round.
    int c = EffectiveDirection();
    // The vertical flag swaps 3 and 9 (12 - 3 = 9) and the horizontal flag swaps 6 and 12 (18 - 6
    // = 12); other values pass unchanged.
    if (VGespiegelt && (c == 3 || c == 9))
        c = 12 - c;
    if (HGespiegelt && (c == 6 || c == 12))
        c = 18 - c;

    const auto anchor = [&] {
        // Any first letter other than L, R or C leaves the box and x as they were.
        const char how = Alignment.empty() ? 'L' : Alignment.front();
        if (how == 'L') {
            X2 = WorldX(x + w);
        } else if (how == 'R') {
            // R keeps X2, moves X1 left by the text width, and restarts the text at the new X1.
            X1 = WorldX(ScreenX(X2) - w);
            x = ScreenX(X1);
        } else if (how == 'C') {
            x = ScreenX(CenterX()) - w / 2;
            X1 = WorldX(x);
            X2 = WorldX(x + w);
        }
    };
    // The reference point is the left end of the text's lower edge, before it is turned; the
    // box spans the turned text.
    int escapement = 0;
    switch (c) {
    case 9:
        anchor();
        Y2 = WorldY(y - h);
        break;
    case 3:
        anchor();
        Y2 = WorldY(y - h);
        // The reference point moves to the box's opposite corner, so the half-turned text still
        // fills the same box.
        x += w;
        y -= h;
        escapement = 1800;
        break;
    case 6:
        // The upright directions swap the measured sides, so the box is h wide and w high.
        X2 = WorldX(x + h);
        Y2 = WorldY(y - w);
        y -= w;
        escapement = 2700;
        break;
    case 12:
        X2 = WorldX(x + h);
        Y2 = WorldY(y - w);
        x += h;
        escapement = 900;
        break;
    default:
        break;
    }
    canvas.TextOut({x, y}, text, {THorzAlign::Left, TVertAlign::Bottom}, escapement);
}

} // namespace quelmo
