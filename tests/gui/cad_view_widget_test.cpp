/*
 * Qt tests of the drawing surface on its own. They cover fitting the view to the drawing, the
 * start view of an empty drawing, the pixel tolerance when hitting a shape, painting through a
 * buffer at the screen's pixel ratio, and the pictograms at a requested ratio. OneBox sets up one
 * rectangle under a hidden root, and several tests show and expose it before checking screen
 * positions.
 */
#include "schematic/drawing.h"
#include "schematic/shape_kinds.h"
#include "schematic/ui/cad_view_widget.h"
#include "schematic/ui/pictograms.h"

#include <QtTest>

using namespace quelmo;

// The drawing surface on its own; with QT_SCALE_FACTOR=2 the same cases run on a dense screen.
class CadViewWidgetTest : public QObject {
    Q_OBJECT

    // One 50 × 50 rectangle at (100, 200) on a 500 × 300 surface.
    struct OneBox {
        TCadModel drawing{&StandardShapeKinds()};
        CadViewWidget surface;
        TCadShape* box;
        OneBox() {
            // The root is hidden; the empty-drawing test shows that a hidden root alone leaves
            // nothing to fit.
            TCadShape* root = drawing.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
            root->Visible = false;
            box = drawing.CreateShape("REC", "R", 100, 200);
            box->X2 = 150;
            box->Y2 = 250;
            surface.resize(500, 300);
            surface.SetModel(&drawing);
            surface.show();
        }
    };

private slots:
    void zoomAllFitsAndCentresTheDrawing() {
        OneBox f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.surface));
        f.surface.ZoomAll();
        const TCadView& v = f.surface.View();
        // The 50-unit box fills 90 % of the 300-pixel short side: 0.9·300/50 = 5.4. Its centre
        // (125, 225) lands in the surface centre (250, 150).
        QCOMPARE(v.Zoom, 0.9 * 300 / 50);
        QCOMPARE(v.ToScreenX(125), 250);
        QCOMPARE(v.ToScreenY(225), 150);
        // Nothing selected: the zoom to the selection leaves the view alone.
        QVERIFY(!f.surface.ZoomSelected());
        QCOMPARE(v.Zoom, 0.9 * 300 / 50);
    }

    void anEmptyDrawingZoomsBackToTheStartView() {
        TCadModel drawing(&StandardShapeKinds());
        drawing.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0)->Visible = false;
        CadViewWidget surface;
        surface.resize(400, 200);
        surface.SetModel(&drawing);
        surface.View().Zoom = 3;
        surface.ZoomAll();
        // With nothing to fit, the view returns to zoom 0.9 with its origin at (−10, −10).
        QCOMPARE(surface.View().Zoom, 0.9);
        QCOMPARE(surface.View().OrgX, -10.0);
        QCOMPARE(surface.View().OrgY, -10.0);
    }

    void shapesAreFoundWithinTwoPixels() {
        OneBox f;
        f.surface.View().OrgX = 0;
        f.surface.View().OrgY = 0;
        f.surface.View().Zoom = 1;
        const TCadView& v = f.surface.View();
        // At zoom 1 with the origin at 0, the box's left edge is at x 100; one pixel outside still
        // hits it, four pixels outside finds nothing.
        QCOMPARE(f.surface.ShapeAtPoint(QPoint(v.ToScreenX(100) - 1, v.ToScreenY(225))), f.box);
        QCOMPARE(f.surface.ShapeAtPoint(QPoint(v.ToScreenX(100) - 4, v.ToScreenY(225))), nullptr);
    }

    void paintsThroughABufferAtTheScreensPixelRatio() {
        OneBox f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.surface));
        f.surface.View().OrgX = -20;
        f.surface.View().OrgY = -20;
        f.surface.View().Zoom = 1;
        const QImage image = f.surface.grab().toImage();
        const qreal ratio = f.surface.devicePixelRatioF();
        // The grab, the buffer and its ratio all scale with the screen, so at QT_SCALE_FACTOR=2
        // the image is 1000 × 600.
        QCOMPARE(image.size(), QSize(500, 300) * ratio);
        QCOMPARE(f.surface.Buffer().devicePixelRatio(), ratio);
        QCOMPARE(f.surface.Buffer().size(), QSize(500, 300) * ratio);
        // The origin marker's x axis, five pixels right of the origin, is red.
        const TCadView& v = f.surface.View();
        const QPoint axis = QPoint(v.ToScreenX(0) + 5, v.ToScreenY(0)) * ratio;
        QCOMPARE(image.pixelColor(axis), QColor(Qt::red));
        f.surface.View().ShowGrid = false;
        const QImage without = f.surface.grab().toImage();
        // With the grid off the same pixel is white, so the origin marker is painted only together
        // with the grid.
        QCOMPARE(without.pixelColor(axis), QColor(Qt::white));
    }

    void pictogramsArePaintedAtTheAskedPixelRatio() {
        for (const char* name : {"KEM", "RUB", "VSC", "LIN", "SelSin", "Save", "NET"}) {
            const QIcon icon = Pictogram(QString::fromUtf8(name));
            QVERIFY2(!icon.isNull(), name);
            // 24 logical pixels at ratio 2 must give a 48 × 48 pixmap.
            const QPixmap p = icon.pixmap(QSize(24, 24), 2.0);
            QCOMPARE(p.size(), QSize(48, 48));
            QCOMPARE(p.devicePixelRatio(), 2.0);
            // Something is drawn, and not only in one colour.
            const QImage image = p.toImage();
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y));
            // More than two colours rules out an empty pixmap and a plain one-colour shape on a
            // background.
            QVERIFY2(colours.size() > 2, name);
        }
        // An unknown name gives a null icon instead of a placeholder.
        QVERIFY(Pictogram(QStringLiteral("XYZ")).isNull());
    }
};

QTEST_MAIN(CadViewWidgetTest)
#include "cad_view_widget_test.moc"
