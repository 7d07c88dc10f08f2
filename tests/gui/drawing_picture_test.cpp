/*
 * Tests writing a drawing as a picture file: PNG size, frame, background and fill, SVG and PDF
 * output, errors returned as text, and choosing the format from the file extension.
 * RenderDrawingPicture returns an empty string on success and a message otherwise. A
 * QTEST_APPLESS_MAIN runner checks that no Qt application has to exist beforehand.
 */
#include "schematic/component_drawing.h"
#include "schematic/painter/drawing_picture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace quelmo;

// Pictures are written without a window and without a Qt application made beforehand, as the
// command-line runner does.
class DrawingPictureTest : public QObject {
    Q_OBJECT

    // An overflow tank of 200 × 100 world units at (100, 200), so the picture at zoom 1 is
    // 300 × 200 pixels with the tank 50 pixels in from every side.
    static void BuildTank(ComponentDrawing& d) {
        d.Name = "Probe";
        d.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
        TCadShape* tank = d.CreateShape("RUB", "Becken", 100, 200);
        tank->X2 = 300;
        tank->Y2 = 300;
        // Zoom 1 without a grid makes the picture's pixels predictable: one world unit is one
        // pixel.
        d.View().Zoom = 1;
        d.View().ShowGrid = false;
    }

    // Returns the first n bytes, or nothing if the file cannot be opened, so a missing file fails
    // the content check instead of the test crashing.
    static QByteArray Head(const QString& path, int n) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
    }

private slots:
    void pngHasTheExportSizeAFrameAndTheFilledShape() {
        QTemporaryDir dir;
        const QString path = dir.filePath("probe.png");
        ComponentDrawing d;
        BuildTank(d);
        QCOMPARE(
            QString::fromStdString(RenderDrawingPicture(d, path.toStdString(), PictureFormat::Png)),
            QString());
        const QImage image(path);
        QCOMPARE(image.size(), QSize(300, 200));
        // The opposite corners are black, which shows a frame around the whole picture.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(image.pixelColor(299, 199), QColor(Qt::black));
        // (150, 10) lies above the tank, which starts 50 pixels down, so it shows the white
        // background.
        QCOMPARE(image.pixelColor(150, 10), QColor(Qt::white));
        // Inside the tank, right of its first end box and below the flow arrow: yellow.
        QCOMPARE(image.pixelColor(120, 140), QColor(Qt::yellow));
    }

    void svgAndPdfAreWritten() {
        QTemporaryDir dir;
        ComponentDrawing d;
        BuildTank(d);
        const QString svg = dir.filePath("probe.svg");
        const QString pdf = dir.filePath("probe.pdf");
        QCOMPARE(
            QString::fromStdString(RenderDrawingPicture(d, svg.toStdString(), PictureFormat::Svg)),
            QString());
        QCOMPARE(
            QString::fromStdString(RenderDrawingPicture(d, pdf.toStdString(), PictureFormat::Pdf)),
            QString());
        QVERIFY(Head(svg, 200).contains("<svg"));
        QCOMPARE(Head(pdf, 4), QByteArray("%PDF"));
    }

    void failuresAreReportedNotHidden() {
        ComponentDrawing d;
        BuildTank(d);
        // The returned message must name the path it could not write.
        const std::string error =
            RenderDrawingPicture(d, "/nonexistent-folder/probe.png", PictureFormat::Png);
        QVERIFY(error.find("/nonexistent-folder/probe.png") != std::string::npos);
        PictureOptions huge;
        // At zoom 1000 the picture would be about 300000 × 200000 pixels, and an error must come
        // back instead of a file.
        huge.Zoom = 1000;
        QVERIFY(!RenderDrawingPicture(d, "unused.png", PictureFormat::Png, huge).empty());
    }

    void formatsAreKnownByTheirExtension() {
        // The extension is matched without regard to case, even after a folder in the path.
        QCOMPARE(PictureFormatOf("a/b.PNG"), std::optional(PictureFormat::Png));
        QCOMPARE(PictureFormatOf("b.svg"), std::optional(PictureFormat::Svg));
        QCOMPARE(PictureFormatOf("b.Pdf"), std::optional(PictureFormat::Pdf));
        QVERIFY(!PictureFormatOf("b.emf"));
        // "png" has no dot, so it names no format.
        QVERIFY(!PictureFormatOf("png"));
    }
};

QTEST_APPLESS_MAIN(DrawingPictureTest)
#include "drawing_picture_test.moc"
