/*
 * Derives cascade parameters for a stretch by cutting the depth between q0's depth and the
 * profile's depth into 20 slices. Each slice yields a characteristic length from depth change,
 * flow, flow increase and slope. Their mean fixes the reservoir count over the stretch length and,
 * with the storage sums, the constant K. When slicing fails, one reservoir with the flow time at
 * q0 is used.
 */
#include "water/stretch_routing.h"

#include "core/profile.h"
#include "core/reciprocal.h"
#include "core/runoff_cascade.h"

#include <algorithm>
#include <cmath>

namespace quelmo {

namespace {
constexpr int kSlices = 20;
// A constant this short passes each step's inflow on within the step.
constexpr double kPassThroughMinutes = 1e-6;
} // namespace

TStretchRouting StretchRouting(TProfil& p, double q0) {
    TStretchRouting r;
    const double slope = p.Slope();
    const TDepthResult start = p.DepthForFlow(q0);
    const double dh = (p.Depth - start.Depth) / kSlices;
    double lengthSum = 0.0;
    double storageSum = 0.0;
    bool valid = slope > 0.0 && dh > 0.0;
    double hPrev = start.Depth;
    double aPrev = start.Area;
    double qPrev = std::max(q0, 0.0);
    for (int i = 1; valid && i <= kSlices; ++i) {
        const double h = start.Depth + i * dh;
        const double area = p.AreaForDepth(h);
        const double q = p.FlowForDepth(h);
        const double dq = (q - qPrev) / 1000.0; // m³/s
        // A flow that does not rise, or is NaN, ends slicing, since dq divides below.
        if (!(dq > 0.0)) {
            valid = false;
            break;
        }
        const double lc = (h - hPrev) * (q / 1000.0) / slope / dq;
        lengthSum += lc;
        storageSum += (area - aPrev) * lc / dq;
        hPrev = h;
        aPrev = area;
        qPrev = q;
    }
    const double lc = lengthSum / kSlices;
    if (valid && lc > 0.0 && std::isfinite(lc) && std::isfinite(storageSum)) {
        r.Length = lc;
        const double n = std::ceil(p.Length / lc);
        // A 500 m stretch with lc 120 m gives ceil(4.17) = 5 reservoirs.
        r.N = int(std::clamp(n, 1.0, double(TSpeiKa::kMaxReservoirs)));
        r.K = storageSum / kSlices * p.Length / lc / 60.0;
    } else {
        // One reservoir holding the stretch for its flow time at q0 (bank-full at most).
        r.Fallback = true;
        // At zero depth the start velocity is unusable, so VFull stands in.
        const double v = start.Depth > 0.0 ? start.Velocity : p.VFull;
        r.K = p.Length * Reciprocal(v) / 60.0;
    }
    r.K = std::max(r.K, kPassThroughMinutes);
    return r;
}

} // namespace quelmo
