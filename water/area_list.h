#pragma once

#include "core/element.h"
#include "water/area_item.h"

namespace quelmo {

// An area-list component: named areas that add their area, paved area and effective area to
// the network summary; it has no runoff of its own.
class TAEK : public TElement {
public:
    TAEK() : TElement(ElementKind::AreaList) {}
    std::string_view TypeCode() const override { return "AEK"; }

    TAEs Areas;

    void Summarize(const TElement& acc) override;
    void AssignFrom(const TElement& src) override;
    // The component's area-table rows and their reading back: a round trip keeps every value.
    std::vector<ParameterRow> AreaTableRows(int id) const { return AreaRows(Areas, id); }
    void AssignFromAreaRows(const std::vector<ParameterRow>& rows) { Areas = AreasFromRows(rows); }
};

} // namespace quelmo
