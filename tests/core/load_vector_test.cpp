/*
 * Exercises the load vector arithmetic of TParameter and its derived TFrachten. The tests cover
 * concentrations found by dividing loads by the volume Q, scaling, weighted adding and subtracting
 * with or without clamping at zero, pH from the carbonate buffer, and the extra accumulator slots.
 * The test waters pass each concentration already multiplied by the volume q to Set, so a
 * concentration c shows up as c·q. BitEqual compares whole vectors byte for byte, which proves
 * that an operation left a vector untouched. The last tests cover the range check of the parameter
 * arrays, TState clearing and the statistics of a river event.
 */
#include "core/events.h"
#include "core/load_vector.h"
#include "core/parameter_array.h"
#include "core/state.h"
#include "core/water_chemistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace quelmo {
namespace {

// Water of volume q with pH 7.2, alkalinity 3 mmol/l and some loads.
TFrachten Water(double q) {
    TFrachten v;
    // pH is carried volume-weighted as PHQ = 7.2·q, and TIC is derived from that pH and the
    // alkalinity, so the water starts consistent with its pH.
    v.Set(q, 10 * q, 2 * q, 50 * q, 7.2 * q, 3 * q, 80 * q, TICFromPH(7.2, 3) * q, 8 * q);
    return v;
}

// memcmp fails on any bit difference, including the last bit of a sum or -0.0 against 0.0, which
// EXPECT_DOUBLE_EQ would let pass.
bool BitEqual(const TParameter& a, const TParameter& b) {
    return std::memcmp(&a, &b, sizeof(TParameter)) == 0;
}

TEST(LoadVector, EmptyVectorHasZeroConcentrations) {
    TParameter v;
    v.BSB5 = 5; // load without water must not divide by zero
    EXPECT_EQ(v.ConcBSB5(), 0.0);
    EXPECT_EQ(v.ConcNH4N(), 0.0);
    EXPECT_EQ(v.ConcO2(), 0.0);
    // With no water PH() also gives 0, not a neutral value.
    EXPECT_EQ(v.PH(), 0.0);
}

TEST(LoadVector, ScaleByOneIsBitExactAndByZeroClears) {
    TFrachten v = Water(1.0 / 3.0);
    v.PHQ += 1e-3; // deliberately off equilibrium: Scale(1) must not touch it
    const TFrachten before = v;
    v.Scale(1.0);
    EXPECT_TRUE(BitEqual(v, before));
    // Scale(0) zeroes the volume, the loads and PHQ alike.
    v.Scale(0.0);
    EXPECT_EQ(v.Q, 0.0);
    EXPECT_EQ(v.CSB, 0.0);
    EXPECT_EQ(v.PHQ, 0.0);
}

TEST(LoadVector, NonPositiveWeightsAreSkipped) {
    TParameter v = Water(2.0);
    const TParameter before = v;
    // A weight of zero or below returns before any field is touched, so even the bits stay equal.
    v.AddWeighted(0.0, Water(5.0));
    v.AddWeighted(-1.0, Water(5.0));
    EXPECT_TRUE(BitEqual(v, before));
}

TEST(LoadVector, SubtractionClampsUnlessNamedUnclamped) {
    TFrachten clamped = Water(1.0);
    // Subtracting 3 m³ from 1 m³ would give -2; the clamped form stops Q, CSB and O2 at 0.
    clamped.SubtractWeighted(1.0, Water(3.0));
    EXPECT_EQ(clamped.Q, 0.0);
    EXPECT_EQ(clamped.CSB, 0.0);
    EXPECT_EQ(clamped.O2, 0.0);

    TFrachten unclamped = Water(1.0);
    unclamped.SubtractWeightedUnclamped(1.0, Water(3.0));
    // The unclamped form keeps the raw differences: Q 1 − 3 = −2 and CSB 80 − 240 = −160.
    EXPECT_DOUBLE_EQ(unclamped.Q, -2.0);
    EXPECT_DOUBLE_EQ(unclamped.CSB, -160.0);
}

// Each operation the base offers gives the same vector whether the caller holds the derived
// vector or a base reference to it.
template <class Op> void ExpectSameThroughBase(const char* name, Op op) {
    // Runs op once on the TFrachten and once through a TParameter reference to the copy. If the
    // derived type replaced a base operation with one that behaves differently, the bytes or the
    // ConcNH3 result would differ.
    SCOPED_TRACE(name);
    TFrachten direct = Water(1.0);
    direct.PHQ += 1e-3; // off equilibrium, so that a pH update shows
    TFrachten viaBase = direct;
    op(direct);
    op(static_cast<TParameter&>(viaBase));
    EXPECT_TRUE(BitEqual(direct, viaBase));
    EXPECT_EQ(direct.ConcNH3(9.25), static_cast<const TParameter&>(viaBase).ConcNH3(9.25));
}

TEST(LoadVector, TheTypeACallerHoldsDoesNotChangeTheResult) {
    const TFrachten more = Water(3.0);
    ExpectSameThroughBase("SubtractWeighted", [&](auto& v) { v.SubtractWeighted(1.0, more); });
    ExpectSameThroughBase("AddWeighted 0", [&](auto& v) { v.AddWeighted(0.0, more); });
    ExpectSameThroughBase("AddWeighted 2", [&](auto& v) { v.AddWeighted(2.0, more); });
    ExpectSameThroughBase("Scale 1", [](auto& v) { v.Scale(1.0); });
    ExpectSameThroughBase("Scale 0.5", [](auto& v) { v.Scale(0.5); });
    // AddTo writes into another vector, so the lambda copies that target back into v, where the
    // comparison can see it.
    ExpectSameThroughBase("AddTo", [&](auto& v) {
        TFrachten target = more;
        v.AddTo(target);
        v = target;
    });
}

TEST(LoadVector, MixingEqualAlkalinityAtPh7KeepsPh7) {
    auto ph7 = [](double q) {
        TFrachten v;
        v.Set(q, 0, 0, 0, 7.0 * q, 2.0 * q, 0, TICFromPH(7.0, 2.0) * q, 0);
        return v;
    };
    TFrachten mix = ph7(3.0);
    // Both parts have pH 7 at the same alkalinity, so the mix has PHQ 21 + 35 = 56 over Q 8, which
    // is still pH 7.
    ph7(5.0).AccumulateInto(mix);
    EXPECT_NEAR(mix.PH(), 7.0, 1e-12);
    EXPECT_DOUBLE_EQ(mix.Q, 8.0);
}

TEST(LoadVector, CarbonNotAboveAlkalinityKeepsPreviousPh) {
    TParameter v;
    v.Set(1.0, 0, 0, 0, 6.5, 2.0, 0, 1.5, 0); // TIC < Alk: no carbonate equilibrium
    // In this case UpdatePH leaves PHQ alone, so PH() still reads 6.5 / 1.
    v.UpdatePH();
    EXPECT_DOUBLE_EQ(v.PH(), 6.5);
}

TEST(LoadVector, PhFollowsCarbonateBuffer) {
    // pH = 6.3 - log10((TIC - Alk) / Alk) with TIC 3, Alk 2: 6.3 - log10(0.5) = 6.60103
    TParameter v;
    // The loads are given for 2 m³, so UpdatePH must divide by Q to get 2 and 3 mmol/l before it
    // applies the buffer formula.
    v.Set(2.0, 0, 0, 0, 0, 4.0, 0, 6.0, 0);
    v.UpdatePH();
    EXPECT_NEAR(v.PH(), 6.3 + std::log10(2.0), 1e-12);
}

TEST(LoadVector, AccumulateIntoAddsEverySlotOnce) {
    TFrachten src = Water(2.0);
    // Stat1 is used as the first of 12 consecutive double slots, which are written with 1 to 12
    // through a pointer.
    double* slots = &src.Stat1;
    for (int i = 0; i < 12; ++i)
        slots[i] = i + 1;
    TFrachten dst = Water(1.0);
    const TFrachten before = dst;
    src.AccumulateInto(dst);
    const double* d = &dst.Stat1;
    const double* b = &before.Stat1;
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(d[i], b[i] + i + 1) << "slot " << i;
    // The water fields are added as well: Q 2 + 1 = 3, and O2 16 + 8 = 24.
    EXPECT_DOUBLE_EQ(dst.Q, 3.0);
    EXPECT_DOUBLE_EQ(dst.O2, 24.0);
}

TEST(LoadVector, AddWithVolumesToAddsOnlyFourSlots) {
    TFrachten src = Water(1.0);
    src.NaturalRunoff = 1;
    src.Inflow = 2;
    src.StormVolume = 3;
    src.Stat9 = 4;
    src.SewageVolume = 5;
    src.Stat1 = 6;
    TFrachten dst;
    src.AddWithVolumesTo(dst);
    // Only NaturalRunoff, Inflow, StormVolume and Stat9 are added; SewageVolume and Stat1 stay 0
    // in the empty target.
    EXPECT_EQ(dst.NaturalRunoff, 1);
    EXPECT_EQ(dst.Inflow, 2);
    EXPECT_EQ(dst.StormVolume, 3);
    EXPECT_EQ(dst.Stat9, 4);
    EXPECT_EQ(dst.SewageVolume, 0);
    EXPECT_EQ(dst.Stat1, 0);
}

TEST(LoadVector, WeightedSplitConservesMass) {
    const TFrachten in = Water(10.0);
    TFrachten part, rest = in;
    // Moving 0.3 of the input into an empty vector and scaling a copy by 0.7 must give back the
    // input, and the part keeps pH 7.2 because PHQ scales with Q.
    part.AddWeightedAll(0.3, in);
    rest.ScaleAll(0.7);
    EXPECT_NEAR(part.Q + rest.Q, in.Q, 1e-12);
    EXPECT_NEAR(part.CSB + rest.CSB, in.CSB, 1e-10);
    EXPECT_NEAR(part.PH(), 7.2, 1e-9);
}

TEST(ParameterArray, OutOfRangeIndexIsAnError) {
    TParameterArray cases;
    // Index 9 is valid and index 10 throws std::out_of_range; the flow array checks the same
    // bound.
    EXPECT_NO_THROW(cases.Item(9));
    EXPECT_THROW(cases.Item(10), std::out_of_range);
    TAbflussArray flows;
    EXPECT_THROW(flows.Item(10), std::out_of_range);
}

TEST(State, ClearAllKeepsCarry) {
    TState s;
    s.Current = Water(1);
    s.Total = Water(2);
    s.Carry = 4.0;
    // ClearAll zeroes the current and total vectors but leaves Carry at 4.
    s.ClearAll();
    EXPECT_EQ(s.Current.Q, 0.0);
    EXPECT_EQ(s.Total.Q, 0.0);
    EXPECT_EQ(s.Carry, 4.0);
}

TEST(RiverEvent, ZeroVolumeCountsWithZeroConcentration) {
    TGewaesserereignis e;
    e.Start = 100.0;
    // A zero-volume update still counts as a step and records concentration 0 as the first
    // minimum.
    e.Update(100.1, 1.0, 0, 0, 0, 0.0, 0.005);
    EXPECT_EQ(e.Count, 1);
    EXPECT_EQ(e.C1Min, 0.0);
    e.Update(100.2, 1.0, 30, 20, 10, 2.0, 0.005); // c1 = 5 becomes the minimum
    EXPECT_EQ(e.C1Min, 5.0);
    EXPECT_EQ(e.C2Max, 10.0);
    EXPECT_EQ(e.C3Max, 15.0);
    // A zero second argument closes the event: End becomes 100.25, and the 0.25 since Start gives
    // Duration 0.25 × 24 = 6. CountAtEnd keeps the 2 earlier steps, Count still counts this one
    // (3), and its zero loads bring C1Min back to 0.
    e.Update(100.25, 0.0, 0, 0, 0, 1.0, 0.005); // inflow ended: snapshot, then counts the step
    EXPECT_TRUE(e.Closed);
    EXPECT_EQ(e.End, 100.25);
    EXPECT_NEAR(e.Duration, 6.0, 1e-9);
    EXPECT_EQ(e.CountAtEnd, 2);
    EXPECT_EQ(e.Count, 3);
    EXPECT_EQ(e.C1Min, 0.0);
}

} // namespace
} // namespace quelmo
