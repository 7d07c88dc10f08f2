/*
 * Adds shapes with their model elements to a TCadModel and parents every added component to the
 * root. The root is the model's own, or a new settlement area created on construction if the model
 * has none. Each shape comes from the registry by the element's type code, falling back to a
 * generic shape, and is placed before its element is attached.
 */
#include "schematic/network_builder.h"

#include "core/element.h"
#include "core/element_factory.h"
#include "schematic/shape_kinds.h"
#include "schematic/shape_registry.h"

#include <stdexcept>
#include <utility>

namespace quelmo {

namespace {
constexpr const char* kRootName = "geschlossenes Siedlungsgebiet";

// The shape of the element's kind, sized by its kind, at the world origin.
std::unique_ptr<TCadShape> ShapeFor(const TElement& element) {
    std::unique_ptr<TCadShape> shape = StandardShapeKinds().Create(element.TypeCode());
    // Type codes without a registered shape kind still get a generic TCadShape carrying the code.
    if (!shape)
        shape = std::make_unique<TCadShape>(std::string(element.TypeCode()), true);
    shape->PlaceAt(0, 0);
    return shape;
}
} // namespace

NetworkBuilder::NetworkBuilder(TCadModel& model) : model_(model) {
    root_ = model_.Root();
    if (!root_) {
        auto element = CreateElement("NET");
        // The root's shape is added and named before its element is attached, the same order Add
        // uses.
        root_ = model_.Add(ShapeFor(*element));
        root_->Name = kRootName;
        root_->SetElement(std::move(element));
    }
}

TCadShape* NetworkBuilder::Add(std::string_view typeCode, std::string name) {
    return Add(typeCode, std::move(name), 0, 0);
}

TCadShape* NetworkBuilder::Add(std::string_view typeCode, std::string name, double x, double y) {
    auto element = CreateElement(typeCode);
    // An unknown type code throws before anything is added, so a failed Add leaves the model
    // unchanged.
    if (!element)
        throw std::invalid_argument("unbekannter Elementtyp");
    TCadShape* shape = model_.Add(ShapeFor(*element));
    shape->Name = std::move(name);
    // ShapeFor placed the shape at the origin to size it by its kind; it is now moved to the
    // requested point.
    shape->PlaceAt(x, y);
    shape->SetElement(std::move(element));
    shape->SetParent(root_);
    return shape;
}

} // namespace quelmo
