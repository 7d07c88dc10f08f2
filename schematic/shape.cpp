#include "schematic/shape.h"

#include "core/element.h"
#include "schematic/drawing.h"

#include <algorithm>
#include <unordered_set>

namespace quelmo {

TCadShape::TCadShape(std::string kindCode, bool hydrological)
    : kindCode_(std::move(kindCode)), hydrological_(hydrological) {}

TCadShape::~TCadShape() = default;

void TCadShape::SetElement(std::unique_ptr<TElement> element) {
    element_ = std::move(element);
    if (element_)
        element_->SetShape(this);
}

void TCadShape::RemoveFromList(TCadShape* target) {
    auto& list = target->linkedFrom_;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
        list.erase(it);
}

void TCadShape::Relink(TCadShape*& slot, TCadShape* target) {
    if (slot)
        RemoveFromList(slot);
    if (target)
        target->linkedFrom_.push_back(this);
    slot = target;
}

void TCadShape::SetParent(TCadShape* target) {
    Relink(parent_, target);
}

void TCadShape::SetKUE(TCadShape* target) {
    if (target != this)
        Relink(kue_, target);
}

void TCadShape::SetGEW(TCadShape* target) {
    if (target != this)
        Relink(gew_, target);
}

void TCadShape::ClearKUE() {
    Relink(kue_, nullptr);
}
void TCadShape::ClearGEW() {
    Relink(gew_, nullptr);
}

void TCadShape::ReleaseUpstream() {
    TCadShape* root = Model ? Model->Root() : nullptr;
    // Copy: relinking edits this list.
    const std::vector<TCadShape*> upstream = linkedFrom_;
    for (TCadShape* s : upstream)
        if (s->parent_ == this)
            s->SetParent(s->IsHydrological() && root != this ? root : nullptr);
}

void TCadShape::DisconnectAll() {
    ReleaseUpstream();
    TCadShape* root = Model ? Model->Root() : nullptr;
    SetParent(root != this ? root : nullptr);
    ClearKUE();
    ClearGEW();
    const std::vector<TCadShape*> upstream = linkedFrom_;
    for (TCadShape* s : upstream) {
        if (s->kue_ == this)
            s->ClearKUE();
        if (s->gew_ == this)
            s->ClearGEW();
    }
}

TCadShape* TCadShape::FindUpstream(const TCadShape* target) {
    if (this == target)
        return this;
    std::unordered_set<const TCadShape*> seen{this};
    std::vector<TCadShape*> stack(linkedFrom_.rbegin(), linkedFrom_.rend());
    while (!stack.empty()) {
        TCadShape* s = stack.back();
        stack.pop_back();
        if (s == target)
            return s;
        if (!seen.insert(s).second)
            continue;
        for (auto it = s->linkedFrom_.rbegin(); it != s->linkedFrom_.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

} // namespace quelmo
