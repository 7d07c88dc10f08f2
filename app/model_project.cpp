/*
 * Adapts the project model TM3Model to the window's Project interface, and its files to
 * ProjectStore. ModelProject owns one model and forwards the name, change counter, component
 * creation, renaming, summary and parameter export to it. Its snapshots are the model written as
 * project file text, and a restore reads that text into a fresh model. ModelProjectStore creates
 * new projects and opens or saves them through the shared project tables. It maps the window's
 * project generation onto the legacy importer's generations.
 */
#include "app/model_project.h"

#include "schematic/shape.h"
#include "store/legacy_import.h"
#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"

#include <filesystem>

namespace quelmo {

ModelProject::ModelProject(std::unique_ptr<TM3Model> model) : model_(std::move(model)) {}

ModelProject::~ModelProject() = default;

TCadModel& ModelProject::Drawing() const {
    return *model_;
}

const std::string& ModelProject::FileName() const {
    return model_->Name;
}

void ModelProject::SetFileName(std::string fileName) {
    model_->Name = std::move(fileName);
}

int ModelProject::ChangeCount() const {
    return model_->ChangeCount;
}

void ModelProject::MarkChanged() {
    ++model_->ChangeCount;
}

void ModelProject::MarkSaved() {
    model_->ChangeCount = 0;
}

TCadShape* ModelProject::CreateComponent(std::string_view code, std::string name, double x,
                                         double y) {
    TCadShape* shape = model_->CreateComponent(code, std::move(name), x, y);
    // New shapes take the model's font. The counter rises only when a shape was made, so an
    // unknown kind leaves the change count as it was.
    if (shape) {
        shape->Font = model_->Font;
        MarkChanged();
    }
    return shape;
}

std::optional<std::string> ModelProject::CheckComponentName(std::string_view name) const {
    return model_->CheckComponentName(name);
}

void ModelProject::RenameComponent(TCadShape& shape, std::string name) {
    model_->RenameComponent(&shape, std::move(name));
}

void ModelProject::Summarize() {
    model_->Summarize();
}

std::optional<std::string> ModelProject::ExportParameters() const {
    return model_->ExportParameters();
}

std::optional<std::string> ModelProject::Snapshot() {
    std::string error;
    // The error text is not passed on; the caller only sees whether a snapshot came back.
    return FormatProjectFile(*model_, error);
}

bool ModelProject::Restore(const std::string& snapshot) {
    // The packet goes into a fresh model: reading expects an empty one, and the old model's
    // side lists and view settings carry over as they are not part of an edit.
    auto model = std::make_unique<TM3Model>(model_->Tables());
    std::string error;
    // When reading fails, model_ is left untouched, so the project keeps its current drawing and
    // the caller's shape pointers stay valid.
    if (!ReadProjectPacket(snapshot, model_->Name, *model, error))
        return false;
    model->Name = model_->Name;
    model->FileFolder = model_->FileFolder;
    model->Texts = model_->Texts;
    model->ChangeCount = model_->ChangeCount;
    model->Settings().CopySettingsFrom(model_->View());
    // The summary runs after the settings are copied, so the new model carries fresh summary
    // values before it replaces the old one.
    model->Summarize();
    // Only here is the old model released; from now on every shape pointer into it is invalid.
    model_ = std::move(model);
    return true;
}

ModelProjectStore::ModelProjectStore(TDataModule1& tables) : tables_(tables) {}

std::unique_ptr<Project> ModelProjectStore::NewProject(std::string fileName) {
    auto model = std::make_unique<TM3Model>(tables_);
    model->Name = std::move(fileName);
    model->NewProject();
    // As the file reader leaves it: the settlement area is the drawing, not a shape on it.
    if (TCadShape* root = model->Root())
        root->Visible = false;
    return std::make_unique<ModelProject>(std::move(model));
}

namespace {
// Only the first and second generations have a legacy counterpart. Any other generation maps to
// nothing, which makes FilesComplete false and makes Open read the current file format.
std::optional<LegacyGeneration> Legacy(ProjectGeneration generation) {
    switch (generation) {
    case ProjectGeneration::First:
        return LegacyGeneration::First;
    case ProjectGeneration::Second:
        return LegacyGeneration::Second;
    default:
        return std::nullopt;
    }
}

// Drops the extension, so "a/b.Q21" gives "a/b", the base name that the readers and the file check
// take.
std::string Base(const std::string& path) {
    return std::filesystem::path(path).replace_extension().string();
}
} // namespace

// Every generation is accepted here; whether its files are complete is a separate question.
bool ModelProjectStore::CanOpen(ProjectGeneration) const {
    return true;
}

bool ModelProjectStore::FilesComplete(const std::string& path, ProjectGeneration generation) const {
    const auto legacy = Legacy(generation);
    return legacy && CheckProjectFiles(Base(path), *legacy);
}

bool ModelProjectStore::OlderFilesExist(const std::string& fileName) const {
    return OlderGenerationQuestion(fileName).has_value();
}

OpenedProject ModelProjectStore::Open(const std::string& path, ProjectGeneration generation) {
    OpenedProject result;
    const std::string base = Base(path);
    // The message list is created before reading and copied out before it is freed. This way the
    // messages of this open reach the result even when no model came back.
    tables_.CreateMessages();
    tables_.ResetTables();
    // An older project without shapes comes back as a new empty one with its two messages.
    const auto legacy = Legacy(generation);
    std::unique_ptr<TM3Model> model = legacy
                                          ? OpenLegacyProject(tables_, base, *legacy, result.error)
                                          : OpenProjectFile(tables_, base, result.error);
    result.messages = *tables_.Messages();
    tables_.FreeMessages();
    if (model)
        result.project = std::make_unique<ModelProject>(std::move(model));
    return result;
}

std::string ModelProjectStore::Save(Project& project) {
    std::string error;
    // The cast requires that every project handed to this store was made by it, as a ModelProject.
    SaveProjectFile(static_cast<ModelProject&>(project).Model(), error);
    // Returns whatever text SaveProjectFile left in error.
    return error;
}

} // namespace quelmo
