#include "schematic/drawing.h"

#include "core/element.h"

#include <algorithm>

namespace quelmo {

TCadModel::TCadModel() = default;

TCadModel::~TCadModel() {
    // Elements may refer to shapes of this drawing; free elements before the shapes go.
    for (auto& s : shapes_)
        s->SetElement(nullptr);
}

TCadShape* TCadModel::Add(std::unique_ptr<TCadShape> shape) {
    shape->Model = this;
    shapes_.push_back(std::move(shape));
    return shapes_.back().get();
}

void TCadModel::Delete(TCadShape* shape) {
    shape->DisconnectAll();
    // DisconnectAll gives the deleted shape the root as follower; drop that link too.
    shape->SetParent(nullptr);
    const auto it = std::find_if(shapes_.begin(), shapes_.end(),
                                 [shape](const auto& s) { return s.get() == shape; });
    if (it != shapes_.end())
        shapes_.erase(it);
}

TCadShape* TCadModel::Find(std::string_view name) const {
    for (const auto& s : shapes_)
        if (s->Name == name)
            return s.get();
    return nullptr;
}

} // namespace quelmo
