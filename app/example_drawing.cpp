#include "app/example_drawing.h"

#include "app/example_project.h"
#include "app/project.h"
#include "core/rain_series_converter.h"
#include "schematic/drawing.h"
#include "schematic/network_builder.h"

#include <filesystem>

namespace quelmo {

std::string EnsureExampleRainFile(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path target = fs::path(folder) / "goerlitz.REG";
    if (fs::exists(target, ec) && fs::file_size(target, ec) > 0)
        return target.string();
    RainConversionInput rain;
    rain.nonzeroCsvPath =
        QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_nonzero.csv";
    rain.missingCsvPath =
        QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_missing.csv";
    rain.outputPath = target.string();
    rain.stationName = "Goerlitz";
    RainConversionReport report;
    if (!ConvertDwdRainSeries(rain, report, error))
        return {};
    return target.string();
}

void BuildExampleDrawing(Project& project, const std::string& rainFile) {
    TCadModel& drawing = project.Drawing();
    NetworkBuilder net(drawing);
    BuildExampleNetwork(net, rainFile);

    for (const auto& shape : drawing.Shapes())
        shape->Font = drawing.Font;
    if (TCadShape* heading = project.CreateComponent("TEX", "Überschrift", 60, 880)) {
        heading->Val =
            "Beispielstadt am Weidenbach – Langzeitsimulation mit der Regenreihe Görlitz";
        heading->Font.SetSize(12);
        heading->Font.Style = fsBold;
    }
    project.Summarize();
}

} // namespace quelmo
