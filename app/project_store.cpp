/*
 * Stands in for file access while only the drawing exists: new projects become drawing projects,
 * and opening or saving always returns a German error naming the file.
 */
#include "app/project_store.h"

namespace quelmo {

ProjectStore::~ProjectStore() = default;

std::unique_ptr<Project> DrawingProjectStore::NewProject(std::string fileName) {
    return std::make_unique<DrawingProject>(std::move(fileName));
}

// The generation is ignored and the project stays null, so callers can tell the failure only by
// the non-empty error.
OpenedProject DrawingProjectStore::Open(const std::string& path, ProjectGeneration) {
    OpenedProject result;
    result.error = "Die Datei " + path +
                   " kann nicht geöffnet werden: dieses Programm liest noch "
                   "keine Projektdateien.";
    return result;
}

// The project is not touched, so it stays as it was, as the store's contract requires of a failed
// save.
std::string DrawingProjectStore::Save(Project& project) {
    return "Die Datei " + project.FileName() +
           ".Q21 kann nicht geschrieben werden: dieses "
           "Programm schreibt noch keine Projektdateien.";
}

} // namespace quelmo
