/*
 * Builds the component drawing on the standard shape kinds. It maps older kind codes to current
 * ones, gives each hydrological shape its simulation element below the root, and reruns the
 * network summary after deletions and connector splits.
 */
#include "schematic/component_drawing.h"

#include "core/element.h"
#include "core/element_factory.h"
#include "core/network.h"
#include "schematic/shape_kinds.h"

namespace quelmo {

namespace {
// Any code other than these three passes through unchanged.
std::string_view CurrentCode(std::string_view code) {
    if (code == "KEZ")
        return "KEM";
    if (code == "RUE")
        return "RU";
    if (code == "EBW")
        return "RUB";
    return code;
}
} // namespace

ComponentDrawing::ComponentDrawing() : TCadModel(&StandardShapeKinds()) {}

TCadShape* ComponentDrawing::CreateShape(std::string_view code, std::string name, double x1,
                                         double y1) {
    // The code is mapped before the base creates the shape, so the shape and its element both get
    // the current code.
    code = CurrentCode(code);
    TCadShape* shape = TCadModel::CreateShape(code, std::move(name), x1, y1);
    if (!shape || !shape->IsHydrological())
        return shape;
    shape->SetElement(CreateElement(code));
    // The root is never made its own parent: NET shapes are skipped, and so is a shape that
    // already is the root.
    if (shape->KindCode() != "NET" && Root() != shape)
        shape->SetParent(Root());
    return shape;
}

void ComponentDrawing::Summarize() {
    // Twice, so summaries that read their downstream neighbours settle.
    if (Root() && Root()->Element()) {
        // This is skipped when there is no root, or when the root has no element.
        SummarizeNetwork(Root());
        SummarizeNetwork(Root());
    }
}

void ComponentDrawing::DeleteSelection() {
    TCadModel::DeleteSelection();
    Summarize();
}

void ComponentDrawing::SplitLinks(TSplitKind kind) {
    TCadModel::SplitLinks(kind);
    Summarize();
}

// The clipboard is a ComponentDrawing too, so shapes it creates through CreateShape go through the
// same code mapping and get the same elements.
std::unique_ptr<TCadModel> ComponentDrawing::NewClipboard() const {
    return std::make_unique<ComponentDrawing>();
}

} // namespace quelmo
