#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TCadShape;

// The main window's element list of one project: the names of its shapes, sorted without regard
// to case, each with its shape, and the selected item, which is the current component.
class TElementList {
public:
    struct Item {
        std::string Name;
        TCadShape* Shape;
    };

    const std::vector<Item>& Items() const { return items_; }
    int Count() const { return int(items_.size()); }
    // Position of the name compared without regard to case, or -1.
    int IndexOf(std::string_view name) const;
    void Add(std::string name, TCadShape* shape);
    void Remove(std::string_view name);
    void Rename(std::string_view oldName, std::string newName);
    void Clear();

    // -1 when nothing is selected.
    int SelectedIndex() const { return selected_; }
    // Selects the item of that name; false (selection unchanged) when there is none.
    bool Select(std::string_view name);
    void SelectNone() { selected_ = -1; }
    TCadShape* SelectedShape() const;

private:
    std::vector<Item> items_;
    int selected_ = -1;
};

} // namespace quelmo
