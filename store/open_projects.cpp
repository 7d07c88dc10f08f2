/*
 * Keeps the open projects and the current one, and runs the file commands on them, sending every
 * message through Show and every question through Ask so that a window can supply the handlers.
 * Open picks the loader from the extension (an older generation from LegacyGenerationOf, otherwise
 * ".Q21"), runs the load inside a fresh message list on the shared table module and passes the
 * collected findings to OnLoadMessages. Save and SaveAs both refuse the program folder first, and
 * SaveAs writes through Save under the new name. Close may ask to save, then removes the project
 * and chooses the next current one.
 */
#include "store/open_projects.h"

#include <algorithm>

#include "core/text_utils.h"
#include "store/field_def.h"
#include "store/legacy_import.h"
#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"

namespace quelmo {

namespace {
constexpr const char* kAlreadyOpen = "Das Modell ist bereits geladen";
constexpr const char* kInvalidName = "Ungültige Dateibezeichnung";
constexpr const char* kSaveChanges = "Änderungen jetzt speichern?";

// Compares the last extension after FoldFieldName on both sides, so "x.q21" matches ".Q21"; a name
// without an extension yields an empty string and does not match.
bool HasExtension(const std::string& fileName, std::string_view extension) {
    const std::filesystem::path path(fileName);
    return FoldFieldName(path.extension().string()) == FoldFieldName(extension);
}
} // namespace

TOpenProjects::TOpenProjects(TDataModule1& tables, std::filesystem::path programFolder)
    : tables_(tables), programFolder_(std::move(programFolder)) {}

TOpenProjects::~TOpenProjects() = default;

void TOpenProjects::Show(const std::string& text) {
    if (OnMessage)
        OnMessage(text);
    else
        notices_.push_back(text);
}

TAnswer TOpenProjects::Ask(const std::string& question, bool withCancel) {
    return OnQuestion ? OnQuestion(question, withCancel) : TAnswer::Yes;
}

std::vector<std::string> TOpenProjects::ModelCaptions() const {
    std::vector<std::string> captions;
    for (const auto& m : models_)
        captions.push_back(m->Name);
    return captions;
}

bool TOpenProjects::IsOpen(const std::string& name) const {
    return std::any_of(models_.begin(), models_.end(), [&](const auto& m) {
        return FoldFieldName(m->Name) == FoldFieldName(name);
    });
}

TM3Model& TOpenProjects::NewProject() {
    std::string name;
    // The empty check forces at least one pass. Example: with "Unbenannt1" open, n=1 is taken and
    // n=2 gives program folder + "Unbenannt2".
    for (int n = 1; name.empty() || IsOpen(name); ++n)
        name = (programFolder_ / ("Unbenannt" + std::to_string(n))).string();
    auto model = std::make_unique<TM3Model>(tables_);
    model->Name = name;
    model->NewProject();
    current_ = model.get();
    models_.push_back(std::move(model));
    return *current_;
}

TM3Model* TOpenProjects::Open(const std::string& fileName) {
    const std::optional<LegacyGeneration> legacy = LegacyGenerationOf(fileName);
    // The checks run in this order, and each failure shows one message and returns before the
    // table module is touched.
    if (!legacy && !HasExtension(fileName, ".Q21")) {
        Show(kInvalidName);
        return nullptr;
    }
    // Open projects are known by their name without extension, so "a.MOD" and "a.TRE" count as the
    // same project.
    const std::string base = WithoutExtension(fileName);
    if (IsOpen(base)) {
        Show(kAlreadyOpen);
        return nullptr;
    }
    if (legacy && !CheckProjectFiles(base, *legacy)) {
        Show(kIncompleteProject);
        return nullptr;
    }
    // The message list is created before the tables are reset and the loader runs, so that the
    // loader's findings land in it.
    tables_.CreateMessages();
    tables_.ResetTables();
    std::string error;
    std::unique_ptr<TM3Model> model = legacy ? OpenLegacyProject(tables_, base, *legacy, error)
                                             : OpenProjectFile(tables_, base, error);
    // The messages are copied before FreeMessages is called; on a failed load they are dropped and
    // only error is shown.
    const std::vector<std::string> messages = *tables_.Messages();
    tables_.FreeMessages();
    if (!model) {
        Show(error);
        return nullptr;
    }
    current_ = model.get();
    models_.push_back(std::move(model));
    if (!messages.empty() && OnLoadMessages)
        OnLoadMessages(messages);
    return current_;
}

bool TOpenProjects::Save(TM3Model& model) {
    if (const auto refusal = ProgramFolderRefusal(model.Name, programFolder_)) {
        Show(*refusal);
        return false;
    }
    std::string error;
    if (!SaveProjectFile(model, error)) {
        Show(error);
        return false;
    }
    return true;
}

bool TOpenProjects::SaveAs(TM3Model& model, const std::string& fileName) {
    const std::string base = WithoutExtension(fileName);
    if (const auto refusal = ProgramFolderRefusal(base, programFolder_)) {
        Show(*refusal);
        return false;
    }
    if (const auto question = OlderGenerationQuestion(base))
        if (Ask(*question, false) != TAnswer::Yes)
            return false;
    // The old name is restored when Save fails, so a refused or failed write leaves the project
    // under its previous file.
    const std::string oldName = model.Name;
    model.Name = base;
    if (!Save(model)) {
        model.Name = oldName;
        return false;
    }
    return true;
}

void TOpenProjects::SwitchTo(TM3Model& model) {
    current_ = &model;
    model.Summarize();
}

bool TOpenProjects::Close(TM3Model& model, bool fromMenu) {
    if (model.ChangeCount > 0) {
        switch (Ask(kSaveChanges, true)) {
        case TAnswer::Cancel:
            return false;
        case TAnswer::Yes:
            // A failed save keeps the project open, and Save has already shown the reason.
            if (!Save(model))
                return false;
            break;
        case TAnswer::No:
            break;
        }
    }
    const auto it = std::find_if(models_.begin(), models_.end(),
                                 [&](const auto& m) { return m.get() == &model; });
    // Reached after any save; a model that is not in the list is left alone and gives false.
    if (it == models_.end())
        return false;
    // Read before erase, which destroys the model that this reference names.
    const bool wasCurrent = current_ == &model;
    models_.erase(it);
    if (models_.empty()) {
        current_ = nullptr;
        // A close that does not come from the menu may leave no project and no current one.
        if (fromMenu)
            NewProject();
    } else if (wasCurrent) {
        SwitchTo(*models_.front());
    }
    return true;
}

} // namespace quelmo
