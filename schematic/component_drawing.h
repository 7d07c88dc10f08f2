#pragma once

#include "schematic/drawing.h"

namespace quelmo {

// A drawing whose component shapes carry their simulation elements: creating a shape of a
// component kind creates its element and hangs it below the root, and the network summary is
// recomputed after deleting and after inserting connectors. Plain graphics are made as in any
// drawing. The older codes "KEZ", "RUE" and "EBW" are read as "KEM", "RU" and "RUB".
class ComponentDrawing : public TCadModel {
public:
    ComponentDrawing();

    TCadShape* CreateShape(std::string_view code, std::string name, double x1, double y1) override;
    void DeleteSelection() override;
    void SplitLinks(TSplitKind kind) override;

protected:
    std::unique_ptr<TCadModel> NewClipboard() const override;

private:
    void Summarize();
};

} // namespace quelmo
