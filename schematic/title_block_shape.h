#pragma once

#include "schematic/box_shapes.h"

namespace quelmo {

// The title block with the planner's address and the project data. Val holds thirteen fields
// separated by "#": name, street, postcode, town, telephone, fax, e-mail, project number,
// project name, variant, client, date and one that is not shown. The box is refitted to the
// text on every drawing; it cannot be turned.
class TCadIMP : public TCadREC {
public:
    TCadIMP();
    std::unique_ptr<TCadShape> CreateNew() const override;
    // 35 by 14 font heights.
    TWorldSize DefaultSize() const override;
    void Draw(TCanvas& canvas) override;
    void DrawHandles(TCanvas&, const TRect&) override {}

protected:
    bool CanTurn() const override { return false; }
};

} // namespace quelmo
