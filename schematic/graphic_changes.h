#pragma once

#include "schematic/graphics.h"

#include <optional>
#include <string>
#include <vector>

namespace quelmo {

class TCadShape;
struct TShapeCounter;

// Which parts of the graphic properties dialog the edited shapes need, and which controls show a
// value common to all of them (the others are shown grey until changed).
struct TGraphicLayout {
    bool ArrowBox = false;    // points
    bool FillGroup = false;   // closed figures and texts
    bool LinePreview = false; // shapes with a pen
    bool FillPreview = false;
    bool LinesPage = false;
    bool TextPage = false;
    bool TextField = false;
    bool CoordinatesPage = false; // a single shape
    bool PicturePage = false;

    bool TextCommon = false;  // fewer than two texts
    bool LineCommon = false;  // exactly one shape with a pen
    bool FillCommon = false;  // exactly one closed figure
    bool ArrowCommon = false; // exactly one point
};

TGraphicLayout GraphicLayoutFor(const TShapeCounter& counts, bool singleShape);

// The items the user changed in the dialog; only these are applied.
struct TGraphicChanges {
    std::optional<TFont> Font;
    std::optional<int> LineWidth;
    std::optional<TColor> LineColor;
    std::optional<TColor> FillColor;
    std::optional<TBrushStyle> FillPattern;
    std::optional<bool> Arrow;
    std::optional<std::string> Text;
    std::optional<std::string> Picture; // file name
};

// Applies the changes to the shapes: the font to every kind; line and fill to graphics only;
// the arrow to points, the text to graphics, the picture to pictures.
void ApplyGraphicChanges(const TGraphicChanges& changes, const std::vector<TCadShape*>& shapes);

// The coordinate fields of a single shape, as typed in the user's number format; a field that
// is not a number keeps the old value.
void ApplyCoordinateTexts(TCadShape& shape, const std::string& x1, const std::string& y1,
                          const std::string& x2, const std::string& y2);

} // namespace quelmo
