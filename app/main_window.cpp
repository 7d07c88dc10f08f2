/*
 * Runs the main window of the network editor: a drawing surface, an element list, result and note
 * panels, and a navigator, with actions, menus, toolbars and context menus all registered by
 * object name in actions_ and fetched with Command(). Projects come from a ProjectStore and are
 * kept in projects_, each with one checkable item at the same index in the "Modelle" menu; the
 * surface shows current_'s drawing. Mouse and key events from the surface drive a gesture state
 * (buttonDown_, polylineActive_, activeHandle_, connectMode_) that selects, drags, links and
 * places components. Every finished edit goes through RecordEdit, which compares the project's
 * text snapshot with the previous one and pushes the pair onto that project's undo stack; undo and
 * redo restore whole snapshots through ApplySnapshot.
 */
#include "app/main_window.h"

#include "app/example_drawing.h"
#include "app/example_project.h"
#include "app/messages.h"
#include "app/parameter_rows.h"
#include "app/project.h"
#include "app/project_store.h"
#include "app/window_prompts.h"
#include "core/date_format.h"
#include "core/date_time.h"
#include "core/element.h"
#include "core/number_format.h"
#include "core/settlement_area.h"
#include "results/ui/simulation_run_dialog.h"
#include "schematic/drawing.h"
#include "schematic/painter/drawing_picture.h"
#include "schematic/poly_shapes.h"
#include "schematic/shape.h"
#include "schematic/shape_alignment.h"
#include "schematic/shape_counter.h"
#include "schematic/ui/address_dialog.h"
#include "schematic/ui/align_dialog.h"
#include "schematic/ui/cad_view_widget.h"
#include "schematic/ui/graphic_properties_dialog.h"
#include "schematic/ui/navigator_view.h"
#include "schematic/ui/pictograms.h"
#include "schematic/ui/search_dialog.h"
#include "store/data_table.h"
#include "store/legacy_import.h"
#include "verification/ui/result_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>

namespace quelmo {

namespace {

// The component kinds of the toolbar with their hints, in toolbar order.
struct KindButton {
    // The kind code serves as the action's data, as its pictogram name and, prefixed with "tool",
    // as its action name, e.g. "toolKEM".
    const char* code;
    const char* hint;
    // Decides which toolbar the button goes to in CreateToolBars: the hydrological bar or the
    // graphics bar.
    bool hydrological;
};

// NET is the only entry that is not a drawing tool. CreateActions makes it a plain button that
// selects the root, and keeps it out of the exclusive tool group.
constexpr KindButton kKinds[] = {
    {"NET", "geschlossenes Siedlungsgebiet", true},
    {"KEM", "MW-Netz", true},
    {"KES", "SW-Netz", true},
    {"KER", "RW-Netz", true},
    {"AEO", "natürliches Einzugsgebiet", true},
    {"RU", "RÜ", true},
    {"RUB", "RÜB /SK", true},
    {"RKB", "RKB", true},
    {"OMA", "ortspezifische Maßnahme", true},
    {"KLG", "KLG", true},
    {"EST", "Einleitung", true},
    {"CON", "Connector", true},
    {"REG", "Regenschreiber", true},
    {"AEK", "AEV", true},
    {"VFL", "Versickerungsfläche", true},
    {"VBE", "Versickerungsbecken", true},
    {"VMU", "Versickerungsmulde", true},
    {"VRI", "Versickerungsrigole", true},
    {"VSC", "Versickerungsschacht", true},
    {"LIN", "Linie", false},
    {"REC", "Rechteck", false},
    {"CIR", "Ellipse / Kreis", false},
    {"RRE", "abgerundetes Rechteck", false},
    {"RAU", "Raute", false},
    {"POL", "Poly-Linie", false},
    {"POG", "Polygon", false},
    {"TEX", "Text", false},
    {"DIM", "Vermaßung", false},
    {"DOT", "Punkt", false},
    {"IMP", "Beschriftungsfeld", false},
    {"BMP", "Bild", false},
    {"YON", "Entscheidung", false},
};

// The "Einfügen" menu: caption and the kind whose button it puts down.
struct InsertItem {
    const char* caption;
    // This must name a kind in kKinds, because CreateMenus uses the action it finds under "tool"
    // plus this code without a null check.
    const char* code;
};

// The menu order is the order of this list; CreateMenus puts a separator after OMA and another
// after AEO.
constexpr InsertItem kInsertItems[] = {
    {"&Mischwassernetz", "KEM"},
    {"&Schmutzwassernetz", "KES"},
    {"&Regenwassernetz", "KER"},
    {"Regen&überlauf", "RU"},
    {"Regenüberlauf&becken / Stauraumkanal", "RUB"},
    {"Regenkl&ärbecken", "RKB"},
    {"&Ortspezifische Massnahme", "OMA"},
    {"&Kläranlage", "KLG"},
    {"&Einleitungsstelle", "EST"},
    {"&Connector", "CON"},
    {"Rege&nschreiber", "REG"},
    {"&oberirdisches Einzugsgebiet", "AEO"},
    {"&Linie", "LIN"},
    {"Rec&hteck", "REC"},
    {"Kre&is / Ellipse", "CIR"},
    {"Rechteck mit &gerundeten Kanten", "RRE"},
    {"Rau&te", "RAU"},
    {"Pol&y-Linie", "POL"},
    {"Polygo&n", "POG"},
    {"&Textfeld", "TEX"},
    {"&Vermaßung", "DIM"},
    {"&Punkt", "DOT"},
    {"Schrift&feld", "IMP"},
    {"&Bild", "BMP"},
    {"&Ja/Nein-Abfrage", "YON"},
    {"Versickerungsfläche", "VFL"},
};

// Kinds drawn vertex by vertex.
bool IsPolylineKind(const QString& code) {
    // These kinds are built click by click, with a trailing vertex that follows the mouse until
    // the polyline ends.
    return code == QLatin1String("POL") || code == QLatin1String("POG");
}

// Kinds drawn as a rubber band from press to release.
bool IsDraggedKind(const QString& code) {
    // These kinds are placed by a press-drag-release; SurfaceMoved shows a rubber band of the
    // matching BandOf shape while the button is held.
    for (const char* kind : {"REC", "LIN", "CIR", "RRE", "DIM", "BMP", "RAU", "YON"})
        if (code == QLatin1String(kind))
            return true;
    return false;
}

bool IsLineKind(std::string_view code) {
    // DIM counts as a line, so it gets line handles and keeps its exact start and end points when
    // placed.
    return code == "LIN" || code == "DIM";
}

// Shapes resized by the handles on their box sides.
bool IsBoxKind(const TCadShape& s) {
    // Box kinds include REC, TEX and IMP, but not components, lines, polylines or points. Only box
    // kinds are resized by dragging the handles 3, 6, 9 and 12 on their sides.
    const std::string& k = s.KindCode();
    return !s.IsHydrological() && !IsLineKind(k) && k != "POL" && k != "POG" && k != "DOT";
}

// Rectangle is the fallback, so REC, BMP and YON all show a plain rectangle while they are being
// dragged.
CadViewWidget::BandShape BandOf(const QString& code) {
    using Band = CadViewWidget::BandShape;
    if (code == QLatin1String("RRE"))
        return Band::RoundedRectangle;
    if (code == QLatin1String("RAU"))
        return Band::Rhombus;
    if (code == QLatin1String("LIN") || code == QLatin1String("DIM"))
        return Band::Line;
    if (code == QLatin1String("CIR"))
        return Band::Ellipse;
    return Band::Rectangle;
}

// A dragged shape narrower or lower than this (pixels) is widened, so a click still makes one
// that can be seen and grabbed.
constexpr int kMinimumDragPixels = 20;

// Each value becomes an action "actionZoom<n>" labelled "<n> %". ZoomPercent divides by 100, so
// 128 sets a zoom factor of 1.28.
constexpr int kZoomPercents[] = {1, 2, 4, 8, 16, 32, 64, 100, 128, 256, 512, 1024};

// printf's "%f" gives six decimals, e.g. 12.5 becomes "12.500000"; the status panel widths are
// measured for numbers of that shape.
QString Fixed(double v) {
    return QString::fromStdString(FormatPrintf("%f", v));
}

// Drops the last extension but keeps the folder, so "/p/Stadt.Q21" becomes "/p/Stadt" and
// "/p/a.b.Q21" becomes "/p/a.b". Projects are named and compared in this form.
QString BaseName(const QString& path) {
    const QFileInfo info(path);
    return QDir(info.path()).filePath(info.completeBaseName());
}

std::optional<ProjectGeneration> GenerationOf(const QString& path) {
    // The extension is upper-cased first, so "x.q21" and "x.Q21" both count as the current
    // generation; any other extension gives nullopt.
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("Q21"))
        return ProjectGeneration::Current;
    if (ext == QLatin1String("MOD"))
        return ProjectGeneration::Second;
    if (ext == QLatin1String("TRE"))
        return ProjectGeneration::First;
    return std::nullopt;
}

// Builds the address table as one string field of 60 characters for each name in
// AddressDialog::kFields. The data set is created only after the schema is complete.
void MakeAddressFields(TDataTable& table) {
    table.SetName("CDSAdresse");
    for (const char* field : AddressDialog::kFields)
        table.Schema().AddString(field, 60);
    table.CreateDataSet();
}

} // namespace

// Each project gets its own history in histories_, created lazily by History(), so undo never
// crosses from one project to another.
struct MainWindow::EditHistory {
    QUndoStack stack;
    // The project text after the last recorded edit: the "before" of the next one.
    std::string base;
    // The change counter at that point. Selecting reorders and marks shapes in the text but is
    // no edit; only a text difference that the counter also saw becomes a step.
    int countAtBase = 0;
};

const char* MainWindow::productTitle() {
    return "Fenwa Quelmo21";
}

// Any null store is replaced by DrawingProjectStore, so store_ is never null after construction
// and later calls skip the check.
MainWindow::MainWindow(std::unique_ptr<ProjectStore> store, QWidget* parent)
    : QMainWindow(parent), store_(std::move(store)), prompts_(std::make_unique<WindowPrompts>()),
      address_(std::make_unique<TDataTable>()) {
    if (!store_)
        store_ = std::make_unique<DrawingProjectStore>();
    programDir_ = QCoreApplication::applicationDirPath();
    // The examples are looked for in "../examples" beside the program folder; the setters let
    // callers point both folders elsewhere.
    exampleDir_ = QDir(programDir_).filePath(QStringLiteral("../examples"));
    MakeAddressFields(*address_);
    setWindowTitle(QString::fromUtf8(productTitle()));
    // The order matters here. The layout comes first because CreateActions reads surface_'s view
    // flags, and the actions come before the menus, toolbars and context menus, which fetch them
    // by name.
    CreateLayout();
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    CreateContextMenus();
    resize(1280, 800);
    elementList_->setFocus();
}

MainWindow::~MainWindow() {
    // The stacks announce their clearing to actions that are gone by then.
    for (auto& entry : histories_)
        entry.second->stack.disconnect(this);
    // Views let go of the drawings before the projects go.
    surface_->SetModel(nullptr);
    // The navigator draws from the surface's model as well, so it is detached too before the
    // projects in projects_ are destroyed.
    navigator_->SetModel(nullptr);
    if (simulation_)
        simulation_->SetNetwork(nullptr);
}

void MainWindow::SetProgramDir(const QString& dir) {
    programDir_ = dir;
}

void MainWindow::SetExampleDir(const QString& dir) {
    exampleDir_ = dir;
}

void MainWindow::SetPrompts(std::unique_ptr<WindowPrompts> prompts) {
    prompts_ = std::move(prompts);
}

// Returns nullptr for an unknown name. Most callers use the result straight away, so every name
// passed in must match one registered through AddAction or the context-menu helper.
QAction* MainWindow::Command(const QString& name) const {
    return actions_.value(name, nullptr);
}

QString MainWindow::Text(const std::string& s) const {
    // The explicit length converts the whole std::string, with no scan for a terminating zero.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// All messages go through prompts_, so SetPrompts can swap the dialogs for something else without
// touching any caller.
void MainWindow::Tell(const QString& text) {
    prompts_->Tell(this, text);
}

// ---- layout

void MainWindow::CreateLayout() {
    surface_ = new CadViewWidget;
    surface_->View().Color = RGBColor(255, 251, 240); // cream
    auto* left = new QFrame;
    left->setFrameShape(QFrame::StyledPanel);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(surface_);

    // The list is editable with NoInsert, so typing only searches: the completer pops up matches
    // case-insensitively, and a typed text never becomes a new entry.
    elementList_ = new QComboBox;
    elementList_->setEditable(true);
    elementList_->setInsertPolicy(QComboBox::NoInsert);
    elementList_->setMaxVisibleItems(25);
    elementList_->setToolTip(QString::fromUtf8("alphabetisch geordnete Elementliste"));
    elementList_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    elementList_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Key presses reach the inner line edit while typing, so both widgets are filtered;
    // eventFilter hands their keys to ElementListKey for moving and resizing the selection.
    elementList_->installEventFilter(this);
    elementList_->lineEdit()->installEventFilter(this);
    elementList_->setContextMenuPolicy(Qt::CustomContextMenu);
    elementList_->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);

    results_ = new ResultPanel;
    notes_ = new QPlainTextEdit;
    notes_->setReadOnly(true);
    notes_->setToolTip(QString::fromUtf8("Fehlerhinweise"));
    notes_->setPlaceholderText(QString::fromUtf8("Fehlerhinweise"));
    notes_->setMaximumHeight(90);

    navigator_ = new NavigatorView(*surface_);
    navigator_->View().Color = clWhite;
    navigator_->setFixedHeight(96);

    auto* right = new QWidget;
    // Wider than the classic 230 pixels, so the result lists show every symbol and value whole
    // in today's fonts.
    right->setFixedWidth(280);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(2, 2, 2, 2);
    rightLayout->setSpacing(3);
    rightLayout->addWidget(elementList_);
    rightLayout->addWidget(results_, 1);
    rightLayout->addWidget(notes_);
    auto* navFrame = new QFrame;
    navFrame->setFrameShape(QFrame::StyledPanel);
    auto* navLayout = new QVBoxLayout(navFrame);
    navLayout->setContentsMargins(1, 1, 1, 1);
    navLayout->addWidget(navigator_);
    rightLayout->addWidget(navFrame);

    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(left, 1);
    layout->addWidget(right);
    setCentralWidget(central);

    connect(surface_, &CadViewWidget::mousePressed, this, &MainWindow::SurfacePressed);
    connect(surface_, &CadViewWidget::mouseMoved, this, &MainWindow::SurfaceMoved);
    connect(surface_, &CadViewWidget::mouseReleased, this, &MainWindow::SurfaceReleased);
    connect(surface_, &CadViewWidget::mouseDoubleClicked, this, &MainWindow::SurfaceDoubleClicked);
    // Scrolling or zooming the surface signals viewChanged, and the navigator's overview rectangle
    // follows it.
    connect(surface_, &CadViewWidget::viewChanged, this, [this] { UpdateNavigator(); });
    surface_->installEventFilter(this);
    connect(elementList_, &QComboBox::textActivated, this, &MainWindow::ElementListChange);
    // The context menu follows the list's element: with a current shape it shows the object menu,
    // otherwise the surface menu.
    connect(elementList_, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        if (currentShape_)
            ShowObjectMenu(elementList_->mapToGlobal(p));
        else
            ShowSurfaceMenu(elementList_->mapToGlobal(p));
    });
    connect(elementList_->lineEdit(), &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        if (currentShape_)
            ShowObjectMenu(elementList_->lineEdit()->mapToGlobal(p));
        else
            ShowSurfaceMenu(elementList_->lineEdit()->mapToGlobal(p));
    });
}

// ---- actions, menus, toolbars

QAction* MainWindow::AddAction(const QString& name, const QString& text, const QString& pictogram) {
    // The action is stored under its name in actions_; registering the same name twice leaves only
    // the later action reachable through Command().
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!pictogram.isEmpty())
        action->setIcon(Pictogram(pictogram));
    actions_.insert(name, action);
    return action;
}

void MainWindow::CreateActions() {
    const auto add = [this](const char* name, const char* text, const char* pictogram = "") {
        return AddAction(QString::fromUtf8(name), QString::fromUtf8(text),
                         QString::fromUtf8(pictogram));
    };
    // Marks an action disabled and hands it back, for menu items that have no function behind them
    // yet.
    const auto unavailable = [](QAction* a) {
        a->setEnabled(false);
        return a;
    };

    // Datei
    connect(add("actionNew", "&Neu", "New"), &QAction::triggered, this, [this] {
        // Cancel in the save question keeps the current project and opens no new one.
        if (AskSave() != QMessageBox::Cancel)
            NewProject();
    });
    Command("actionNew")->setShortcut(QKeySequence::New);
    connect(add("actionOpen", "Ö&ffnen...", "Open"), &QAction::triggered, this,
            &MainWindow::OpenProjectCommand);
    Command("actionOpen")->setShortcut(QKeySequence::Open);
    connect(add("actionExample", "&Beispielprojekt öffnen"), &QAction::triggered, this,
            &MainWindow::OpenExampleProject);
    connect(add("actionClose", "Schließen..."), &QAction::triggered, this,
            [this] { CloseProject(true); });
    connect(add("actionSave", "&Speichern", "Save"), &QAction::triggered, this,
            &MainWindow::SaveProject);
    Command("actionSave")->setShortcut(QKeySequence::Save);
    connect(add("actionSaveAs", "Speichern &unter..."), &QAction::triggered, this,
            [this] { SaveProjectAs(); });
    unavailable(add("actionPrint", "&Drucken...", "Print"));
    connect(add("actionExportCsvClipboard", "&CSV-File in Zwischenablage"), &QAction::triggered,
            this, &MainWindow::ExportParametersToClipboard);
    unavailable(add("actionExportExcel", "&EXCEL-Mappe"));
    // Kind 1 puts a vector picture on the clipboard; any other kind puts a bitmap there (see
    // ExportClipboard).
    connect(add("actionExportMetafileClipboard", "&Metadatei in Zwischenablage"),
            &QAction::triggered, this, [this] { ExportClipboard(1); });
    connect(add("actionExportBitmapClipboard", "&Bitmap in Zwischenablage"), &QAction::triggered,
            this, [this] { ExportClipboard(2); });
    connect(add("actionExportFile", "In &Datei..."), &QAction::triggered, this,
            &MainWindow::ExportCommand);
    connect(add("actionExit", "&Beenden"), &QAction::triggered, this, &QWidget::close);

    // Bearbeiten
    add("actionAutoOpen", "Editor automatisch &öffnen")->setCheckable(true);
    add("actionSnap", "&Neue Komponenten am Raster ausrichten")->setCheckable(true);
    // Both checks write into the current drawing. ShowProject blocks their signals while it syncs
    // them, so showing a project never writes one project's flags into another.
    connect(Command("actionAutoOpen"), &QAction::toggled, this, [this](bool on) {
        if (current_)
            current_->Drawing().AutoOeffnen = on;
    });
    connect(Command("actionSnap"), &QAction::toggled, this, [this](bool on) {
        if (current_)
            current_->Drawing().AmRaster = on;
    });
    connect(add("actionUndo", "&Rückgängig"), &QAction::triggered, this, &MainWindow::UndoCommand);
    Command("actionUndo")->setShortcut(QKeySequence::Undo);
    connect(add("actionRedo", "&Wiederholen"), &QAction::triggered, this, &MainWindow::RedoCommand);
    Command("actionRedo")->setShortcut(QKeySequence::Redo);
    connect(add("actionCut", "&Ausschneiden"), &QAction::triggered, this, &MainWindow::CutCommand);
    Command("actionCut")->setShortcut(QKeySequence::Cut);
    connect(add("actionCopy", "&Kopieren"), &QAction::triggered, this, &MainWindow::CopyCommand);
    Command("actionCopy")->setShortcut(QKeySequence::Copy);
    connect(add("actionPaste", "&Einfügen"), &QAction::triggered, this, &MainWindow::PasteCommand);
    Command("actionPaste")->setShortcut(QKeySequence::Paste);
    connect(add("actionEdit", "&Editieren..."), &QAction::triggered, this, &MainWindow::OpenEditor);
    connect(add("actionDelete", "&Löschen"), &QAction::triggered, this, &MainWindow::DeleteCommand);
    connect(add("actionRename", "&Umbenennen..."), &QAction::triggered, this,
            &MainWindow::RenameCommand);
    connect(add("actionGraphics", "&Grafikeigenschaften..."), &QAction::triggered, this,
            &MainWindow::GraphicPropertiesCommand);
    connect(add("actionCoordinates", "&Rechts- und Hochwerte übernehmen"), &QAction::triggered,
            this, &MainWindow::PlaceAtCoordinatesCommand);
    connect(add("actionSelectAll", "&Alle markieren"), &QAction::triggered, this,
            &MainWindow::SelectAllCommand);
    Command("actionSelectAll")->setShortcut(QKeySequence::SelectAll);
    connect(add("actionSearch", "&Suchen..."), &QAction::triggered, this,
            &MainWindow::SearchCommand);
    Command("actionSearch")->setShortcut(QKeySequence::Find);

    // Ansicht: the show switches of the surface.
    struct Switch {
        const char* name;
        const char* text;
        // A pointer to a TCadView bool member, so the loop below can read and set each flag
        // through one shared lambda.
        bool TCadView::*flag;
    };
    static constexpr Switch kSwitches[] = {
        {"actionShowParent", "&Abfluss", &TCadView::ShowParent},
        {"actionShowKUE", "&KÜ-Zuordnung", &TCadView::ShowKUE},
        {"actionShowBUE", "&BÜ-Zuordnung", &TCadView::ShowBUE},
        {"actionShowGEW", "&Gewässer-Zuordnung", &TCadView::ShowGEW},
        {"actionShowREG", "&Regenschreiber-Zuordnung", &TCadView::ShowREG},
        {"actionShowGrid", "R&aster", &TCadView::ShowGrid},
    };
    for (const Switch& sw : kSwitches) {
        QAction* a = add(sw.name, sw.text);
        a->setCheckable(true);
        // The starting check state comes from the surface's view at construction time;
        // ApplyViewChecks syncs it again each time a project is shown.
        a->setChecked(surface_->View().*sw.flag);
        const auto flag = sw.flag;
        // Connected to triggered, not toggled, so ApplyViewChecks' setChecked calls do not write
        // the flag back or repaint.
        connect(a, &QAction::triggered, this, [this, flag](bool on) {
            surface_->View().*flag = on;
            surface_->update();
            navigator_->update();
        });
    }
    // Zooming to everything also sets the single-select tool again, which cuts short any pan or
    // zoom tool that was active.
    connect(add("actionZoomAll", "&Gesamtprojekt", "ZoomAll"), &QAction::triggered, this, [this] {
        surface_->ZoomAll();
        Command("toolSelSin")->setChecked(true);
        UpdateNavigator();
        UpdateStatus(lastSurfacePoint_);
    });
    connect(add("actionZoomSelected", "&markierte Komponenten", "ZoomSelected"),
            &QAction::triggered, this, [this] {
                surface_->ZoomSelected();
                Command("toolSelSin")->setChecked(true);
                UpdateNavigator();
                UpdateStatus(lastSurfacePoint_);
            });
    for (int percent : kZoomPercents)
        connect(add(QStringLiteral("actionZoom%1").arg(percent).toUtf8().constData(),
                    QStringLiteral("%1 %").arg(percent).toUtf8().constData()),
                &QAction::triggered, this, [this, percent] { ZoomPercent(percent); });
    // Wraps a TCadModel member function in a slot that does nothing without a project and
    // refreshes the views afterwards. It never calls MarkChanged, so hiding is not recorded as an
    // edit.
    const auto hide = [this](void (TCadModel::*op)()) {
        return [this, op] {
            if (!current_)
                return;
            (current_->Drawing().*op)();
            surface_->update();
            UpdateNavigator();
            UpdateStatus(lastSurfacePoint_);
        };
    };
    connect(add("actionHideGraphics", "&Grafik-Komponenten"), &QAction::triggered, this,
            hide(&TCadModel::HideGraphics));
    connect(add("actionHideHydro", "&Hydrologische Komponenten"), &QAction::triggered, this,
            hide(&TCadModel::HideHydrological));
    connect(add("actionHideConfigured", "&Konfigurierte Komponenten"), &QAction::triggered, this,
            [this] {
                if (!current_)
                    return;
                // Components whose summary carries an area are configured.
                TCadModel& d = current_->Drawing();
                // Starts at index 1, so the first shape in Shapes() is never hidden here.
                for (std::size_t i = 1; i < d.Shapes().size(); ++i) {
                    TCadShape* s = d.Shapes()[i].get();
                    // A summary area above zero counts as configured. Selected shapes that get
                    // hidden are also deselected, so no invisible shape stays in the selection.
                    if (s->IsHydrological() && s->Element() && s->Element()->Summary.SumAE > 0) {
                        s->Visible = false;
                        if (s->Selected)
                            d.Deselect(s);
                    }
                }
                surface_->update();
                UpdateNavigator();
                UpdateStatus(lastSurfacePoint_);
            });
    connect(add("actionHideUnconnected", "Komponenten ohne &Verbindung"), &QAction::triggered, this,
            hide(&TCadModel::HideUnconnected));
    connect(add("actionHideSelection", "&Markierte Komponenten"), &QAction::triggered, this,
            hide(&TCadModel::HideSelectionWithUpstream));
    connect(add("actionShowAll", "&Versteckte einblenden"), &QAction::triggered, this,
            hide(&TCadModel::ShowAll));
    add("actionHydroBar", "&Hydrologische Komponenten")->setCheckable(true);
    add("actionGraphicBar", "&Grafik-Komponenten")->setCheckable(true);
    unavailable(add("actionDefaults", "&Standardvorgaben"));

    // Simulation, Zusätzlich, Kunde, Hilfe
    connect(add("actionSimulation", "&Langzeitsimulation", "Simulation"), &QAction::triggered, this,
            &MainWindow::SimulationCommand);
    unavailable(add("actionCalibration", "&Modell-Abgleich"));
    connect(add("actionPrintWindow", "&Fenster drucken"), &QAction::triggered, this,
            &MainWindow::PrintWindowCommand);
    unavailable(add("actionRegio", "&Regionalisierungs-Rechner"));
    unavailable(add("actionCalculator", "&UPN-Rechner", "Calculator"));
    unavailable(add("actionRainEditor", "Regen-Editor"));
    connect(add("actionAddress", "&Adresse editieren...", "Address"), &QAction::triggered, this,
            &MainWindow::AddressCommand);
    unavailable(add("actionHelpContents", "&Inhalt"));
    unavailable(add("actionHelpUse", "&Hilfe benutzen"));
    connect(add("actionInfo", "In&fo...", "Help"), &QAction::triggered, this,
            &MainWindow::InfoCommand);

    // Toolbar commands without a menu item.
    connect(add("actionRotate", "markierte drehen", "Rotate"), &QAction::triggered, this, [this] {
        // Rotating and mirroring change no links, so ChangedDrawing(false) skips Summarize but
        // still records the edit.
        if (!current_)
            return;
        current_->Drawing().RotateSelection();
        ChangedDrawing(false);
    });
    connect(add("actionMirrorH", "markierte horizontal spiegeln", "MirrorH"), &QAction::triggered,
            this, [this] {
                if (!current_)
                    return;
                current_->Drawing().MirrorSelectionH();
                ChangedDrawing(false);
            });
    connect(add("actionMirrorV", "markierte vertikal spiegeln", "MirrorV"), &QAction::triggered,
            this, [this] {
                if (!current_)
                    return;
                current_->Drawing().MirrorSelectionV();
                ChangedDrawing(false);
            });

    // The tools: one radio group of selection tools and kinds.
    tools_ = new QActionGroup(this);
    // One exclusive group holds the five selection tools and every kind except NET, so exactly one
    // tool is checked at any time.
    tools_->setExclusive(true);
    static constexpr std::pair<const char*, const char*> kSelectionTools[] = {
        {"SelSin", "Einzelauswahl"},
        {"SelCrs", "Schnitt-Auswahl"},
        {"SelWin", "Fenster-Auswahl"},
        {"Pan", "verschieben"},
        {"Zoom", "zoomen"}};
    // Selection tools get no data, so their code is empty; ToolChosen and the mouse handlers use
    // that to tell them apart from kinds.
    for (const auto& [name, hint] : kSelectionTools) {
        QAction* a = AddAction(QStringLiteral("tool") + QString::fromUtf8(name),
                               QString::fromUtf8(hint), QString::fromUtf8(name));
        a->setCheckable(true);
        tools_->addAction(a);
    }
    Command("toolSelSin")->setChecked(true);
    for (const KindButton& kind : kKinds) {
        const QString code = QString::fromUtf8(kind.code);
        QAction* a = AddAction(QStringLiteral("tool") + code, QString::fromUtf8(kind.hint), code);
        a->setToolTip(QString::fromUtf8(kind.hint));
        a->setData(code);
        // NET does not stay checked as a tool. Clicking it deselects everything and shows the
        // settlement root.
        if (code == QLatin1String("NET")) {
            connect(a, &QAction::triggered, this, &MainWindow::SelectRootCommand);
            continue;
        }
        a->setCheckable(true);
        tools_->addAction(a);
    }
    connect(tools_, &QActionGroup::triggered, this, &MainWindow::ToolChosen);
}

void MainWindow::CreateMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QString::fromUtf8("&Datei"));
    file->setToolTip(QString::fromUtf8("Datei-Operationen"));
    for (const char* name :
         {"actionNew", "actionOpen", "actionExample", "actionClose", "actionSave", "actionSaveAs"})
        file->addAction(Command(QString::fromUtf8(name)));
    file->addSeparator();
    file->addAction(Command("actionPrint"));
    QMenu* exportMenu = file->addMenu(QString::fromUtf8("&Export"));
    for (const char* name :
         {"actionExportCsvClipboard", "actionExportExcel", "actionExportMetafileClipboard",
          "actionExportBitmapClipboard", "actionExportFile"})
        exportMenu->addAction(Command(QString::fromUtf8(name)));
    file->addSeparator();
    file->addAction(Command("actionExit"));

    QMenu* edit = bar->addMenu(QString::fromUtf8("&Bearbeiten"));
    edit->setToolTip(QString::fromUtf8("Bearbeiten der Elemente"));
    edit->addAction(Command("actionUndo"));
    edit->addAction(Command("actionRedo"));
    edit->addSeparator();
    edit->addAction(Command("actionAutoOpen"));
    edit->addAction(Command("actionSnap"));
    edit->addSeparator();
    for (const char* name : {"actionCut", "actionCopy", "actionPaste"})
        edit->addAction(Command(QString::fromUtf8(name)));
    edit->addSeparator();
    for (const char* name :
         {"actionEdit", "actionDelete", "actionRename", "actionGraphics", "actionCoordinates"})
        edit->addAction(Command(QString::fromUtf8(name)));
    edit->addSeparator();
    edit->addAction(Command("actionSelectAll"));
    edit->addAction(Command("actionSearch"));
    // Before the Bearbeiten menu opens, the enabling of its items is worked out again from the
    // current selection, clipboard and undo stack.
    connect(edit, &QMenu::aboutToShow, this, &MainWindow::UpdateEditEnabling);

    QMenu* view = bar->addMenu(QString::fromUtf8("&Ansicht"));
    view->setToolTip(QString::fromUtf8("Optionen zur Zeichenfläche"));
    for (const char* name : {"actionShowParent", "actionShowKUE", "actionShowBUE", "actionShowGEW",
                             "actionShowREG", "actionShowGrid"})
        view->addAction(Command(QString::fromUtf8(name)));
    view->addSeparator();
    QMenu* zoom = view->addMenu(QString::fromUtf8("&Zoom"));
    zoom->addAction(Command("actionZoomAll"));
    zoom->addAction(Command("actionZoomSelected"));
    zoom->addSeparator();
    for (int percent : kZoomPercents)
        zoom->addAction(Command(QStringLiteral("actionZoom%1").arg(percent)));
    QMenu* hideMenu = view->addMenu(QString::fromUtf8("&Ausblenden"));
    for (const char* name : {"actionHideGraphics", "actionHideHydro", "actionHideConfigured",
                             "actionHideUnconnected", "actionHideSelection"})
        hideMenu->addAction(Command(QString::fromUtf8(name)));
    view->addAction(Command("actionShowAll"));
    view->addSeparator();
    QMenu* bars = view->addMenu(QString::fromUtf8("&Werkzeugleiste"));
    bars->addAction(Command("actionHydroBar"));
    bars->addAction(Command("actionGraphicBar"));
    view->addAction(Command("actionDefaults"));

    QMenu* simulation = bar->addMenu(QString::fromUtf8("&Simulation"));
    simulation->addAction(Command("actionSimulation"));
    simulation->addAction(Command("actionCalibration"));

    // AdoptProject adds one item per project here, in the order of projects_; SaveWithName,
    // ShowProject and CloseProject rely on that matching index.
    modelsMenu_ = bar->addMenu(QString::fromUtf8("&Modelle"));
    modelItems_ = new QActionGroup(this);
    modelItems_->setExclusive(true);

    QMenu* insert = bar->addMenu(QString::fromUtf8("&Einfügen"));
    insert->setToolTip(QString::fromUtf8("neue Elemente einfügen"));
    for (const InsertItem& item : kInsertItems) {
        QAction* tool = Command(QStringLiteral("tool") + QString::fromUtf8(item.code));
        // Icon and enabled state are copied once, at creation; a later change to the tool's
        // enabling is not mirrored here.
        QAction* a = insert->addAction(tool->icon(), QString::fromUtf8(item.caption));
        a->setObjectName(QStringLiteral("insert") + QString::fromUtf8(item.code));
        a->setEnabled(tool->isEnabled());
        // setChecked does not emit QActionGroup::triggered, so ToolChosen is called by hand to set
        // the cursor and end any polyline.
        connect(a, &QAction::triggered, this, [this, tool] {
            tool->setChecked(true);
            ToolChosen(tool);
        });
        if (QString::fromUtf8(item.code) == QLatin1String("OMA"))
            insert->addSeparator();
        if (QString::fromUtf8(item.code) == QLatin1String("AEO"))
            insert->addSeparator();
    }

    QMenu* extra = bar->addMenu(QString::fromUtf8("&Zusätzlich"));
    for (const char* name :
         {"actionPrintWindow", "actionRegio", "actionCalculator", "actionRainEditor"})
        extra->addAction(Command(QString::fromUtf8(name)));

    QMenu* customer = bar->addMenu(QString::fromUtf8("Kunde"));
    customer->addAction(Command("actionAddress"));

    QMenu* help = bar->addMenu(QString::fromUtf8("&Hilfe"));
    for (const char* name : {"actionHelpContents", "actionHelpUse", "actionInfo"})
        help->addAction(Command(QString::fromUtf8(name)));
}

void MainWindow::CreateToolBars() {
    const int side = 24;
    const auto bar = [this, side](const char* title, const char* name) {
        QToolBar* b = addToolBar(QString::fromUtf8(title));
        b->setObjectName(QString::fromUtf8(name));
        b->setIconSize(QSize(side, side));
        b->setMovable(false);
        return b;
    };
    mainBar_ = bar("Werkzeuge", "mainBar");
    for (const char* name : {"actionNew", "actionOpen", "actionSave", "actionPrint"})
        mainBar_->addAction(Command(QString::fromUtf8(name)));
    mainBar_->addSeparator();
    for (const char* name : {"toolSelSin", "toolSelCrs", "toolSelWin", "toolPan", "toolZoom"})
        mainBar_->addAction(Command(QString::fromUtf8(name)));
    // These toolbar buttons only trigger the menu's zoom actions, so zooming behaves the same
    // whether it starts from the menu or the toolbar.
    QAction* zoomAll = AddAction(QStringLiteral("toolZoomAll"), QString::fromUtf8("alles zoomen"),
                                 QStringLiteral("ZoomAll"));
    QAction* zoomSel =
        AddAction(QStringLiteral("toolZoomSelected"), QString::fromUtf8("markierte zoomen"),
                  QStringLiteral("ZoomSelected"));
    connect(zoomAll, &QAction::triggered, Command("actionZoomAll"), &QAction::trigger);
    connect(zoomSel, &QAction::triggered, Command("actionZoomSelected"), &QAction::trigger);
    mainBar_->addAction(zoomAll);
    mainBar_->addAction(zoomSel);
    mainBar_->addSeparator();
    for (const char* name : {"actionRotate", "actionMirrorH", "actionMirrorV"})
        mainBar_->addAction(Command(QString::fromUtf8(name)));
    mainBar_->addSeparator();
    mainBar_->addAction(Command("actionSimulation"));
    mainBar_->addSeparator();
    QAction* address = AddAction(QStringLiteral("toolAddress"), QString::fromUtf8("Adresse"),
                                 QStringLiteral("Address"));
    QAction* calculator = AddAction(QStringLiteral("toolCalculator"), QString::fromUtf8("Rechner"),
                                    QStringLiteral("Calculator"));
    QAction* info =
        AddAction(QStringLiteral("toolInfo"), QString::fromUtf8("Hilfe"), QStringLiteral("Help"));
    calculator->setEnabled(false);
    connect(address, &QAction::triggered, this, &MainWindow::AddressCommand);
    connect(info, &QAction::triggered, this, &MainWindow::InfoCommand);
    mainBar_->addAction(address);
    mainBar_->addAction(calculator);
    mainBar_->addAction(info);

    graphicBar_ = bar("Grafik-Komponenten", "graphicBar");
    // The break puts the hydrological bar on a row of its own below the main and graphics bars.
    addToolBarBreak();
    hydroBar_ = bar("Hydrologische Komponenten", "hydroBar");
    for (const KindButton& kind : kKinds)
        (kind.hydrological ? hydroBar_ : graphicBar_)
            ->addAction(Command(QStringLiteral("tool") + QString::fromUtf8(kind.code)));

    Command("actionHydroBar")->setChecked(true);
    Command("actionGraphicBar")->setChecked(true);
    // The Werkzeugleiste checks start checked and show or hide their bars directly.
    connect(Command("actionHydroBar"), &QAction::toggled, hydroBar_, &QToolBar::setVisible);
    connect(Command("actionGraphicBar"), &QAction::toggled, graphicBar_, &QToolBar::setVisible);
}

void MainWindow::CreateStatusBar() {
    // Captions sit at indexes 0, 3, 5, 7, 9, 11, 13 and 15. Their values follow at 1 (mouse
    // position), 2 (element), 4 to 10 (the X1, Y1, X2, Y2 coordinates), 12 (zoom), 14 (selection
    // count) and 16 (change count).
    static constexpr const char* kCaptions[kStatusPanels] = {
        "Maus", "MausXY", "Element", "X1",         "",       "Y1",    "",     "X2", "",
        "Y2",   "",       "Zoom",    "zoomfaktor", "Anzahl", "Count", "Änd.", ""};
    // Wide enough for the values each panel shows, so no value is cut; the element name takes
    // what is left and is shortened with an ellipsis only when it must be.
    static constexpr const char* kWidest[kStatusPanels] = {nullptr,
                                                           "-0000,000000 / -0000,000000",
                                                           "geschlossenes Siedlungsgebiet",
                                                           nullptr,
                                                           "-0000,000000",
                                                           nullptr,
                                                           "-0000,000000",
                                                           nullptr,
                                                           "-0000,000000",
                                                           nullptr,
                                                           "-0000,000000",
                                                           nullptr,
                                                           "00,000000",
                                                           nullptr,
                                                           "000 / 000",
                                                           nullptr,
                                                           "0000"};
    statusBar()->setSizeGripEnabled(false);
    for (int i = 0; i < kStatusPanels; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kCaptions[i]));
        label->setObjectName(QStringLiteral("status%1").arg(i));
        int stretch = 0;
        if (kWidest[i]) {
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            // The minimum width is the width of the longest expected value plus 8 pixels; a
            // caption panel has nullptr here and gets neither frame nor minimum width.
            label->setMinimumWidth(
                label->fontMetrics().horizontalAdvance(QString::fromUtf8(kWidest[i])) + 8);
            label->setAlignment(i == 2 ? Qt::AlignLeft | Qt::AlignVCenter
                                       : Qt::AlignRight | Qt::AlignVCenter);
        }
        // Panel 2 is the only one that stretches, and it is left-aligned. It is at least 12 digit
        // widths wide, which replaces the width measured from its widest text.
        if (i == 2) {
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0")) *
                                   12);
            stretch = 1;
        }
        statusBar()->addWidget(label, stretch);
        // UpdateStatus writes to the panels by these same indexes.
        status_[std::size_t(i)] = label;
    }
}

void MainWindow::CreateContextMenus() {
    objectMenu_ = new QMenu(this);
    // Context-menu items are stored in actions_ as well, so Command() finds them, for example in
    // UpdateObjectMenu.
    const auto item = [this](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(name));
        actions_.insert(a->objectName(), a);
        return a;
    };
    connect(item(objectMenu_, "objEdit", "Editieren ..."), &QAction::triggered, this,
            &MainWindow::OpenEditor);
    connect(item(objectMenu_, "objRename", "Umbenennen..."), &QAction::triggered, this,
            &MainWindow::RenameCommand);
    item(objectMenu_, "objPrint", "Drucken...")->setEnabled(false);
    connect(item(objectMenu_, "objGraphics", "Grafikeigenschaften..."), &QAction::triggered, this,
            &MainWindow::GraphicPropertiesCommand);

    QMenu* link = objectMenu_->addMenu(QString::fromUtf8("Verbinden"));
    link->setObjectName(QStringLiteral("objLinkMenu"));
    // The third value goes into connectMode_, and SurfacePressed reads it on the next left click:
    // 1 links the follower, 2 the KUE, 3 the water, 4 the BUE; 5 reaches the default branch, which
    // links the rain gauge.
    static constexpr std::tuple<const char*, const char*, int> kLinks[] = {
        {"objLinkFollower", "Folgekomponente", 1},
        {"objLinkKUE", "Klärüberlauf", 2},
        {"objLinkBUE", "Beckenüberlauf", 4},
        {"objLinkGEW", "Gewässer", 3},
        {"objLinkREG", "Regenschreiber", 5}};
    for (const auto& [name, text, mode] : kLinks) {
        // Copied into a plain variable so the lambda can capture it by value.
        const int m = mode;
        connect(item(link, name, text), &QAction::triggered, this, [this, m] { connectMode_ = m; });
    }

    QMenu* mirror = objectMenu_->addMenu(QString::fromUtf8("Spiegeln"));
    mirror->setObjectName(QStringLiteral("objMirrorMenu"));
    QAction* mh = item(mirror, "objMirrorH", "horizontal");
    QAction* mv = item(mirror, "objMirrorV", "vertikal");
    mh->setCheckable(true);
    mv->setCheckable(true);
    // The mirror items only forward to the toolbar actions; their check marks are set by
    // UpdateObjectMenu each time the menu opens.
    connect(mh, &QAction::triggered, Command("actionMirrorH"), &QAction::trigger);
    connect(mv, &QAction::triggered, Command("actionMirrorV"), &QAction::trigger);

    // Like the hide helper, but ChangedDrawing(true) summarizes again, because releasing links
    // changes the network.
    const auto linkOp = [this](void (TCadModel::*op)()) {
        return [this, op] {
            if (!current_)
                return;
            (current_->Drawing().*op)();
            ChangedDrawing(true);
        };
    };
    QMenu* release = objectMenu_->addMenu(QString::fromUtf8("Lösen "));
    release->setObjectName(QStringLiteral("objReleaseMenu"));
    connect(item(release, "objReleaseFollower", "Folgekomponente"), &QAction::triggered, this,
            linkOp(&TCadModel::ReleaseFollowers));
    connect(item(release, "objReleaseInflows", "Zuflüsse "), &QAction::triggered, this,
            linkOp(&TCadModel::ReleaseInflows));
    connect(item(release, "objReleaseKUE", "Klärüberlauf"), &QAction::triggered, this,
            linkOp(&TCadModel::ReleaseKUE));
    connect(item(release, "objReleaseREG", "Regenschreiber"), &QAction::triggered, this,
            linkOp(&TCadModel::ReleaseKUE));
    connect(item(release, "objReleaseBUE", "Beckenüberlauf"), &QAction::triggered, this,
            linkOp(&TCadModel::ReleaseGEW));
    connect(item(release, "objReleaseGEW", "Gewässerzuordnung"), &QAction::triggered, this,
            linkOp(&TCadModel::ReleaseGEW));
    connect(item(release, "objReleaseAll", "alle Verbindungen"), &QAction::triggered, this,
            linkOp(&TCadModel::ReleaseAll));

    QMenu* direction = objectMenu_->addMenu(QString::fromUtf8("Fließrichtung"));
    direction->setObjectName(QStringLiteral("objDirectionMenu"));
    // The directions are clock positions: 3 right, 6 down, 9 left, 12 up. UpdateObjectMenu checks
    // the one that every selected shape shares.
    static constexpr std::tuple<const char*, const char*, int> kDirections[] = {
        {"objDirection6", "unten", 6},
        {"objDirection3", "rechts", 3},
        {"objDirection9", "&links", 9},
        {"objDirection12", "oben", 12}};
    for (const auto& [name, text, clock] : kDirections) {
        const int d = clock;
        QAction* a = item(direction, name, text);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, d] {
            if (!current_)
                return;
            current_->Drawing().SetSelectionDirection(d);
            ChangedDrawing(false);
        });
    }

    QMenu* split = objectMenu_->addMenu(QString::fromUtf8("Teilen"));
    split->setObjectName(QStringLiteral("objSplitMenu"));
    static constexpr std::tuple<const char*, const char*, TSplitKind> kSplits[] = {
        {"objSplitFollower", "Folgekomponente", TSplitKind::Follower},
        {"objSplitKUE", "Klärberlauf", TSplitKind::SecondLink},
        {"objSplitBUE", "Beckenüberlauf", TSplitKind::TankOverflow},
        {"objSplitGEW", "Gewässerzuordnung", TSplitKind::Water},
        {"objSplitREG", "Regenschreiber", TSplitKind::RainGauge}};
    for (const auto& [name, text, kind] : kSplits) {
        const TSplitKind k = kind;
        connect(item(split, name, text), &QAction::triggered, this, [this, k] {
            if (!current_)
                return;
            current_->Drawing().SplitLinks(k);
            // The element list is filled again before the change is summarized and recorded.
            FillElementList();
            ChangedDrawing(true);
        });
    }

    connect(item(objectMenu_, "objAlign", "Ausrichten ..."), &QAction::triggered, this,
            &MainWindow::AlignCommand);
    connect(item(objectMenu_, "objToBack", "nach hinten setzen"), &QAction::triggered, this,
            [this] {
                if (!current_)
                    return;
                current_->Drawing().SendSelectionToBack();
                // Sending to back changes the shape order. currentShape_ is cleared, so the list
                // falls back to the last shape of the selection, or to the root.
                currentShape_ = nullptr;
                ChangedDrawing(false);
                ShowElementOfSelection();
            });
    connect(item(objectMenu_, "objHide", "Ausblenden"), &QAction::triggered, this, [this] {
        if (!current_)
            return;
        current_->Drawing().HideSelectionWithUpstream();
        currentShape_ = nullptr;
        ShowElementOfSelection();
        ChangedDrawing(false);
    });
    connect(item(objectMenu_, "objDelete", "Löschen "), &QAction::triggered, this,
            &MainWindow::DeleteCommand);
    item(objectMenu_, "objEventChart", "Ereignis-Grafik")->setEnabled(false);
    item(objectMenu_, "objEventTable", "Ereignis-Tabelle")->setEnabled(false);
    connect(objectMenu_, &QMenu::aboutToShow, this, &MainWindow::UpdateObjectMenu);

    surfaceMenu_ = new QMenu(this);
    connect(item(surfaceMenu_, "surfDeleteAll", "alle löschen"), &QAction::triggered, this, [this] {
        if (!current_)
            return;
        // Deleting everything reuses the selection path: select all, then delete the selection as
        // one recorded edit.
        current_->Drawing().SelectAll();
        current_->Drawing().DeleteSelection();
        currentShape_ = nullptr;
        FillElementList();
        ChangedDrawing(true);
    });
    connect(item(surfaceMenu_, "surfSelectAll", "alle markieren"), &QAction::triggered, this,
            &MainWindow::SelectAllCommand);
    item(surfaceMenu_, "surfRoot", "geschlossenes Siedlungsgebiet")->setEnabled(false);
}

// Works out what the object menu may offer from the per-kind counts of the current selection, then
// sets check marks from the selected shapes.
void MainWindow::UpdateObjectMenu() {
    TShapeCounter c;
    std::vector<TCadShape*> selection;
    if (current_) {
        current_->Drawing().CountSelection(c);
        selection = current_->Drawing().Selection();
    }
    // Flowchart figures can be linked like components but have no water or rain links.
    const int flowchart = c.REC + c.RRE + c.CIR + c.YON + c.RAU + c.DOT;
    const int components = c.KES + c.KER + c.KEM + c.RU + c.RUB + c.RKB + c.KLG + c.OMA + c.EST +
                           c.CON + c.REG + c.AEO + c.AEK + c.VFL + c.VBE + c.VMU + c.VRI + c.VSC;
    const bool connectable = flowchart + components > 0;
    // KUE links are only for RU, RUB, RKB, OMA, YON and EST; BUE links for the same kinds without
    // EST; water links for KEM and KER; rain gauges for KER, KEM, KES and AEO.
    const bool kue = c.RU + c.RUB + c.RKB + c.OMA + c.YON + c.EST > 0;
    const bool bue = c.RU + c.RUB + c.RKB + c.OMA + c.YON > 0;
    const bool gew = c.KEM + c.KER > 0;
    const bool reg = c.KER + c.KEM + c.KES + c.AEO > 0;
    const auto menuOf = [this](const char* name) {
        return objectMenu_->findChild<QMenu*>(QString::fromUtf8(name));
    };
    for (const char* name : {"objLinkMenu", "objReleaseMenu", "objSplitMenu"})
        menuOf(name)->setEnabled(connectable);
    // Direction needs at least one selected connectable shape other than a point, e.g. a selection
    // of only DOT shapes disables it.
    menuOf("objDirectionMenu")->setEnabled(connectable && flowchart + components - c.DOT > 0);
    // Link, release and split share their enabling by suffix: kue switches objLinkKUE,
    // objReleaseKUE and objSplitKUE together.
    for (const auto& [suffix, on] : {std::pair{"KUE", kue}, std::pair{"BUE", bue},
                                     std::pair{"GEW", gew}, std::pair{"REG", reg}})
        for (const char* prefix : {"objLink", "objRelease", "objSplit"})
            Command(QString::fromUtf8(prefix) + QString::fromUtf8(suffix))->setEnabled(on);
    const bool one = selection.size() == 1;
    // Editing from this menu is offered only for exactly one graphic shape; `one` guards the
    // front() call.
    Command("objEdit")->setEnabled(one && !selection.front()->IsHydrological());
    const bool any = !selection.empty();
    // Starts true only when something is selected, and stays true only if every selected shape is
    // mirrored that way; an empty selection clears both checks.
    bool allH = any, allV = any;
    // Any shape with a different direction sets common to 0. That matches none of 3, 6, 9 or 12,
    // so no direction is checked for a mixed selection.
    int common = any ? selection.front()->Ausrichtung : 0;
    for (TCadShape* s : selection) {
        allH = allH && s->HGespiegelt;
        allV = allV && s->VGespiegelt;
        if (s->Ausrichtung != common)
            common = 0;
    }
    Command("objMirrorH")->setChecked(allH);
    Command("objMirrorV")->setChecked(allV);
    for (int d : {3, 6, 9, 12})
        Command(QStringLiteral("objDirection%1").arg(d))->setChecked(d == common);
}

void MainWindow::ShowObjectMenu(QPoint globalPos) {
    objectMenu_->popup(globalPos);
}

void MainWindow::ShowSurfaceMenu(QPoint globalPos) {
    surfaceMenu_->popup(globalPos);
}

// ---- projects

void MainWindow::StartUp() {
    // The planner's address from the program folder; a file that cannot be read is left alone
    // and the address starts empty.
    const QString addressFile = QDir(programDir_).filePath(QStringLiteral("Adresse.CDS"));
    // A file that fails to load is replaced by a fresh empty table with the same fields, so the
    // address dialog always finds its columns.
    if (QFileInfo::exists(addressFile)) {
        std::string error;
        if (!address_->LoadFromFile(addressFile.toStdString(), error)) {
            address_ = std::make_unique<TDataTable>();
            MakeAddressFields(*address_);
        }
    }
    // The file name is set even when no file existed yet, so a changed address can be saved to the
    // program folder when the window closes.
    address_->SetFileName(addressFile.toStdString());
    NewProject();
    // The root font of a fresh project becomes the font that PlaceComponent gives every new shape.
    if (current_ && current_->Drawing().Root())
        defaultFont_ = current_->Drawing().Root()->Font;
}

// Returns the first "Unbenannt<n>" in the program folder that no open project uses; with
// Unbenannt1 and Unbenannt2 open it gives Unbenannt3. The comparison is exact, and the loop ends
// because projects_ is finite.
QString MainWindow::NextUntitledName() const {
    for (int n = 1;; ++n) {
        const QString name = QDir(programDir_).filePath(QStringLiteral("Unbenannt%1").arg(n));
        bool taken = false;
        for (const auto& p : projects_)
            taken = taken || Text(p->FileName()) == name;
        if (!taken)
            return name;
    }
}

void MainWindow::NewProject() {
    std::unique_ptr<Project> project = store_->NewProject(NextUntitledName().toStdString());
    AdoptProject(std::move(project));
    surface_->ResetView();
    // The new project stores the freshly reset view, so switching back to it later restores that
    // view.
    current_->Drawing().Settings().CopySettingsFrom(surface_->View());
    ApplyViewChecks();
    Refresh();
}

void MainWindow::AdoptProject(std::unique_ptr<Project> project) {
    Project* p = project.get();
    projects_.push_back(std::move(project));
    // A '&' in the name is doubled so the menu shows it literally instead of taking it as a
    // mnemonic.
    QAction* item = modelsMenu_->addAction(Text(p->FileName()).replace('&', QStringLiteral("&&")));
    item->setCheckable(true);
    modelItems_->addAction(item);
    // The lambda holds the project pointer and looks up its index only when clicked, because
    // indexes shift as other projects close.
    connect(item, &QAction::triggered, this, [this, p] {
        for (std::size_t i = 0; i < projects_.size(); ++i)
            if (projects_[i].get() == p)
                SwitchProject(int(i));
    });
    // The outgoing project keeps the surface's current view before the new one takes the surface
    // over.
    if (current_)
        current_->Drawing().Settings().CopySettingsFrom(surface_->View());
    ShowProject(p);
}

void MainWindow::ShowProject(Project* project) {
    current_ = project;
    currentShape_ = nullptr;
    connectMode_ = 0;
    buttonDown_ = polylineActive_ = false;
    activeHandle_ = -1;
    // Creates the project's undo history on its first showing, with the project text as it stands
    // now as the baseline.
    History(project);
    // Any simulation dialog drops the previous drawing's network, since its root shape belongs to
    // another project.
    if (simulation_)
        simulation_->SetNetwork(nullptr);
    surface_->SetModel(project ? &project->Drawing() : nullptr);
    if (project) {
        TCadModel& d = project->Drawing();
        surface_->View().CopySettingsFrom(d.Settings());
        // Messages from the drawing go through Tell, so they use the same prompt channel as the
        // window's own messages.
        d.OnMessage = [this](const std::string& text) { Tell(Text(text)); };
        const QList<QAction*> items = modelItems_->actions();
        for (std::size_t i = 0; i < projects_.size() && i < std::size_t(items.size()); ++i)
            items[qsizetype(i)]->setChecked(projects_[i].get() == project);
        {
            // Blocked so that syncing the checks does not write them back into the drawing through
            // the toggled handlers.
            const QSignalBlocker block1(Command("actionAutoOpen"));
            const QSignalBlocker block2(Command("actionSnap"));
            Command("actionAutoOpen")->setChecked(d.AutoOeffnen);
            Command("actionSnap")->setChecked(d.AmRaster);
        }
        ApplyViewChecks();
        project->Summarize();
    }
    FillElementList();
    UpdateCaption();
    surface_->update();
}

void MainWindow::ApplyViewChecks() {
    const TCadView& v = surface_->View();
    Command("actionShowParent")->setChecked(v.ShowParent);
    Command("actionShowKUE")->setChecked(v.ShowKUE);
    Command("actionShowBUE")->setChecked(v.ShowBUE);
    Command("actionShowGEW")->setChecked(v.ShowGEW);
    Command("actionShowREG")->setChecked(v.ShowREG);
    Command("actionShowGrid")->setChecked(v.ShowGrid);
}

void MainWindow::UpdateCaption() {
    setWindowTitle(current_ ? QString::fromUtf8(productTitle()) + QStringLiteral(" - ") +
                                  Text(current_->FileName())
                            : QString::fromUtf8(productTitle()));
}

void MainWindow::Refresh() {
    FillElementList();
    ShowElementOfSelection();
    UpdateCaption();
    surface_->update();
    UpdateNavigator();
    ShowResults();
    UpdateStatus(lastSurfacePoint_);
}

// Returns No without asking when the change count is not above zero. A Yes always goes through
// SaveProjectAs with its file dialog; aborting there turns the answer into Cancel.
int MainWindow::AskSave() {
    if (!current_ || current_->ChangeCount() <= 0)
        return QMessageBox::No;
    const auto answer = prompts_->Ask(this, QString::fromUtf8(messages::kAskSave),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // A project that was not saved after all is not given up.
    if (answer == QMessageBox::Yes && !SaveProjectAs())
        return QMessageBox::Cancel;
    return answer;
}

void MainWindow::OpenProjectCommand() {
    const QString path = prompts_->OpenFileName(
        this, QString::fromUtf8("Projekt öffnen"),
        QString::fromUtf8("Quelmo21-Datei  (*.Q21 *.q21);;Quelmo 2 - Datei     (*.MOD *.mod);;"
                          "Quelmo 1 - Datei     (*.TRE *.tre)"));
    if (!path.isEmpty())
        OpenProjectFile(path);
}

// Checks in this order: a known extension, a project of the same base name already open (ignoring
// case), whether the store reads that generation, and complete files for older generations. Only
// then does it open the file.
bool MainWindow::OpenProjectFile(const QString& path) {
    const std::optional<ProjectGeneration> generation = GenerationOf(path);
    if (!generation) {
        Tell(QString::fromUtf8("Ungültige Dateibezeichnung"));
        return false;
    }
    const QString name = BaseName(path);
    // Names are compared without extension and ignoring case, so "Stadt.Q21" counts as already
    // loaded while "stadt.MOD" is open.
    for (const auto& p : projects_)
        if (Text(p->FileName()).compare(name, Qt::CaseInsensitive) == 0) {
            Tell(QString::fromUtf8("Das Modell ist bereits geladen"));
            return false;
        }
    if (!store_->CanOpen(*generation)) {
        Tell(QString::fromUtf8("Die Datei %1 kann nicht geöffnet werden: Projekte dieser Art "
                               "liest das Programm noch nicht.")
                 .arg(path));
        return false;
    }
    if (*generation != ProjectGeneration::Current &&
        !store_->FilesComplete(path.toStdString(), *generation)) {
        // The stored text breaks its line the old way.
        Tell(QString::fromUtf8(kIncompleteProject).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        return false;
    }
    // The wait cursor covers only the store's Open call and is restored before any message box
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OpenedProject opened = store_->Open(path.toStdString(), *generation);
    QApplication::restoreOverrideCursor();
    if (!opened.project && !opened.noShapes) {
        // The current project stays as it was.
        Tell(Text(opened.error));
        return false;
    }
    // A file without a settlement area gives no project; a new empty one is created and two notes
    // are added to the load messages.
    if (opened.noShapes) {
        NewProject();
        opened.messages.push_back("\tDas System hat kein geschlossenes Siedlungsgebiet");
        opened.messages.push_back("\tQuelmo hat ein neues leeres Projekt angelegt");
    } else {
        AdoptProject(std::move(opened.project));
        Refresh();
    }
    if (!opened.messages.empty())
        prompts_->ShowLoadMessages(this, opened.messages);
    return true;
}

bool MainWindow::OpenExampleProject() {
    const QString rain =
        QDir::cleanPath(QDir(exampleDir_).filePath(QString::fromUtf8(kExampleRainName)));
    if (!QFileInfo::exists(rain)) {
        Tell(QString::fromUtf8("Die Regenreihe des Beispiels fehlt: %1").arg(rain));
        return false;
    }
    const std::string rainFile = rain.toStdString();
    // Examples are named in the program folder, so they are saved under a name of one's own.
    const QString name = QDir(programDir_).filePath(QString::fromUtf8(kExampleName));
    for (const auto& p : projects_)
        if (Text(p->FileName()) == name) {
            Tell(QString::fromUtf8("Das Modell ist bereits geladen"));
            return false;
        }
    std::unique_ptr<Project> project = store_->NewProject(name.toStdString());
    BuildExampleDrawing(*project, rainFile);
    // A freshly built example counts as unchanged, so closing it without edits asks no save
    // question.
    project->MarkSaved();
    AdoptProject(std::move(project));
    surface_->ZoomAll();
    Refresh();
    return true;
}

bool MainWindow::SaveProject() {
    if (!current_)
        return false;
    return SaveWithName(Text(current_->FileName()));
}

bool MainWindow::SaveWithName(const QString& fileName) {
    const QString folder = QFileInfo(fileName).absolutePath();
    // The program folder is refused. Both paths are cleaned and compared ignoring case, so
    // "C:/Prog/" and "c:/prog" match.
    if (QDir::cleanPath(folder).compare(QDir::cleanPath(QFileInfo(programDir_).absoluteFilePath()),
                                        Qt::CaseInsensitive) == 0) {
        Tell(QString::fromUtf8(messages::kProgramFolder));
        return false;
    }
    // Pending edits are recorded first, so the stack's clean point set below sits after the last
    // real edit.
    RecordEdit();
    current_->Drawing().Settings().CopySettingsFrom(surface_->View());
    const std::string oldName = current_->FileName();
    // The store writes under the project's own file name, so the name is set before Save and put
    // back if saving fails.
    current_->SetFileName(fileName.toStdString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string error = store_->Save(*current_);
    QApplication::restoreOverrideCursor();
    if (!error.empty()) {
        current_->SetFileName(oldName);
        Tell(Text(error));
        return false;
    }
    // The "Modelle" item follows the new name.
    const QList<QAction*> items = modelItems_->actions();
    for (std::size_t i = 0; i < projects_.size(); ++i)
        if (projects_[i].get() == current_)
            items[qsizetype(i)]->setText(
                Text(current_->FileName()).replace('&', QStringLiteral("&&")));
    // After a successful save the stack is marked clean, and the baseline and count are taken from
    // the saved state. Undo back to here then clears the changed mark (FollowCleanState).
    if (EditHistory* h = History(current_)) {
        h->stack.setClean();
        if (const std::optional<std::string> text = current_->Snapshot())
            h->base = *text;
        h->countAtBase = current_->ChangeCount();
    }
    UpdateCaption();
    UpdateStatus(lastSurfacePoint_);
    return true;
}

bool MainWindow::SaveProjectAs(QString path) {
    if (!current_)
        return false;
    // The dialog suggests the current name plus ".Q21"; an empty answer means cancel.
    if (path.isEmpty())
        path = prompts_->SaveFileName(this, QString::fromUtf8("Projekt speichern als ..."),
                                      QString::fromUtf8("Quelmo21 - Dateien  (*.Q21)"),
                                      Text(current_->FileName()) + QStringLiteral(".Q21"));
    if (path.isEmpty())
        return false;
    // The store gets the name without its extension, the same form used everywhere for project
    // names.
    const QString name = BaseName(path);
    // When older project files of that name exist, saving goes ahead only after an explicit Yes.
    if (store_->OlderFilesExist(name.toStdString()) &&
        prompts_->Ask(this,
                      QString::fromUtf8("Die älteren Projektdateien bleiben erhalten. "
                                        "Trotzdem speichern?"),
                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    return SaveWithName(name);
}

// With fromMenu, closing the last project opens a new untitled one; when the window closes, the
// list is left empty instead.
bool MainWindow::CloseProject(bool fromMenu) {
    if (!current_)
        return true;
    if (AskSave() == QMessageBox::Cancel)
        return false;
    std::size_t index = 0;
    // The menu item sits at the same index as the project, so this index removes both.
    while (index < projects_.size() && projects_[index].get() != current_)
        ++index;
    surface_->SetModel(nullptr);
    if (simulation_)
        simulation_->SetNetwork(nullptr);
    // The internal clipboard is emptied on every close.
    clipboard_.reset();
    QAction* item = modelItems_->actions().at(qsizetype(index));
    modelItems_->removeAction(item);
    modelsMenu_->removeAction(item);
    item->deleteLater();
    ForgetHistory(current_);
    current_ = nullptr;
    currentShape_ = nullptr;
    projects_.erase(projects_.begin() + std::ptrdiff_t(index));
    // Closing the last project leaves nothing to switch to, so the view is refreshed or replaced
    // by a new project.
    if (projects_.empty()) {
        if (fromMenu)
            NewProject();
        else
            Refresh();
    } else {
        // After closing, the first remaining project becomes current, whatever its position
        // before.
        SwitchProject(0);
    }
    return true;
}

void MainWindow::SwitchProject(int index) {
    if (index < 0 || index >= int(projects_.size()))
        return;
    if (current_)
        current_->Drawing().Settings().CopySettingsFrom(surface_->View());
    ShowProject(projects_[std::size_t(index)].get());
    Refresh();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Each round closes the current project. If a round removes none, because the user cancelled a
    // save question, the window stays open.
    while (!projects_.empty()) {
        const std::size_t before = projects_.size();
        CloseProject(false);
        if (projects_.size() == before) {
            event->ignore();
            return;
        }
    }
    // The address is saved only when the dialog changed it and a file name is known; a failed
    // write is ignored.
    if (addressChanged_ && !address_->FileName().empty()) {
        std::string error;
        address_->SaveToFile(address_->FileName(), error);
    }
    event->accept();
}

// ---- element list, results, status, navigator

void MainWindow::FillElementList() {
    // Blocked so that clearing and refilling do not reach ElementListChange and change the
    // selection.
    const QSignalBlocker block(elementList_);
    elementList_->clear();
    if (!current_)
        return;
    for (const std::string& name : current_->ElementNames())
        elementList_->addItem(Text(name));
    ShowElementOfSelection();
}

void MainWindow::ShowElementOfSelection() {
    if (!current_)
        return;
    const QSignalBlocker block(elementList_);
    TCadModel& d = current_->Drawing();
    // The element shown is the explicit currentShape_ if set, else the last shape of the drawing
    // when anything is selected, else the root.
    TCadShape* shown = d.AnySelected() ? d.Shapes().back().get() : d.Root();
    if (currentShape_)
        shown = currentShape_;
    if (shown) {
        // MatchFixedString ignores case. A missing name gives index -1, which leaves no item
        // current, but the edit text still shows the name.
        const int i = elementList_->findText(Text(shown->Name), Qt::MatchFixedString);
        elementList_->setCurrentIndex(i);
        elementList_->setEditText(Text(shown->Name));
    }
}

void MainWindow::ShowResults() {
    if (!current_) {
        results_->ShowShape(nullptr);
        notes_->clear();
        return;
    }
    // The results follow the list's text, not the drawing's selection, so a name typed or chosen
    // in the list decides what is shown.
    TCadShape* shape = current_->FindComponent(elementList_->currentText().toStdString());
    results_->ShowShape(shape);
    QStringList notes;
    if (shape && shape->Element())
        for (const std::string& note : shape->Element()->Notes)
            notes << Text(note);
    notes_->setPlainText(notes.join(QLatin1Char('\n')));
}

void MainWindow::ElementListChange(const QString& name) {
    if (!current_)
        return;
    TCadShape* shape = current_->FindComponent(name.toStdString());
    if (!shape)
        return;
    TCadModel& d = current_->Drawing();
    d.DeselectAll();
    // Choosing the root only deselects everything. Any other element is selected, made visible and
    // scrolled into view.
    if (shape == d.Root()) {
        currentShape_ = nullptr;
    } else {
        if (!shape->Selected)
            d.Select(shape);
        shape->Visible = true;
        currentShape_ = shape;
        d.ScrollToShape(shape);
    }
    // Summarize runs before the results are shown, so they reflect the current links.
    current_->Summarize();
    ShowElementOfSelection();
    ShowResults();
    UpdateStatus(lastSurfacePoint_);
    surface_->update();
    UpdateNavigator();
}

void MainWindow::SelectElement(const QString& name) {
    ElementListChange(name);
}

void MainWindow::SelectRootCommand() {
    if (!current_)
        return;
    current_->Drawing().DeselectAll();
    currentShape_ = nullptr;
    ShowElementOfSelection();
    ShowResults();
    surface_->update();
    UpdateStatus(lastSurfacePoint_);
}

// Arrow keys act on the selection: plain moves it, Shift moves it with its upstream shapes, Ctrl
// resizes with true, Ctrl+Shift with false. Delete deletes; every other key is passed on.
bool MainWindow::ElementListKey(QKeyEvent* event) {
    if (!current_)
        return false;
    TCadModel& d = current_->Drawing();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    TArrowKey key;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        key = TArrowKey::Left;
        dx = -1;
        break;
    case Qt::Key_Right:
        key = TArrowKey::Right;
        dx = 1;
        break;
    case Qt::Key_Up:
        key = TArrowKey::Up;
        dy = -1;
        break;
    case Qt::Key_Down:
        key = TArrowKey::Down;
        dy = 1;
        break;
    case Qt::Key_Delete:
        DeleteCommand();
        return true;
    default:
        return false;
    }
    if (shift && ctrl)
        d.ResizeSelection(key, false);
    else if (ctrl)
        d.ResizeSelection(key, true);
    else if (shift)
        d.MoveSelectionWithUpstream(dx, dy);
    else
        d.MoveSelection(dx, dy);
    // Only a selection can have moved, so only then does the key count as an edit.
    if (d.AnySelected()) {
        current_->MarkChanged();
        RecordEdit();
    }
    surface_->update();
    UpdateNavigator();
    UpdateStatus(lastSurfacePoint_);
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Key presses on the list and on the surface go to their own handlers; a handler that returns
    // false lets Qt deliver the key as usual.
    if ((watched == elementList_ || watched == elementList_->lineEdit()) &&
        event->type() == QEvent::KeyPress)
        return ElementListKey(static_cast<QKeyEvent*>(event));
    if (watched == surface_ && event->type() == QEvent::KeyPress)
        return SurfaceKey(static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::UpdateStatus(QPoint p) {
    const auto set = [this](int i, const QString& text) { status_[std::size_t(i)]->setText(text); };
    // Panel 1 shows the mouse position in world units, e.g. "120.000000 / 45.500000".
    const TCadView& v = surface_->View();
    set(1, Fixed(v.ToWorldX(p.x())) + QStringLiteral(" / ") + Fixed(v.ToWorldY(p.y())));
    TCadShape* hit = surface_->ShapeAtPoint(p);
    if (hit && current_ && hit == current_->Drawing().Root())
        hit = nullptr;
    const QString element = hit ? Text(hit->Name) : QString::fromUtf8(messages::kRootName);
    // The full name goes in the tooltip; the panel shows it cut with an ellipsis to its width less
    // 8 pixels, never narrower than 20.
    QLabel* elementPanel = status_[2];
    elementPanel->setToolTip(element);
    set(2, elementPanel->fontMetrics().elidedText(element, Qt::ElideRight,
                                                  std::max(20, elementPanel->width() - 8)));
    if (!hit) {
        for (int i : {4, 6, 8, 10})
            set(i, Fixed(0));
    } else if (const auto* poly = dynamic_cast<const TCadPOL*>(hit)) {
        // Polylines show their first two vertices; missing vertices leave the panels alone.
        if (poly->Points.size() >= 1) {
            set(4, Fixed(poly->Points[0].X));
            set(6, Fixed(poly->Points[0].Y));
        }
        // A polyline with only one vertex leaves panels 8 and 10 showing their last values.
        if (poly->Points.size() >= 2) {
            set(8, Fixed(poly->Points[1].X));
            set(10, Fixed(poly->Points[1].Y));
        }
    } else {
        set(4, Fixed(hit->X1));
        set(6, Fixed(hit->Y1));
        set(8, Fixed(hit->X2));
        set(10, Fixed(hit->Y2));
    }
    set(12, Fixed(v.Zoom));
    if (current_) {
        const int selected = int(current_->Drawing().Selection().size());
        // One shape is not counted: an empty drawing of the root alone shows "0 / 0", and the max
        // keeps an empty shape list from showing -1.
        const int shapes = int(current_->Drawing().Shapes().size()) - 1;
        set(14, QStringLiteral("%1 / %2").arg(selected).arg(std::max(0, shapes)));
        set(16, QString::number(current_->ChangeCount()));
    }
    UpdateEditEnabling();
}

// Sets the enabled state of the edit, open and save commands from the selection, clipboard, undo
// stack and store. It runs on every status update and whenever the undo stack's abilities change.
void MainWindow::UpdateEditEnabling() {
    const bool any = current_ && current_->Drawing().AnySelected();
    for (const char* name : {"actionCut", "actionCopy", "actionDelete", "actionRename",
                             "actionGraphics", "actionCoordinates"})
        Command(QString::fromUtf8(name))->setEnabled(any);
    Command("actionPaste")->setEnabled(clipboard_ != nullptr);
    const QUndoStack* undo = UndoStack();
    Command("actionUndo")->setEnabled(undo && undo->canUndo());
    Command("actionRedo")->setEnabled(undo && undo->canRedo());
    Command("actionSelectAll")->setEnabled(current_ && current_->Drawing().Shapes().size() > 1);
    // Graphics have their properties dialog, components the parameter grid of their project
    // text (none while the project cannot write itself).
    TCadShape* target = currentShape_;
    // The same target rule as OpenEditor, so the Edit command is enabled exactly when OpenEditor
    // would find something to edit.
    if (!target && current_)
        target = any ? current_->Drawing().Shapes().back().get() : current_->Drawing().Root();
    Command("actionEdit")
        ->setEnabled(target && (!target->IsHydrological() || current_->HasSnapshots()));
    // Open is offered while the store reads at least one project generation; Save and Save As
    // depend only on the store.
    const bool canOpen = store_->CanOpen(ProjectGeneration::Current) ||
                         store_->CanOpen(ProjectGeneration::Second) ||
                         store_->CanOpen(ProjectGeneration::First);
    Command("actionOpen")->setEnabled(canOpen);
    Command("actionSave")->setEnabled(store_->CanSave());
    Command("actionSaveAs")->setEnabled(store_->CanSave());
    Command("actionExportCsvClipboard")->setEnabled(current_ && current_->CanExportParameters());
}

void MainWindow::UpdateNavigator() {
    navigator_->UpdateFromMain();
}

// Called after a drawing edit. With linksChanged the project summarizes again; it then marks the
// change, records an undo step and refreshes the views.
void MainWindow::ChangedDrawing(bool linksChanged) {
    if (!current_)
        return;
    if (linksChanged)
        current_->Summarize();
    current_->MarkChanged();
    RecordEdit();
    surface_->update();
    UpdateNavigator();
    ShowResults();
    UpdateStatus(lastSurfacePoint_);
}

// ---- commands

void MainWindow::ZoomPercent(int percent) {
    // Sets an absolute zoom; 100 % gives factor 1.0.
    surface_->View().SetZoom(percent / 100.0);
    surface_->update();
    UpdateNavigator();
    UpdateStatus(lastSurfacePoint_);
}

// Any tool change cancels a pending connect mode and finishes a polyline in progress, dropping its
// trailing vertex; the editor then opens if the drawing opens editors on its own.
void MainWindow::ToolChosen(QAction* action) {
    connectMode_ = 0;
    if (polylineActive_) {
        // Its moving vertex follows the mouse up to the button; it is no vertex of the figure.
        EndPolyline(true);
        if (current_ && current_->Drawing().AutoOeffnen)
            OpenEditor();
    }
    const QString code = action->data().toString();
    // The cursor shows the tool: an open hand to pan, a magnifier with its hot spot at (9, 9) to
    // zoom, a cross for crossing selection, a drag-copy arrow for any kind; the other selection
    // tools clear it.
    if (action == Command("toolPan")) {
        surface_->setCursor(Qt::OpenHandCursor);
    } else if (action == Command("toolZoom")) {
        // The zoom tool's own magnifier, its hot spot in the glass.
        surface_->setCursor(QCursor(Pictogram(QStringLiteral("Zoom")).pixmap(24, 24), 9, 9));
    } else if (action == Command("toolSelCrs")) {
        surface_->setCursor(Qt::CrossCursor);
    } else if (!code.isEmpty()) {
        surface_->setCursor(Qt::DragCopyCursor);
    } else {
        surface_->unsetCursor();
    }
}

// Returns an error text, or an empty string on success. A drawing with one shape or none counts as
// having no components; an unknown extension is rejected before rendering.
QString MainWindow::ExportDrawing(const QString& path) {
    if (!current_)
        return {};
    TCadModel& d = current_->Drawing();
    if (d.Shapes().size() <= 1)
        return QString::fromUtf8(messages::kNoComponents);
    const std::optional<PictureFormat> format = PictureFormatOf(path.toStdString());
    if (!format)
        return QString::fromUtf8(messages::kInvalidFormat);
    return Text(RenderDrawingPicture(d, path.toStdString(), *format));
}

void MainWindow::ExportCommand() {
    if (!current_)
        return;
    const QString metafile = QString::fromUtf8("Erweitertes Windows-Metafile  (*.EMF)");
    const QString path = prompts_->SaveFileName(
        this, QString::fromUtf8("Export"),
        QString::fromUtf8("CSV-Format  (*.CSV);;") + metafile +
            QString::fromUtf8(";;Bitmap  (*.BMP);;PNG-Bild  (*.PNG);;SVG-Grafik  (*.SVG);;"
                              "PDF-Dokument  (*.PDF)"),
        QString(), metafile);
    if (path.isEmpty())
        return;
    // A CSV extension, in any case, writes the parameter list; every other extension is treated as
    // a picture format.
    if (QFileInfo(path).suffix().compare(QLatin1String("CSV"), Qt::CaseInsensitive) == 0) {
        const std::optional<std::string> text = current_->ExportParameters();
        if (!text) {
            Tell(QString::fromUtf8("Die Parameterliste kann dieses Programm noch nicht "
                                   "ausgeben."));
            return;
        }
        QFile file(path);
        // A short write counts as failure just like a failed open, and the message carries QFile's
        // error text.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text->data(), qint64(text->size())) != qint64(text->size())) {
            Tell(QString::fromUtf8("Die Datei %1 kann nicht geschrieben werden: %2")
                     .arg(path, file.errorString()));
        }
        return;
    }
    const QString error = ExportDrawing(path);
    if (!error.isEmpty())
        Tell(error);
}

void MainWindow::ExportClipboard(int kind) {
    if (!current_)
        return;
    TCadModel& d = current_->Drawing();
    if (d.Shapes().size() <= 1) {
        Tell(QString::fromUtf8(messages::kNoComponents));
        return;
    }
    std::string error;
    // On failure the data is deleted here. On success setMimeData takes it over, so the window
    // does not delete it.
    auto* data = new QMimeData;
    if (kind == 1) {
        // The vector picture goes to the clipboard as SVG and as an enhanced metafile.
        const QByteArray svg = RenderDrawingSvg(d, {}, error);
        // The metafile is rendered only after the SVG succeeded, so error holds the message of
        // whichever step failed first.
        const QByteArray emf = svg.isEmpty() ? QByteArray() : RenderDrawingEmf(d, {}, error);
        if (svg.isEmpty() || emf.isEmpty()) {
            delete data;
            Tell(Text(error));
            return;
        }
        data->setData(QStringLiteral("image/svg+xml"), svg);
        data->setData(QStringLiteral("image/x-emf"), emf);
    } else {
        const QImage image = RenderDrawingImage(d, {}, error);
        if (image.isNull()) {
            delete data;
            Tell(Text(error));
            return;
        }
        data->setImageData(image);
    }
    QApplication::clipboard()->setMimeData(data);
}

void MainWindow::ExportParametersToClipboard() {
    if (!current_)
        return;
    if (const std::optional<std::string> text = current_->ExportParameters())
        QApplication::clipboard()->setText(Text(*text));
}

void MainWindow::CopyCommand() {
    if (!current_ || !current_->Drawing().AnySelected())
        return;
    // The copy is held in the window, not on the system clipboard, so it can be pasted within this
    // program only.
    clipboard_ = current_->Drawing().CopySelection();
    UpdateEditEnabling();
}

void MainWindow::CutCommand() {
    if (!current_ || !current_->Drawing().AnySelected())
        return;
    // Cutting is a copy followed by a delete, and the delete records the edit.
    CopyCommand();
    DeleteCommand();
}

void MainWindow::DeleteCommand() {
    if (!current_ || !current_->Drawing().AnySelected())
        return;
    current_->Drawing().DeleteSelection();
    currentShape_ = nullptr;
    FillElementList();
    ChangedDrawing(true);
}

void MainWindow::PasteCommand() {
    if (!current_ || !clipboard_)
        return;
    // Pasted shapes change the network, so the list is refilled and the change summarized and
    // recorded.
    current_->Drawing().PasteFrom(*clipboard_);
    currentShape_ = nullptr;
    FillElementList();
    ChangedDrawing(true);
}

void MainWindow::RenameCommand() {
    if (!current_)
        return;
    TCadModel& d = current_->Drawing();
    if (!d.AnySelected()) {
        Tell(QString::fromUtf8(messages::kNothingSelected));
        return;
    }
    // Renames the last shape of the drawing, the one ShowElementOfSelection shows for a selection.
    TCadShape& shape = *d.Shapes().back();
    QString name = Text(shape.Name);
    // Asks again until the project accepts the trimmed name or the user cancels; each refusal is
    // shown first.
    for (;;) {
        const std::optional<QString> entered =
            prompts_->Input(this, QString::fromUtf8("Umbenennen"),
                            Text(shape.Name) + QString::fromUtf8(" umbenennen in "), name);
        if (!entered)
            return;
        name = entered->trimmed();
        if (const std::optional<std::string> refusal =
                current_->CheckComponentName(name.toStdString())) {
            Tell(Text(*refusal));
            continue;
        }
        break;
    }
    current_->RenameComponent(shape, name.toStdString());
    FillElementList();
    surface_->update();
    UpdateStatus(lastSurfacePoint_);
}

void MainWindow::GraphicPropertiesCommand() {
    if (!current_ || !current_->Drawing().AnySelected())
        return;
    GraphicPropertiesDialog dialog(current_->Drawing(), this);
    if (dialog.exec() == QDialog::Accepted) {
        current_->MarkChanged();
        RecordEdit();
    }
    surface_->update();
    UpdateNavigator();
    UpdateStatus(lastSurfacePoint_);
}

void MainWindow::PlaceAtCoordinatesCommand() {
    if (!current_)
        return;
    TCadModel& d = current_->Drawing();
    // Only selected components whose summary has a position move there, keeping their size; a
    // shape of 40 by 20 sent to RW 4500000 gets X1 4500000 and X2 4500040. Positions with RW and
    // HW both zero are skipped.
    for (TCadShape* s : d.Selection()) {
        TElement* e = s->Element();
        if (!s->IsHydrological() || !e || (e->Summary.RW == 0 && e->Summary.HW == 0))
            continue;
        const double w = s->X2 - s->X1;
        const double h = s->Y2 - s->Y1;
        s->X1 = e->Summary.RW;
        s->Y1 = e->Summary.HW;
        s->X2 = s->X1 + w;
        s->Y2 = s->Y1 + h;
    }
    if (d.AnySelected())
        d.ScrollToShape(d.Shapes().back().get());
    // Called even when nothing moved; RecordEdit then finds no new change to record.
    ChangedDrawing(false);
}

void MainWindow::SelectAllCommand() {
    if (!current_)
        return;
    // Selecting everything changes no text shown in the list and records no edit.
    current_->Drawing().SelectAll();
    surface_->update();
    UpdateStatus(lastSurfacePoint_);
}

void MainWindow::SearchCommand() {
    if (!current_)
        return;
    QStringList names;
    // The search offers exactly the names in the element list, and opening the chosen one goes
    // through ElementListChange.
    for (int i = 0; i < elementList_->count(); ++i)
        names << elementList_->itemText(i);
    SearchDialog dialog(names, this);
    if (dialog.exec() != QDialog::Accepted || !dialog.Result())
        return;
    const QString name = *dialog.Result();
    if (!current_->FindComponent(name.toStdString())) {
        Tell(QString::fromUtf8("Element ") + name + QString::fromUtf8(" nicht gefunden!"));
        return;
    }
    ElementListChange(name);
}

void MainWindow::AlignCommand() {
    if (!current_ || !current_->Drawing().AnySelected()) {
        Tell(QString::fromUtf8("Sie müssen mindestens 2 Elemente markieren"));
        return;
    }
    AlignDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Alignment uses the minor grid spacing of the current view.
    AlignSelection(current_->Drawing(), dialog.Vertical(), dialog.Horizontal(),
                   surface_->View().GridMinor);
    ChangedDrawing(false);
}

void MainWindow::AddressCommand() {
    AddressDialog dialog(*address_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    addressChanged_ = true;
    // Title blocks get the new address text. The current project counts as changed, since its IMP
    // shapes now carry different values.
    FillTitleBlocks();
    if (current_) {
        current_->MarkChanged();
        RecordEdit();
    }
    surface_->update();
    UpdateStatus(lastSurfacePoint_);
}

void MainWindow::OpenEditor() {
    if (!current_)
        return;
    TCadModel& d = current_->Drawing();
    TCadShape* shape = currentShape_;
    // The target is the explicit current shape, else the last shape when anything is selected,
    // else the root; components go to the parameter grid.
    if (!shape)
        shape = d.AnySelected() ? d.Shapes().back().get() : d.Root();
    if (!shape)
        return;
    // Component editors are not part of the program yet; a grid of the raw fields stands in.
    if (shape->IsHydrological()) {
        EditParameters(shape->Name);
        return;
    }
    GraphicPropertiesDialog dialog(*shape, this);
    if (dialog.exec() == QDialog::Accepted) {
        current_->MarkChanged();
        RecordEdit();
    }
    surface_->update();
    UpdateNavigator();
    UpdateStatus(lastSurfacePoint_);
}

// Edits a component's raw fields in a three-column grid and writes them back through its project
// text. The new text is applied with ApplySnapshot, then recorded as one undo step whose before is
// the text as the grid opened it.
void MainWindow::EditParameters(const std::string& name) {
    // Edits so far are a step of their own, so the grid's change is one step from here.
    RecordEdit();
    const std::optional<std::string> text = current_->Snapshot();
    // A project without snapshots, or a component with no fields, opens no dialog at all.
    const auto fields = text ? ComponentParameters(*text, name) : std::nullopt;
    if (!fields)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(QString::fromUtf8("Parameter - ") + Text(name));
    auto* grid = new QTableWidget(int(fields->size()), 3, &dialog);
    grid->setObjectName(QStringLiteral("parameterGrid"));
    grid->setHorizontalHeaderLabels(
        {QString::fromUtf8("Tabelle"), QString::fromUtf8("Feld"), QString::fromUtf8("Wert")});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < grid->rowCount(); ++row) {
        const ParameterField& f = (*fields)[std::size_t(row)];
        // Table and field columns are read-only; only the value column can be edited.
        for (int col = 0; col < 2; ++col) {
            auto* item = new QTableWidgetItem(Text(col == 0 ? f.table : f.field));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid->setItem(row, col, item);
        }
        grid->setItem(row, 2, new QTableWidgetItem(Text(f.value)));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(grid);
    layout->addWidget(buttons);
    dialog.resize(420, 520);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<ParameterField> edited = *fields;
    for (int row = 0; row < grid->rowCount(); ++row)
        edited[std::size_t(row)].value = grid->item(row, 2)->text().toStdString();
    // Closing with OK but without a change records nothing.
    if (edited == *fields)
        return;
    const std::optional<std::string> changed = WithComponentParameters(*text, name, edited);
    if (!changed || !ApplySnapshot(*changed)) {
        Tell(QString::fromUtf8(messages::kParametersRefused));
        return;
    }
    // ApplySnapshot made the new text the baseline. Putting back the old text lets RecordEdit see
    // the difference and record it as this step.
    if (EditHistory* h = History(current_))
        h->base = *text;
    current_->MarkChanged();
    RecordEdit();
}

SimulationRunDialog* MainWindow::SimulationDialog() {
    // Created once and kept as a child of the window, so it keeps the last run between calls.
    if (!simulation_)
        simulation_ = new SimulationRunDialog(this);
    return simulation_;
}

void MainWindow::SimulationCommand() {
    if (!current_)
        return;
    SimulationRunDialog* dialog = SimulationDialog();
    // The run of another network is forgotten; the same network keeps its last run.
    if (!dialog->Network() || dialog->Network() != current_->Drawing().Root())
        dialog->SetNetwork(current_->Drawing().Root());
    dialog->SetProjectFolder(QFileInfo(Text(current_->FileName())).absolutePath().toStdString());
    dialog->exec();
}

void MainWindow::PrintWindowCommand() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Prints a screenshot of the whole window, scaled to fit the page with its aspect ratio kept.
    const QPixmap picture = grab();
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRect page = painter.viewport();
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), picture);
    painter.end();
}

void MainWindow::InfoCommand() {
    QMessageBox box(this);
    box.setWindowTitle(QString::fromUtf8("Info"));
    box.setIconPixmap(Pictogram(QStringLiteral("NET")).pixmap(64, 64));
    box.setText(QString::fromUtf8("<b>Fenwa Quelmo21</b>"));
    box.setInformativeText(QString::fromUtf8(
        "Schmutzfrachtberechnung und Nachweise für Mischwasser- und Regenwassereinleitungen:\n"
        "Langzeitsimulation, vereinfachte Nachweise nach DWA-A 102-2, DWA-M 102-3 und "
        "ATV-A 128, Immissionsbetrachtung kleiner Gewässer."));
    box.exec();
}

// Writes one '#'-separated text into every IMP shape: user name, street, postcode, city, phone,
// fax and email, then number, name, variant, client and date of the settlement area. The fixed
// filler stands in for those when the root is not a settlement area.
void MainWindow::FillTitleBlocks() {
    if (!current_ || !current_->Drawing().Root())
        return;
    const auto field = [this](const char* name) {
        // With an empty address table every address field is an empty string, but the separators
        // stay, so the field positions do not shift.
        return address_->IsEmpty() ? std::string() : address_->FieldByName(name).AsString();
    };
    std::string project = "#####";
    if (const TElement* e = current_->Drawing().Root()->Element();
        e && e->Kind() == ElementKind::SettlementArea) {
        const auto& area = static_cast<const TNET&>(*e);
        project = area.Nummer + "#" + area.ProjectName + "#" + area.Variante + "#" +
                  area.Auftraggeber + "#" + DateToStr(area.Datum) + "#";
    }
    // The user part comes from the USER environment variable; where that is unset it is empty.
    const std::string user = qEnvironmentVariable("USER").toStdString();
    const std::string val = user + "#" + field("STRASSE") + "#" + field("PLZ") + "#" +
                            field("ORT") + "#" + field("TELEFON") + "#" + field("FAX") + "#" +
                            field("EMAIL") + "#" + project;
    for (const auto& s : current_->Drawing().Shapes())
        if (s->KindCode() == "IMP")
            s->Val = val;
}

// ---- the drawing surface

void MainWindow::SurfacePressed(QMouseEvent* event) {
    if (!current_ || buttonDown_)
        return;
    const QPoint p = event->position().toPoint();
    TCadModel& d = current_->Drawing();
    QAction* tool = tools_->checkedAction();
    const QString code = tool ? tool->data().toString() : QString();
    const bool polylineTool = IsPolylineKind(code);
    // With a polyline tool the click never hits a shape, so clicking on an existing shape still
    // adds a vertex.
    TCadShape* hit = polylineTool ? nullptr : surface_->ShapeAtPoint(p);
    if (hit == d.Root())
        hit = nullptr;
    activeHandle_ = -1;
    // During a polyline the current shape stays the polyline being drawn, which later clicks and
    // mouse moves extend.
    if (!polylineTool)
        currentShape_ = hit;
    if (event->button() == Qt::RightButton) {
        RightPressed(event, hit);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    buttonDown_ = true;
    pressPoint_ = lastSurfacePoint_ = p;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);

    // Single select by modifier: plain selects and may grab a handle, Ctrl links the KUE, Shift
    // toggles the selection, Ctrl+Shift inserts a polyline vertex or links the follower. With no
    // modifier a pending connectMode_ wins over plain selection.
    if (tool == Command("toolSelSin")) {
        bool linked = false;
        if (!hit) {
            d.DeselectAll();
            ShowElementOfSelection();
        } else if (ctrl && !shift) {
            d.LinkKUE(hit, true);
            linked = true;
        } else if (shift && !ctrl) {
            d.ToggleSelect(hit);
            if (!hit->Selected)
                currentShape_ = nullptr;
            ShowElementOfSelection();
        } else if (shift && ctrl) {
            if (auto* poly = dynamic_cast<TCadPOL*>(hit)) {
                InsertPolylineVertex(*poly, p);
            } else {
                d.LinkFollower(hit);
                linked = true;
            }
        } else if (connectMode_ == 0) {
            d.DeselectAll();
            d.Select(hit);
            ShowElementOfSelection();
            if (!hit->IsHydrological() && hit->KindCode() != "DOT")
                activeHandle_ = hit->HandleAt({p.x(), p.y()});
        } else {
            switch (connectMode_) {
            case 1:
                d.LinkFollower(hit);
                break;
            case 2:
                d.LinkKUE(hit, true);
                break;
            case 3:
                d.LinkWater(hit, true);
                break;
            case 4:
                d.LinkBUE(hit, true);
                break;
            default:
                d.LinkRainGauge(hit, true);
                break;
            }
            linked = true;
        }
        connectMode_ = 0;
        if (linked) {
            // The link is its own edit; a move that follows is another.
            buttonDown_ = false;
            // RecordEdit does nothing while the button is down, so buttonDown_ is cleared around
            // this call and the link becomes its own undo step.
            ChangedDrawing(true);
            buttonDown_ = true;
        }
        ShowResults();
        surface_->update();
        UpdateStatus(p);
        return;
    }
    if (polylineTool) {
        // The gesture of a polyline lasts from its first click to its end, not one press.
        buttonDown_ = false;
        // The first click places the polyline with a fixed point, and the push below adds a
        // second, moving one at the same spot; each later click adds one more point, so two clicks
        // give three points.
        if (!polylineActive_) {
            d.DeselectAll();
            polylineActive_ = true;
            auto* poly = dynamic_cast<TCadPOL*>(PlaceComponent(code, p));
            if (poly)
                poly->Points.push_back(
                    {surface_->View().ToWorldX(p.x()), surface_->View().ToWorldY(p.y())});
            else
                polylineActive_ = false;
        }
        if (polylineActive_) {
            if (auto* poly = dynamic_cast<TCadPOL*>(currentShape_))
                poly->Points.push_back(
                    {surface_->View().ToWorldX(p.x()), surface_->View().ToWorldY(p.y())});
        }
        connectMode_ = 0;
        surface_->update();
        UpdateNavigator();
        UpdateStatus(p);
        return;
    }
    // Kinds placed by one click are created at once. The button is released inside the modal name
    // dialog, so no release event will clear buttonDown_.
    if (!code.isEmpty() && !IsDraggedKind(code)) {
        // The name box is modal and swallows the release.
        buttonDown_ = false;
        // A small cross marks the spot while the name dialog is open.
        surface_->SetRubberBand(p - QPoint(4, 4), p + QPoint(4, 4),
                                CadViewWidget::BandShape::Cross);
        PlaceComponent(code, p);
        surface_->SetRubberBand(QRect());
        connectMode_ = 0;
        UpdateNavigator();
        UpdateStatus(p);
        return;
    }
    // Dragged kinds, pan, zoom, crossing and window selection wait for the mouse.
    connectMode_ = 0;
}

// Ctrl links the BUE. Ctrl+Shift links water on an EST or the rain gauge on a REG. Otherwise the
// right click selects the hit or opens a menu, and afterwards any other tool returns to single
// select.
void MainWindow::RightPressed(QMouseEvent* event, TCadShape* hit) {
    TCadModel& d = current_->Drawing();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const QPoint global = event->globalPosition().toPoint();
    bool linked = false;
    if (hit && ctrl && !shift) {
        d.LinkBUE(hit, true);
        linked = true;
    } else if (hit && ctrl && shift) {
        if (hit->KindCode() == "EST") {
            d.LinkWater(hit, true);
            linked = true;
        } else if (hit->KindCode() == "REG") {
            d.LinkRainGauge(hit, true);
            linked = true;
        }
    } else if (hit && !hit->Selected) {
        if (!shift)
            d.DeselectAll();
        d.Select(hit);
        ShowElementOfSelection();
        surface_->update();
        ShowObjectMenu(global);
    } else if (hit && !polylineActive_) {
        ShowObjectMenu(global);
    } else if (!hit && !polylineActive_) {
        ShowSurfaceMenu(global);
    }
    if (linked)
        ChangedDrawing(true);
    if (tools_->checkedAction() != Command("toolSelSin")) {
        const bool wasDrawing = polylineActive_;
        // Ending from here keeps the polyline's last vertex, unlike a tool change, which drops it.
        EndPolyline(false);
        Command("toolSelSin")->setChecked(true);
        ToolChosen(Command("toolSelSin"));
        if (wasDrawing && d.AutoOeffnen)
            OpenEditor();
    }
    surface_->update();
}

void MainWindow::InsertPolylineVertex(TCadPOL& poly, QPoint at) {
    const TCadView& v = surface_->View();
    poly.InsertVertex({v.ToWorldX(at.x()), v.ToWorldY(at.y())});
    // The vertex is recorded at once, since the Ctrl+Shift click takes no drag.
    current_->MarkChanged();
    RecordEdit();
}

// Ends a polyline. With dropMovingVertex the trailing point that was following the mouse is
// removed, then the figure is recorded as an edit.
void MainWindow::EndPolyline(bool dropMovingVertex) {
    if (!polylineActive_)
        return;
    polylineActive_ = false;
    if (auto* poly = dynamic_cast<TCadPOL*>(currentShape_);
        poly && dropMovingVertex && !poly->Points.empty())
        poly->Points.pop_back();
    current_->MarkChanged();
    surface_->update();
    RecordEdit();
}

void MainWindow::SurfaceMoved(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (!current_) {
        lastSurfacePoint_ = p;
        return;
    }
    QAction* tool = tools_->checkedAction();
    const QString code = tool ? tool->data().toString() : QString();
    TCadView& v = surface_->View();
    if (buttonDown_) {
        TCadModel& d = current_->Drawing();
        if (tool == Command("toolSelCrs") || tool == Command("toolSelWin")) {
            surface_->SetRubberBand(QRect(pressPoint_, p).normalized());
            UpdateNavigator();
        } else if (IsDraggedKind(code)) {
            surface_->SetRubberBand(pressPoint_, p, BandOf(code));
            UpdateNavigator();
        } else if (tool == Command("toolPan")) {
            // World y runs upwards while screen y runs down, hence the reversed difference. At
            // zoom 2, dragging 10 pixels right lowers OrgX by 5.
            v.SetOrigin(v.OrgX - (p.x() - lastSurfacePoint_.x()) / v.Zoom,
                        v.OrgY - (lastSurfacePoint_.y() - p.y()) / v.Zoom);
            lastSurfacePoint_ = p;
            UpdateNavigator();
        } else if (tool == Command("toolZoom")) {
            // The factor is the ratio of the previous y to the new y: dragging from y 100 down to
            // 110 gives 0.909 and zooms out; dragging up zooms in. At y 0 the factor stays 1.
            const double factor = p.y() > 0 ? double(lastSurfacePoint_.y()) / double(p.y()) : 1.0;
            if (factor > 0)
                v.SetZoom(v.Zoom * factor);
            lastSurfacePoint_ = p;
            UpdateNavigator();
        } else if (tool == Command("toolSelSin") && currentShape_) {
            TCadShape& s = *currentShape_;
            // A side handle moves one edge: 3 right, 6 Y2, 9 left, 12 Y1. A drag past the opposite
            // edge swaps the pair and switches the handle, so X1 < X2 and Y1 < Y2 keep holding.
            if (activeHandle_ >= 0 && IsBoxKind(s)) {
                const double dx = v.ToWorldX(p.x()) - v.ToWorldX(lastSurfacePoint_.x());
                const double dy = v.ToWorldY(p.y()) - v.ToWorldY(lastSurfacePoint_.y());
                switch (activeHandle_) {
                case 3:
                    s.X2 += dx;
                    break;
                case 6:
                    s.Y2 += dy;
                    break;
                case 9:
                    s.X1 += dx;
                    break;
                case 12:
                    s.Y1 += dy;
                    break;
                default:
                    break;
                }
                lastSurfacePoint_ = p;
                if (s.X1 >= s.X2) {
                    std::swap(s.X1, s.X2);
                    activeHandle_ = activeHandle_ == 9 ? 3 : activeHandle_ == 3 ? 9 : activeHandle_;
                }
                if (s.Y1 >= s.Y2) {
                    std::swap(s.Y1, s.Y2);
                    activeHandle_ = activeHandle_ == 12  ? 6
                                    : activeHandle_ == 6 ? 12
                                                         : activeHandle_;
                }
                current_->MarkChanged();
            } else if (activeHandle_ >= 0) {
                surface_->setCursor(Qt::SizeFDiagCursor);
                const double wx = v.ToWorldX(p.x());
                const double wy = v.ToWorldY(p.y());
                if (auto* poly = dynamic_cast<TCadPOL*>(&s)) {
                    if (std::size_t(activeHandle_) < poly->Points.size())
                        poly->Points[std::size_t(activeHandle_)] = {wx, wy};
                } else if (activeHandle_ == 1) {
                    s.X1 = wx;
                    s.Y1 = wy;
                } else if (activeHandle_ == 2) {
                    s.X2 = wx;
                    s.Y2 = wy;
                }
                lastSurfacePoint_ = p;
                current_->MarkChanged();
            } else {
                // A plain drag moves by the screen delta in pixels; with Shift the whole selection
                // moves with its upstream shapes instead.
                d.Select(&s);
                const int dx = p.x() - lastSurfacePoint_.x();
                const int dy = p.y() - lastSurfacePoint_.y();
                if (event->modifiers() & Qt::ShiftModifier)
                    d.MoveSelectionWithUpstream(dx, dy);
                else
                    s.MoveBy(dx, dy);
                if (dx != 0 || dy != 0)
                    current_->MarkChanged();
                lastSurfacePoint_ = p;
                UpdateNavigator();
            }
            surface_->update();
        }
    } else {
        lastSurfacePoint_ = p;
    }
    // The trailing vertex of a polyline in progress follows the mouse on every move.
    if (polylineActive_) {
        if (auto* poly = dynamic_cast<TCadPOL*>(currentShape_); poly && !poly->Points.empty()) {
            poly->Points.back() = {v.ToWorldX(p.x()), v.ToWorldY(p.y())};
            surface_->update();
        }
    }
    UpdateCursor(p);
    UpdateStatus(p);
}

void MainWindow::UpdateCursor(QPoint p) {
    // Cursors are not changed during a handle drag or a polyline.
    if (!current_ || activeHandle_ >= 0 || polylineActive_)
        return;
    QAction* tool = tools_->checkedAction();
    if (tool != Command("toolSelSin") && tool != Command("toolSelWin"))
        return;
    if (const TCadShape* s = currentShape_; s && s->Selected) {
        const int handle = s->HandleAt({p.x(), p.y()});
        const std::string& kind = s->KindCode();
        // Over a handle, lines and polylines get the diagonal cursor; box shapes other than IMP
        // get a horizontal or vertical one by side.
        if (handle >= 0 && (IsLineKind(kind) || kind == "POL" || kind == "POG")) {
            surface_->setCursor(Qt::SizeFDiagCursor);
            return;
        }
        if (handle >= 0 && IsBoxKind(*s) && kind != "IMP") {
            surface_->setCursor(handle == 3 || handle == 9 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
            return;
        }
    }
    const TCadShape* over = surface_->ShapeAtPoint(p);
    if (over && over != current_->Drawing().Root())
        surface_->setCursor(Qt::SizeAllCursor);
    else
        surface_->unsetCursor();
}

void MainWindow::SurfaceReleased(QMouseEvent* event) {
    activeHandle_ = -1;
    const QPoint release = event->position().toPoint();
    if (event->button() == Qt::RightButton && polylineActive_) {
        EndPolyline(false);
        Command("toolSelSin")->setChecked(true);
        ToolChosen(Command("toolSelSin"));
        return;
    }
    if (event->button() != Qt::LeftButton || !buttonDown_)
        return;
    // Cleared before any RecordEdit here, since RecordEdit ignores calls while the button is down;
    // the moves made during the drag become one step now.
    buttonDown_ = false;
    surface_->SetRubberBand(QRect());
    if (!current_)
        return;
    const QRect band = QRect(pressPoint_, release).normalized();
    QAction* tool = tools_->checkedAction();
    const QString code = tool ? tool->data().toString() : QString();
    const bool crossing = tool == Command("toolSelCrs");
    if (crossing || tool == Command("toolSelWin")) {
        TCadModel& d = current_->Drawing();
        if (!(event->modifiers() & Qt::ShiftModifier))
            d.DeselectAll();
        const TRect r{band.left(), band.top(), band.right(), band.bottom()};
        if (crossing)
            d.SelectCrossing(r);
        else
            d.SelectWindow(r);
        // A band selection makes the last shape current and returns to single select.
        currentShape_ = d.AnySelected() ? d.Shapes().back().get() : nullptr;
        Command("toolSelSin")->setChecked(true);
        ToolChosen(Command("toolSelSin"));
        ShowElementOfSelection();
        ShowResults();
        surface_->update();
    } else if (IsDraggedKind(code)) {
        FinishPlacingByDrag(code, release);
    } else {
        // The end of a drag of shapes, handles or trees.
        RecordEdit();
    }
    UpdateNavigator();
    UpdateStatus(release);
}

// Creates a dragged shape from the press and release points. Boxes are widened to at least 20
// pixels each way; lines keep their exact endpoints.
void MainWindow::FinishPlacingByDrag(const QString& code, QPoint release) {
    int left = std::min(pressPoint_.x(), release.x());
    int right = std::max(pressPoint_.x(), release.x());
    int top = std::min(pressPoint_.y(), release.y());
    int bottom = std::max(pressPoint_.y(), release.y());
    const bool line = IsLineKind(code.toStdString());
    if (!line) {
        right = std::max(right, left + kMinimumDragPixels);
        bottom = std::max(bottom, top + kMinimumDragPixels);
    }
    TCadShape* shape = nullptr;
    {
        // Recording is held back while the shape is placed, so placing and sizing end up as one
        // undo step.
        ++holdRecording_;
        shape = PlaceComponent(code, QPoint(left, bottom));
        --holdRecording_;
    }
    if (shape) {
        const TCadView& v = surface_->View();
        if (line) {
            shape->X1 = v.ToWorldX(pressPoint_.x());
            shape->Y1 = v.ToWorldY(pressPoint_.y());
            shape->X2 = v.ToWorldX(release.x());
            shape->Y2 = v.ToWorldY(release.y());
        } else {
            // Screen y runs down, so the band's top edge gives the world's upper Y2, while the
            // placement point was the bottom-left corner.
            shape->X2 = v.ToWorldX(right);
            shape->Y2 = v.ToWorldY(top);
        }
        current_->MarkChanged();
        RecordEdit();
        if (current_->Drawing().AutoOeffnen)
            OpenEditor();
    }
    surface_->update();
}

void MainWindow::SurfaceDoubleClicked(QMouseEvent*) {
    if (tools_->checkedAction() == Command("toolSelSin"))
        OpenEditor();
}

bool MainWindow::SurfaceKey(QKeyEvent* event) {
    // Escape always ends the gesture; other keys are ignored while a drag or polyline is in
    // progress.
    if (event->key() == Qt::Key_Escape) {
        CancelGesture();
        return true;
    }
    if (buttonDown_ || polylineActive_)
        return false;
    return ElementListKey(event);
}

void MainWindow::CancelGesture() {
    if (!current_)
        return;
    const bool wasDrawing = buttonDown_ || polylineActive_;
    buttonDown_ = false;
    polylineActive_ = false;
    activeHandle_ = -1;
    connectMode_ = 0;
    surface_->SetRubberBand(QRect());
    if (wasDrawing) {
        // What the gesture did so far is put back.
        EditHistory* h = History(current_);
        // Edits made by the gesture were not recorded, so their change count differs from the
        // baseline; restoring the baseline text undoes them.
        if (h && current_->ChangeCount() != h->countAtBase) {
            ApplySnapshot(h->base);
            FollowCleanState();
        }
    }
    if (tools_->checkedAction() != Command("toolSelSin")) {
        Command("toolSelSin")->setChecked(true);
        ToolChosen(Command("toolSelSin"));
    }
    surface_->update();
    UpdateStatus(lastSurfacePoint_);
}

// Asks for a name until one is accepted, creates the component at the point, snaps it to the grid
// if the drawing asks for that, selects it, and records it as an edit. It returns null on cancel
// or when creation fails.
TCadShape* MainWindow::PlaceComponent(const QString& code, QPoint at) {
    if (!current_)
        return nullptr;
    TCadModel& d = current_->Drawing();
    d.DeselectAll();
    QString name = Text(current_->ProposeName(code.toStdString()));
    // Polylines take their proposed name; the drawing would be interrupted by a question.
    while (!IsPolylineKind(code)) {
        const std::optional<QString> entered = prompts_->Input(
            this, QString::fromUtf8("Element-Bezeichnung"), QString::fromUtf8("Name ?"), name);
        if (!entered) {
            Command("toolSelSin")->setChecked(true);
            ToolChosen(Command("toolSelSin"));
            return nullptr;
        }
        name = entered->trimmed();
        if (const std::optional<std::string> refusal =
                current_->CheckComponentName(name.toStdString())) {
            Tell(Text(*refusal));
            continue;
        }
        break;
    }
    const TCadView& v = surface_->View();
    int sx = at.x(), sy = at.y();
    // A point is placed 6 zoomed pixels left of and below the click.
    if (code == QLatin1String("DOT")) {
        sx -= int(std::lround(6 * v.Zoom));
        sy += int(std::lround(6 * v.Zoom));
    }
    TCadShape* shape = current_->CreateComponent(code.toStdString(), name.toStdString(),
                                                 v.ToWorldX(sx), v.ToWorldY(sy));
    if (!shape)
        return nullptr;
    shape->Font = defaultFont_;
    // X1 and Y1 snap to the nearest multiple of GridMinor, rounding half to even, and the size is
    // kept. With a spacing of 10, X1 25 becomes 20 and X1 35 becomes 40.
    if (d.AmRaster && v.GridMinor > 0) {
        const double w = shape->X2 - shape->X1;
        const double h = shape->Y2 - shape->Y1;
        shape->X1 = v.GridMinor * double(RoundHalfEven(shape->X1 / v.GridMinor));
        shape->Y1 = v.GridMinor * double(RoundHalfEven(shape->Y1 / v.GridMinor));
        shape->X2 = shape->X1 + w;
        shape->Y2 = shape->Y1 + h;
    }
    if (code == QLatin1String("TEX"))
        shape->Val = name.toStdString();
    if (code == QLatin1String("IMP"))
        FillTitleBlocks();
    d.Select(shape);
    currentShape_ = shape;
    if (!IsPolylineKind(code)) {
        Command("toolSelSin")->setChecked(true);
        ToolChosen(Command("toolSelSin"));
    }
    FillElementList();
    ChangedDrawing(true);
    // Polylines and dragged kinds open their editor only when they are finished, not here.
    if (d.AutoOeffnen && !IsPolylineKind(code) && !IsDraggedKind(code))
        OpenEditor();
    return shape;
}

// ---- undo

// One edit: the project text before and after it.
class SnapshotEdit : public QUndoCommand {
public:
    // Holds the whole project text before and after one edit; apply restores either text.
    SnapshotEdit(std::string before, std::string after,
                 std::function<void(const std::string&)> apply)
        : before_(std::move(before)), after_(std::move(after)), apply_(std::move(apply)) {}
    // Undo restores the whole text from before the edit.
    void undo() override { apply_(before_); }
    // The stack's clean index moves only after undo() and redo() return; the window sets the
    // change counter from it then.
    void redo() override {
        // Pushing runs redo once; the edit is already in the model then.
        if (pushed_)
            apply_(after_);
        // Any later redo, after an undo, restores the text after the edit.
        pushed_ = true;
    }

private:
    std::string before_, after_;
    std::function<void(const std::string&)> apply_;
    bool pushed_ = false;
};

// Returns the project's undo history, creating it on first use with the current text as the
// baseline. It returns null for a null project or one that cannot make a snapshot, which turns
// recording off.
MainWindow::EditHistory* MainWindow::History(const Project* project) {
    if (!project)
        return nullptr;
    auto it = histories_.find(project);
    if (it == histories_.end()) {
        auto h = std::make_unique<EditHistory>();
        // Project does not offer a const snapshot; the window owns the project anyway.
        const std::optional<std::string> text = const_cast<Project*>(project)->Snapshot();
        if (!text)
            return nullptr;
        h->base = *text;
        h->countAtBase = project->ChangeCount();
        // The history's clean state is reset whenever the project starts out with changes.
        if (project->ChangeCount() != 0)
            h->stack.resetClean(); // an unsaved project has no clean state to return to
        // The undo and redo commands follow the stack as it changes.
        connect(&h->stack, &QUndoStack::canUndoChanged, this, [this] { UpdateEditEnabling(); });
        connect(&h->stack, &QUndoStack::canRedoChanged, this, [this] { UpdateEditEnabling(); });
        it = histories_.emplace(project, std::move(h)).first;
    }
    return it->second.get();
}

QUndoStack* MainWindow::UndoStack() const {
    auto it = histories_.find(current_);
    return it == histories_.end() ? nullptr : &it->second->stack;
}

void MainWindow::ForgetHistory(const Project* project) {
    if (auto it = histories_.find(project); it != histories_.end()) {
        it->second->stack.disconnect(this);
        histories_.erase(it);
    }
}

// Records an undo step when the project changed since the baseline and its text differs. Calls
// during a gesture or with recording held back are dropped.
void MainWindow::RecordEdit() {
    if (!current_ || holdRecording_ > 0 || buttonDown_ || polylineActive_)
        return;
    EditHistory* h = History(current_);
    // Counting every change lets a pure selection, which alters the text but not the count, pass
    // without a step.
    if (!h || current_->ChangeCount() == h->countAtBase)
        return;
    std::optional<std::string> after = current_->Snapshot();
    if (!after || *after == h->base)
        return;
    std::string before = std::exchange(h->base, *after);
    h->countAtBase = current_->ChangeCount();
    const Project* project = current_;
    // The step applies only while its project is current; the stacks are per project, so that is
    // the case whenever it runs.
    h->stack.push(new SnapshotEdit(std::move(before), std::move(*after),
                                   [this, project](const std::string& text) {
                                       if (project == current_)
                                           ApplySnapshot(text);
                                   }));
}

bool MainWindow::ApplySnapshot(const std::string& snapshot) {
    current_->Drawing().Settings().CopySettingsFrom(surface_->View());
    if (simulation_)
        simulation_->SetNetwork(nullptr);
    // The surface lets go of the drawing before Restore rebuilds the shapes, and takes it back on
    // failure.
    surface_->SetModel(nullptr);
    currentShape_ = nullptr;
    if (!current_->Restore(snapshot)) {
        surface_->SetModel(&current_->Drawing());
        return false;
    }
    EditHistory* h = History(current_);
    // The restored text becomes the baseline, so the next RecordEdit compares against it.
    h->base = snapshot;
    TCadModel& d = current_->Drawing();
    d.OnMessage = [this](const std::string& text) { Tell(Text(text)); };
    // The snapshot's own selection comes back with it, so the text is exactly the recorded one.
    surface_->SetModel(&d);
    currentShape_ = d.AnySelected() ? d.Shapes().back().get() : nullptr;
    FillElementList();
    ShowElementOfSelection();
    ShowResults();
    surface_->update();
    UpdateNavigator();
    UpdateStatus(lastSurfacePoint_);
    return true;
}

void MainWindow::UndoCommand() {
    StepHistory(true);
}

void MainWindow::RedoCommand() {
    StepHistory(false);
}

void MainWindow::StepHistory(bool back) {
    // A restore replaces the shapes a gesture holds, so the gesture ends first, either way.
    if (buttonDown_ || polylineActive_)
        CancelGesture();
    // Without a stack, or with nothing to step, nothing happens.
    QUndoStack* stack = UndoStack();
    if (!stack || !(back ? stack->canUndo() : stack->canRedo()))
        return;
    if (back)
        stack->undo();
    else
        stack->redo();
    FollowCleanState();
}

// At the clean point the project counts as saved again. Anywhere else a count of zero is raised,
// so undoing past a save still marks the project changed. The baseline count then follows.
void MainWindow::FollowCleanState() {
    QUndoStack* stack = UndoStack();
    if (!stack || !current_)
        return;
    if (stack->isClean())
        current_->MarkSaved();
    else if (current_->ChangeCount() == 0)
        current_->MarkChanged();
    History(current_)->countAtBase = current_->ChangeCount();
    UpdateStatus(lastSurfacePoint_);
}

} // namespace quelmo
