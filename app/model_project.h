#pragma once

#include "app/project.h"
#include "app/project_store.h"

#include <memory>

namespace quelmo {

class TDataModule1;
class TM3Model;

// A project on the project model: its drawing carries the component records of the project
// tables, and its name and change counter are the model's own.
class ModelProject : public Project {
public:
    explicit ModelProject(std::unique_ptr<TM3Model> model);
    ~ModelProject() override;

    TM3Model& Model() const { return *model_; }
    TCadModel& Drawing() const override;
    const std::string& FileName() const override;
    void SetFileName(std::string fileName) override;
    int ChangeCount() const override;
    void MarkChanged() override;
    void MarkSaved() override;
    TCadShape* CreateComponent(std::string_view code, std::string name, double x,
                               double y) override;
    std::optional<std::string> CheckComponentName(std::string_view name) const override;
    void RenameComponent(TCadShape& shape, std::string name) override;
    void Summarize() override;
    std::optional<std::string> ExportParameters() const override;
    bool CanExportParameters() const override { return true; }
    std::optional<std::string> Snapshot() override;
    bool HasSnapshots() const override { return true; }
    bool Restore(const std::string& snapshot) override;

private:
    std::unique_ptr<TM3Model> model_;
};

// Projects in ".Q21" files through the project tables. Older generations are not read yet.
class ModelProjectStore : public ProjectStore {
public:
    explicit ModelProjectStore(TDataModule1& tables);

    std::unique_ptr<Project> NewProject(std::string fileName) override;
    bool CanOpen(ProjectGeneration generation) const override;
    bool CanSave() const override { return true; }
    bool FilesComplete(const std::string& path, ProjectGeneration generation) const override;
    bool OlderFilesExist(const std::string& fileName) const override;
    OpenedProject Open(const std::string& path, ProjectGeneration generation) override;
    std::string Save(Project& project) override;

private:
    TDataModule1& tables_;
};

} // namespace quelmo
