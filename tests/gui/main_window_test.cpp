/*
 * Drives the main window through Qt Test to check project handling, views, element editing, export
 * and simulation runs. Each test builds its own Fixture, which hands the window a store (the
 * in-memory one below, or the file-backed model store), scripted prompts fed from lists such as
 * saveNames, answers and inputs and recording what was told and asked, and a temporary program
 * folder, and then starts it. Tests act through named commands, direct window calls and synthetic
 * mouse and key events. They read back the drawing, status panels, pixels of the grabbed surface
 * and the prompt records. Modal dialogs are answered by a zero-delay timer set before the call
 * that opens them, because that call blocks until the dialog closes.
 */
#include "app/main_window.h"
#include "app/model_project.h"
#include "app/project.h"
#include "app/project_store.h"
#include "app/window_prompts.h"
#include "results/ui/simulation_run_dialog.h"
#include "schematic/drawing.h"
#include "schematic/shape.h"
#include "schematic/ui/cad_view_widget.h"
#include "schematic/ui/load_messages_dialog.h"
#include "schematic/ui/navigator_view.h"
#include "store/data_table.h"
#include "store/project_tables.h"
#include "tests/gui/drawing_description.h"
#include "tests/gui/scripted_prompts.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <map>

using namespace quelmo;

namespace {

// A project file as this store keeps it: every shape but the root with its place, look and
// links by name.
struct StoredShape {
    // The three link fields hold target names, which Open resolves with FindByName only after
    // every shape of the file exists; Save writes an empty name where a slot has no link.
    std::string code, name, val, parent, kue, gew;
    // Corner coordinates in world units; Open creates the shape at x1, y1 and sets x2, y2
    // afterwards.
    double x1, y1, x2, y2;
    // Copied to and from the shape's Ausrichtung unchanged.
    int direction;
};

// Keeps "files" in memory: saving writes the drawing, opening rebuilds it; ".MOD" projects open
// with load messages; paths naming "kaputt" fail, "unvollständig" lack files, "leer" has no
// shapes.
class MemoryStore : public ProjectStore {
public:
    // Keyed by the base path plus ".Q21" whatever extension was opened, so opening
    // "Altprojekt.MOD" reads the ".../Altprojekt.Q21" entry; operator[] in Open adds an empty
    // entry for an unknown name, which then opens as an empty drawing.
    std::map<std::string, std::vector<StoredShape>> files;
    // Counts Save calls so a test can tell whether the window reached the store at all.
    int saves = 0;

    std::unique_ptr<Project> NewProject(std::string fileName) override {
        return std::make_unique<DrawingProject>(std::move(fileName));
    }
    bool CanOpen(ProjectGeneration) const override { return true; }
    bool CanSave() const override { return true; }
    // A byte search on the UTF-8 path, so only the exact lower-case marker makes the files
    // incomplete.
    bool FilesComplete(const std::string& path, ProjectGeneration) const override {
        return path.find("unvollständig") == std::string::npos;
    }
    bool OlderFilesExist(const std::string&) const override { return false; }

    // The markers are checked in order: "kaputt" gives an error and no project, "leer" gives
    // noShapes and no project, anything else builds a project from the stored shapes.
    OpenedProject Open(const std::string& path, ProjectGeneration generation) override {
        OpenedProject result;
        if (path.find("kaputt") != std::string::npos) {
            result.error =
                "Die Datei " + path + " kann nicht gelesen werden: Zeile 3 ist kein XML.";
            return result;
        }
        if (path.find("leer") != std::string::npos) {
            result.noShapes = true;
            return result;
        }
        // Cuts at the last dot, e.g. ".../Musterstadt.Q21" gives ".../Musterstadt"; with no dot
        // rfind yields npos and substr keeps the whole path.
        const std::string base = path.substr(0, path.rfind('.'));
        auto project = std::make_unique<DrawingProject>(base);
        // First pass creates every shape, so the second pass can link to shapes stored later in
        // the list.
        for (const StoredShape& s : files[base + ".Q21"]) {
            TCadShape* shape = project->CreateComponent(s.code, s.name, s.x1, s.y1);
            shape->X2 = s.x2;
            shape->Y2 = s.y2;
            shape->Val = s.val;
            shape->Ausrichtung = s.direction;
        }
        TCadModel& d = project->Drawing();
        // Second pass restores links by name; a name with no matching shape leaves that slot
        // empty.
        for (const StoredShape& s : files[base + ".Q21"]) {
            TCadShape* shape = d.FindByName(s.name);
            if (TCadShape* t = d.FindByName(s.parent))
                d.RestoreLink(shape, TLinkSlot::Parent, t);
            if (TCadShape* t = d.FindByName(s.kue))
                d.RestoreLink(shape, TLinkSlot::KUE, t);
            if (TCadShape* t = d.FindByName(s.gew))
                d.RestoreLink(shape, TLinkSlot::GEW, t);
        }
        // Done after creating and linking, so the work above does not count as unsaved changes.
        project->MarkSaved();
        // Only second-generation opens (the ".MOD" files in these tests) carry messages; the text
        // is fixed for the load-message tests.
        if (generation == ProjectGeneration::Second)
            result.messages = {"\tKEM.7:: gelöscht (kein Detail-Datensatz)",
                               "\tRÜB.2: Volumen auf 0 gesetzt"};
        result.project = std::move(project);
        return result;
    }

    // Writes every shape after index 0, leaving out the root as the stored format does, then marks
    // the project saved so its change count returns to 0.
    std::string Save(Project& project) override {
        std::vector<StoredShape> stored;
        const auto nameOf = [](const TCadShape* s) { return s ? s->Name : std::string(); };
        const auto& shapes = project.Drawing().Shapes();
        for (std::size_t i = 1; i < shapes.size(); ++i) {
            const TCadShape& s = *shapes[i];
            stored.push_back({s.KindCode(), s.Name, s.Val, nameOf(s.Parent()), nameOf(s.KUE()),
                              nameOf(s.GEW()), s.X1, s.Y1, s.X2, s.Y2, s.Ausrichtung});
        }
        // FileName() is the path without extension, as the tests compare it, so this key matches
        // the one Open builds from the opened path.
        files[project.FileName() + ".Q21"] = std::move(stored);
        ++saves;
        project.MarkSaved();
        return {};
    }
};

} // namespace

// Each private slot is one test run by QTEST_MAIN; every test builds its own Fixture, so no
// window, store or folder carries over between tests.
class MainWindowTest : public QObject {
    Q_OBJECT

    // A started window on the memory store with a program folder of its own.
    struct Fixture {
        // Declared first so it is destroyed last, after the window; its path is the projects
        // folder and its "Programm" subfolder the program folder.
        QTemporaryDir dir;
        // Non-owning pointers into objects the window owns; valid while the window lives, and
        // store stays null when another store is passed in.
        MemoryStore* store = nullptr;
        ScriptedPrompts* prompts = nullptr;
        std::unique_ptr<MainWindow> window;

        // On the memory store unless another is given.
        explicit Fixture(std::unique_ptr<ProjectStore> other = nullptr) {
            // The pointer is taken before the move, so it still points at the store after the
            // window takes ownership.
            if (!other) {
                auto s = std::make_unique<MemoryStore>();
                store = s.get();
                other = std::move(s);
            }
            window = std::make_unique<MainWindow>(std::move(other));
            auto p = std::make_unique<ScriptedPrompts>();
            prompts = p.get();
            window->SetPrompts(std::move(p));
            window->SetProgramDir(ProgramDir());
            window->SetExampleDir(QString::fromUtf8(QUELMO_EXAMPLES_DIR));
            window->show();
            // Called last, after prompts and folders are set: the first untitled project is placed
            // in the program folder, as the first test checks.
            window->StartUp();
        }
        QString ProgramDir() const { return dir.filePath(QStringLiteral("Programm")); }
        QString Projects() const { return dir.path(); }
        Project& Current() const { return *window->CurrentProject(); }
        TCadModel& Drawing() const { return Current().Drawing(); }
        CadViewWidget& Surface() const { return *window->Surface(); }
        // A combined catchment flowing into an overflow tank, and a rectangle, at zoom 1 with
        // the world origin in the surface's lower-left corner.
        void PlaceNetwork() {
            // Selecting KEM.1 and then calling LinkFollower with RÜB.1 links the catchment to the
            // tank; hiding the tank later also hides the catchment through this link.
            Project& p = Current();
            TCadShape* kem = p.CreateComponent("KEM", "KEM.1", 100, 100);
            TCadShape* rub = p.CreateComponent("RUB", "RÜB.1", 300, 100);
            TCadShape* rec = p.CreateComponent("REC", "Rahmen", 100, 300);
            rec->X2 = 200;
            rec->Y2 = 350;
            for (TCadShape* s : {kem, rub})
                s->SetDirection(3);
            Drawing().DeselectAll();
            Drawing().Select(kem);
            Drawing().LinkFollower(rub);
            Drawing().DeselectAll();
            // Origin 0 and zoom 1 make one world unit one screen pixel, which the pixel and
            // key-step checks rely on.
            Surface().View().OrgX = 0;
            Surface().View().OrgY = 0;
            Surface().View().Zoom = 1;
            // Redraws, so the pixel reads below see the placed shapes.
            window->Refresh();
        }
        // grab renders the widget afresh, so the colour is what painting produced, not a cached
        // screen.
        QColor Pixel(QPoint p) const { return Surface().grab().toImage().pixelColor(p); }
    };

    // The zero-delay timer fires only once an event loop runs, which is the modal dialog's own
    // loop started by the next call; so this must be called before the command that opens the
    // dialog, and activeModalWidget is then that dialog.
    static void AnswerModal(std::function<void(QWidget*)> answer) {
        QTimer::singleShot(0, [answer] {
            QWidget* modal = QApplication::activeModalWidget();
            answer(modal);
            // A failed check leaves the answer early; the dialog must not keep the test waiting.
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
                dialog->reject();
        });
    }

private slots:
    // Test mode points QStandardPaths at test locations, so runs do not touch the user's real
    // folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startsWithOneUntitledProjectAndNumbersFurtherOnes() {
        Fixture f;
        QCOMPARE(f.window->ProjectCount(), 1);
        const QString first = QDir(f.ProgramDir()).filePath(QStringLiteral("Unbenannt1"));
        QCOMPARE(QString::fromStdString(f.Current().FileName()), first);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Fenwa Quelmo21 - ") + first);
        QCOMPARE(int(f.Drawing().Shapes().size()), 1);
        QVERIFY(!f.Drawing().Root()->Visible);
        QCOMPARE(f.window->ElementList()->currentText(),
                 QStringLiteral("geschlossenes Siedlungsgebiet"));
        f.window->Command("actionNew")->trigger();
        QCOMPARE(f.window->ProjectCount(), 2);
        QVERIFY(QString::fromStdString(f.Current().FileName()).endsWith("Unbenannt2"));
        // One menu action per open project in opening order; the second names the new untitled
        // project with its full path.
        QCOMPARE(f.window->ModelsMenu()->actions().size(), 2);
        QCOMPARE(f.window->ModelsMenu()->actions().at(1)->text(),
                 QDir(f.ProgramDir()).filePath(QStringLiteral("Unbenannt2")));
    }

    void newPlaceSaveCloseOpenGivesTheSameDrawing() {
        Fixture f;
        f.PlaceNetwork();
        // Snapshot of the drawing's description, compared with the reopened drawing after the
        // round trip.
        const QStringList drawn = Describe(f.Drawing());
        QVERIFY(f.Current().ChangeCount() > 0);
        const QString file = QDir(f.Projects()).filePath(QStringLiteral("Musterstadt.Q21"));
        // The save dialog takes its name from this list instead of asking.
        f.prompts->saveNames = {file};
        f.window->Command("actionSaveAs")->trigger();
        QCOMPARE(f.store->saves, 1);
        QCOMPARE(f.Current().ChangeCount(), 0);
        QVERIFY(f.window->windowTitle().endsWith(QStringLiteral("Musterstadt")));
        QCOMPARE(f.window->ModelsMenu()->actions().at(0)->text(),
                 QDir(f.Projects()).filePath(QStringLiteral("Musterstadt")));

        f.window->Command("actionClose")->trigger();
        QVERIFY(f.prompts->asked.isEmpty()); // saved: nothing to ask
        QCOMPARE(f.window->ProjectCount(), 1);
        // Closing the only project leaves a fresh empty one, hence one project holding only the
        // root.
        QCOMPARE(int(f.Drawing().Shapes().size()), 1); // a new empty project

        f.prompts->openNames = {file};
        f.window->Command("actionOpen")->trigger();
        QCOMPARE(f.window->ProjectCount(), 2);
        QCOMPARE(Describe(f.Drawing()), drawn);
        QCOMPARE(f.Surface().Model(), &f.Drawing());
        // Three placed shapes plus the entry an empty project already lists.
        QCOMPARE(f.window->ElementList()->count(), 4);
        QVERIFY(f.prompts->told.isEmpty());
    }

    void theProjectFileKeepsTheDrawingAndABrokenFileIsNamed() {
        // Uses the file-backed model store over real tables, so the round trip goes through a file
        // on disk.
        TDataModule1 tables;
        Fixture f(std::make_unique<ModelProjectStore>(tables));
        f.PlaceNetwork();
        const QStringList drawn = Describe(f.Drawing());
        const QString file = QDir(f.Projects()).filePath(QStringLiteral("Musterstadt.Q21"));
        f.prompts->saveNames = {file};
        f.window->Command("actionSaveAs")->trigger();
        // A non-empty file proves the store really wrote it.
        QVERIFY(QFileInfo(file).size() > 0);
        QCOMPARE(f.Current().ChangeCount(), 0);
        f.window->Command("actionClose")->trigger();
        QCOMPARE(int(f.Drawing().Shapes().size()), 1);

        f.prompts->openNames = {file};
        f.window->Command("actionOpen")->trigger();
        QCOMPARE(f.window->ProjectCount(), 2);
        QCOMPARE(Describe(f.Drawing()), drawn);
        QCOMPARE(f.Current().ChangeCount(), 0);
        QVERIFY(f.prompts->told.isEmpty());

        // A file that is no project: the message names it, the opened project stays current.
        const QString broken = QDir(f.Projects()).filePath(QStringLiteral("Kaputt.Q21"));
        QFile out(broken);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Starts like a data packet but breaks off, so the store cannot read it and must report
        // the file by name.
        out.write("<DATAPACKET Version=\"2.0\"><ROWDATA>");
        out.close();
        f.prompts->openNames = {broken};
        f.window->Command("actionOpen")->trigger();
        // A failed open adds no project and keeps the reopened drawing current.
        QCOMPARE(f.window->ProjectCount(), 2);
        QCOMPARE(Describe(f.Drawing()), drawn);
        QCOMPARE(f.prompts->told.size(), 1);
        QVERIFY2(f.prompts->told.front().contains(QStringLiteral("Kaputt")),
                 qPrintable(f.prompts->told.front()));
    }

    void projectsAreNotSavedIntoTheProgramFolder() {
        Fixture f;
        f.PlaceNetwork();
        const int changes = f.Current().ChangeCount();
        // Untitled projects live in the program folder, so Save refuses there: one message, no
        // store call and the change count untouched.
        f.window->Command("actionSave")->trigger();
        QCOMPARE(f.prompts->told,
                 QStringList{QString::fromUtf8("In diesem Ordner können Sie kein Projekt "
                                               "speichern.\nWählen Sie bitte einen anderen "
                                               "Ordner.")});
        QCOMPARE(f.store->saves, 0);
        QCOMPARE(f.Current().ChangeCount(), changes);
    }

    void failingOpensKeepTheCurrentProjectAndSayWhy() {
        Fixture f;
        f.PlaceNetwork();
        Project* before = &f.Current();
        // One case per way of failing: an extension the window does not accept, a store read
        // error, and project files the store reports as incomplete.
        const struct {
            const char* file;
            const char* message;
        } cases[] = {
            {"Plan.txt", "Ungültige Dateibezeichnung"},
            {"kaputt.Q21", "kaputt.Q21 kann nicht gelesen werden: Zeile 3 ist kein XML."},
            {"unvollständig.MOD", "Die Projektdateien sind nicht vollständig.\nDas Projekt kann "
                                  "nicht geladen werden."},
        };
        for (const auto& c : cases) {
            // Cleared for each case so each expects exactly one message.
            f.prompts->told.clear();
            QVERIFY(
                !f.window->OpenProjectFile(QDir(f.Projects()).filePath(QString::fromUtf8(c.file))));
            QCOMPARE(f.prompts->told.size(), 1);
            QVERIFY2(f.prompts->told.front().contains(QString::fromUtf8(c.message)), c.file);
            QCOMPARE(&f.Current(), before);
            QCOMPARE(f.window->ProjectCount(), 1);
            QCOMPARE(f.window->ModelsMenu()->actions().size(), 1);
        }
        // An empty entry under the key Open builds (base ".../A" plus ".Q21"), so "A.Q21" opens as
        // an empty drawing.
        f.store->files[QDir(f.Projects()).filePath("A.Q21").toStdString()] = {};
        QVERIFY(f.window->OpenProjectFile(QDir(f.Projects()).filePath("A.Q21")));
        f.prompts->told.clear();
        // The same file in lower case is refused as already loaded, so the window's check for an
        // open model ignores case here.
        QVERIFY(!f.window->OpenProjectFile(QDir(f.Projects()).filePath("a.q21")));
        QCOMPARE(f.prompts->told, QStringList{QStringLiteral("Das Modell ist bereits geladen")});
    }

    void anOlderProjectShowsItsLoadMessagesInTheWindowFehlermeldung() {
        Fixture f;
        // Makes the prompts show the real LoadMessagesDialog, which AnswerModal then reads and
        // accepts.
        f.prompts->realLoadWindow = true;
        QString title, shown;
        AnswerModal([&](QWidget* w) {
            auto* dialog = qobject_cast<LoadMessagesDialog*>(w);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            shown = dialog->Messages();
            dialog->accept();
        });
        // No entry exists for this name, so it opens empty; the ".MOD" generation still brings the
        // two store messages, joined by newlines in the dialog.
        QVERIFY(f.window->OpenProjectFile(QDir(f.Projects()).filePath("Altprojekt.MOD")));
        QCOMPARE(title, QStringLiteral("Fehlermeldung"));
        QCOMPARE(shown, QString::fromUtf8("\tKEM.7:: gelöscht (kein Detail-Datensatz)\n"
                                          "\tRÜB.2: Volumen auf 0 gesetzt"));
        QCOMPARE(f.window->ProjectCount(), 2);
    }

    void anOlderProjectWithoutShapesBecomesANewProjectWithTwoMessages() {
        Fixture f;
        // The store answers noShapes, so the window makes a new untitled project, numbered 2, and
        // passes two fixed messages to the prompts.
        QVERIFY(f.window->OpenProjectFile(QDir(f.Projects()).filePath("leer.MOD")));
        QCOMPARE(f.window->ProjectCount(), 2);
        QVERIFY(QString::fromStdString(f.Current().FileName()).endsWith("Unbenannt2"));
        QCOMPARE(f.prompts->loadMessages.size(), std::size_t(1));
        QCOMPARE(f.prompts->loadMessages.front(),
                 (std::vector<std::string>{"\tDas System hat kein geschlossenes Siedlungsgebiet",
                                           "\tQuelmo hat ein neues leeres Projekt angelegt"}));
    }

    void closingAsksForEveryChangedProjectAndCancelKeepsTheWindow() {
        Fixture f;
        f.PlaceNetwork();
        f.window->NewProject();
        f.Current().MarkChanged();
        // Two changed projects: the first answer discards one and closes it, the Cancel stops the
        // close, so one project and the window remain.
        f.prompts->answers = {QMessageBox::No, QMessageBox::Cancel};
        QVERIFY(!f.window->close());
        QCOMPARE(f.prompts->asked.size(), 2);
        QCOMPARE(f.window->ProjectCount(), 1);
        QVERIFY(f.window->isVisible());
        // Only the project left is asked about; No discards it and the window closes with no
        // projects.
        f.prompts->answers = {QMessageBox::No};
        QVERIFY(f.window->close());
        QCOMPARE(f.window->ProjectCount(), 0);
    }

    void answeringYesButNotSavingKeepsTheProject() {
        Fixture f;
        f.PlaceNetwork();
        f.prompts->answers = {QMessageBox::Yes};
        // An empty save name stands for a cancelled save dialog, so the Yes does not end in a save
        // and the close fails.
        f.prompts->saveNames = {QString()}; // the save dialog is cancelled
        QVERIFY(!f.window->CloseProject(true));
        QCOMPARE(f.window->ProjectCount(), 1);
        QCOMPARE(int(f.Drawing().Shapes().size()), 4);
    }

    void zoomMenuSetsTheZoomAndWholeProjectCentresTheDrawing() {
        Fixture f;
        f.PlaceNetwork();
        const struct {
            const char* action;
            double zoom;
        } cases[] = {{"actionZoom1", 0.01},
                     {"actionZoom64", 0.64},
                     {"actionZoom100", 1.0},
                     {"actionZoom1024", 10.24}};
        for (const auto& c : cases) {
            f.window->Command(QString::fromUtf8(c.action))->trigger();
            QCOMPARE(f.Surface().View().Zoom, c.zoom);
            // The status panel shows the zoom with six decimals and a decimal comma, e.g. 0.64
            // becomes "0,640000".
            QCOMPARE(f.window->StatusPanel(12)->text(),
                     QString::number(c.zoom, 'f', 6).replace('.', ','));
        }
        f.window->Command("actionZoomAll")->trigger();
        const TCadView& v = f.Surface().View();
        const TWorldBounds e = f.Drawing().Extents(false);
        // The extents' middle lies in the surface's middle, and they fill 90 % of one side.
        QVERIFY(std::abs(v.ToScreenX((e.MinX + e.MaxX) / 2) - v.Width / 2) <= 1);
        QVERIFY(std::abs(v.ToScreenY((e.MinY + e.MaxY) / 2) - v.Height / 2) <= 1);
        // The larger of the two fractions is the side the drawing fills; it must come out at 0.9
        // exactly.
        const double filled =
            std::max((e.MaxX - e.MinX) * v.Zoom / v.Width, (e.MaxY - e.MinY) * v.Zoom / v.Height);
        QVERIFY(std::abs(filled - 0.9) < 1e-9);
        // Without a selection the zoom to the selection changes nothing.
        const double zoom = v.Zoom;
        f.window->Command("actionZoomSelected")->trigger();
        QCOMPARE(v.Zoom, zoom);
        // After these zoom commands the single-selection tool is the one checked.
        QVERIFY(f.window->Command("toolSelSin")->isChecked());
    }

    void showSwitchesAddAndRemoveLinksAndTheGrid() {
        Fixture f;
        f.PlaceNetwork();
        const TCadView& v = f.Surface().View();
        // RedOf, GreenOf and BlueOf split the view's stored colour so it can be compared with a
        // grabbed QColor.
        const QColor background(RedOf(v.Color), GreenOf(v.Color), BlueOf(v.Color));
        const QColor grid(RedOf(v.GridColor), GreenOf(v.GridColor), BlueOf(v.GridColor));
        // A point on the follower link between the catchment's outlet and the tank's inlet.
        const TCadShape* kem = f.Drawing().FindByName("KEM.1");
        const TCadShape* rub = f.Drawing().FindByName("RÜB.1");
        // A point 3 pixels right of halfway between outlet and inlet, at the outlet's height,
        // which only the follower link covers.
        const QPoint onLink((kem->OutletPoint()->X + rub->InletPoint()->X) / 2 + 3,
                            kem->OutletPoint()->Y);
        // The link must be drawn first, or the checks after switching it off would prove nothing.
        QVERIFY(f.Pixel(onLink) != background);
        f.window->Command("actionShowParent")->trigger();
        QVERIFY(!v.ShowParent);
        QCOMPARE(f.Pixel(onLink), background);
        f.window->Command("actionShowParent")->trigger();
        QVERIFY(f.Pixel(onLink) != background);

        // The major grid line at world x = 500, away from every shape.
        const QPoint onGrid(v.ToScreenX(500), v.ToScreenY(250));
        // The grid colour shows there only while the grid is on; switching it off leaves the
        // background.
        QCOMPARE(f.Pixel(onGrid), grid);
        f.window->Command("actionShowGrid")->trigger();
        QVERIFY(!v.ShowGrid);
        QCOMPARE(f.Pixel(onGrid), background);
    }

    void hidingAndShowingChangeWhatIsDrawn() {
        Fixture f;
        f.PlaceNetwork();
        TCadModel& d = f.Drawing();
        const TCadView& v = f.Surface().View();
        const QColor background(RedOf(v.Color), GreenOf(v.Color), BlueOf(v.Color));
        TCadShape* kem = d.FindByName("KEM.1");
        TCadShape* rub = d.FindByName("RÜB.1");
        TCadShape* rec = d.FindByName("Rahmen");
        // World x 150 lies halfway along the frame's top edge at its Y2 of 350, so the pixel sits
        // on the border line.
        const QPoint frameEdge(v.ToScreenX(150), v.ToScreenY(rec->Y2));
        QVERIFY(f.Pixel(frameEdge) != background);

        f.window->Command("actionHideGraphics")->trigger();
        // Hiding graphics hides only the frame; the catchment and the tank stay visible.
        QVERIFY(!rec->Visible && kem->Visible && rub->Visible);
        QCOMPARE(f.Pixel(frameEdge), background);
        f.window->Command("actionShowAll")->trigger();
        QVERIFY(rec->Visible);
        QVERIFY(f.Pixel(frameEdge) != background);

        f.window->Command("actionHideHydro")->trigger();
        // Hiding hydrological elements is the opposite split: the frame stays, both components go.
        QVERIFY(rec->Visible && !kem->Visible && !rub->Visible);
        f.window->Command("actionShowAll")->trigger();

        // The tank goes with everything upstream of it; choosing a hidden one shows it again.
        f.window->SelectElement(QString::fromUtf8("RÜB.1"));
        // KEM.1 flows into the tank through the follower link, so it is hidden with it while the
        // frame stays.
        f.window->Command("actionHideSelection")->trigger();
        QVERIFY(!kem->Visible && !rub->Visible && rec->Visible);
        f.window->SelectElement(QStringLiteral("KEM.1"));
        QVERIFY(kem->Visible);
        QVERIFY(kem->Selected);
    }

    void elementListKeysMoveResizeAndDelete() {
        Fixture f;
        f.PlaceNetwork();
        TCadModel& d = f.Drawing();
        QComboBox* list = f.window->ElementList();
        f.window->SelectElement(QStringLiteral("Rahmen"));
        TCadShape* rec = d.FindByName("Rahmen");
        list->setFocus();
        // Arrow keys in the list move the selected shape by one screen pixel, one world unit at
        // zoom 1, so X1 goes from 100 to 101.
        QTest::keyClick(list, Qt::Key_Right);
        QCOMPARE(rec->X1, 101.0); // one pixel at zoom 1
        QCOMPARE(list->currentText(), QStringLiteral("Rahmen"));
        // Ctrl+Up grows the frame's height from 50 to 51 world units.
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(rec->Y2 - rec->Y1, 51.0); // grown by the zoom, in world units

        f.window->SelectElement(QStringLiteral("KEM.1"));
        TCadShape* kem = d.FindByName("KEM.1");
        const double width = kem->X2 - kem->X1;
        // Ctrl+Right would resize, but components keep their size, so the width is unchanged.
        QTest::keyClick(list, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(kem->X2 - kem->X1, width); // components keep their size

        // Delete removes the shape from the drawing and its entry from the list.
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(!d.FindByName("KEM.1"));
        QCOMPARE(list->findText(QStringLiteral("KEM.1")), -1);
    }

    void renamingFollowsTheNameRules() {
        Fixture f;
        f.PlaceNetwork();
        // The menu item needs a selection; the object menu's item says what is missing.
        QVERIFY(!f.window->Command("actionRename")->isEnabled());
        f.window->Command("objRename")->trigger();
        QCOMPARE(f.prompts->told, QStringList{QStringLiteral("Es ist kein Element markiert!")});
        f.prompts->told.clear();

        f.window->SelectElement(QStringLiteral("KEM.1"));
        const QString name31 = QString(31, QLatin1Char('N'));
        // Consumed in order, each refused with one message until the last: 32 characters is too
        // long, "~" may not lead, "rüb.1" clashes with "RÜB.1" ignoring case, blanks count as no
        // name, and 31 characters is accepted.
        f.prompts->inputs = {QString(32, QLatin1Char('N')), QStringLiteral("~Neu"),
                             QString::fromUtf8("rüb.1"), QStringLiteral("  "), name31};
        f.window->Command("actionRename")->trigger();
        QCOMPARE(f.prompts->told,
                 QStringList({QString::fromUtf8(
                                  "Die Länge des Element-Namens ist auf 31 Zeichen begrenzt!"),
                              QString::fromUtf8("Der Element-Name darf nicht mit dem Zeichen "
                                                "\"~\" beginnen!"),
                              QString::fromUtf8("Ein Element mit diesem Namen existiert bereits!"),
                              QString::fromUtf8("Sie müssen eine Elementbezeichnung eingeben!")}));
        QVERIFY(f.Drawing().FindByName(name31.toStdString()));
        QVERIFY(f.window->ElementList()->findText(name31) >= 0);
    }

    void placingByClickProposesANameSnapsToTheGridAndFillsTitleBlocks() {
        Fixture f;
        // The address row is copied into title blocks placed later.
        TDataTable& address = f.window->AddressTable();
        address.Append();
        address.FieldByName("STRASSE").SetAsString("Hauptstraße 1");
        address.FieldByName("ORT").SetAsString("Görlitz");
        address.Post();
        TCadView& v = f.Surface().View();
        v.OrgX = 0;
        v.OrgY = 0;
        v.Zoom = 1;
        const QPoint at(v.ToScreenX(33), v.ToScreenY(47));

        // Cancelling the name box places nothing and returns to single selection.
        f.window->Command("toolKEM")->trigger();
        // nullopt stands for a cancelled name box.
        f.prompts->inputs = {std::nullopt};
        QTest::mouseClick(&f.Surface(), Qt::LeftButton, {}, at);
        QCOMPARE(int(f.Drawing().Shapes().size()), 1);
        QVERIFY(f.window->Command("toolSelSin")->isChecked());

        // Switches grid snapping on; the grid step is 20 world units, as the rounding check below
        // works out.
        f.window->Command("actionSnap")->trigger();
        f.window->Command("toolKEM")->trigger();
        // The first proposal clashes, ignoring case, with the name listed for the empty project,
        // so one message is told and the second input is used.
        f.prompts->inputs = {QStringLiteral("geschlossenes siedlungsgebiet"),
                             QStringLiteral("KEM.1")};
        QTest::mouseClick(&f.Surface(), Qt::LeftButton, {}, at);
        QCOMPARE(f.prompts->told,
                 QStringList{QString::fromUtf8("Ein Element mit diesem Namen existiert bereits!")});
        TCadShape* kem = f.Drawing().FindByName("KEM.1");
        QVERIFY(kem);
        // 33 / 20 = 1.65 and 47 / 20 = 2.35 both round to 2.
        QCOMPARE(kem->X1, 40.0);
        QCOMPARE(kem->Y1, 40.0);
        QVERIFY(kem->Selected);
        QCOMPARE(f.window->ElementList()->currentText(), QStringLiteral("KEM.1"));
        QVERIFY(f.window->Command("toolSelSin")->isChecked());

        f.window->Command("toolIMP")->trigger();
        f.prompts->inputs = {QStringLiteral("Schriftfeld")};
        // A title block placed with the address row present; its Val holds the fields separated by
        // '#'.
        QTest::mouseClick(&f.Surface(), Qt::LeftButton, {}, QPoint(300, 300));
        const QStringList fields =
            QString::fromStdString(f.Drawing().FindByName("Schriftfeld")->Val).split('#');
        // 13 fields, with the street at index 1 and the town at index 3.
        QCOMPARE(fields.size(), 13);
        QCOMPARE(fields[1], QString::fromUtf8("Hauptstraße 1"));
        QCOMPARE(fields[3], QString::fromUtf8("Görlitz"));
    }

    void statusBarShowsTheShapeUnderTheMouseAndTheCounts() {
        Fixture f;
        f.PlaceNetwork();
        const TCadView& v = f.Surface().View();
        f.window->SelectElement(QStringLiteral("Rahmen"));
        // The point lies on the frame's top edge, so the panels report the frame.
        f.window->UpdateStatus(QPoint(v.ToScreenX(150), v.ToScreenY(350)));
        QCOMPARE(f.window->StatusPanel(2)->text(), QStringLiteral("Rahmen"));
        QCOMPARE(f.window->StatusPanel(4)->text(), QStringLiteral("100,000000"));
        QCOMPARE(f.window->StatusPanel(10)->text(), QStringLiteral("350,000000"));
        // Selected count over shape count, the root not counted: one of three.
        QCOMPARE(f.window->StatusPanel(14)->text(), QStringLiteral("1 / 3"));
        // A point over no shape: panel 1 shows its world coordinates as "x / y", panel 2 the name
        // listed for the empty project and panel 4 zero.
        f.window->UpdateStatus(QPoint(v.ToScreenX(700), v.ToScreenY(20)));
        QCOMPARE(f.window->StatusPanel(1)->text(), QStringLiteral("700,000000 / 20,000000"));
        QCOMPARE(f.window->StatusPanel(2)->text(), QStringLiteral("geschlossenes Siedlungsgebiet"));
        QCOMPARE(f.window->StatusPanel(4)->text(), QStringLiteral("0,000000"));
    }

    void navigatorFollowsTheViewAndItsFrameMovesTheView() {
        Fixture f;
        f.PlaceNetwork();
        NavigatorView& nav = *f.window->Navigator();
        TCadView& v = f.Surface().View();
        // Moving the main view's origin moves the navigator's frame to the same world corner at
        // once.
        v.SetOrigin(40, 60);
        QCOMPARE(nav.Frame()->X1, 40.0);
        QCOMPARE(nav.Frame()->Y1, 60.0);
        // Drag the frame by 5 navigator pixels to the right; the navigator keeps its mapping
        // until the frame is let go.
        const TRect r = nav.View().ShapeRect(*nav.Frame());
        // Computed before the drag, as the navigator keeps its mapping until release: five
        // navigator pixels converted back to world units give the new origin.
        const double expectedX = nav.View().ToWorldX(nav.View().ToScreenX(40) + 5);
        const QPoint inside((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QTest::mousePress(&nav, Qt::LeftButton, {}, inside);
        QTest::mouseMove(&nav, inside + QPoint(5, 0));
        QTest::mouseRelease(&nav, Qt::LeftButton, {}, inside + QPoint(5, 0));
        QCOMPARE(v.OrgX, expectedX);
        QCOMPARE(v.OrgY, 60.0);
    }

    void exportsTheDrawingByExtensionAndToTheClipboard() {
        Fixture f;
        // An empty project exports nothing and returns a message instead of an empty string.
        QCOMPARE(f.window->ExportDrawing(QDir(f.Projects()).filePath("leer.bmp")),
                 QStringLiteral("das Projekt hat keine Komponenten."));
        TCadShape* rec = f.Current().CreateComponent("REC", "R", 100, 200);
        rec->X2 = 300;
        rec->Y2 = 300;
        f.Surface().View().Zoom = 1;
        const QString bmp = QDir(f.Projects()).filePath("plan.BMP");
        // An empty result means success; the extension is matched ignoring case, so ".BMP" exports
        // a bitmap.
        QCOMPARE(f.window->ExportDrawing(bmp), QString());
        const QImage image(bmp);
        QCOMPARE(image.size(), QSize(300, 200)); // 200 × 100 plus a margin of 50 on each side
        // The corner pixel lies in the margin, which is black.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
        // Unknown extensions are refused with a message.
        QCOMPARE(f.window->ExportDrawing(QDir(f.Projects()).filePath("plan.xyz")),
                 QStringLiteral("Ungültiges Dateiformat"));
        for (const char* name : {"plan.png", "plan.svg", "plan.pdf", "plan.emf"}) {
            const QString path = QDir(f.Projects()).filePath(QString::fromUtf8(name));
            QCOMPARE(f.window->ExportDrawing(path), QString());
            QVERIFY2(QFileInfo(path).size() > 0, name);
        }

        // The bitmap on the clipboard has the same size as the exported file.
        f.window->Command("actionExportBitmapClipboard")->trigger();
        QCOMPARE(QApplication::clipboard()->image().size(), QSize(300, 200));
        f.window->Command("actionExportMetafileClipboard")->trigger();
        const QByteArray svg =
            QApplication::clipboard()->mimeData()->data(QStringLiteral("image/svg+xml"));
        QVERIFY(svg.contains("<svg"));
        QVERIFY(QApplication::clipboard()->mimeData()->data(QStringLiteral("image/x-emf")).size() >
                108);
    }

    void aSimulationFromTheMenuFinishesAndShowsTheBalance() {
        Fixture f;
        // Opens the project from the example folder set in the Fixture, so the simulation has a
        // real network to run.
        QVERIFY(f.window->OpenExampleProject());
        SimulationRunDialog* dialog = f.window->SimulationDialog();
        std::optional<TSimulation::Outcome> outcome;
        QStringList balance;
        AnswerModal([&](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(dialog));
            // Start is clicked inside the answer because the dialog is modal; the click returns
            // only when the run has ended, so the outcome and table can be read straight after it.
            dialog->SetPeriod(QDate(2019, 6, 1), QDate(2019, 7, 1));
            dialog->StartButton()->click();
            outcome = dialog->LastOutcome();
            QTableWidget* table = dialog->BalanceTable();
            for (int row = 0; row < table->rowCount(); ++row)
                balance << table->item(row, 0)->text();
            // The labels' column takes the room the numbers leave, so no blank strip remains.
            QCOMPARE(table->horizontalHeader()->length(), table->viewport()->width());
            dialog->reject();
        });
        f.window->Command("actionSimulation")->trigger();
        // Read after the dialog closed, from values the answer stored in the captured locals.
        QCOMPARE(outcome, std::optional(TSimulation::Outcome::Finished));
        QCOMPARE(balance.front(), QString::fromUtf8("Volumenbilanz befestigte Flächen"));
        for (const char* label : {"Regenwasserabfluss QR", "= Niederschlagsbelastung",
                                  "Brutto-Niederschlag", "Volumenfehler/Systeminhalt"})
            QVERIFY2(balance.contains(QString::fromUtf8(label)), label);
    }

    void anAbortedSimulationLeavesTheWindowUsable() {
        Fixture f;
        QVERIFY(f.window->OpenExampleProject());
        SimulationRunDialog* dialog = f.window->SimulationDialog();
        std::optional<TSimulation::Outcome> outcome;
        bool stillRunningWhenAborted = false;
        AnswerModal([&](QWidget*) {
            // A ten-year period keeps the run going long enough to be aborted.
            dialog->SetPeriod(QDate(2010, 1, 1), QDate(2020, 1, 1));
            // Pressed while the run lets the window handle its events after the first day.
            QTimer::singleShot(0, [&] {
                stillRunningWhenAborted = dialog->Running();
                dialog->AbortButton()->click();
            });
            // Returns after the abort has ended the run, so LastOutcome already says Aborted.
            dialog->StartButton()->click();
            outcome = dialog->LastOutcome();
            dialog->reject();
        });
        f.window->Command("actionSimulation")->trigger();
        QVERIFY(stillRunningWhenAborted);
        QCOMPARE(outcome, std::optional(TSimulation::Outcome::Aborted));
        QVERIFY(!dialog->Running());
        QVERIFY(dialog->StartButton()->isEnabled());
        QVERIFY(!dialog->isVisible());
        const auto& report = dialog->Record().ReportRows;
        QVERIFY(!report.empty());
        // The report's last row marks the abort.
        QCOMPARE(QString::fromStdString(report.back().A), QStringLiteral("Abbruch!"));
        // The window goes on: selecting, zooming and a new project work.
        f.window->SelectElement(QString::fromUtf8("Altstadt Mühlberg"));
        QVERIFY(f.Drawing().FindByName("Altstadt Mühlberg")->Selected);
        f.window->Command("actionZoom100")->trigger();
        QCOMPARE(f.Surface().View().Zoom, 1.0);
        f.window->Command("actionNew")->trigger();
        // Three projects: the untitled one from start-up, the example and the new one.
        QCOMPARE(f.window->ProjectCount(), 3);
    }
};

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
