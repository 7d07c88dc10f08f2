/*
 * Converts the shared Görlitz DWD series into a rain file named goerlitz.REG under the given
 * directory, hands back its path, and turns a failed conversion into an exception.
 */
#include "bench/goerlitz_rain.h"

#include "core/rain_series_converter.h"

#include <stdexcept>

namespace quelmo::bench {

const std::string& GoerlitzRainFile(const std::filesystem::path& dir) {
    // The first call's dir fixes the path, and later calls return it whatever dir they pass; a
    // throw leaves the static uninitialised, so the next call tries again.
    static const std::string path = [&dir] {
        std::filesystem::create_directories(dir);
        RainConversionInput in;
        in.nonzeroCsvPath =
            QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_nonzero.csv";
        in.missingCsvPath =
            QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_missing.csv";
        in.outputPath = (dir / "goerlitz.REG").string();
        in.stationName = "Goerlitz";
        RainConversionReport report;
        std::string error;
        if (!ConvertDwdRainSeries(in, report, error))
            throw std::runtime_error(error);
        return in.outputPath;
    }();
    return path;
}

} // namespace quelmo::bench
