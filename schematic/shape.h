#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quelmo {

class TElement;
class TCadModel;

// A shape of the schematic: its identity, its simulation element, its three outgoing links and
// the list of shapes that link to it. Drawing attributes are added by the shape kinds.
class TCadShape {
public:
    // kindCode is the class name without "TCad", at most three characters ("RUB", "LIN", ...).
    TCadShape(std::string kindCode, bool hydrological);
    virtual ~TCadShape();
    TCadShape(const TCadShape&) = delete;
    TCadShape& operator=(const TCadShape&) = delete;

    std::string Name;
    TCadModel* Model = nullptr; // not owned
    bool Visited = false;       // transient mark of the network summary pass
    bool RunMark = false;       // transient mark of the processing-order walk

    const std::string& KindCode() const { return kindCode_; }
    bool IsHydrological() const { return hydrological_; }

    TElement* Element() const { return element_.get(); }
    void SetElement(std::unique_ptr<TElement> element);

    TCadShape* Parent() const { return parent_; }
    TCadShape* KUE() const { return kue_; }
    TCadShape* GEW() const { return gew_; }
    // Shapes that name this one in any link slot, once per slot; not owned.
    const std::vector<TCadShape*>& LinkedFrom() const { return linkedFrom_; }

    void SetParent(TCadShape* target);
    void SetKUE(TCadShape* target);
    void SetGEW(TCadShape* target);
    void ClearKUE();
    void ClearGEW();
    // Upstream shapes that follow this one get the root (hydrological) or no follower.
    void ReleaseUpstream();
    // Unlinks the shape from everything; used before it is deleted.
    void DisconnectAll();
    // t when t is this shape or lies upstream of it through any link kind, else nullptr.
    // Terminates on cyclic networks.
    TCadShape* FindUpstream(const TCadShape* target);

private:
    void Relink(TCadShape*& slot, TCadShape* target);
    void RemoveFromList(TCadShape* target);

    std::string kindCode_;
    bool hydrological_;
    std::unique_ptr<TElement> element_;
    TCadShape* parent_ = nullptr;
    TCadShape* kue_ = nullptr;
    TCadShape* gew_ = nullptr;
    std::vector<TCadShape*> linkedFrom_;
};

} // namespace quelmo
