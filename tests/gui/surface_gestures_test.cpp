/*
 * Drives a real main window with mouse and key events to check the drawing surface's gestures and
 * the undo history around them. Fixture starts a window on a temporary directory with scripted
 * prompts, places and saves a small network, and offers helpers that turn world coordinates into
 * surface points and send clicks, drags and moves. Each entry of the gesture table pairs an action
 * with a check. The data-driven test runs every entry on a fresh fixture, then undoes and redoes
 * any edit and checks again. Further slots cover shortcuts and the stacking of undo steps, cursor
 * shapes, the parameter grid, and a network drawn, saved, reopened and simulated by mouse alone.
 */
#include "app/example_project.h"
#include "app/main_window.h"
#include "app/model_project.h"
#include "app/project.h"
#include "core/rain_gauge.h"
#include "results/ui/simulation_run_dialog.h"
#include "schematic/drawing.h"
#include "schematic/poly_shapes.h"
#include "schematic/shape.h"
#include "schematic/ui/cad_view_widget.h"
#include "store/project_tables.h"
#include "tests/gui/drawing_description.h"
#include "tests/gui/scripted_prompts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace quelmo;

namespace {

// A started window on the project files, showing a small saved network at zoom 1 with the world
// origin in the surface's lower-left corner:
//   KEM.1 -> RÜB.1, KEM.2 (follows the root), EST.1, the rectangle "Rahmen" (100..200 x
//   300..350) and the polyline "Linie" (400,300) (400,400) (500,400).
struct Fixture {
    // Declared before the window, so the window, destroyed first in reverse member order, never
    // outlives the directory or the tables handed to its store.
    QTemporaryDir dir;
    TDataModule1 tables;
    // Non-owning: the window takes ownership of the prompts, so this pointer is valid only while
    // window exists.
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<MainWindow> window;

    Fixture() {
        window = std::make_unique<MainWindow>(std::make_unique<ModelProjectStore>(tables));
        auto p = std::make_unique<ScriptedPrompts>();
        prompts = p.get();
        window->SetPrompts(std::move(p));
        window->SetProgramDir(dir.filePath(QStringLiteral("Programm")));
        // The size keeps the surface taller than 500 pixels, which the main test checks before
        // aiming at points up to world y 400.
        window->resize(1400, 1000);
        window->show();
        // StartUp runs after the prompts are installed, so any question it asks is answered by the
        // script.
        window->StartUp();
    }
    Project& Current() const { return *window->CurrentProject(); }
    TCadModel& Drawing() const { return Current().Drawing(); }
    CadViewWidget& Surface() const { return *window->Surface(); }
    TCadShape* Shape(const char* name) const { return Drawing().FindByName(name); }
    // The project's text form; comparing it before and after an action shows whether anything
    // changed.
    std::string Text() const { return *Current().Snapshot(); }

    void PlaceNetwork() {
        Project& p = Current();
        // KEM.1, RÜB.1 and EST.1 lie on world y 100 and KEM.2 above them at y 200; the rectangle
        // and the polyline sit further up, between y 300 and 400.
        TCadShape* kem = p.CreateComponent("KEM", "KEM.1", 100, 100);
        p.CreateComponent("KEM", "KEM.2", 100, 200);
        TCadShape* rub = p.CreateComponent("RUB", "RÜB.1", 300, 100);
        p.CreateComponent("EST", "EST.1", 500, 100);
        TCadShape* rec = p.CreateComponent("REC", "Rahmen", 100, 300);
        // Placement gives only the first corner; the far corner is set by hand to make the
        // 100..200 x 300..350 frame.
        rec->X2 = 200;
        rec->Y2 = 350;
        auto* line = static_cast<TCadPOL*>(p.CreateComponent("POL", "Linie", 400, 300));
        // The three points replace whatever points placement gave the polyline.
        line->Points = {{400, 300}, {400, 400}, {500, 400}};
        Drawing().DeselectAll();
        // Links the selected KEM.1 to RÜB.1, giving the KEM.1 -> RÜB.1 edge; deselecting
        // afterwards saves the state with nothing selected.
        Drawing().Select(kem);
        Drawing().LinkFollower(rub);
        Drawing().DeselectAll();
        TCadView& v = Surface().View();
        // With origin 0,0 and zoom 1, one world unit is one pixel, so the pixel offsets in the
        // gestures equal world distances.
        v.OrgX = 0;
        v.OrgY = 0;
        v.Zoom = 1;
        window->Refresh();
        // Saved, so the history starts here and undoing back to it means "unchanged".
        prompts->saveNames = {dir.filePath(QStringLiteral("Netz.Q21"))};
        window->Command("actionSaveAs")->trigger();
    }

    QPoint At(double wx, double wy) const {
        // World y grows upward while screen y grows downward, so a move of (30, -10) pixels is a
        // move of (30, +10) in world units.
        return {Surface().View().ToScreenX(wx), Surface().View().ToScreenY(wy)};
    }
    QPoint Middle(const char* name) const {
        const TCadShape* s = Shape(name);
        // Aims at the centre of the shape's X1..X2 by Y1..Y2 box.
        return At((s->X1 + s->X2) / 2, (s->Y1 + s->Y2) / 2);
    }
    void Select(std::initializer_list<const char*> names) {
        // Replaces the selection rather than extending it.
        Drawing().DeselectAll();
        for (const char* n : names)
            Drawing().Select(Shape(n));
    }
    // Commands are looked up by object name, such as toolPOL or actionUndo.
    void Tool(const char* name) { window->Command(QString::fromUtf8(name))->trigger(); }

    // QTest's move carries neither button nor modifier; a drag needs both.
    void Move(QPoint p, Qt::KeyboardModifiers mods = {}) {
        QMouseEvent move(QEvent::MouseMove, p, Surface().mapToGlobal(p), Qt::NoButton,
                         Qt::LeftButton, mods);
        QApplication::sendEvent(&Surface(), &move);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        // The move to the midpoint gives the surface an intermediate position, as a real drag
        // would, before the final one.
        QTest::mousePress(&Surface(), Qt::LeftButton, mods, from);
        Move((from + to) / 2, mods);
        Move(to, mods);
        QTest::mouseRelease(&Surface(), Qt::LeftButton, mods, to);
    }
    void Click(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton) {
        // Press and release at one point, with no move between them.
        QTest::mousePress(&Surface(), b, mods, p);
        QTest::mouseRelease(&Surface(), b, mods, p);
    }
    QStringList SelectedNames() const {
        QStringList names;
        for (const TCadShape* s : Drawing().Selection())
            names << QString::fromStdString(s->Name);
        // Sorted so checks do not depend on selection order.
        names.sort();
        return names;
    }
};

// One gesture: what it does on the surface and what the drawing must show afterwards.
struct Gesture {
    const char* name;
    bool edits; // the project text changes, so one undo step is recorded
    std::function<void(Fixture&)> act;
    std::function<void(Fixture&)> check;
};

// Built once on first call and shared by the data function and the test, so the row indices stay
// the same between them.
const std::vector<Gesture>& Gestures() {
    static const std::vector<Gesture> table = {
        {"click selects the shape alone", false,
         [](Fixture& f) {
             f.Select({"KEM.2"});
             // KEM.2 was selected first; the plain click replaces it and makes KEM.1 the current
             // shape.
             f.Click(f.Middle("KEM.1"));
         },
         [](Fixture& f) {
             QCOMPARE(f.SelectedNames(), QStringList{"KEM.1"});
             QCOMPARE(f.window->CurrentShape(), f.Shape("KEM.1"));
         }},
        {"click on empty ground deselects", false,
         [](Fixture& f) {
             f.Select({"KEM.1"});
             f.Click(f.At(700, 250));
         },
         [](Fixture& f) { QVERIFY(f.SelectedNames().isEmpty()); }},
        {"shift click toggles a shape in the selection", false,
         [](Fixture& f) {
             f.Select({"KEM.1", "KEM.2"});
             // Shift-clicking adds RÜB.1 and then removes KEM.2, leaving KEM.1 and RÜB.1 selected
             // and no single current shape.
             f.Click(f.Middle("RÜB.1"), Qt::ShiftModifier);
             f.Click(f.Middle("KEM.2"), Qt::ShiftModifier);
         },
         [](Fixture& f) {
             QCOMPARE(f.SelectedNames(), (QStringList{"KEM.1", QString::fromUtf8("RÜB.1")}));
             QCOMPARE(f.window->CurrentShape(), nullptr);
         }},
        {"dragging moves only the shape under the mouse", true,
         [](Fixture& f) { f.Drag(f.Middle("KEM.1"), f.Middle("KEM.1") + QPoint(30, -10)); },
         [](Fixture& f) {
             QCOMPARE(f.Shape("KEM.1")->X1, 130.0);
             QCOMPARE(f.Shape("KEM.1")->Y1, 110.0);
             QCOMPARE(f.Shape("RÜB.1")->X1, 300.0);
         }},
        {"shift dragging moves the upstream tree along", true,
         [](Fixture& f) {
             // Dragging RÜB.1 20 pixels up takes KEM.1, which flows into it, to y 120 as well;
             // KEM.2 and EST.1 stay where they were.
             f.Drag(f.Middle("RÜB.1"), f.Middle("RÜB.1") + QPoint(0, -20), Qt::ShiftModifier);
         },
         [](Fixture& f) {
             QCOMPARE(f.Shape("RÜB.1")->Y1, 120.0);
             QCOMPARE(f.Shape("KEM.1")->Y1, 120.0);
             QCOMPARE(f.Shape("KEM.2")->Y1, 200.0);
             QCOMPARE(f.Shape("EST.1")->Y1, 100.0);
         }},
        {"ctrl click links the clarifier overflow", true,
         [](Fixture& f) {
             f.Select({"RÜB.1"});
             f.Click(f.Middle("EST.1"), Qt::ControlModifier);
         },
         [](Fixture& f) { QCOMPARE(f.Shape("RÜB.1")->KUE(), f.Shape("EST.1")); }},
        {"ctrl right click links the tank overflow", true,
         [](Fixture& f) {
             f.Select({"RÜB.1"});
             // The right button sets the GEW link instead and leaves KUE empty.
             f.Click(f.Middle("EST.1"), Qt::ControlModifier, Qt::RightButton);
         },
         [](Fixture& f) {
             QCOMPARE(f.Shape("RÜB.1")->GEW(), f.Shape("EST.1"));
             QCOMPARE(f.Shape("RÜB.1")->KUE(), nullptr);
         }},
        {"shift ctrl click links the follower", true,
         [](Fixture& f) {
             f.Select({"KEM.2"});
             f.Click(f.Middle("RÜB.1"), Qt::ShiftModifier | Qt::ControlModifier);
         },
         [](Fixture& f) { QCOMPARE(f.Shape("KEM.2")->Parent(), f.Shape("RÜB.1")); }},
        {"Verbinden then a click links, once", true,
         [](Fixture& f) {
             f.Select({"KEM.2"});
             f.window->findChild<QAction*>(QStringLiteral("objLinkFollower"))->trigger();
             // After the command, one click sets the link; the check that KEM.2 is still selected
             // shows the click did not select RÜB.1.
             f.Click(f.Middle("RÜB.1"));
         },
         [](Fixture& f) {
             QCOMPARE(f.Shape("KEM.2")->Parent(), f.Shape("RÜB.1"));
             QCOMPARE(f.SelectedNames(), QStringList{"KEM.2"});
         }},
        {"crossing selection takes what the band touches", false,
         [](Fixture& f) {
             f.Tool("toolSelCrs");
             // The band runs from below-left of KEM.1 to its middle, touching KEM.1 and nothing
             // else; the tool falls back to single selection afterwards.
             f.Drag(f.At(80, 90), f.Middle("KEM.1"));
         },
         [](Fixture& f) {
             QCOMPARE(f.SelectedNames(), QStringList{"KEM.1"});
             QVERIFY(f.window->Command("toolSelSin")->isChecked());
         }},
        {"window selection takes only what the band encloses", false,
         [](Fixture& f) {
             f.Tool("toolSelWin");
             // The band from (80,280) to (250,80) encloses KEM.1 at y 100 and KEM.2 at y 200 but
             // ends left of RÜB.1 at x 300.
             f.Drag(f.At(80, 280), f.At(250, 80));
         },
         [](Fixture& f) {
             QCOMPARE(f.SelectedNames(), (QStringList{"KEM.1", "KEM.2"}));
         }},
        {"the pan tool moves the origin with the mouse", false,
         [](Fixture& f) {
             f.Tool("toolPan");
             // Dragging 30 pixels right and 20 up leaves OrgX at -30 and OrgY at -20.
             f.Drag(QPoint(200, 200), QPoint(230, 180));
         },
         [](Fixture& f) {
             QCOMPARE(f.Surface().View().OrgX, -30.0);
             QCOMPARE(f.Surface().View().OrgY, -20.0);
         }},
        {"the zoom tool zooms in moving up", false,
         [](Fixture& f) {
             f.Tool("toolZoom");
             // A drag of 100 pixels upward takes the zoom from 1 to 2.
             f.Drag(QPoint(100, 200), QPoint(100, 100));
         },
         [](Fixture& f) { QCOMPARE(f.Surface().View().Zoom, 2.0); }},
        {"a rectangle dragged 5 by 5 pixels is 20 by 20", true,
         [](Fixture& f) {
             f.Tool("toolREC");
             f.prompts->inputs = {QStringLiteral("Feld")};
             // The drag spans 5 by 5 pixels from (600,300), yet the expected box is 20 by 20: x
             // from 600 to 620 and y from 300 down to 280.
             f.Drag(f.At(600, 300), f.At(605, 295));
         },
         [](Fixture& f) {
             const TCadShape* r = f.Shape("Feld");
             QVERIFY(r);
             QCOMPARE(r->X1, 600.0);
             QCOMPARE(r->X2 - r->X1, 20.0);
             QCOMPARE(r->Y1, 280.0);
             QCOMPARE(r->Y2, 300.0);
             QVERIFY(f.window->Command("toolSelSin")->isChecked());
         }},
        {"a line drawn from right to left keeps its start", true,
         [](Fixture& f) {
             f.Tool("toolLIN");
             f.prompts->inputs = {QStringLiteral("Strich")};
             // Dragged left and up; the expected ends keep the press point first and the release
             // point second, without reordering.
             f.Drag(f.At(700, 250), f.At(640, 270));
         },
         [](Fixture& f) {
             const TCadShape* l = f.Shape("Strich");
             QVERIFY(l);
             QCOMPARE(l->X1, 700.0);
             QCOMPARE(l->Y1, 250.0);
             QCOMPARE(l->X2, 640.0);
             QCOMPARE(l->Y2, 270.0);
         }},
        {"a polyline by clicks ends with the right button at the mouse", true,
         [](Fixture& f) {
             f.Tool("toolPOL");
             // Two left clicks place the first points, and the right click adds the third at the
             // mouse and ends the line; no name is queued, and the line is found as POL.1.
             f.Click(f.At(600, 150));
             f.Move(f.At(650, 150));
             f.Click(f.At(650, 150));
             f.Move(f.At(650, 200));
             f.Click(f.At(650, 200), {}, Qt::RightButton);
         },
         [](Fixture& f) {
             const auto* p = dynamic_cast<const TCadPOL*>(f.Shape("POL.1"));
             QVERIFY(p);
             QCOMPARE(p->Points.size(), std::size_t(3));
             QCOMPARE(p->Points[1].X, 650.0);
             QCOMPARE(p->Points[2].Y, 200.0);
             QVERIFY(f.window->Command("toolSelSin")->isChecked());
             QVERIFY(f.prompts->inputs.empty());
         }},
        {"the single-selection button ends a polygon without its moving vertex", true,
         [](Fixture& f) {
             f.Tool("toolPOG");
             f.Click(f.At(600, 150));
             f.Move(f.At(650, 150));
             f.Click(f.At(650, 150));
             f.Move(f.At(650, 200));
             // Choosing the single-selection tool finishes the polygon with the two clicked points
             // and drops the vertex following the mouse at (650,200).
             f.Tool("toolSelSin");
         },
         [](Fixture& f) {
             const auto* p = dynamic_cast<const TCadPOL*>(f.Shape("POG.1"));
             QVERIFY(p);
             QCOMPARE(p->Points.size(), std::size_t(2));
             QCOMPARE(p->Points[1].X, 650.0);
         }},
        {"shift ctrl click puts a vertex into a vertical segment", true,
         [](Fixture& f) { f.Click(f.At(401, 350), Qt::ShiftModifier | Qt::ControlModifier); },
         [](Fixture& f) {
             const auto* p = dynamic_cast<const TCadPOL*>(f.Shape("Linie"));
             QCOMPARE(p->Points.size(), std::size_t(4));
             QCOMPARE(p->Points[1].X, 401.0);
             QCOMPARE(p->Points[1].Y, 350.0);
             QCOMPARE(p->Points[2].Y, 400.0);
         }},
        {"dragging a box handle past the other side swaps the sides", true,
         [](Fixture& f) {
             f.Select({"Rahmen"});
             // Handle 3 sits on the right side's middle; dragged 150 pixels to the left.
             f.Drag(f.At(200, 325), f.At(50, 325));
         },
         [](Fixture& f) {
             const TCadShape* r = f.Shape("Rahmen");
             // The right side dragged to x 50 passes the left side at 100, so the sides swap: X1
             // becomes 50 and X2 100, and y is untouched.
             QCOMPARE(r->X1, 50.0);
             QCOMPARE(r->X2, 100.0);
             QCOMPARE(r->Y1, 300.0);
         }},
        {"dragging a polyline vertex moves it", true,
         [](Fixture& f) {
             f.Select({"Linie"});
             // The end vertex at (500,400) is dragged to (520,380), and the first point stays at x
             // 400.
             f.Drag(f.At(500, 400), f.At(520, 380));
         },
         [](Fixture& f) {
             const auto* p = dynamic_cast<const TCadPOL*>(f.Shape("Linie"));
             QCOMPARE(p->Points[2].X, 520.0);
             QCOMPARE(p->Points[2].Y, 380.0);
             QCOMPARE(p->Points[0].X, 400.0);
         }},
        {"clicking with a kind button down places a component there", true,
         [](Fixture& f) {
             f.Tool("toolKEM");
             f.prompts->inputs = {QStringLiteral("Neubaugebiet")};
             // Captures f by reference; the fixture outlives the click that calls this.
             f.prompts->onInput = [&f] {
                 // The click is marked while the name is asked.
                 QCOMPARE(f.Surface().RubberBandShape(), CadViewWidget::BandShape::Cross);
                 QCOMPARE(f.Surface().RubberBand().center(), f.At(700, 100));
             };
             f.Click(f.At(700, 100));
             // Once the name is given, the cross mark is cleared.
             QCOMPARE(f.Surface().RubberBand(), QRect());
         },
         [](Fixture& f) {
             const TCadShape* s = f.Shape("Neubaugebiet");
             QVERIFY(s);
             QCOMPARE(s->X1, 700.0);
             QCOMPARE(s->Y1, 100.0);
             QCOMPARE(f.SelectedNames(), QStringList{"Neubaugebiet"});
         }},
        {"Delete removes the selection", true,
         [](Fixture& f) {
             f.Click(f.Middle("KEM.2"));
             // The click selects KEM.2 alone, so Delete removes only that shape.
             QTest::keyClick(&f.Surface(), Qt::Key_Delete);
         },
         [](Fixture& f) { QCOMPARE(f.Shape("KEM.2"), nullptr); }},
        {"arrow keys nudge the selection", true,
         [](Fixture& f) {
             f.Click(f.Middle("KEM.2"));
             // Up nudges by one world unit: y 200 becomes 201 while x stays 100.
             QTest::keyClick(&f.Surface(), Qt::Key_Up);
         },
         [](Fixture& f) {
             QCOMPARE(f.Shape("KEM.2")->X1, 100.0);
             QCOMPARE(f.Shape("KEM.2")->Y1, 201.0);
         }},
        {"Escape puts a dragged shape back", false,
         [](Fixture& f) {
             const QPoint from = f.Middle("KEM.1");
             QTest::mousePress(&f.Surface(), Qt::LeftButton, {}, from);
             // Escape while the button is held cancels the drag; the later move and release must
             // not resume it, so KEM.1 stays at x 100 and no change is counted.
             f.Move(from + QPoint(40, 0));
             QTest::keyClick(&f.Surface(), Qt::Key_Escape);
             f.Move(from + QPoint(60, 0));
             QTest::mouseRelease(&f.Surface(), Qt::LeftButton, {}, from + QPoint(60, 0));
         },
         [](Fixture& f) {
             QCOMPARE(f.Shape("KEM.1")->X1, 100.0);
             QCOMPARE(f.Current().ChangeCount(), 0);
         }},
        {"Escape drops a polyline being drawn", false,
         [](Fixture& f) {
             f.Tool("toolPOL");
             f.Click(f.At(600, 150));
             f.Move(f.At(650, 150));
             // Escape discards the started polyline entirely, so no POL.1 exists, and the
             // single-selection tool is chosen again.
             QTest::keyClick(&f.Surface(), Qt::Key_Escape);
         },
         [](Fixture& f) {
             QCOMPARE(f.Shape("POL.1"), nullptr);
             QVERIFY(f.window->Command("toolSelSin")->isChecked());
         }},
    };
    return table;
}

// Answers the next modal dialog once it is open; a failed check must not leave it waiting.
void AnswerModal(std::function<void(QWidget*)> answer) {
    // A zero-delay timer fires only once an event loop runs, which happens inside the modal
    // dialog's own loop, so the dialog is open when the answer runs.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        answer(modal);
        // A failing QVERIFY in answer only returns from it; rejecting a dialog that is still
        // visible then ends the modal loop instead of blocking the test.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

class SurfaceGesturesTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test locations, so the window does not use the user's
    // real settings or data paths.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void eachGestureChangesTheModelAndUndoRedoRestoreIt_data() {
        QTest::addColumn<int>("row");
        // One row per gesture, named after it and carrying its table index.
        for (std::size_t i = 0; i < Gestures().size(); ++i)
            QTest::newRow(Gestures()[i].name) << int(i);
    }

    void eachGestureChangesTheModelAndUndoRedoRestoreIt() {
        QFETCH(int, row);
        const Gesture& g = Gestures()[std::size_t(row)];
        Fixture f;
        f.PlaceNetwork();
        // Gesture points reach world y 400, so the surface must be tall enough for them to land on
        // it.
        QVERIFY(f.Surface().height() > 500);
        QCOMPARE(f.Current().ChangeCount(), 0);
        const std::string before = f.Text();
        QUndoStack* undo = f.window->UndoStack();
        QVERIFY(undo);
        // Saving recorded the network placed in code as one step.
        const int steps = undo->count();

        g.act(f);
        g.check(f);
        // QCOMPARE and QVERIFY inside the check lambda return only from the lambda, so a failure
        // is caught here before the undo checks run.
        if (QTest::currentTestFailed())
            return;
        // No gesture may produce a message to the user.
        QVERIFY(f.prompts->told.isEmpty());
        const std::string after = f.Text();
        if (!g.edits) {
            // Selecting marks and reorders shapes in the text, yet it is no edit.
            QCOMPARE(f.Current().ChangeCount(), 0);
            QCOMPARE(undo->count(), steps);
            return;
        }
        // An edit changes the text, adds exactly one undo step and counts as a change.
        QVERIFY(after != before);
        QCOMPARE(undo->count(), steps + 1);
        QVERIFY(f.Current().ChangeCount() > 0);

        f.window->Command("actionUndo")->trigger();
        QCOMPARE(f.Text(), before);
        QCOMPARE(f.Current().ChangeCount(), 0); // back at the saved state
        // The undo index is back on the saved step, for example 1 when the save was the only step.
        QCOMPARE(undo->index(), steps);

        f.window->Command("actionRedo")->trigger();
        QCOMPARE(f.Text(), after);
        QVERIFY(f.Current().ChangeCount() > 0);
        // Running the check again shows that redo restores the model itself, not only its text.
        g.check(f);
    }

    void theShortcutsAreTheUsualOnesAndStepsStack() {
        Fixture f;
        f.PlaceNetwork();
        QCOMPARE(f.window->Command("actionUndo")->shortcut(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(f.window->Command("actionRedo")->shortcut(), QKeySequence(QKeySequence::Redo));
        const std::string saved = f.Text();
        f.Drag(f.Middle("KEM.1"), f.Middle("KEM.1") + QPoint(30, 0));
        const std::string moved = f.Text();
        f.Click(f.Middle("KEM.2"));
        QTest::keyClick(&f.Surface(), Qt::Key_Delete);
        // One step for the save, one for the drag and one for the delete make three.
        QCOMPARE(f.window->UndoStack()->count(), 3);

        f.window->Command("actionUndo")->trigger();
        // Each undo steps back one edit: first to the moved state, still counted as changed, then
        // to the saved one.
        QCOMPARE(f.Text(), moved);
        QVERIFY(f.Current().ChangeCount() > 0);
        f.window->Command("actionUndo")->trigger();
        QCOMPARE(f.Text(), saved);
        QCOMPARE(f.Current().ChangeCount(), 0);

        // Saving after a step back makes that state the unchanged one.
        f.window->Command("actionRedo")->trigger();
        // Saving on the moved state makes it the unchanged one: undoing from it counts as a
        // change, and redoing back to it does not.
        f.window->Command("actionSave")->trigger();
        QCOMPARE(f.Current().ChangeCount(), 0);
        f.window->Command("actionUndo")->trigger();
        QVERIFY(f.Current().ChangeCount() > 0);
        f.window->Command("actionRedo")->trigger();
        QCOMPARE(f.Current().ChangeCount(), 0);
        QCOMPARE(f.Text(), moved);

        // A new edit after undoing drops the steps ahead of it.
        f.window->Command("actionUndo")->trigger();
        f.Click(f.Middle("KEM.2"));
        // The nudge after the undo is a new step, which discards the redo step to the moved state.
        QTest::keyClick(&f.Surface(), Qt::Key_Left);
        QVERIFY(!f.window->Command("actionRedo")->isEnabled());
    }

    void theCursorShowsWhatAPressWouldGrab() {
        Fixture f;
        f.PlaceNetwork();
        const auto cursorAt = [&](QPoint p) {
            f.Move(p, {});
            return f.Surface().cursor().shape();
        };
        // (120,300) lies on the frame's lower side away from its handles, making Rahmen current
        // for the cursor checks that follow.
        f.Click(f.At(120, 300)); // on the frame, off its handles
        QCOMPARE(f.window->CurrentShape(), f.Shape("Rahmen"));
        // The middle of the right side gives a horizontal sizing cursor, the middle of the side at
        // y 350 a vertical one, a component's body a move cursor and empty ground the arrow.
        QCOMPARE(cursorAt(f.At(200, 325)), Qt::SizeHorCursor);
        QCOMPARE(cursorAt(f.At(150, 350)), Qt::SizeVerCursor);
        QCOMPARE(cursorAt(f.Middle("KEM.1")), Qt::SizeAllCursor);
        QCOMPARE(cursorAt(f.At(700, 250)), Qt::ArrowCursor);
        // (400,350) lies on the polyline's vertical segment; its end vertex then shows the
        // diagonal cursor.
        f.Click(f.At(400, 350));
        QCOMPARE(f.window->CurrentShape(), f.Shape("Linie"));
        QCOMPARE(cursorAt(f.At(500, 400)), Qt::SizeFDiagCursor);
        // Tool cursors appear as soon as the tool is chosen, without a mouse move; the zoom cursor
        // is a custom pixmap.
        f.Tool("toolPan");
        QCOMPARE(f.Surface().cursor().shape(), Qt::OpenHandCursor);
        f.Tool("toolZoom");
        QCOMPARE(f.Surface().cursor().shape(), Qt::BitmapCursor);
        QVERIFY(!f.Surface().cursor().pixmap().isNull());
        f.Tool("toolKEM");
        QCOMPARE(f.Surface().cursor().shape(), Qt::DragCopyCursor);
    }

    void aDoubleClickedComponentTakesParametersFromItsGridAsOneStep() {
        Fixture f;
        f.PlaceNetwork();
        const std::string saved = f.Text();
        const int steps = f.window->UndoStack()->count();
        // Queues the grid answer, then double-clicks KEM.1 to open the dialog; the answer writes
        // the value into the row whose first two columns read KEZ and WS, then accepts.
        const auto editArea = [&](const QString& value) {
            AnswerModal([value](QWidget* w) {
                QVERIFY(w);
                auto* grid = w->findChild<QTableWidget*>(QStringLiteral("parameterGrid"));
                QVERIFY(grid);
                for (int row = 0; row < grid->rowCount(); ++row)
                    if (grid->item(row, 0)->text() == "KEZ" && grid->item(row, 1)->text() == "WS")
                        grid->item(row, 2)->setText(value);
                static_cast<QDialog*>(w)->accept();
            });
            // As a screen sends it: the first click, then the second press as a double click.
            f.Click(f.Middle("KEM.1"));
            QTest::mouseDClick(&f.Surface(), Qt::LeftButton, {}, f.Middle("KEM.1"));
        };
        // Selecting first means the text captured as selected already holds the selection, so undo
        // can return to it.
        f.Click(f.Middle("KEM.1"));
        const std::string selected = f.Text();
        editArea(QStringLiteral("150"));
        // The grid value reaches the project text as the attribute WS="150" and is recorded as one
        // undo step.
        QVERIFY(f.Text().find("WS=\"150\"") != std::string::npos);
        QCOMPARE(f.window->UndoStack()->count(), steps + 1);
        const std::string edited = f.Text();

        // A value that is no number is refused and changes nothing.
        editArea(QStringLiteral("viel"));
        // The refusal is told to the user once, and the text and undo count stay as they were
        // after the first edit.
        QCOMPARE(f.prompts->told.size(), 1);
        QCOMPARE(f.Text(), edited);
        QCOMPARE(f.window->UndoStack()->count(), steps + 1);

        // Back to the text the grid opened on, which differs from the saved one by the selection.
        f.window->Command("actionUndo")->trigger();
        QCOMPARE(f.Text(), selected);
        QVERIFY(selected != saved);
        // The selection alone counts as no change, so the state the grid opened on is the
        // unchanged one.
        QCOMPARE(f.Current().ChangeCount(), 0);
        f.window->Command("actionRedo")->trigger();
        QCOMPARE(f.Text(), edited);
    }

    void aNetworkDrawnByMouseAloneSavesReopensAndRuns() {
        Fixture f;
        // No network is placed here; the view is set so that clicks at world points land where At
        // computes them.
        TCadView& v = f.Surface().View();
        v.OrgX = 0;
        v.OrgY = 0;
        v.Zoom = 1;
        // Each placement chooses the kind's tool, queues the name and clicks once; QVERIFY2 names
        // the component whose placement failed.
        const auto place = [&](const char* tool, const char* name, double x, double y) {
            f.Tool(tool);
            f.prompts->inputs = {QString::fromUtf8(name)};
            f.Click(f.At(x, y));
            QVERIFY2(f.Shape(name), name);
        };
        place("toolKEM", "Altstadt", 100, 300);
        place("toolKEM", "Neustadt", 250, 300);
        place("toolREG", "Regenschreiber", 450, 300);
        place("toolRUB", "Becken", 175, 150);
        place("toolKLG", "Klärwerk", 175, 20);
        // QVERIFY2 inside place returns only from the lambda, so failures are checked here before
        // linking.
        if (QTest::currentTestFailed())
            return;

        // Both catchments into the tank, the tank into the plant, the gauge over both.
        f.Click(f.Middle("Altstadt"));
        // Altstadt is selected and Neustadt added with shift; shift-ctrl on Becken then makes it
        // the parent of both, and shift-ctrl with the right button on the gauge sets KUE for both
        // catchments to it.
        f.Click(f.Middle("Neustadt"), Qt::ShiftModifier);
        f.Click(f.Middle("Becken"), Qt::ShiftModifier | Qt::ControlModifier);
        f.Click(f.Middle("Regenschreiber"), Qt::ShiftModifier | Qt::ControlModifier,
                Qt::RightButton);
        f.Click(f.Middle("Becken"));
        // With Becken alone selected, shift-ctrl on Klärwerk makes the plant Becken's parent.
        f.Click(f.Middle("Klärwerk"), Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(f.Shape("Altstadt")->Parent(), f.Shape("Becken"));
        QCOMPARE(f.Shape("Neustadt")->Parent(), f.Shape("Becken"));
        QCOMPARE(f.Shape("Becken")->Parent(), f.Shape("Klärwerk"));
        QCOMPARE(f.Shape("Altstadt")->KUE(), f.Shape("Regenschreiber"));
        QCOMPARE(f.Shape("Neustadt")->KUE(), f.Shape("Regenschreiber"));
        QVERIFY(f.prompts->told.isEmpty());
        // The gauge's rain file is a parameter; its editor does not exist yet.
        static_cast<TREG*>(f.Shape("Regenschreiber")->Element())->FileName =
            QDir(QString::fromUtf8(QUELMO_EXAMPLES_DIR))
                .filePath(QString::fromUtf8(kExampleRainName))
                .toStdString();
        // The description taken before saving is compared later with the reopened drawing.
        const QStringList drawn = Describe(f.Drawing());

        const QString file = f.dir.filePath(QStringLiteral("Gezeichnet.Q21"));
        f.prompts->saveNames = {file};
        f.window->Command("actionSaveAs")->trigger();
        QCOMPARE(f.Current().ChangeCount(), 0);
        const std::string saved = f.Text();
        f.window->Command("actionClose")->trigger();
        // After closing, the drawing holds a single shape.
        QCOMPARE(int(f.Drawing().Shapes().size()), 1);
        f.prompts->openNames = {file};
        f.window->Command("actionOpen")->trigger();
        QCOMPARE(Describe(f.Drawing()), drawn);
        QCOMPARE(f.Text(), saved);
        QVERIFY(f.prompts->told.isEmpty());

        SimulationRunDialog* dialog = f.window->SimulationDialog();
        std::optional<TSimulation::Outcome> outcome;
        QStringList balance;
        // The run dialog is modal, so setting its period, starting the run and reading the results
        // happen in the answer once it is open; results are copied out before rejecting.
        AnswerModal([&](QWidget*) {
            dialog->SetPeriod(QDate(2019, 6, 1), QDate(2019, 7, 1));
            dialog->StartButton()->click();
            outcome = dialog->LastOutcome();
            QTableWidget* table = dialog->BalanceTable();
            for (int row = 0; row < table->rowCount(); ++row)
                balance << table->item(row, 0)->text();
            dialog->reject();
        });
        f.window->Command("actionSimulation")->trigger();
        // The run must finish, and the first column of the balance table must begin and contain
        // the expected balance rows.
        QCOMPARE(outcome, std::optional(TSimulation::Outcome::Finished));
        QVERIFY(!balance.isEmpty());
        QCOMPARE(balance.front(), QString::fromUtf8("Volumenbilanz befestigte Flächen"));
        QVERIFY(balance.contains(QString::fromUtf8("Volumenfehler/Systeminhalt")));
    }
};

// QTEST_MAIN supplies main; the moc output is included because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(SurfaceGesturesTest)
#include "surface_gestures_test.moc"
