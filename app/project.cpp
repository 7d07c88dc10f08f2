/*
 * Gives the Project base its shared name lookups and implements DrawingProject, which owns a
 * drawing of its own with a hidden root shape. Lookups and sorting compare names as lowercased Qt
 * strings, so case does not matter. DrawingProject checks names against the empty, length, tilde
 * and duplicate rules, and counts its changes itself.
 */
#include "app/project.h"

#include "app/messages.h"
#include "core/network.h"
#include "schematic/component_drawing.h"
#include "schematic/graphics.h"

#include <QString>

#include <algorithm>

namespace quelmo {

namespace {

// Names are compared without regard to case, umlauts included.
QString Lower(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toLower();
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

Project::~Project() = default;

std::string Project::ProposeName(std::string_view code) const {
    // Tries code.1, code.2 and so on until no shape matches without regard to case. The loop ends
    // because the drawing holds finitely many shapes.
    for (int n = 1;; ++n) {
        std::string name = std::string(code) + "." + std::to_string(n);
        if (!FindComponent(name))
            return name;
    }
}

std::vector<std::string> Project::ElementNames() const {
    std::vector<std::string> names;
    for (const auto& shape : Drawing().Shapes())
        names.push_back(shape->Name);
    // stable_sort keeps names that differ only in case in drawing order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Lower(a) < Lower(b);
    });
    return names;
}

TCadShape* Project::FindComponent(std::string_view name) const {
    const QString key = Lower(name);
    for (const auto& shape : Drawing().Shapes())
        if (Lower(shape->Name) == key)
            return shape.get();
    return nullptr;
}

DrawingProject::DrawingProject(std::string fileName)
    : drawing_(std::make_unique<ComponentDrawing>()), fileName_(std::move(fileName)) {
    drawing_->Name = fileName_;
    // The root is created without MarkChanged, so a new project starts with a change count of 0.
    TCadShape* root = drawing_->CreateShape("NET", messages::kRootName, 0, 0);
    root->Visible = false;
    Summarize();
}

DrawingProject::~DrawingProject() = default;

void DrawingProject::SetFileName(std::string fileName) {
    fileName_ = std::move(fileName);
    drawing_->Name = fileName_;
}

TCadShape* DrawingProject::CreateComponent(std::string_view code, std::string name, double x,
                                           double y) {
    TCadShape* shape = drawing_->CreateShape(code, std::move(name), x, y);
    if (shape) {
        shape->Font = drawing_->Font;
        MarkChanged();
    }
    return shape;
}

std::optional<std::string> DrawingProject::CheckComponentName(std::string_view name) const {
    // The rules below see the name with spaces at both ends removed, so "  " counts as empty.
    name = Trimmed(name);
    if (name.empty())
        return messages::kNameEmpty;
    // A name of 32 or more characters is refused, so 31 is the most allowed.
    if (CharacterCount(name) >= 32)
        return messages::kNameTooLong;
    if (name.front() == '~')
        return messages::kNameTilde;
    if (FindComponent(name))
        return messages::kNameTaken;
    return std::nullopt;
}

void DrawingProject::RenameComponent(TCadShape& shape, std::string name) {
    shape.Name = std::move(name);
    MarkChanged();
}

void DrawingProject::Summarize() {
    // Nothing is summarized while the root is missing or has no element.
    if (TCadShape* root = drawing_->Root(); root && root->Element()) {
        SummarizeNetwork(root);
        SummarizeNetwork(root);
    }
}

} // namespace quelmo
