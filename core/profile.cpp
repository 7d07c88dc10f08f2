/*
 * Computes conduit hydraulics for two cases: pipe shapes scaled from tabulated perimeter and area
 * coefficients, and a trapezoidal open channel built from bottom width, top width and depth. Init
 * sets the geometry, and Capacity then derives the full area, velocity and flow. DepthForFlow
 * reads those full values and solves the partial depth for a given flow by iterating from the last
 * depth it found. Capacity and FlowForDepth turn non-finite results into zeros.
 */
#include "core/profile.h"

#include "core/reciprocal.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quelmo {

namespace {
constexpr double kGravity = 9.80665;

struct PipeRow {
    double p, a;
};
// Each row scales with the width W as area a·W²/4 and perimeter p·W/2; the first row thus gives
// about π·W²/4 and π·W, a circle of diameter W.
constexpr PipeRow kPipeRows[TProfil::kPipeKinds] = {
    {6.283, 3.142}, {7.93, 4.594},  {5.603, 2.378}, {7.283, 4.142}, {8.283, 5.142}, {8.851, 5.492},
    {7.031, 3.822}, {6.283, 3.1},   {6.603, 3.378}, {5.17, 1.936},  {6.14, 2.89},   {4.921, 1.609},
    {7.639, 4.389}, {6.283, 3.007}, {6.127, 2.921}, {7.585, 3.929}, {6.562, 2.933}, {8.0, 6.0},
    {7.642, 5.8},   {7.758, 5.896}, {7.348, 5.673}, {7.297, 5.327}, {7.243, 5.606}, {7.078, 5.365},
    {7.93, 4.594},  {7.026, 3.822}, {7.103, 3.878}, {4.737, 2.236}, {5.238, 1.938}, {8.114, 4.82},
    {6.076, 2.716}, {6.88, 3.385},  {5.817, 2.92},  {7.439, 3.184}, {6.378, 3.068}, {7.654, 3.85},
    {7.479, 3.343}, {7.167, 3.297}, {5.323, 1.911}, {6.532, 3.348}, {6.228, 2.914}};

bool Finite(double x) {
    return std::isfinite(x);
}
} // namespace

// Unlike Capacity, which zeroes an unknown kind, these lookups throw std::out_of_range.
double TProfil::PerimeterCoefficient(int kind) {
    if (kind < 0 || kind >= kPipeKinds)
        throw std::out_of_range("Profiltyp");
    return kPipeRows[kind].p;
}

double TProfil::AreaCoefficient(int kind) {
    if (kind < 0 || kind >= kPipeKinds)
        throw std::out_of_range("Profiltyp");
    return kPipeRows[kind].a;
}

void TProfil::Init(int kind, double roughness, double width, double length, double zDown,
                   double zUp) {
    Kind = kind;
    Roughness = roughness;
    Width = width;
    Length = length;
    ZDown = zDown;
    ZUp = zUp;
}

double TProfil::Slope() const {
    // The slope is negative when ZDown lies above ZUp, and its square root in the velocity
    // formulas then gives NaN, which Capacity and FlowForDepth turn into 0.
    return Length == 0.0 ? 0.0 : (ZUp - ZDown) / Length;
}

double TProfil::SideSlope() const {
    // Horizontal run of each bank per unit depth: Width 2, TopWidth 6 and Depth 1 give 2.
    return (TopWidth - Width) / 2.0 * Reciprocal(Depth);
}

TProfil::ChannelFlow TProfil::ChannelAt(double h) const {
    const double m = SideSlope();
    const double area = h * (Width + m * h);
    const double perimeter = 2.0 * h * std::sqrt(m * m + 1.0) + Width;
    const double radius = area * Reciprocal(perimeter);
    const double v = Roughness * std::pow(radius, 2.0 / 3.0) * std::sqrt(Slope());
    return {area, Width + 2.0 * m * h, v, v * area * 1000.0};
}

double TProfil::FlowForDepth(double h) const {
    const ChannelFlow c = ChannelAt(h);
    return Finite(c.flow) ? c.flow : 0.0;
}

double TProfil::AreaForDepth(double h) const {
    return h * (Width + SideSlope() * h);
}

void TProfil::Capacity() {
    if (Kind == kOpenChannel) {
        const ChannelFlow c = ChannelAt(Depth);
        if (Finite(c.area) && Finite(c.velocity) && Finite(c.flow)) {
            Area = c.area;
            VFull = c.velocity;
            QFull = c.flow;
        } else {
            Area = VFull = QFull = 0.0;
        }
        return;
    }
    if (Kind < 0 || Kind >= kPipeKinds) {
        Area = VFull = QFull = 0.0;
        return;
    }
    const PipeRow row = kPipeRows[Kind];
    Area = row.a * Width * Width / 4.0;
    const double perimeter = row.p * Width / 2.0;
    if (!Finite(Area))
        Area = 0.0;
    const double radius = Area * Reciprocal(perimeter);
    // The pipe velocity takes the form −2·s·log10(3.2881e-6/(4R·s) + k/(14.84·R)), with s =
    // √(8gRI), R the hydraulic radius and k the Roughness.
    const double s = std::sqrt(8.0 * kGravity * radius * Slope());
    VFull = -2.0 * s *
            std::log10(3.2881e-6 * Reciprocal(4.0 * radius * s) +
                       Roughness * Reciprocal(14.84 * radius));
    QFull = VFull * Area * 1000.0;
    if (!Finite(VFull) || !Finite(QFull))
        VFull = QFull = 0.0;
}

TDepthResult TProfil::DepthForFlow(double q) {
    TDepthResult r;
    // A flow not above 0 (NaN included) or any zero geometry value returns the default result.
    if (!(q > 0.0) || Roughness == 0.0 || Slope() == 0.0 || Width == 0.0 || Depth == 0.0 ||
        TopWidth == 0.0)
        return r;
    // At or above full capacity the full values are returned, so Capacity must have run for QFull,
    // VFull and Area to hold.
    if (q >= QFull) {
        const ChannelFlow full = ChannelAt(Depth);
        r.Depth = Depth;
        r.Velocity = VFull;
        r.Area = Area;
        r.SurfaceWidth = full.width;
        r.MeanDepth = Area * Reciprocal(full.width);
        return r;
    }
    // Each pass moves the depth by at most half of it, so even from the 0.1 mm floor to a
    // bank height of 20 m takes some thirty passes; the bound only stops a stalled iteration.
    constexpr int kMaxPasses = 200;
    // On the first pass qc equals q, so h is only clamped into [0.1 mm, Depth] and evaluated.
    // Later, with q 100 and qc 150 at h 0.6, h drops by 0.6·(50/150)/2 = 0.1 to 0.5.
    double h = DepthIter;
    double qc = q;
    ChannelFlow c{};
    r.Converged = false;
    for (int i = 0; i < kMaxPasses; ++i) {
        if (qc > q)
            h = h - h * (1.0 / qc) * (qc - q) / 2.0;
        else
            h = h + (1.0 / q) * (q - qc) / 2.0 * h;
        h = std::max(std::min(h, Depth), 1e-4);
        c = ChannelAt(h);
        qc = c.flow;
        if (!Finite(qc))
            break;
        // Either a relative error below 0.01 % of q or an absolute one below 0.001 ends the
        // search.
        if (std::fabs(qc - q) < 1e-4 * q || std::fabs(qc - q) < 0.001) {
            r.Converged = true;
            break;
        }
    }
    // The depth is kept for the next call even without convergence; the result then holds the
    // values of the last evaluated depth.
    DepthIter = h;
    r.Depth = h;
    r.Velocity = c.velocity;
    r.SurfaceWidth = c.width;
    r.Area = c.area;
    r.MeanDepth = c.area * Reciprocal(c.width);
    return r;
}

} // namespace quelmo
