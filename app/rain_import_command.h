#pragma once

#include "core/rain_series_converter.h"

#include <iosfwd>

namespace quelmo {

// "rain import": a DWD five-minute series into an M-layout rain file, with its gap report.
struct RainImportOptions {
    RainConversionInput conversion;
    bool overwrite = false; // an existing output file is replaced only when asked
};

// Writes the rain file through a temporary file beside it, so a failed import leaves an
// existing file as it was. Returns the process exit code; messages go to err.
int RunRainImport(const RainImportOptions& options, std::ostream& out, std::ostream& err);

} // namespace quelmo
