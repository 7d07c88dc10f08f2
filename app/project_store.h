#pragma once

#include "app/project.h"

#include <memory>
#include <string>
#include <vector>

namespace quelmo {

// The three file generations a project can come in.
enum class ProjectGeneration {
    Current, // ".Q21"
    Second,  // ".MOD", read only
    First,   // ".TRE", read only
};

// What opening a project gave: the project, or why not.
struct OpenedProject {
    std::unique_ptr<Project> project;  // nullptr when the file could not be read
    std::string error;                 // why not, naming the file
    bool noShapes = false;             // an older project that yielded no shapes at all
    std::vector<std::string> messages; // load messages: tab, component name, reason
};

// Where the main window gets new projects from and where it opens and saves them: the one
// place that knows the project model and the file formats.
class ProjectStore {
public:
    virtual ~ProjectStore();

    // An empty project of that base name with only the root.
    virtual std::unique_ptr<Project> NewProject(std::string fileName) = 0;
    virtual bool CanOpen(ProjectGeneration generation) const = 0;
    virtual bool CanSave() const = 0;
    // Whether every file an older-generation project needs is there.
    virtual bool FilesComplete(const std::string& path, ProjectGeneration generation) const = 0;
    // Whether files of an older-generation project of that base name exist.
    virtual bool OlderFilesExist(const std::string& fileName) const = 0;
    virtual OpenedProject Open(const std::string& path, ProjectGeneration generation) = 0;
    // Writes the project to its file name + ".Q21" and marks it saved; the error naming the
    // file and the reason, or an empty text. A failed save leaves the project as it was.
    virtual std::string Save(Project& project) = 0;
};

// Projects on the drawing alone: new projects work; files cannot be opened or saved yet.
class DrawingProjectStore : public ProjectStore {
public:
    std::unique_ptr<Project> NewProject(std::string fileName) override;
    bool CanOpen(ProjectGeneration) const override { return false; }
    bool CanSave() const override { return false; }
    bool FilesComplete(const std::string&, ProjectGeneration) const override { return false; }
    bool OlderFilesExist(const std::string&) const override { return false; }
    OpenedProject Open(const std::string& path, ProjectGeneration generation) override;
    std::string Save(Project& project) override;
};

} // namespace quelmo
