/*
 * Renders a drawing to a PNG, SVG or PDF file without a window. RenderDrawingPicture first makes
 * sure a Qt GUI application exists. It then builds a separate view that carries the shown view's
 * settings, selection pen, colour and font, plus an optional zoom, and asks it for the export
 * frame. Frames outside 1 to kMaxPictureSide pixels per side are refused. One painting lambda
 * drives the view's PaintExport through a QPainterCanvas on the paint device the chosen format
 * needs, and PictureFormatOf picks that format from the file extension.
 */
#include "schematic/painter/drawing_picture.h"

#include "schematic/drawing.h"
#include "schematic/painter/painter_canvas.h"
#include "schematic/view.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>

namespace quelmo {

namespace {

// Upper limit for each side of the export frame; a frame of 20001 × 10 pixels is refused before
// any device is created.
constexpr int kMaxPictureSide = 20000; // pixels

// Fonts need a Qt GUI application; a command-line program gets one that lives until it ends.
bool EnsureGuiApplication() {
    // An existing application is used as it is; only a QGuiApplication or a subclass counts, so a
    // plain QCoreApplication makes this return false rather than starting a second application.
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    // With no platform chosen and no display in the environment, the offscreen platform is
    // selected so a run without a display can still create the application.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The argument count and vector are static because QGuiApplication keeps references to them
    // for its whole life.
    static int argc = 1;
    static char name[] = "quelmo";
    static char* argv[] = {name, nullptr};
    // Created on the first call and never deleted; later calls return through the instance check
    // above.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

// One message for all three formats when opening, painting or saving fails.
std::string CannotWrite(const std::string& path) {
    return "Die Datei " + path + " kann nicht geschrieben werden.";
}

} // namespace

// Takes the text after the last dot and lower-cases it byte by byte before matching, so "plan.SVG"
// gives Svg while "plan" and "plan.jpg" give no format.
std::optional<PictureFormat> PictureFormatOf(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "png")
        return PictureFormat::Png;
    if (ext == "svg")
        return PictureFormat::Svg;
    if (ext == "pdf")
        return PictureFormat::Pdf;
    return std::nullopt;
}

std::string RenderDrawingPicture(TCadModel& model, const std::string& path, PictureFormat format,
                                 const PictureOptions& options) {
    if (!EnsureGuiApplication())
        return "Bilder brauchen eine Qt-Anwendung mit grafischer Oberfläche.";
    // A fresh view rather than the model's own, so the zoom override below leaves the shown view
    // untouched.
    TCadView view;
    const TCadView& shown = model.View();
    view.CopySettingsFrom(shown);
    view.SelPen = shown.SelPen;
    view.Color = shown.Color;
    view.Font = shown.Font;
    // Zero or a negative zoom keeps the zoom copied from the shown view.
    if (options.Zoom > 0)
        view.Zoom = options.Zoom;
    // The frame depends on the zoom, so it is computed only after the override.
    const TExportFrame frame = view.ExportFrame(model, options.SelectedOnly);
    if (frame.Width < 1 || frame.Height < 1 || frame.Width > kMaxPictureSide ||
        frame.Height > kMaxPictureSide)
        return "Das Bild wäre " + std::to_string(frame.Width) + " × " +
               std::to_string(frame.Height) + " Pixel groß; erlaubt sind 1 bis " +
               std::to_string(kMaxPictureSide) + " je Seite.";
    const QString file = QString::fromStdString(path);

    // Shared by all formats; returns false when the device cannot be opened or the painter fails
    // to finish. View, model and frame are captured by reference.
    const auto paint = [&](QPaintDevice& device) {
        QPainter painter;
        if (!painter.begin(&device))
            return false;
        QPainterCanvas canvas(painter);
        view.PaintExport(canvas, model, frame);
        return painter.end();
    };

    switch (format) {
    case PictureFormat::Png: {
        QImage image(frame.Width, frame.Height, QImage::Format_ARGB32_Premultiplied);
        // 96 per inch matches the pixel-sized fonts of the canvas, so viewers show the PNG at its
        // pixel size.
        image.setDotsPerMeterX(3780); // 96 per inch
        image.setDotsPerMeterY(3780);
        // The image is not initialised by Qt, so it is filled white as the backdrop before
        // painting.
        image.fill(Qt::white);
        // Saving runs only if painting succeeded.
        if (!paint(image) || !image.save(file, "PNG"))
            return CannotWrite(path);
        return {};
    }
    case PictureFormat::Svg: {
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(QSize(frame.Width, frame.Height));
        // Size and view box both equal the frame, so one painter unit is one SVG user unit.
        svg.setViewBox(QRect(0, 0, frame.Width, frame.Height));
        svg.setResolution(96);
        svg.setTitle(QString::fromStdString(model.Name));
        // A file that cannot be opened shows up as a painting failure here.
        if (!paint(svg))
            return CannotWrite(path);
        return {};
    }
    case PictureFormat::Pdf: {
        QPdfWriter pdf(file);
        // At 96 dpi one painter unit is one frame pixel; the page is the frame in points at 72 per
        // 96, so a 960 × 480 frame gives a 720 × 360 point page.
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(frame.Width * 72.0 / 96, frame.Height * 72.0 / 96),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        // Zero margins make the painted area the whole page.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QString::fromStdString(model.Name));
        if (!paint(pdf))
            return CannotWrite(path);
        return {};
    }
    }
    // Reached only with a value outside the enum.
    return {};
}

} // namespace quelmo
