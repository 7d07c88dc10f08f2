#include "schematic/painter/drawing_picture.h"

#include "schematic/drawing.h"
#include "schematic/emf_canvas.h"
#include "schematic/painter/painter_canvas.h"
#include "schematic/view.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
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

constexpr int kMaxPictureSide = 20000; // pixels

// Fonts need a Qt GUI application; a command-line program gets one that lives until it ends.
bool EnsureGuiApplication() {
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quelmo";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

std::string CannotWrite(const std::string& path) {
    return "Die Datei " + path + " kann nicht geschrieben werden.";
}

} // namespace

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
    if (ext == "bmp")
        return PictureFormat::Bmp;
    if (ext == "emf")
        return PictureFormat::Emf;
    return std::nullopt;
}

namespace {

// The view the picture is painted through: the drawing's view settings with the options' zoom.
struct PictureSetup {
    TCadView view;
    TExportFrame frame;
};

std::optional<PictureSetup> SetUp(TCadModel& model, const PictureOptions& options,
                                  std::string& error) {
    if (!EnsureGuiApplication()) {
        error = "Bilder brauchen eine Qt-Anwendung mit grafischer Oberfläche.";
        return std::nullopt;
    }
    PictureSetup setup;
    TCadView& view = setup.view;
    const TCadView& shown = model.View();
    view.CopySettingsFrom(shown);
    view.SelPen = shown.SelPen;
    view.Color = shown.Color;
    view.Font = shown.Font;
    if (options.Zoom > 0)
        view.Zoom = options.Zoom;
    setup.frame = view.ExportFrame(model, options.SelectedOnly);
    const TExportFrame& frame = setup.frame;
    if (frame.Width < 1 || frame.Height < 1 || frame.Width > kMaxPictureSide ||
        frame.Height > kMaxPictureSide) {
        error = "Das Bild wäre " + std::to_string(frame.Width) + " × " +
                std::to_string(frame.Height) + " Pixel groß; erlaubt sind 1 bis " +
                std::to_string(kMaxPictureSide) + " je Seite.";
        return std::nullopt;
    }
    return setup;
}

bool Paint(PictureSetup& setup, TCadModel& model, QPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    QPainterCanvas canvas(painter);
    setup.view.PaintExport(canvas, model, setup.frame);
    return painter.end();
}

bool PaintSvg(PictureSetup& setup, TCadModel& model, QSvgGenerator& svg) {
    svg.setSize(QSize(setup.frame.Width, setup.frame.Height));
    svg.setViewBox(QRect(0, 0, setup.frame.Width, setup.frame.Height));
    svg.setResolution(96);
    svg.setTitle(QString::fromStdString(model.Name));
    return Paint(setup, model, svg);
}

} // namespace

QImage RenderDrawingImage(TCadModel& model, const PictureOptions& options, std::string& error) {
    std::optional<PictureSetup> setup = SetUp(model, options, error);
    if (!setup)
        return {};
    QImage image(setup->frame.Width, setup->frame.Height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780); // 96 per inch
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    if (!Paint(*setup, model, image)) {
        error = "Das Bild kann nicht gezeichnet werden.";
        return {};
    }
    return image;
}

QByteArray RenderDrawingSvg(TCadModel& model, const PictureOptions& options, std::string& error) {
    std::optional<PictureSetup> setup = SetUp(model, options, error);
    if (!setup)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    if (!PaintSvg(*setup, model, svg)) {
        error = "Das Bild kann nicht gezeichnet werden.";
        return {};
    }
    return bytes;
}

QByteArray RenderDrawingEmf(TCadModel& model, const PictureOptions& options, std::string& error) {
    std::optional<PictureSetup> setup = SetUp(model, options, error);
    if (!setup)
        return {};
    const auto measure = [](const TFont& font, std::string_view text) {
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&scratch);
        QPainterCanvas canvas(painter);
        canvas.Font = font;
        return canvas.TextExtent(text);
    };
    const auto load = [](const std::string& path) -> std::optional<TBitmap> {
        QImage image(QString::fromStdString(path));
        if (image.isNull())
            return std::nullopt;
        image = image.convertToFormat(QImage::Format_ARGB32);
        TBitmap bitmap;
        bitmap.Name = path;
        bitmap.Width = image.width();
        bitmap.Height = image.height();
        bitmap.Pixels.reserve(std::size_t(image.width()) * std::size_t(image.height()));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                bitmap.Pixels.push_back(image.pixel(x, y));
        return bitmap;
    };
    TEmfCanvas canvas(setup->frame.Width, setup->frame.Height, measure, load);
    setup->view.PaintExport(canvas, model, setup->frame);
    const std::vector<std::uint8_t> bytes = canvas.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::string RenderDrawingPicture(TCadModel& model, const std::string& path, PictureFormat format,
                                 const PictureOptions& options) {
    std::string error;
    const QString file = QString::fromStdString(path);
    switch (format) {
    case PictureFormat::Png:
    case PictureFormat::Bmp: {
        const QImage image = RenderDrawingImage(model, options, error);
        if (image.isNull())
            return error;
        // Bitmaps carry no alpha channel.
        const QImage saved =
            format == PictureFormat::Bmp ? image.convertToFormat(QImage::Format_RGB32) : image;
        if (!saved.save(file, format == PictureFormat::Png ? "PNG" : "BMP"))
            return CannotWrite(path);
        return {};
    }
    case PictureFormat::Svg: {
        std::optional<PictureSetup> setup = SetUp(model, options, error);
        if (!setup)
            return error;
        QSvgGenerator svg;
        svg.setFileName(file);
        if (!PaintSvg(*setup, model, svg))
            return CannotWrite(path);
        return {};
    }
    case PictureFormat::Emf: {
        const QByteArray bytes = RenderDrawingEmf(model, options, error);
        if (bytes.isEmpty())
            return error;
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return CannotWrite(path);
        return {};
    }
    case PictureFormat::Pdf: {
        std::optional<PictureSetup> setup = SetUp(model, options, error);
        if (!setup)
            return error;
        QPdfWriter pdf(file);
        pdf.setResolution(96);
        pdf.setPageSize(
            QPageSize(QSizeF(setup->frame.Width * 72.0 / 96, setup->frame.Height * 72.0 / 96),
                      QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QString::fromStdString(model.Name));
        if (!Paint(*setup, model, pdf))
            return CannotWrite(path);
        return {};
    }
    }
    return {};
}

} // namespace quelmo
