#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmo {

class TCadModel;

enum class PictureFormat { Png, Svg, Pdf };

// The format a file name's extension names (".png", ".svg", ".pdf", in any case).
std::optional<PictureFormat> PictureFormatOf(std::string_view path);

struct PictureOptions {
    bool SelectedOnly = false; // only the extents of the selected shapes
    double Zoom = 0;           // pixels per world unit; 0 takes the drawing's view zoom
};

// Writes a picture of the drawing as the view's export shows it: the extents of the visible
// (or the selected) shapes with 50 world units of margin on every side, on the view's
// background with its grid, the origin marker and a black frame. Works without a window; a
// program without a Qt GUI application gets one on the offscreen platform. Returns an empty
// text, or what went wrong.
std::string RenderDrawingPicture(TCadModel& model, const std::string& path, PictureFormat format,
                                 const PictureOptions& options = {});

} // namespace quelmo
