#include "core/profile.h"
#include "core/runoff_cascade.h"
#include "water/oxygen_sag.h"
#include "water/stretch_routing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quelmo {
namespace {

// Trapezoid with a 2 m bed, 5 m wide at the 1.5 m bank (side slope m = 1), kSt 30, I = 1 ‰ over
// 1000 m: A = h (2 + h), U = 2 + 2√2 h, v = 30 R^(2/3) √I.
TProfil Trapezoid() {
    TProfil p;
    p.Init(TProfil::kOpenChannel, 30.0, 2.0, 1000.0, 100.0, 101.0);
    p.Depth = 1.5;
    p.TopWidth = 5.0;
    p.Capacity();
    return p;
}

struct DepthFlow {
    double depth; // m
    double flow;  // l/s, by hand
};

// Worked out by hand from the formulas above.
constexpr DepthFlow kManningStrickler[] = {{0.05, 12.8192}, {0.1, 40.5978},   {0.25, 187.2069},
                                           {0.5, 606.8912}, {1.0, 2072.3013}, {1.5, 4437.529}};

TEST(OpenChannel, FlowForDepthIsManningStricklerOnTheTrapezoid) {
    TProfil p = Trapezoid();
    for (const DepthFlow& c : kManningStrickler) {
        SCOPED_TRACE(c.depth);
        EXPECT_NEAR(p.FlowForDepth(c.depth), c.flow, 1e-3);
        EXPECT_NEAR(p.AreaForDepth(c.depth), c.depth * (2.0 + c.depth), 1e-12);
    }
    EXPECT_NEAR(p.QFull, 4437.529, 1e-3);
    EXPECT_NEAR(p.VFull, 0.845244, 1e-6);
}

TEST(OpenChannel, DepthForFlowInvertsTheTable) {
    TProfil p = Trapezoid();
    for (const DepthFlow& c : kManningStrickler) {
        if (c.flow >= p.QFull)
            continue;
        SCOPED_TRACE(c.depth);
        const TDepthResult r = p.DepthForFlow(c.flow);
        EXPECT_TRUE(r.Converged);
        EXPECT_NEAR(r.Depth, c.depth, 1e-3 * c.depth);
        EXPECT_NEAR(r.Area, c.depth * (2.0 + c.depth), 2e-3 * c.depth);
        EXPECT_NEAR(r.SurfaceWidth, 2.0 + 2.0 * r.Depth, 1e-12);
        EXPECT_NEAR(r.MeanDepth, r.Area / r.SurfaceWidth, 1e-12);
    }
}

TEST(OpenChannel, DepthIterationConvergesFromOneLitreToBankFull) {
    // Each flow starts from the depth the previous one left, up and down again, as the steps of a
    // run call it.
    TProfil p = Trapezoid();
    std::vector<double> up;
    for (double q = 1.0; q < p.QFull; q *= 1.7)
        up.push_back(q);
    up.push_back(p.QFull * 0.999);
    std::vector<double> flows = up;
    flows.insert(flows.end(), up.rbegin(), up.rend());
    for (double q : flows) {
        SCOPED_TRACE(q);
        const TDepthResult r = p.DepthForFlow(q);
        ASSERT_TRUE(r.Converged);
        EXPECT_LE(std::fabs(p.FlowForDepth(r.Depth) - q), std::max(1e-4 * q, 0.001));
        EXPECT_GT(r.Depth, 0.0);
        EXPECT_LT(r.Depth, p.Depth);
    }
}

TEST(OpenChannel, FlowsThatAreNotPositiveHaveNoDepthAndEndAtOnce) {
    TProfil p = Trapezoid();
    for (double q : {0.0, -5.0, -1e-9, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(q);
        const TDepthResult r = p.DepthForFlow(q);
        EXPECT_EQ(r.Depth, 0.0);
        EXPECT_EQ(r.Velocity, 0.0);
        EXPECT_EQ(r.Area, 0.0);
        EXPECT_TRUE(r.Converged);
    }
    // At and above bank-full: the bank-full geometry.
    const TDepthResult full = p.DepthForFlow(1e7);
    EXPECT_EQ(full.Depth, 1.5);
    EXPECT_EQ(full.Velocity, p.VFull);
    EXPECT_NEAR(full.MeanDepth, 5.25 / 5.0, 1e-12);
}

TEST(OpenChannel, AnIterationThatCannotReachTheFlowSaysSo) {
    // A 300 m wide bed at 1 %: even the 0.1 mm floor of the iteration carries about 0.19 l/s, so
    // 0.01 l/s is out of reach; the iteration stops at its bound and reports it.
    TProfil p;
    p.Init(TProfil::kOpenChannel, 30.0, 300.0, 100.0, 0.0, 1.0);
    p.Depth = 2.0;
    p.TopWidth = 304.0;
    p.Capacity();
    const TDepthResult r = p.DepthForFlow(0.01);
    EXPECT_FALSE(r.Converged);
    EXPECT_EQ(r.Depth, 1e-4);
}

TEST(StretchRouting, OrdinaryStretchHasAFiniteCascadeWithinTheCascadeLimits) {
    TProfil p = Trapezoid();
    for (double q0 : {1.0, 50.0, 500.0, 3000.0}) {
        SCOPED_TRACE(q0);
        const TStretchRouting r = StretchRouting(p, q0);
        EXPECT_FALSE(r.Fallback);
        EXPECT_GE(r.N, 1);
        EXPECT_LE(r.N, TSpeiKa::kMaxReservoirs);
        EXPECT_GT(r.Length, 0.0);
        EXPECT_TRUE(std::isfinite(r.K));
        EXPECT_GT(r.K, 0.0);
    }
    // A rising flow makes the characteristic length longer: fewer reservoirs.
    EXPECT_GE(StretchRouting(p, 50.0).N, StretchRouting(p, 3000.0).N);
}

TEST(StretchRouting, BankFullOrFlatStretchFallsBackToOneReservoir) {
    TProfil p = Trapezoid();
    // Nothing between the reference depth and the bank: one reservoir with the flow time.
    const TStretchRouting full = StretchRouting(p, p.QFull);
    EXPECT_TRUE(full.Fallback);
    EXPECT_EQ(full.N, 1);
    EXPECT_NEAR(full.K, 1000.0 / 0.845244 / 60.0, 1e-3);

    // No slope, no flow: the stretch passes its water on at once.
    TProfil flat = Trapezoid();
    flat.ZUp = flat.ZDown;
    flat.Capacity();
    const TStretchRouting r = StretchRouting(flat, 50.0);
    EXPECT_TRUE(r.Fallback);
    EXPECT_EQ(r.N, 1);
    TSpeiKa cascade;
    cascade.Configure(r.N, r.K);
    cascade.Init(5.0);
    EXPECT_NEAR(cascade.Step(1.0, 3.0), 3.0, 1e-12);
}

TEST(OxygenSag, ReaerationFollowsTheEmpiricalFormula) {
    // hm = 1 m, v = 0.5 m/s, kSt 30, 15 °C: 1.02^-5 (3 + 40/30) 0.5^0.7 / 1^1.7 + 0.5 / 1.
    EXPECT_NEAR(ReaerationRate(1.0, 0.5, 30.0, 15.0), 2.916018, 1e-6);
    // Shallow: c = (10 − 13.5·0.2)^-0.588 = 0.310718; (3 + 4/3) 0.3^0.7 / c^1.7 + 0.5 / 0.2.
    EXPECT_NEAR(ReaerationRate(0.2, 0.3, 30.0, 20.0), 16.107693, 1e-5);
    // At hm = 0.5 m both depth terms are 0.5 (the shallow one 3.25^-0.588 = 0.50005): the rate
    // does not jump there.
    EXPECT_NEAR(ReaerationRate(0.5 - 1e-12, 0.4, 25.0, 20.0) / ReaerationRate(0.5, 0.4, 25.0, 20.0),
                1.0, 2e-4);
    // A dry stretch has no reaeration.
    EXPECT_EQ(ReaerationRate(0.0, 0.0, 30.0, 20.0), 0.0);
}

struct SagCase {
    const char* name;
    double l0, d0, k2;
    double critical; // d, by hand
    double atCritical;
};

// k1 = 0.72 1/d. Fast reaeration: a = (2/0.72)(1 − 1.28·1/7.2), tc = ln a / 1.28. Slow
// reaeration (k2 = k1/2, D0 = 0): tc = ln 0.5 / −0.36 and the deficit peaks at L0/2. Clean
// water (L0 = 0) only loses its deficit.
const SagCase kSagCases[] = {
    {"FastReaeration", 10.0, 1.0, 2.0, 0.6452396, 2.2622533},
    {"SlowReaeration", 10.0, 0.0, 0.36, 1.9254088, 5.0},
    {"CleanWater", 0.0, 2.0, 1.5, 0.0, 2.0},
    {"DeficitAboveDemand", 1.0, 5.0, 2.0, 0.0, 5.0},
};

class SagCurve : public ::testing::TestWithParam<SagCase> {};

TEST_P(SagCurve, PeaksAtTheCriticalTime) {
    const SagCase& c = GetParam();
    const TSagCurve sag(c.l0, c.d0, kBSB5Decay, c.k2);
    EXPECT_NEAR(sag.CriticalTime(), c.critical, 1e-6);
    EXPECT_NEAR(sag.Deficit(sag.CriticalTime()), c.atCritical, 1e-6);
    for (double t : {0.0, 0.1, 0.5, 1.0, 3.0, 10.0})
        EXPECT_LE(sag.Deficit(t), c.atCritical + 1e-12) << t;
}

std::string CaseName(const ::testing::TestParamInfo<SagCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Rates, SagCurve, ::testing::ValuesIn(kSagCases), CaseName);

TEST(OxygenSag, EqualRatesTakeTheLimit) {
    // k2 = k1: D(t) = k1 L0 t e^(−k1 t) + D0 e^(−k1 t), tc = (L0 − D0) / (k1 L0).
    const TSagCurve equal(8.0, 0.5, kBSB5Decay, kBSB5Decay);
    EXPECT_NEAR(equal.Deficit(0.4), 2.1023315, 1e-7);
    EXPECT_NEAR(equal.CriticalTime(), 7.5 / (0.72 * 8.0), 1e-12);
    // Rates a hair apart give the same curve, not a cancellation.
    for (double k2 : {kBSB5Decay * (1 + 1e-12), kBSB5Decay * (1 - 1e-9), kBSB5Decay * (1 + 1e-6)}) {
        const TSagCurve near(8.0, 0.5, kBSB5Decay, k2);
        EXPECT_NEAR(near.Deficit(0.4), 2.1023315, 1e-5) << k2;
        EXPECT_NEAR(near.CriticalTime(), 7.5 / (0.72 * 8.0), 1e-5) << k2;
    }
}

TEST(OxygenSag, WithoutReaerationTheDeficitOnlyGrows) {
    const TSagCurve sag(6.0, 1.0, kBSB5Decay, 0.0);
    EXPECT_TRUE(std::isinf(sag.CriticalTime()));
    EXPECT_NEAR(sag.Deficit(1.0), 6.0 * (1.0 - std::exp(-0.72)) + 1.0, 1e-12);
    EXPECT_NEAR(sag.Deficit(std::numeric_limits<double>::infinity()), 7.0, 1e-12);
}

} // namespace
} // namespace quelmo
