// The shortcuts of the step code must give the very bits of the long way: a pH taken from a memo
// equals a recomputed one, and a cascade at rest answers as stepping its reservoirs would.

#include "core/load_vector.h"
#include "core/runoff_cascade.h"
#include "core/water_chemistry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quelmo {
namespace {

bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Water of q m³ at the given pH and alkalinity (mmol/l), with a pH × Q that the update replaces
// or keeps.
TFrachten Water(double q, double pH, double alk, double staleLoad) {
    TFrachten v;
    v.Set(q, 0.0, 0.0, 0.0, staleLoad, alk * q, 0.0, TICFromPH(pH, alk) * q, 0.0);
    return v;
}

struct MemoCase {
    const char* what;
    TFrachten state;
};

// Carbonate states that set the pH, keep it (no alkalinity, a volume below the threshold of
// 1e-11, inorganic carbon not above the alkalinity) or meet a pH × Q no update computed.
const MemoCase kMemoCases[] = {
    {"sewage", Water(0.12, 7.4, 2.8, 0.0)},
    {"rain water", Water(35.0, 6.1, 0.05, 0.0)},
    {"stale pH load", Water(0.12, 7.4, 2.8, 99.0)},
    {"no alkalinity", Water(0.5, 7.0, 0.0, 3.5)},
    {"volume at the threshold", Water(1e-11, 7.0, 2.0, 7e-11)},
    {"carbon below alkalinity",
     [] {
         TFrachten v = Water(1.0, 7.0, 2.0, 7.0);
         v.TIC = 1.5;
         return v;
     }()},
};

TEST(PHMemo, AnswersAsTheRecomputationForEveryState) {
    PHMemo shared;
    for (int round = 0; round < 2; ++round)
        for (const MemoCase& c : kMemoCases) {
            TFrachten plain = c.state;
            plain.UpdatePH();
            // A fresh memo, one that held another state and one that holds this very state.
            PHMemo fresh;
            for (PHMemo* memo : {&fresh, &shared, &shared}) {
                TFrachten memoised = c.state;
                memoised.UpdatePH(*memo);
                EXPECT_TRUE(SameBits(memoised.PHQ, plain.PHQ))
                    << c.what << ": " << memoised.PHQ << " != " << plain.PHQ;
            }
        }
}

using Field = double TFrachten::*;
const Field kChecked[] = {&TFrachten::Q,           &TFrachten::Alk,         &TFrachten::PHQ,
                          &TFrachten::TIC,         &TFrachten::O2,          &TFrachten::Stat1,
                          &TFrachten::StormVolume, &TFrachten::SewageVolume};

TEST(PHMemo, MixingThroughAMemoKeepsEveryField) {
    // The same sequence of mixings, once plain and once through memos that see repeated states.
    TFrachten plainTarget, memoTarget, plainStore, memoStore;
    PHMemo intoTarget, intoStore, scaled;
    const TFrachten inflows[] = {Water(0.2, 7.4, 2.8, 0.0), Water(0.2, 7.4, 2.8, 0.0),
                                 Water(3.0, 6.5, 0.4, 0.0), Water(0.0, 7.0, 0.0, 0.0)};
    for (int step = 0; step < 12; ++step) {
        const TFrachten& in = inflows[step % 4];
        in.AccumulateInto(plainTarget);
        in.AccumulateInto(memoTarget, intoTarget);
        plainStore.AddWeightedAll(0.75, in);
        memoStore.AddWeightedAll(0.75, in, intoStore);
        plainStore.ScaleAll(step % 3 == 0 ? 1.0 : 0.5);
        memoStore.ScaleAll(step % 3 == 0 ? 1.0 : 0.5, scaled);
        for (const auto& [plain, memoised] :
             {std::pair{&plainTarget, &memoTarget}, std::pair{&plainStore, &memoStore}})
            for (double TFrachten::*f : kChecked)
                ASSERT_TRUE(SameBits(plain->*f, memoised->*f)) << "step " << step;
    }
}

// The cascade's recursion written out, every reservoir stepped every time.
class ReferenceCascade {
public:
    ReferenceCascade(int n, double c) : c_(c), out_(std::size_t(n)), in_(std::size_t(n)) {}
    double Step(double u) {
        double y = c_ * out_[0] + (1.0 - c_) * u;
        in_[0] = u;
        out_[0] = y;
        for (std::size_t j = 1; j < out_.size(); ++j) {
            const double x = y;
            y = c_ * out_[j] + (1.0 - c_) * 0.5 * (x + in_[j]);
            in_[j] = x;
            out_[j] = y;
        }
        return y;
    }

private:
    double c_;
    std::vector<double> out_, in_;
};

TEST(TSpeiKa, CascadeBackAtRestGivesTheSteppedOutputs) {
    // Two pulses 3000 steps apart: the first decays through the subnormal numbers to rest.
    TSpeiKa cascade;
    cascade.Configure(3, 3.0);
    cascade.Init(2.5);
    ReferenceCascade reference(3, cascade.C());
    int zeros = 0;
    for (int step = 0; step < 6000; ++step) {
        const double input = step == 0 || step == 3000 ? 4.0 : 0.0;
        const double expected = reference.Step(1.7 * input);
        const double out = cascade.Step(1.7, input);
        ASSERT_TRUE(SameBits(out, expected)) << "step " << step << ": " << out << " " << expected;
        zeros += out == 0.0 ? 1 : 0;
    }
    EXPECT_GT(zeros, 1000);
}

} // namespace
} // namespace quelmo
