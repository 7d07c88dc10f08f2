/*
 * Keeps the element list ordered by folded name and tracks the selection as an index into that
 * order. Add, Remove and Rename shift items around, so each of them adjusts selected_ to stay on
 * the same item or resets it to -1.
 */
#include "store/element_list.h"

#include <algorithm>

#include "store/field_def.h"

namespace quelmo {

// Linear search that folds every stored name on each call. When several names fold alike, the
// first one wins.
int TElementList::IndexOf(std::string_view name) const {
    const std::string key = FoldFieldName(name);
    for (size_t i = 0; i < items_.size(); ++i)
        if (FoldFieldName(items_[i].Name) == key)
            return int(i);
    return -1;
}

// The selected shape is captured before insertion because insertion shifts indices. The new item
// goes before the first name that folds greater, so a duplicate name lands after the existing
// ones. The selection is then found again by shape pointer.
void TElementList::Add(std::string name, TCadShape* shape) {
    TCadShape* selected = SelectedShape();
    const std::string key = FoldFieldName(name);
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [&](const Item& item) { return FoldFieldName(item.Name) > key; });
    items_.insert(at, Item{std::move(name), shape});
    selected_ = -1;
    // The loop only runs when something was selected. If the same shape appears twice, the later
    // position wins.
    for (size_t i = 0; selected && i < items_.size(); ++i)
        if (items_[i].Shape == selected)
            selected_ = int(i);
}

void TElementList::Remove(std::string_view name) {
    const int i = IndexOf(name);
    if (i < 0)
        return;
    items_.erase(items_.begin() + i);
    // Removing an item ahead of the selection shifts it down: with selected_ 3, removing index 1
    // leaves 2.
    if (selected_ == i)
        selected_ = -1;
    else if (selected_ > i)
        --selected_;
}

void TElementList::Rename(std::string_view oldName, std::string newName) {
    const int i = IndexOf(oldName);
    if (i < 0)
        return;
    // The shape pointer is copied before Remove erases the item, then re-added under the new name
    // at its sorted position.
    TCadShape* shape = items_[size_t(i)].Shape;
    Remove(oldName);
    Add(newName, shape);
    // Selects the first item whose name folds like newName, which is the renamed one unless an
    // equal name already existed.
    Select(newName);
}

void TElementList::Clear() {
    items_.clear();
    selected_ = -1;
}

bool TElementList::Select(std::string_view name) {
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    selected_ = i;
    return true;
}

TCadShape* TElementList::SelectedShape() const {
    return selected_ >= 0 ? items_[size_t(selected_)].Shape : nullptr;
}

} // namespace quelmo
