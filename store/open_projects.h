#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quelmo {

class TDataModule1;
class TM3Model;

enum class TAnswer { Yes, No, Cancel };

// The projects open in the main window, the current one among them, and the file commands on
// them (new, open, save, save as, close), without a window: the window says how messages are
// shown and questions asked. A command that fails leaves the projects as they were.
class TOpenProjects {
public:
    TOpenProjects(TDataModule1& tables, std::filesystem::path programFolder);
    ~TOpenProjects();

    // Shows a message after a beep; without a handler the texts collect in Notices().
    std::function<void(const std::string&)> OnMessage;
    // Asks a question; without a handler every question is answered with Yes.
    std::function<TAnswer(const std::string& question, bool withCancel)> OnQuestion;
    // Shows the load and repair messages of an opened project (the window "Fehlermeldung").
    std::function<void(const std::vector<std::string>&)> OnLoadMessages;
    const std::vector<std::string>& Notices() const { return notices_; }

    const std::vector<std::unique_ptr<TM3Model>>& Models() const { return models_; }
    TM3Model* Current() const { return current_; }
    // The items of the "Modelle" menu: the file name of every open project.
    std::vector<std::string> ModelCaptions() const;

    // An empty project named program folder + "Unbenannt" + n, n the smallest number no open
    // project has; it becomes current.
    TM3Model& NewProject();
    // Opens a ".Q21" file, or the ".TRE" or ".MOD" file of an older project, which becomes the
    // current project. nullptr after one message when the name is not a project file, the
    // project is open already, an older project's files are incomplete, or the file cannot be
    // read; then the current project stays current and no project is added.
    TM3Model* Open(const std::string& fileName);
    // Writes the project's file; false after a message naming the file and the reason.
    bool Save(TM3Model& model);
    // Saves under a new file name: refused in the program folder, asked first when the folder
    // holds older project files of that name (which it leaves in place). The project keeps its
    // old name when saving fails or is cancelled.
    bool SaveAs(TM3Model& model, const std::string& fileName);
    void SwitchTo(TM3Model& model);
    // Asks to save a changed project, then closes it; false when the user cancelled or saving
    // failed. Without projects left, a command from the menu makes a new one.
    bool Close(TM3Model& model, bool fromMenu);

private:
    void Show(const std::string& text);
    TAnswer Ask(const std::string& question, bool withCancel);
    bool IsOpen(const std::string& name) const;

    TDataModule1& tables_;
    std::filesystem::path programFolder_;
    std::vector<std::unique_ptr<TM3Model>> models_;
    TM3Model* current_ = nullptr;
    std::vector<std::string> notices_;
};

} // namespace quelmo
