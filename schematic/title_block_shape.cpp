#include "schematic/title_block_shape.h"

#include "core/date_time.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quelmo {

namespace {

int Round(double v) {
    return int(RoundHalfEven(v));
}

// Splits at '#' into at most thirteen fields. Missing fields stay empty and text after the
// thirteenth '#' is dropped, so "a#b" gives "a", "b" and eleven empty fields.
std::array<std::string, 13> Fields(const std::string& val) {
    std::array<std::string, 13> f;
    std::size_t i = 0, start = 0;
    while (i < f.size()) {
        const std::size_t end = val.find('#', start);
        f[i++] = val.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return f;
}

} // namespace

TCadIMP::TCadIMP() : TCadREC("IMP") {
    Brush.Style = TBrushStyle::Solid;
    Font.SetSize(8);
    Val = "Name#Straße#PLZ#Ort#Telefon#Fax#Mail#Nummer#Name#Variante#Auftraggeber#Datum#";
}

std::unique_ptr<TCadShape> TCadIMP::CreateNew() const {
    return std::make_unique<TCadIMP>();
}

TWorldSize TCadIMP::DefaultSize() const {
    const double fh = std::abs(Font.Height);
    return {35 * fh, 14 * fh};
}

void TCadIMP::Draw(TCanvas& canvas) {
    const auto f = Fields(Val);
    const double z = View().Zoom;
    const double fh = std::abs(Font.Height);
    // c is one font height in screen pixels; at zoom 1 and font height 10, the name, line and
    // project heights are 16, 10 and 14.
    const double c = z * fh;
    const int nameHeight = Round(1.6 * c);
    const int lineHeight = Round(c);
    const int projectHeight = Round(1.4 * c);
    const std::string l1 = f[0];
    const std::string l2 = f[1] + "  " + f[2] + "  " + f[3];
    const std::string l3 = "Tel.: " + f[4] + "   Fax: " + f[5] + "   mail: " + f[6];
    const std::string l4Left = "Projekt-Nummer " + f[7];
    const std::string l4Right = " Bearbeitungsdatum " + f[11];
    const std::array<std::string, 3> project{f[8], f[9], f[10]};

    TCanvasStateGuard keep(canvas);
    const TColor color = canvas.Font.Color;
    // Copies the whole shape font, but keeps the canvas colour captured before and sets the given
    // height.
    const auto useHeight = [&](int height) {
        canvas.Font = Font;
        canvas.Font.Color = color;
        canvas.Font.Height = height;
    };
    const auto width = [&](const std::string& text, int height) {
        useHeight(height);
        return canvas.TextExtent(text).Width;
    };

    // The box is as wide as the widest line with some room.
    int w = std::max(
        {width(l1 + "WW", nameHeight), width(l2 + "WW", lineHeight), width(l3 + "WW", lineHeight),
         width("Projekt-Nummer " + f[7] + "WWWWW", lineHeight) + width(l4Right, lineHeight)});
    // Each line gets two 'W' widths of room; the fourth line is measured as its two halves with
    // five 'W' widths between them.
    for (const auto& p : project)
        w = std::max(w, width(p + "WW", projectHeight));
    // Line steps in the heights of the three fonts.
    useHeight(nameHeight);
    // The width lambda leaves whichever font it used last, so each step is measured right after
    // its own useHeight call.
    const int d1 = Round(1.5 * canvas.TextExtent("A").Height);
    useHeight(projectHeight);
    const int d3 = Round(1.5 * canvas.TextExtent("A").Height);
    useHeight(lineHeight);
    const int d2 = canvas.TextExtent("A").Height;
    const int wW = canvas.TextExtent("W").Width;
    const int ruleOffset = d1 + 1 + 2 * d2;
    const int lastLineOffset = ruleOffset + d2 / 2 + 3 * d3;

    // 13.5 font heights high, or as high as its last line needs where the font's line height
    // would push it past the lower edge.
    X2 = X1 + w / z;
    // Screen pixels become world units by dividing by the zoom: 350 pixels at zoom 2 make the box
    // 175 units wide.
    Y2 = Y1 + std::max(13.5 * fh, (lastLineOffset + d2 + Round(2 * z)) / z);

    const TRect r = ScreenRect();
    canvas.Rectangle(r);
    const int xc = ScreenX(CenterX());
    const TTextAlign centre{THorzAlign::Center, TVertAlign::Top};
    // Insetting the rules by the pen width keeps them inside the frame line.
    const int inset = canvas.Pen.Width;

    useHeight(nameHeight);
    canvas.TextOut({xc, r.Bottom + Round(5 * z)}, l1, centre);
    useHeight(lineHeight);
    canvas.TextOut({xc, r.Bottom + d1 + 1}, l2, centre);
    canvas.TextOut({xc, r.Bottom + d1 + 1 + d2}, l3, centre);
    const int rule = r.Bottom + ruleOffset;
    canvas.Line({r.Left + inset, rule}, {r.Right - inset, rule});

    useHeight(projectHeight);
    int y = rule + d2 / 2;
    for (const auto& p : project) {
        canvas.TextOut({xc, y}, p, centre);
        y += d3;
    }
    // The second rule lies 2 zoomed units above the row after the last project line, where the
    // fourth line is drawn.
    const int rule2 = y - Round(2 * z);
    canvas.Line({r.Left + inset, rule2}, {r.Right - inset, rule2});
    useHeight(lineHeight);
    canvas.TextOut({r.Left + wW, y}, l4Left, {THorzAlign::Left, TVertAlign::Top});
    canvas.TextOut({r.Right - wW, y}, l4Right, {THorzAlign::Right, TVertAlign::Top});

    canvas.Font.Color = color;
    DrawLabel(r, canvas);
}

} // namespace quelmo
