#pragma once

#include "schematic/shape.h"

#include <memory>
#include <string_view>
#include <vector>

namespace quelmo {

// The shapes of one drawing in drawing order; the first is the root settlement area.
class TCadModel {
public:
    TCadModel();
    ~TCadModel();
    TCadModel(const TCadModel&) = delete;
    TCadModel& operator=(const TCadModel&) = delete;

    TCadShape* Root() const { return shapes_.empty() ? nullptr : shapes_.front().get(); }
    const std::vector<std::unique_ptr<TCadShape>>& Shapes() const { return shapes_; }

    // Takes ownership; the first shape added becomes the root.
    TCadShape* Add(std::unique_ptr<TCadShape> shape);
    // Unlinks the shape from every other shape, then frees it with its element.
    void Delete(TCadShape* shape);
    TCadShape* Find(std::string_view name) const;

private:
    std::vector<std::unique_ptr<TCadShape>> shapes_;
};

} // namespace quelmo
