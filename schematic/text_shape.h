#pragma once

#include "schematic/shape.h"

#include <string>
#include <string_view>

namespace quelmo {

// The shown text of a text shape: format with value put in its one "%s" directive, which may
// carry a "-" flag (pad on the right) and a width of up to 255 characters; "%%" stands for a
// percent sign. A format read from a file is never used as a printf format: any other directive,
// a second "%s" or a lone "%" makes it "%s", so the value is shown as it is.
std::string FormatTextValue(std::string_view format, std::string_view value);

// A free text at (X1, Y1) whose box is refitted to the text on every drawing, so hit tests see
// what is shown. Mirror flags turn it half round; Alignment's first letter anchors it.
class TCadTEX : public TCadShape {
public:
    TCadTEX();
    std::unique_ptr<TCadShape> CreateNew() const override;
    // The text must lie inside the query rectangle.
    bool CrossesRect(const TRect& r) const override;
    void Draw(TCanvas& canvas) override;
};

} // namespace quelmo
