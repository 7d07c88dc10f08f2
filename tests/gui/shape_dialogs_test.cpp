/*
 * Exercises the shape and project dialogs on their own, without a main window: each slot builds a
 * dialog on a small drawing, table or name list, drives its widgets or accessors, and checks what
 * accept or reject leaves behind. The dialogs expose their inner widgets (pages, fields, combo
 * boxes, result list), so the tests can set values as a user would. Expected texts are the
 * dialogs' German captions and numbers with a decimal comma.
 */
#include "schematic/component_drawing.h"
#include "schematic/shape.h"
#include "schematic/ui/address_dialog.h"
#include "schematic/ui/align_dialog.h"
#include "schematic/ui/graphic_properties_dialog.h"
#include "schematic/ui/load_messages_dialog.h"
#include "schematic/ui/search_dialog.h"
#include "store/data_table.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace quelmo;

class ShapeDialogsTest : public QObject {
    Q_OBJECT

    // A rectangle and a combined catchment below the root.
    struct RectangleAndCatchment {
        ComponentDrawing drawing;
        TCadShape* rect;
        TCadShape* kem;
        // The network root is created first, so the rectangle and the catchment sit below it; its
        // returned pointer is not kept.
        RectangleAndCatchment() {
            drawing.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
            rect = drawing.CreateShape("REC", "R", 10, 20);
            kem = drawing.CreateShape("KEM", "KEM.1", 100, 20);
        }
    };

    // Collects tab captions in page order, so a comparison also checks the order of the pages.
    static QStringList PageTitles(const QTabWidget* pages) {
        QStringList titles;
        for (int i = 0; i < pages->count(); ++i)
            titles << pages->tabText(i);
        return titles;
    }

private slots:
    void oneRectangleKeepsCoordinatesThatAreNoNumbers() {
        RectangleAndCatchment d;
        GraphicPropertiesDialog dialog(*d.rect);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Grafikeigenschaften Komponente R"));
        QCOMPARE(PageTitles(dialog.Pages()),
                 QStringList({"Koordinaten", "Linien und Flächen", "Text"}));
        QCOMPARE(dialog.Pages()->currentIndex(), 0);
        // X1 is shown with a decimal comma and six places.
        QCOMPARE(dialog.CoordinateField(0)->text(), QStringLiteral("10,000000"));
        // Text that is no number leaves X1 at 10, while the valid 12,5 in the second field becomes
        // Y1 = 12.5.
        dialog.CoordinateField(0)->setText(QStringLiteral("abc"));
        dialog.CoordinateField(1)->setText(QStringLiteral("12,5"));
        dialog.accept();
        QCOMPARE(d.rect->X1, 10.0);
        QCOMPARE(d.rect->Y1, 12.5);
    }

    void aSelectionTakesTheFontEverywhereAndColoursOnlyOnGraphics() {
        RectangleAndCatchment d;
        d.drawing.Select(d.rect);
        d.drawing.Select(d.kem);
        const TBrush kemBrush = d.kem->Brush;
        GraphicPropertiesDialog dialog(d.drawing);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Grafikeigenschaften markierte Komponenten"));
        QVERIFY(!PageTitles(dialog.Pages()).contains(QStringLiteral("Koordinaten")));
        TFont big;
        big.SetSize(16);
        dialog.ChooseFont(big);
        const int lime = dialog.FillColor()->findText(QStringLiteral("Hellgrün"));
        dialog.FillColor()->setCurrentIndex(lime);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is raised by hand for the dialog to take the colour.
        emit dialog.FillColor()->activated(lime);
        dialog.Pattern()->button(6)->click(); // "Gitter rechtwinklig"
        dialog.accept();
        QCOMPARE(d.rect->Font, big);
        QCOMPARE(d.kem->Font, big);
        QCOMPARE(d.rect->Brush, (TBrush{clLime, TBrushStyle::Cross}));
        // The fill colour and pattern reach only the rectangle; the catchment keeps the brush
        // saved before the dialog opened.
        QCOMPARE(d.kem->Brush, kemBrush);
    }

    void searchFindsPartsOfNamesAsTheBoxesSay() {
        const QStringList names = {"Altstadt", "KEM.1", "kem-Nord", "RÜB.1"};
        const struct {
            const char* text;
            bool caseSensitive, wordStart;
            QStringList found;
        } cases[] = {
            {"kem", false, false, {"KEM.1", "kem-Nord"}},
            {"kem", true, false, {"kem-Nord"}},
            {"KEM", true, false, {"KEM.1"}},
            {"stadt", false, false, {"Altstadt"}},
            {"stadt", false, true, {}},
            {"alt", false, true, {"Altstadt"}},
            {"alt", true, true, {}},
        };
        // Case-insensitive search matches anywhere in a name; with word start set, a name must
        // begin with the text, so "stadt" finds nothing and "alt" finds Altstadt only when case is
        // ignored.
        for (const auto& c : cases)
            QCOMPARE(SearchDialog::Matches(names, QString::fromUtf8(c.text), c.caseSensitive,
                                           c.wordStart),
                     c.found);

        SearchDialog dialog({"Altstadt", "KEM.1"});
        QTest::keyClicks(dialog.SearchField(), QStringLiteral("kem"));
        // Typing filters as it goes: "kem" matches KEM.1 only, and switching on case sensitivity
        // drops it, since that name is upper case.
        QCOMPARE(dialog.ResultList()->count(), 1);
        dialog.CaseBox()->click();
        QCOMPARE(dialog.ResultList()->count(), 0);
        // Switched back off, so KEM.1 is listed again and becomes the accepted result.
        dialog.CaseBox()->click();
        dialog.accept();
        QCOMPARE(dialog.Result(), std::optional(QStringLiteral("KEM.1")));
        SearchDialog cancelled({"Altstadt"});
        cancelled.reject();
        // A rejected dialog reports no result at all.
        QVERIFY(!cancelled.Result());
    }

    void loadMessagesAreShownOneALine() {
        LoadMessagesDialog dialog({"\tKEM.1:: gelöscht (kein Detail-Datensatz)", "\tRÜB.1: neu"});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Fehlermeldung"));
        // The messages are joined with newlines, tabs kept, and without a trailing newline.
        QCOMPARE(dialog.Messages(),
                 QString::fromUtf8("\tKEM.1:: gelöscht (kein Detail-Datensatz)\n\tRÜB.1: neu"));
        QStringList buttons;
        for (const QPushButton* b : dialog.findChildren<QPushButton*>())
            buttons << b->text();
        // Sorted so the check does not depend on the order findChildren returns.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Drucken", "Schließen"}));
    }

    void addressOkPostsTheRecordAndAbbruchLeavesIt() {
        TDataTable table("CDSAdresse");
        for (const char* f : AddressDialog::kFields)
            table.Schema().AddString(f, 60);
        // The schema is filled from kFields, one 60-character string field each, before the data
        // set is created.
        table.CreateDataSet();
        {
            // Each dialog lives in its own block, so it is destroyed before the table is
            // inspected.
            AddressDialog dialog(table);
            // Edit(0) and Edit(2) write the STRASSE and ORT fields, as the checks below show.
            dialog.Edit(0)->setText(QString::fromUtf8("Hauptstraße 1"));
            dialog.Edit(2)->setText(QString::fromUtf8("Görlitz"));
            dialog.accept();
        }
        QCOMPARE(table.RecordCount(), 1);
        QCOMPARE(table.FieldByName("STRASSE").AsString(), std::string("Hauptstraße 1"));
        QCOMPARE(table.FieldByName("ORT").AsString(), std::string("Görlitz"));
        {
            AddressDialog dialog(table);
            QCOMPARE(dialog.Edit(2)->text(), QString::fromUtf8("Görlitz"));
            dialog.Edit(2)->setText(QStringLiteral("Zittau"));
            dialog.reject();
        }
        // Rejecting discards the edit to Zittau and adds no record.
        QCOMPARE(table.FieldByName("ORT").AsString(), std::string("Görlitz"));
        QCOMPARE(table.RecordCount(), 1);
    }

    void alignmentStartsOnNoneAndReturnsTheChoices() {
        AlignDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("markierte Elemente Ausrichten"));
        QCOMPARE(dialog.Vertical(), TAlignY::None);
        QCOMPARE(dialog.Horizontal(), TAlignX::None);
        dialog.Choose(TAlignY::Grid, TAlignX::Right);
        QCOMPARE(dialog.Vertical(), TAlignY::Grid);
        QCOMPARE(dialog.Horizontal(), TAlignX::Right);
    }
};

// QTEST_MAIN supplies main; the moc output is included because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(ShapeDialogsTest)
#include "shape_dialogs_test.moc"
