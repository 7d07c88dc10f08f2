#include "schematic/network_builder.h"

#include "core/element.h"
#include "core/element_factory.h"

#include <stdexcept>

namespace quelmo {

namespace {
constexpr const char* kRootName = "geschlossenes Siedlungsgebiet";
}

NetworkBuilder::NetworkBuilder(TCadModel& model) : model_(model) {
    root_ = model_.Root();
    if (!root_) {
        root_ = model_.Add(std::make_unique<TCadShape>("NET", true));
        root_->Name = kRootName;
        root_->SetElement(CreateElement("NET"));
    }
}

TCadShape* NetworkBuilder::Add(std::string_view typeCode, std::string name) {
    auto element = CreateElement(typeCode);
    if (!element)
        throw std::invalid_argument("unbekannter Elementtyp");
    TCadShape* shape = model_.Add(std::make_unique<TCadShape>(std::string(typeCode), true));
    shape->Name = std::move(name);
    shape->SetElement(std::move(element));
    shape->SetParent(root_);
    return shape;
}

} // namespace quelmo
