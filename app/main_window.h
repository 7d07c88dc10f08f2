#pragma once

#include "app/project_store.h"
#include "app/window_prompts.h"
#include "schematic/graphics.h"

#include <QMainWindow>
#include <QMap>

#include <array>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QUndoStack;

namespace quelmo {

class CadViewWidget;
class NavigatorView;
class Project;
class ProjectStore;
class ResultPanel;
class SimulationRunDialog;
class TCadModel;
class TCadPOL;
class TCadShape;
class TDataTable;
class WindowPrompts;

// The application's single main form: the drawing surface of the current project with its
// toolbar, menus and context menus, the alphabetical element list, the result bar, the error
// notes, the navigator and the status bar. It keeps several projects open and switches between
// them; the projects come from and go to the project store.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static const char* productTitle();
    static constexpr int kStatusPanels = 17;

    // store: where projects come from (nullptr: projects on the drawing alone).
    explicit MainWindow(std::unique_ptr<ProjectStore> store = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The folder new projects are named in and projects may not be saved to; the program's
    // folder unless set.
    QString ProgramDir() const { return programDir_; }
    void SetProgramDir(const QString& dir);
    // The folder of the bundled example data (its converted rain series); the build puts it
    // beside the program's folder, as "../examples".
    void SetExampleDir(const QString& dir);
    // Answers the window's questions from now on (tests).
    void SetPrompts(std::unique_ptr<WindowPrompts> prompts);
    // Reads the program-folder files and creates the empty first project; the program calls it
    // once, after the program folder is known.
    void StartUp();

    Project* CurrentProject() const { return current_; }
    int ProjectCount() const { return int(projects_.size()); }
    Project* ProjectAt(int i) const { return projects_.at(std::size_t(i)).get(); }
    TCadShape* CurrentShape() const { return currentShape_; }
    CadViewWidget* Surface() const { return surface_; }
    NavigatorView* Navigator() const { return navigator_; }
    QComboBox* ElementList() const { return elementList_; }
    ResultPanel* Results() const { return results_; }
    QPlainTextEdit* Notes() const { return notes_; }
    QLabel* StatusPanel(int i) const { return status_[std::size_t(i)]; }
    QMenu* ModelsMenu() const { return modelsMenu_; }
    // The action of a command by its object name ("actionOpen", "toolKEM", ...), or nullptr.
    QAction* Command(const QString& name) const;
    SimulationRunDialog* SimulationDialog();
    // The edits of the current project that can be taken back (nullptr without a project).
    QUndoStack* UndoStack() const;
    TDataTable& AddressTable() { return *address_; }

    // Commands; each keeps the current project as it was when it fails.
    void NewProject();
    // Opens a project file as the open dialog would have chosen it.
    bool OpenProjectFile(const QString& path);
    // The bundled example: a small town on the measured rain of Görlitz.
    bool OpenExampleProject();
    bool SaveProject();
    // Saves under a chosen name (asked when empty).
    bool SaveProjectAs(QString path = QString());
    // Closes the current project after asking to save; false when the user cancelled.
    bool CloseProject(bool fromMenu);
    void SwitchProject(int index);
    // Selects a component by name as the element list does; unknown names are ignored.
    void SelectElement(const QString& name);
    // Refreshes everything that shows the current project after it was changed in code.
    void Refresh();
    // Status bar and menu enabling for a point of the surface.
    void UpdateStatus(QPoint surfacePoint);
    // Exports the drawing by the file's extension; an empty text or what went wrong.
    QString ExportDrawing(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool;
    void CreateLayout();
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void CreateContextMenus();
    QAction* AddAction(const QString& name, const QString& text, const QString& pictogram = {});

    void AdoptProject(std::unique_ptr<Project> project);
    void ShowProject(Project* project);
    QString NextUntitledName() const;
    int AskSave();
    bool SaveWithName(const QString& fileName);
    void UpdateCaption();
    void FillElementList();
    void ShowElementOfSelection();
    void ShowResults();
    void UpdateNavigator();
    void UpdateEditEnabling();
    void ChangedDrawing(bool linksChanged);
    void ApplyViewChecks();
    // Every title block shows the planner's address and the project's header.
    void FillTitleBlocks();
    void Tell(const QString& text);
    QString Text(const std::string& s) const;

    // Commands of the menus.
    void OpenProjectCommand();
    void ExportCommand();
    void ExportClipboard(int kind);
    void ExportParametersToClipboard();
    void CutCommand();
    void CopyCommand();
    void PasteCommand();
    void DeleteCommand();
    void RenameCommand();
    void GraphicPropertiesCommand();
    void PlaceAtCoordinatesCommand();
    void SelectAllCommand();
    void SearchCommand();
    void AlignCommand();
    void AddressCommand();
    void OpenEditor();
    void SimulationCommand();
    void PrintWindowCommand();
    void InfoCommand();
    void ZoomPercent(int percent);
    void ToolChosen(QAction* action);
    void SelectRootCommand();

    // Surface and element list.
    void SurfacePressed(QMouseEvent* event);
    void SurfaceMoved(QMouseEvent* event);
    void SurfaceReleased(QMouseEvent* event);
    void SurfaceDoubleClicked(QMouseEvent* event);
    void ElementListChange(const QString& name);
    bool ElementListKey(QKeyEvent* event);
    // The new shape, or nullptr when nothing was placed.
    TCadShape* PlaceComponent(const QString& code, QPoint at);
    void RightPressed(QMouseEvent* event, TCadShape* hit);
    void FinishPlacingByDrag(const QString& code, QPoint release);
    void InsertPolylineVertex(TCadPOL& poly, QPoint at);
    void EndPolyline(bool dropMovingVertex);
    void UpdateCursor(QPoint p);
    bool SurfaceKey(QKeyEvent* event);
    void CancelGesture();

    // Undo: each finished edit becomes one step from the project text before it to the text
    // after it; while a gesture is in progress nothing is recorded.
    struct EditHistory;
    EditHistory* History(const Project* project);
    void RecordEdit();
    // False (the project as it was) when the snapshot cannot be read.
    bool ApplySnapshot(const std::string& snapshot);
    // The plain parameter grid of a component; an accepted change is one undo step.
    void EditParameters(const std::string& name);
    // Unchanged exactly when the history stands at the saved state.
    void FollowCleanState();
    void UndoCommand();
    void RedoCommand();
    // Undoes (back) or redoes one step of the current project's history.
    void StepHistory(bool back);
    void ForgetHistory(const Project* project);
    void ShowObjectMenu(QPoint globalPos);
    void ShowSurfaceMenu(QPoint globalPos);
    void UpdateObjectMenu();

    std::unique_ptr<ProjectStore> store_;
    std::unique_ptr<WindowPrompts> prompts_;
    std::vector<std::unique_ptr<Project>> projects_;
    Project* current_ = nullptr;
    TCadShape* currentShape_ = nullptr;
    std::unique_ptr<TCadModel> clipboard_;
    std::unique_ptr<TDataTable> address_;
    bool addressChanged_ = false;
    QString programDir_;
    QString exampleDir_;
    TFont defaultFont_;
    // The gesture on the surface. pressPoint_ and lastSurfacePoint_ are the drag rectangle's
    // start and last point.
    int connectMode_ = 0; // 1 follower, 2 clarifier overflow, 3 water, 4 tank overflow, 5 gauge
    bool buttonDown_ = false;
    int activeHandle_ = -1;
    bool polylineActive_ = false;
    QPoint pressPoint_;
    QPoint lastSurfacePoint_;
    std::map<const Project*, std::unique_ptr<EditHistory>> histories_;
    int holdRecording_ = 0;

    CadViewWidget* surface_ = nullptr;
    NavigatorView* navigator_ = nullptr;
    QComboBox* elementList_ = nullptr;
    ResultPanel* results_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    std::array<QLabel*, kStatusPanels> status_{};
    SimulationRunDialog* simulation_ = nullptr;

    QMap<QString, QAction*> actions_;
    QActionGroup* tools_ = nullptr;
    QMenu* modelsMenu_ = nullptr;
    QActionGroup* modelItems_ = nullptr;
    QMenu* objectMenu_ = nullptr;
    QMenu* surfaceMenu_ = nullptr;
    QToolBar* mainBar_ = nullptr;
    QToolBar* hydroBar_ = nullptr;
    QToolBar* graphicBar_ = nullptr;
};

} // namespace quelmo
