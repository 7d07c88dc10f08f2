/*
 * Tests TSpeiKa, a cascade of n equal reservoirs. Configure(n, k) followed by Init(dt) prepares
 * it, and each Step(factor, rain) returns the outflow produced by factor·rain. Parameterised cases
 * check the steady state, volume conservation of a single pulse, and that a pulse ends at exactly
 * zero once SetTail is set. Single tests check Content, the closed forms for one and two
 * reservoirs, the reset done by Init, and the clamping of n.
 */
#include "core/runoff_cascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quelmo {
namespace {

constexpr double kTolerance = 1e-12;

// Configure runs before Init, because C() = exp(-dt/k) needs both k and dt.
TSpeiKa Prepared(int n, double kMin, double dtMin) {
    TSpeiKa cascade;
    cascade.Configure(n, kMin);
    cascade.Init(dtMin);
    return cascade;
}

struct ConservationCase {
    const char* name;
    int n;
    double kMin;
    double dtMin;
};

class CascadeConservation : public ::testing::TestWithParam<ConservationCase> {};

TEST_P(CascadeConservation, ConstantInputSettlesAtFactorTimesInput) {
    const auto [name, n, kMin, dtMin] = GetParam();
    TSpeiKa cascade = Prepared(n, kMin, dtMin);
    double out = 0.0;
    for (int step = 0; step < 5000; ++step)
        out = cascade.Step(2.5, 0.8);
    EXPECT_NEAR(out, 2.0, kTolerance);
    EXPECT_EQ(cascade.Last(), out);
}

TEST_P(CascadeConservation, PulseLeavesWithItsWholeVolume) {
    const auto [name, n, kMin, dtMin] = GetParam();
    TSpeiKa cascade = Prepared(n, kMin, dtMin);
    const double c = std::exp(-dtMin / kMin);
    EXPECT_NEAR(cascade.C(), c, kTolerance);
    // For n=1, k=10, dt=5, c = exp(-0.5) ≈ 0.6065 and G = 1 - c ≈ 0.3935.
    EXPECT_NEAR(cascade.G(), std::pow(1.0 - c, n) / std::pow(2.0, n - 1), kTolerance);

    double sum = cascade.Step(2.5, 1.0);
    // The first output of a pulse is factor · g.
    EXPECT_NEAR(sum, 2.5 * cascade.G(), kTolerance);
    for (int step = 0; step < 20000; ++step)
        sum += cascade.Step(2.5, 0.0);
    // After 20000 empty steps, the outputs together must return the whole pulse volume of 2.5·1.0.
    EXPECT_NEAR(sum, 2.5, 1e-11);
}

INSTANTIATE_TEST_SUITE_P(
    Reservoirs, CascadeConservation,
    ::testing::Values(ConservationCase{"N1_K10_Dt5", 1, 10.0, 5.0},
                      ConservationCase{"N3_K7_Dt5", 3, 7.0, 5.0},
                      ConservationCase{"N8_K3_Dt1_25", 8, 3.0, 1.25},
                      ConservationCase{"N30_K1_Dt1", 30, 1.0, 1.0},
                      // Slow decay with many reservoirs: a polynomial evaluation diverges here.
                      ConservationCase{"N30_K10_Dt5", 30, 10.0, 5.0},
                      ConservationCase{"N30_K30_Dt5", 30, 30.0, 5.0}),
    [](const auto& row) { return std::string(row.param.name); });

// Decays above one half per step, which without a tail end in the subnormal numbers for good.
INSTANTIATE_TEST_SUITE_P(SlowDecay, CascadeConservation,
                         ::testing::Values(ConservationCase{"N1_K10_Dt5", 1, 10.0, 5.0},
                                           ConservationCase{"N3_K7_25_Dt2_5", 3, 7.25, 2.5},
                                           ConservationCase{"N8_K20_Dt1", 8, 20.0, 1.0}),
                         [](const auto& row) { return std::string(row.param.name); });

// This test is defined after both instantiations, yet it runs for every case in both suites.
TEST_P(CascadeConservation, WithATailAPulseEndsExactlyAndKeepsItsVolume) {
    const auto [name, n, kMin, dtMin] = GetParam();
    TSpeiKa cascade = Prepared(n, kMin, dtMin);
    constexpr double kTail = 1e-10;
    cascade.SetTail(kTail);
    double sum = cascade.Step(2.5, 1.0);
    int step = 0;
    double out = sum;
    // The loop stops at the first output that is exactly 0. The 20000-step cap keeps a cascade
    // that never comes to rest from looping forever.
    for (; out != 0.0 && step < 20000; ++step) {
        out = cascade.Step(2.5, 0.0);
        sum += out;
        EXPECT_GE(out, 0.0);
    }
    EXPECT_LT(step, 20000) << "the cascade never came to rest";
    // An exact 0 shows that the tail removes the remainder rather than leaving tiny amounts
    // stored, and the next step stays at 0.
    EXPECT_EQ(cascade.Content(), 0.0);
    EXPECT_EQ(cascade.Step(2.5, 0.0), 0.0);
    EXPECT_NEAR(sum, 2.5, 1e-12);
}

TEST(TSpeiKa, ContentIsWhatTheInputsLeftInTheReservoirs) {
    TSpeiKa cascade = Prepared(3, 7.0, 5.0);
    double in = 0.0, out = 0.0;
    for (double r : {1.0, 0.5, 0.0, 2.0, 0.0, 0.0}) {
        in += 1.5 * r;
        out += cascade.Step(1.5, r);
        // Content must equal the total input factor·rain minus the total outflow. After the first
        // step the input is 1.5.
        EXPECT_NEAR(cascade.Content(), in - out, kTolerance);
    }
}

TEST(TSpeiKa, OneReservoirIsALinearReservoir) {
    TSpeiKa cascade = Prepared(1, 10.0, 5.0);
    // exp(-dt/k) with dt=5 and k=10.
    const double c = std::exp(-0.5);
    const double au = 2.5; // ha
    const double rain[] = {0.4, 1.2, 0.0, 0.0, 3.0, 0.0, 0.0};
    double expected = 0.0;
    for (double r : rain) {
        // This is the linear-reservoir recurrence. The first step gives (1 - 0.6065)·2.5·0.4 ≈
        // 0.3935.
        expected = c * expected + (1.0 - c) * au * r;
        EXPECT_NEAR(cascade.Step(au, r), expected, kTolerance);
    }
}

TEST(TSpeiKa, TwoReservoirsAnswerAPulseWithGThenGTimesOnePlusTwoC) {
    TSpeiKa cascade = Prepared(2, 5.0, 5.0);
    const double c = std::exp(-1.0);
    // With c = exp(-1) ≈ 0.3679, g ≈ 0.6321²/2 ≈ 0.1998, and the second output is ≈ 0.1998·1.7358
    // ≈ 0.3468.
    const double g = (1.0 - c) * (1.0 - c) / 2.0;
    EXPECT_NEAR(cascade.Step(1.0, 1.0), g, kTolerance);
    EXPECT_NEAR(cascade.Step(1.0, 0.0), g * (1.0 + 2.0 * c), kTolerance);
}

TEST(TSpeiKa, InitEmptiesTheReservoirs) {
    TSpeiKa cascade = Prepared(3, 7.0, 5.0);
    cascade.Step(1.0, 4.0);
    cascade.Step(1.0, 4.0);
    cascade.Init(5.0);
    // Init clears both the reservoirs and the stored last output.
    EXPECT_EQ(cascade.Last(), 0.0);
    EXPECT_EQ(cascade.Step(1.0, 0.0), 0.0);
}

TEST(TSpeiKa, ReservoirCountIsHeldToTheBinomialTable) {
    TSpeiKa cascade;
    // Counts below 1 are raised to 1, and counts above 30 are lowered to 30.
    cascade.Configure(0, 5.0);
    EXPECT_EQ(cascade.N(), 1);
    cascade.Configure(31, 5.0);
    EXPECT_EQ(cascade.N(), 30);
}

} // namespace
} // namespace quelmo
