#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TCadModel;
class TCadShape;

// One open project as the main window holds it: the drawing whose component shapes carry their
// elements, the file it belongs to and its change counter. The window asks only this interface,
// so the project model behind it can change without touching the window.
class Project {
public:
    virtual ~Project();

    virtual TCadModel& Drawing() const = 0;
    // The project base name: the full path without extension.
    virtual const std::string& FileName() const = 0;
    virtual void SetFileName(std::string fileName) = 0;

    virtual int ChangeCount() const = 0;
    virtual void MarkChanged() = 0;
    virtual void MarkSaved() = 0;

    // A component of the kind (or a plain graphic) named name with its corner at world (x, y);
    // components get their element and follow the root. nullptr for an unknown kind.
    virtual TCadShape* CreateComponent(std::string_view code, std::string name, double x,
                                       double y) = 0;
    // The message of the first name rule the trimmed name breaks, or nothing.
    virtual std::optional<std::string> CheckComponentName(std::string_view name) const = 0;
    virtual void RenameComponent(TCadShape& shape, std::string name) = 0;
    // code + "." + n for the smallest n >= 1 that no shape carries.
    std::string ProposeName(std::string_view code) const;
    // The static summary pass from the root, twice.
    virtual void Summarize() = 0;

    // The names of all shapes, sorted without regard to case.
    std::vector<std::string> ElementNames() const;
    // The shape of that name compared without regard to case, or nullptr.
    TCadShape* FindComponent(std::string_view name) const;

    // The tab-separated parameter text of every component; nothing while the project model
    // cannot build it.
    virtual std::optional<std::string> ExportParameters() const { return std::nullopt; }
    virtual bool CanExportParameters() const { return false; }

    // The project as its file would hold it, for taking edits back; nothing when the project
    // model cannot write itself (then edits cannot be undone).
    virtual std::optional<std::string> Snapshot() { return std::nullopt; }
    virtual bool HasSnapshots() const { return false; }
    // Rebuilds drawing and parameters from a snapshot; every shape pointer into the old drawing
    // is invalid afterwards. The change counter is the caller's.
    virtual bool Restore(const std::string& /*snapshot*/) { return false; }
};

// The project on a drawing whose shapes carry their elements, with its own change counter.
class DrawingProject : public Project {
public:
    // A project with only the invisible root "geschlossenes Siedlungsgebiet".
    explicit DrawingProject(std::string fileName);
    ~DrawingProject() override;

    TCadModel& Drawing() const override { return *drawing_; }
    const std::string& FileName() const override { return fileName_; }
    void SetFileName(std::string fileName) override;
    int ChangeCount() const override { return changes_; }
    void MarkChanged() override { ++changes_; }
    void MarkSaved() override { changes_ = 0; }
    TCadShape* CreateComponent(std::string_view code, std::string name, double x,
                               double y) override;
    std::optional<std::string> CheckComponentName(std::string_view name) const override;
    void RenameComponent(TCadShape& shape, std::string name) override;
    void Summarize() override;

private:
    std::unique_ptr<TCadModel> drawing_;
    std::string fileName_;
    int changes_ = 0;
};

} // namespace quelmo
