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

    // World corners of each component; the flow runs to the right.
    struct Place {
        const char* name;
        double x, y;
    };
    // The world origin with its marker stays free, below left of the drawing.
    static constexpr Place kPlaces[] = {
        {"Regenschreiber Görlitz", 60, 250},
        {"Altstadt", 320, 440},
        {"Nordviertel", 320, 320},
        {"Ortsteil Süd", 320, 190},
        {"Gewerbegebiet", 320, 60},
        {"RÜB Mühlgraben", 520, 380},
        {"RKB Gewerbe", 520, 60},
        {"Kläranlage", 750, 270},
    };
    for (const Place& place : kPlaces) {
        TCadShape* shape = drawing.FindByName(place.name);
        if (!shape)
            continue;
        shape->Font = drawing.Font;
        shape->PlaceAt(place.x, place.y);
        shape->SetDirection(3);
    }
    if (TCadShape* heading = project.CreateComponent("TEX", "Überschrift", 60, 570)) {
        heading->Val = "Entwässerung Musterstadt – Langzeitsimulation mit der Regenreihe Görlitz";
        heading->Font.SetSize(12);
        heading->Font.Style = fsBold;
    }
    project.Summarize();
}

} // namespace quelmo
