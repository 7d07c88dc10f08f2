// The shortcuts of the step code must give the very bits of the long way: a deferred pH equals the
// one updated at every mixing, a cascade at rest answers as stepping its reservoirs would, a
// catchment at rest repeats its step as the whole step would, and a structure that keeps its
// throttle vector hands on what a fresh one would compute.

#include "core/catchment.h"
#include "core/connector.h"
#include "core/date_time.h"
#include "core/dry_weather_patterns.h"
#include "core/load_vector.h"
#include "core/measure.h"
#include "core/overflow_structures.h"
#include "core/run_context.h"
#include "core/runoff_cascade.h"
#include "core/water_chemistry.h"
#include "tests/core/structure_test_network.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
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

struct StateCase {
    const char* what;
    TFrachten state;
};

// Carbonate states that set the pH, keep it (no alkalinity, a volume below the threshold of
// 1e-11, inorganic carbon not above the alkalinity) or meet a pH × Q no update computed.
const StateCase kStateCases[] = {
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

// A copy with its pH settled.
TFrachten Settled(TFrachten v) {
    v.SettlePH();
    return v;
}

TEST(DeferredPH, ReadsAsTheUpdateForEveryState) {
    for (const StateCase& c : kStateCases) {
        TFrachten plain = c.state;
        plain.UpdatePH();
        TFrachten later = c.state;
        later.UpdatePHLater();
        EXPECT_TRUE(SameBits(later.PH(), plain.PH())) << c.what;
        EXPECT_TRUE(SameBits(Settled(later).PHQ, plain.PHQ)) << c.what;
        // A weight of 0 mixes nothing in but updates the pH of the state as it is.
        TFrachten eager = c.state, deferred = c.state;
        eager.AddWeightedAll(0.0, kStateCases[0].state);
        deferred.AddWeightedAllDeferringPH(0.0, kStateCases[0].state);
        EXPECT_TRUE(SameBits(Settled(deferred).PHQ, eager.PHQ)) << c.what;
    }
}

using Field = double TFrachten::*;
const Field kChecked[] = {&TFrachten::Q,           &TFrachten::Alk,         &TFrachten::PHQ,
                          &TFrachten::TIC,         &TFrachten::O2,          &TFrachten::Stat1,
                          &TFrachten::StormVolume, &TFrachten::SewageVolume};

TEST(DeferredPH, StepFormsKeepEveryField) {
    // The same sequence of mixings and scalings, once updating the pH every time and once in the
    // step's deferring forms.
    TFrachten plainTarget, deferredTarget, plainStore, deferredStore;
    const TFrachten inflows[] = {Water(0.2, 7.4, 2.8, 0.0), Water(0.2, 7.4, 2.8, 0.0),
                                 Water(3.0, 6.5, 0.4, 0.0), Water(0.0, 7.0, 0.0, 0.0)};
    for (int step = 0; step < 12; ++step) {
        const TFrachten& in = inflows[step % 4];
        in.AccumulateInto(plainTarget);
        in.AccumulateDeferringPH(deferredTarget);
        plainStore.AddWeightedAll(0.75, in);
        deferredStore.AddWeightedAllDeferringPH(0.75, in);
        plainStore.ScaleAll(step % 3 == 0 ? 1.0 : 0.5);
        deferredStore.ScaleAllDeferringPH(step % 3 == 0 ? 1.0 : 0.5);
        for (const auto& [plain, deferred] :
             {std::pair{&plainTarget, &deferredTarget}, std::pair{&plainStore, &deferredStore}}) {
            const TFrachten settled = Settled(*deferred);
            for (double TFrachten::*f : kChecked)
                ASSERT_TRUE(SameBits(plain->*f, settled.*f)) << "step " << step;
        }
    }
}

// Water whose inorganic carbon lies the given fraction above its alkalinity (below it when
// negative).
TFrachten CarbonAbove(double q, double alk, double fraction) {
    TFrachten v;
    v.Set(q, 1.0, 0.1, 2.0, 0.0, alk * q, 3.0, alk * q * (1.0 + fraction), 0.5);
    return v;
}

// The inflows take sums back and forth between states that set a pH and states that keep the
// one before (carbon below the alkalinity, volumes at Reciprocal's cut-off, carbon a rounding
// above the alkalinity), so that deferral has to settle old states.
const TFrachten kSumInflows[] = {
    Water(0.2, 7.4, 2.8, 0.0),      CarbonAbove(0.3, 2.0, -0.6), Water(0.2, 7.4, 2.8, 0.0),
    CarbonAbove(5.0, 2.0, 1e-15),   Water(1e-11, 7.0, 2.0, 0.0), CarbonAbove(2.0, 0.0, 0.0),
    Water(35.0, 6.1, 0.05, 0.0),    CarbonAbove(4.0, 1.0, -0.9), Water(0.0, 7.0, 0.0, 0.0),
    CarbonAbove(4e-12, 1e-11, 0.5), Water(3.0, 6.5, 0.4, 0.0),   CarbonAbove(0.7, 3.0, 1e-13),
};

enum class SumOp { None, Scale, Add, Subtract, Accumulate, Settle, Copy, StepAdd, StepScale };
const SumOp kSumOps[] = {SumOp::None,    SumOp::Scale,    SumOp::None,       SumOp::Add,
                         SumOp::StepAdd, SumOp::Subtract, SumOp::Accumulate, SumOp::None,
                         SumOp::Settle,  SumOp::Copy,     SumOp::StepScale};

TEST(DeferredPH, SumsGiveTheBitsOfStepByStepUpdates) {
    // Every step the pH read through PH() equals the eagerly kept one; every combination of
    // inflow and a following operation on the sum occurs, so each operation meets pending sums.
    TFrachten eager, deferred;
    int keptSteps = 0;
    for (std::size_t step = 0; step < 4 * std::size(kSumInflows) * std::size(kSumOps); ++step) {
        const TFrachten& in = kSumInflows[step % std::size(kSumInflows)];
        const double before = eager.PHQ;
        in.AccumulateInto(eager);
        keptSteps += SameBits(before, eager.PHQ) ? 1 : 0;
        in.AccumulateDeferringPH(deferred);
        ASSERT_TRUE(SameBits(eager.PH(), deferred.PH())) << "step " << step;
        const TFrachten& other = kSumInflows[(step + 3) % std::size(kSumInflows)];
        switch (kSumOps[step % std::size(kSumOps)]) {
        case SumOp::None:
            break;
        case SumOp::Scale:
            eager.ScaleAll(0.5);
            deferred.ScaleAll(0.5);
            break;
        case SumOp::Add:
            eager.AddWeightedAll(0.25, other);
            deferred.AddWeightedAll(0.25, other);
            break;
        case SumOp::Subtract:
            eager.SubtractWeightedAll(0.1, other);
            deferred.SubtractWeightedAll(0.1, other);
            break;
        case SumOp::Accumulate:
            other.AccumulateInto(eager);
            other.AccumulateInto(deferred);
            break;
        case SumOp::StepAdd:
            eager.AddWeightedAll(0.5, other);
            deferred.AddWeightedAllDeferringPH(0.5, other);
            break;
        case SumOp::StepScale:
            eager.ScaleAll(0.75);
            deferred.ScaleAllDeferringPH(0.75);
            break;
        case SumOp::Settle:
            deferred.SettlePH();
            ASSERT_FALSE(deferred.PHPending());
            break;
        case SumOp::Copy: {
            TFrachten copy;
            deferred.AssignTo(copy);
            ASSERT_TRUE(SameBits(eager.PH(), copy.PH())) << "step " << step;
            copy.SettlePH();
            ASSERT_TRUE(SameBits(eager.PHQ, copy.PHQ)) << "step " << step;
            break;
        }
        }
        for (double TFrachten::*f : kChecked) {
            if (f != &TFrachten::PHQ) {
                ASSERT_TRUE(SameBits(eager.*f, deferred.*f)) << "step " << step;
            }
        }
    }
    deferred.SettlePH();
    EXPECT_TRUE(SameBits(eager.PHQ, deferred.PHQ));
    // The sequence is only a test if it reaches states that keep the pH.
    EXPECT_GT(keptSteps, 20);
}

// A repetition counted and made at once gives the bits of adding it step by step: every slot,
// the pH and its pending mark, from sums that set a pH, keep one or are pending, with inflows
// that take them across (carbon a rounding above the alkalinity, volumes at the cut-off, -0).
TEST(RepeatedAdditions, GiveTheBitsOfAddingStepByStep) {
    std::vector<TFrachten> starts = {TFrachten()};
    TFrachten sum;
    for (const TFrachten& in : kSumInflows) {
        in.AccumulateDeferringPH(sum);
        starts.push_back(sum);
    }
    TFrachten negativeZero;
    negativeZero.Q = -0.0;
    negativeZero.Stat2 = -0.0;
    negativeZero.TIC = -0.0;
    starts.push_back(negativeZero);
    std::vector<TFrachten> addends(std::begin(kSumInflows), std::end(kSumInflows));
    TFrachten drain = Water(0.4, 7.2, 2.5, 0.0);
    drain.Q = -0.05; // a sum that shrinks to its cut-off and below
    drain.Duration = 1.0 / 12.0;
    drain.SewageVolume = 0.3;
    addends.push_back(drain);
    // Water taken off alone, and alkalinity alone: a sum whose carbonate state crosses the
    // quick test's bounds from above.
    TFrachten takeOff;
    takeOff.Q = -0.05;
    addends.push_back(takeOff);
    TFrachten alkalinity;
    alkalinity.Alk = 0.2;
    addends.push_back(alkalinity);
    addends.push_back(negativeZero);
    for (std::size_t s = 0; s < starts.size(); ++s)
        for (std::size_t a = 0; a < addends.size(); ++a)
            for (uint32_t n : {0u, 1u, 2u, 7u, 300u}) {
                TFrachten stepwise = starts[s], counted = starts[s];
                for (uint32_t i = 0; i < n; ++i)
                    addends[a].AccumulateDeferringPH(stepwise);
                addends[a].AccumulateRepeatedDeferringPH(counted, n);
                ASSERT_TRUE(quelmo::SameBits(stepwise, counted))
                    << "start " << s << ", addend " << a << ", " << n << " times";
            }
}

struct PendingCase {
    const char* what;
    void (*op)(TFrachten& sum, const TFrachten& otherSum);
    // The step's deferring form of op where it has one, else null.
    void (*stepOp)(TFrachten& sum, const TFrachten& otherSum) = nullptr;
};

// Operations that leave a sum in a state setting no pH, so they keep (or subtract) the pH the
// sum or the other sum had: that one must be the settled pH, not the stale PHQ.
const PendingCase kPendingCases[] = {
    {"mixing in water with carbon below its alkalinity",
     [](TFrachten& s, const TFrachten&) { s.AddWeightedAll(1.0, CarbonAbove(1.0, 2.0, -0.9)); },
     [](TFrachten& s, const TFrachten&) {
         s.AddWeightedAllDeferringPH(1.0, CarbonAbove(1.0, 2.0, -0.9));
     }},
    {"scaling below the volume threshold",
     [](TFrachten& s, const TFrachten&) { s.ScaleAll(1e-12); },
     [](TFrachten& s, const TFrachten&) { s.ScaleAllDeferringPH(1e-12); }},
    {"subtracting everything",
     [](TFrachten& s, const TFrachten&) { s.SubtractWeightedAll(1.0, Water(0.4, 7.4, 2.8, 0.0)); }},
    {"subtracting with clamping",
     [](TFrachten& s, const TFrachten&) {
         s.SubtractWeighted(1.0, Water(0.4, 7.4, 2.8, 0.0));
     }},
    {"subtracting a pending sum",
     [](TFrachten& s, const TFrachten& other) {
         s = CarbonAbove(1.0, 2.0, -0.5);
         s.SubtractWeightedAll(1.0, other);
     }},
    {"halving", [](TFrachten& s, const TFrachten&) { s.ScaleAll(0.5); }},
};

TEST(DeferredPH, OperationsOnAPendingSumMeetItsSettledPH) {
    for (const PendingCase& c : kPendingCases) {
        TFrachten eager, deferred, eagerOther, deferredOther;
        for (int i = 0; i < 2; ++i) {
            const TFrachten in = Water(0.2, 7.4, 2.8, 0.0);
            in.AccumulateInto(eager);
            in.AccumulateDeferringPH(deferred);
            in.AccumulateInto(eagerOther);
            in.AccumulateDeferringPH(deferredOther);
        }
        ASSERT_TRUE(deferred.PHPending());
        c.op(eager, eagerOther);
        (c.stepOp ? c.stepOp : c.op)(deferred, deferredOther);
        EXPECT_TRUE(SameBits(eager.PHQ, deferred.PHQ)) << c.what;
        EXPECT_TRUE(SameBits(eager.PH(), deferred.PH())) << c.what;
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

TEST(DeferredPH, EmptyingKeepsTheOldPHTimesZero) {
    // Tanks drawn dry scale their storage by 0: the pH × Q left is the old one times zero, whose
    // sign depends on the old pH (negative above a carbonate ratio of 10^6.3) and on the zero's.
    const TFrachten states[] = {
        Water(0.2, 7.4, 2.8, 0.0),    // pH 7.4
        CarbonAbove(1.0, 1.0, 1e7),   // pH about -0.7
        CarbonAbove(1e305, 1.0, 0.5), // a pH × Q beyond the shortcut's range
        Water(3.0, 6.5, 0.4, 0.0),    // pH 6.5
    };
    for (const TFrachten& state : states)
        for (double zero : {0.0, -0.0}) {
            TFrachten eager, deferred;
            state.AccumulateInto(eager);
            state.AccumulateDeferringPH(deferred);
            ASSERT_TRUE(deferred.PHPending());
            eager.ScaleAll(zero);
            deferred.ScaleAllDeferringPH(zero);
            EXPECT_FALSE(deferred.PHPending());
            EXPECT_TRUE(SameBits(eager.PHQ, deferred.PHQ))
                << "Q " << state.Q << ", zero " << zero << ": " << eager.PHQ << " " << deferred.PHQ;
        }
}

struct CascadeCase {
    int n;
    double kMinutes;
    bool endsAtZero; // else a subnormal tail stays for good
};

// Decay per 2.5-minute step 0.43 and 0.70: below 0.5 the outputs decay through the subnormal
// numbers to rest; above it the smallest subnormal times the decay rounds back to itself.
const CascadeCase kCascadeCases[] = {{3, 3.0, true}, {1, 7.0, false}, {4, 7.0, false}};

TEST(TSpeiKa, CascadeAtAFixedPointGivesTheSteppedOutputs) {
    for (const CascadeCase& c : kCascadeCases) {
        // Two pulses 3000 steps apart, the first long decayed when the second comes.
        TSpeiKa cascade;
        cascade.Configure(c.n, c.kMinutes);
        cascade.Init(2.5);
        ReferenceCascade reference(c.n, cascade.C());
        int zeros = 0;
        for (int step = 0; step < 6000; ++step) {
            const double input = step == 0 || step == 3000 ? 4.0 : 0.0;
            const double expected = reference.Step(1.7 * input);
            const double out = cascade.Step(1.7, input);
            ASSERT_TRUE(SameBits(out, expected))
                << "n " << c.n << ", step " << step << ": " << out << " " << expected;
            zeros += out == 0.0 ? 1 : 0;
        }
        if (c.endsAtZero)
            EXPECT_GT(zeros, 1000) << "n " << c.n;
        else
            EXPECT_EQ(zeros, 0) << "n " << c.n;
    }
}

struct RestCase {
    const char* name;
    ElementKind kind;
    bool upstream; // water is handed to the catchment in some steps
};

const RestCase kRestCases[] = {
    {"Combined", ElementKind::CombinedCatchment, false},
    {"CombinedBelowOthers", ElementKind::CombinedCatchment, true},
    {"Sanitary", ElementKind::SanitaryCatchment, false},
    {"Storm", ElementKind::StormCatchment, false},
    {"StormBelowOthers", ElementKind::StormCatchment, true},
};

std::unique_ptr<TKEZ> RestCatchment(ElementKind kind) {
    std::unique_ptr<TKEZ> c;
    TKEZParameters p;
    p.SWGL = 1;
    p.FWGL = 0;
    p.ED = 40.0;
    p.QF = 0.05;
    if (kind == ElementKind::CombinedCatchment) {
        c = std::make_unique<TKEM>();
        p.Areas = {TAE::Make("Wohnen", 8.0, 45, 0.9, 2)};
    } else if (kind == ElementKind::SanitaryCatchment) {
        c = std::make_unique<TKES>();
        p.ED = 600.0;
        p.QF = 0.8;
    } else {
        c = std::make_unique<TKER>();
        p.Areas = {TAE::Make("Gewerbe", 6.0, 70, 0.9, 3)};
    }
    c->Set(p);
    c->Summarize(TElement());
    return c;
}

bool SameVector(const TFrachten& a, const TFrachten& b) {
    return std::memcmp(&a, &b, sizeof(TFrachten)) == 0;
}

class CatchmentAtRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(CatchmentAtRest, RepeatsTheWholeStepBitForBit) {
    // 64 hours of 5-minute steps from 1 June 2021: evaporation that changes by the hour but
    // for hours 44 to 47, a shower in the second hour of day two (wetting storage emptied,
    // cascade running), no recording in the first six hours, the balance end (no more
    // dry-weather flow) at noon of the third day; from below, water in hours 20 to 22 and 40.
    const RestCase& rc = GetParam();
    const TSWGanglinien sewage = TSWGanglinien::WithBuiltIns();
    const TFWGanglinien infiltration = TFWGanglinien::WithBuiltIns();
    RunContext run;
    run.SetStep(5.0);
    run.SewagePatterns = &sewage;
    run.InfiltrationPatterns = &infiltration;
    const int64_t startMs = ToMilliseconds(ComposeDateTime(2021, 6, 1));
    run.BalanceStart = FromMilliseconds(startMs);
    run.BalanceEnd = ComposeDateTime(2021, 6, 3, 12);

    std::unique_ptr<TKEZ> shortcut = RestCatchment(rc.kind);
    std::unique_ptr<TKEZ> plain = RestCatchment(rc.kind);
    for (TKEZ* c : {shortcut.get(), plain.get()}) {
        c->ResetForRun();
        c->MaxStep();
        c->RunStart(run);
        c->SetYearFollowsProduction(!rc.upstream);
    }
    TFrachten inflow;
    inflow.Set(0.4, 20.0, 4.0, 10.0, 0.0, 1.0, 40.0, 1.3, 2.0);
    inflow.SewageVolume = 0.4;
    inflow.UpdatePH();

    CatchmentInputSerial inputs;
    for (int step = 0; step < 64 * 12; ++step) {
        const int hour = step / 12;
        run.Time = FromMilliseconds(startMs + step * 5 * 60 * 1000);
        run.Recording = hour >= 6;
        const double rain[] = {1.2, 4.0, 0.0, 0.6};
        double e = -(0.002 + 0.0004 * (hour % 24));
        if (hour == 25 && step % 12 < 4)
            e = rain[step % 12];
        if (hour == 30)
            e = -0.0;
        if (hour >= 44 && hour < 48)
            e = -0.003;
        const DateTimeParts t = DecodeDateTime(run.Time);
        shortcut->Rain(e, run, t, inputs.Next(e, run, t));
        plain->Rain(e, run, t);
        const std::string at = "step " + std::to_string(step);
        ASSERT_TRUE(SameVector(shortcut->Production.Current, plain->Production.Current)) << at;
        ASSERT_TRUE(SameVector(shortcut->Production.Year, plain->Production.Year)) << at;
        ASSERT_TRUE(SameVector(shortcut->State.Current, plain->State.Current)) << at;
        ASSERT_TRUE(SameBits(shortcut->Fill(), plain->Fill())) << at;
        ASSERT_TRUE(SameBits(shortcut->FillPrev(), plain->FillPrev())) << at;
        ASSERT_TRUE(SameBits(shortcut->Wetting(), plain->Wetting())) << at;
        ASSERT_TRUE(SameBits(shortcut->CascadeContent(), plain->CascadeContent())) << at;
        if (rc.upstream && (hour == 40 || (hour >= 20 && hour < 23)))
            for (TKEZ* c : {shortcut.get(), plain.get()})
                inflow.AccumulateDeferringPH(c->State.Current);
        for (TKEZ* c : {shortcut.get(), plain.get()})
            c->FinishStepInRun();
        ASSERT_TRUE(SameBits(shortcut->State.Carry, plain->State.Carry)) << at;
    }
    for (TKEZ* c : {shortcut.get(), plain.get()})
        c->FinishRun();
    EXPECT_TRUE(SameVector(shortcut->State.Current, plain->State.Current));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CatchmentAtRest, ::testing::ValuesIn(kRestCases),
                         [](const ::testing::TestParamInfo<RestCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(TRU, KeptThrottleIsTheOneAFreshOverflowComputes) {
    // The same inflow step after step, with the throttle flow changed as a script would, the step
    // shortened, the pH pending, the sign of a zero slot and a load changed.
    TFrachten dry = Water(2.0, 7.4, 2.8, 0.0);
    dry.BSB5 = 400.0;
    dry.CSB = 800.0;
    dry.SewageVolume = 2.0;
    TFrachten pending = dry;
    pending.UpdatePHLater();
    TFrachten negativeZero = dry;
    negativeZero.Stat9 = -0.0;
    TFrachten moreCSB = dry;
    moreCSB.CSB = 900.0;
    struct Row {
        const TFrachten* inflow;
        double qdRun; // l/s
        double stepMinutes;
    };
    // At 5 minutes the throttle takes 3 m³ and all the inflow, at 2.5 minutes it spills.
    const Row rows[] = {{&dry, 10.0, 5.0},     {&dry, 10.0, 5.0},          {&dry, 5.0, 5.0},
                        {&dry, 5.0, 5.0},      {&dry, 10.0, 5.0},          {&dry, 10.0, 5.0},
                        {&dry, 10.0, 2.5},     {&dry, 10.0, 2.5},          {&dry, 10.0, 5.0},
                        {&pending, 10.0, 5.0}, {&negativeZero, 10.0, 5.0}, {&dry, 10.0, 5.0},
                        {&moreCSB, 10.0, 5.0}};
    StructureNetwork kept("RU");
    kept.Structure().QD = 10.0;
    kept.Start();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        StructureNetwork fresh("RU");
        fresh.Structure().QD = 10.0;
        fresh.Start();
        for (StructureNetwork* net : {&kept, &fresh}) {
            net->run.SetStep(row.stepMinutes);
            net->Structure().QDRun = row.qdRun;
            net->Step(*row.inflow);
        }
        const std::string at = "row " + std::to_string(i);
        EXPECT_TRUE(SameVector(kept.ThrottleOut(), fresh.ThrottleOut())) << at;
        EXPECT_TRUE(SameVector(kept.ClarifierOut(), fresh.ClarifierOut())) << at;
        EXPECT_TRUE(
            SameVector(kept.Structure().Throttle.Current, fresh.Structure().Throttle.Current))
            << at;
        EXPECT_EQ(kept.run.EventOverflow, fresh.run.EventOverflow) << at;
        kept.EndStep();
        kept.run.EventOverflow = false;
    }
}

struct StoreCase {
    const char* code;
    bool bypass;
};

class StoreKeepingItsThrottle : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreKeepingItsThrottle, HandsOnWhatAFreshStoreComputes) {
    // Dry weather that the throttle takes whole, a change of the oxygen saturation (which a
    // measure's treatment reads), a flood that the store holds and drains, a throttle flow
    // changed as a script would, and a flood that spills over both overflows; 3 m³ throttled
    // per step, 20 m³ stored.
    TFrachten dry = Water(2.0, 7.4, 2.8, 0.0);
    dry.BSB5 = 400.0;
    dry.AFS = 300.0;
    dry.SewageVolume = 2.0;
    TFrachten flood = Water(12.0, 7.0, 1.0, 0.0);
    flood.AFS = 2000.0;
    TFrachten spill = flood;
    spill.Q = 40.0;
    struct Row {
        const TFrachten* inflow;
        double qdRun; // l/s
        double o2Sat; // mg/l
    };
    std::vector<Row> rows = {{&dry, 10.0, 9.0},
                             {&dry, 10.0, 9.0},
                             {&dry, 10.0, 8.0},
                             {&dry, 10.0, 8.0},
                             {&flood, 10.0, 8.0}};
    for (int i = 0; i < 12; ++i)
        rows.push_back({&dry, 10.0, 8.0});
    rows.push_back({&dry, 5.0, 8.0});
    rows.push_back({&dry, 5.0, 8.0});
    rows.push_back({&spill, 10.0, 8.0});
    for (int i = 0; i < 30; ++i)
        rows.push_back({&dry, 10.0, 8.0});

    const StoreCase& sc = GetParam();
    auto configure = [&sc](StructureNetwork& net) {
        TBauwerk& b = net.Structure();
        b.QD = 10.0;
        b.V = 20;
        b.MaxQKUE = 10.0;
        b.Ased = 100.0;
        b.Nebenschluss = sc.bypass;
        if (sc.code == std::string("OMA"))
            static_cast<TOMA&>(b).Eta.O2 = 80.0;
        net.Start();
    };
    StructureNetwork kept(sc.code);
    configure(kept);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        StructureNetwork fresh(sc.code);
        configure(fresh);
        TBauwerk& k = kept.Structure();
        TBauwerk& f = fresh.Structure();
        f.Storage.Current = k.Storage.Current;
        f.Throttle.Current = k.Throttle.Current;
        f.KUEOut.State.Current = k.KUEOut.State.Current;
        f.BUEOut.State.Current = k.BUEOut.State.Current;
        f.SettledAFS = k.SettledAFS;
        for (StructureNetwork* net : {&kept, &fresh}) {
            net->run.O2Sat = row.o2Sat;
            net->Structure().QDRun = row.qdRun;
            net->run.EventOverflow = false;
            net->Step(*row.inflow);
        }
        const std::string at = "row " + std::to_string(i);
        ASSERT_TRUE(SameVector(kept.ThrottleOut(), fresh.ThrottleOut())) << at;
        ASSERT_TRUE(SameVector(kept.ClarifierOut(), fresh.ClarifierOut())) << at;
        ASSERT_TRUE(SameVector(kept.TankOut(), fresh.TankOut())) << at;
        ASSERT_TRUE(SameVector(k.Throttle.Current, f.Throttle.Current)) << at;
        ASSERT_TRUE(SameVector(k.Storage.Current, f.Storage.Current)) << at;
        ASSERT_TRUE(SameBits(k.SettledAFS, f.SettledAFS)) << at;
        ASSERT_EQ(kept.run.EventOverflow, fresh.run.EventOverflow) << at;
        kept.EndStep();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreKeepingItsThrottle,
                         ::testing::Values(StoreCase{"RUB", false}, StoreCase{"RUB", true},
                                           StoreCase{"RKB", false}, StoreCase{"OMA", false}),
                         [](const ::testing::TestParamInfo<StoreCase>& row) {
                             return std::string(row.param.code) +
                                    (row.param.bypass ? "_Bypass" : "_Inline");
                         });

// A connector that keeps its gathered inflow leaves every step with the bits of one gathering
// afresh, also when a tiny repeated inflow makes its delay line hand on its tail (the line then
// no longer holds the inflow for the next step).
TEST(TCON, KeptInflowLeavesWhatAFreshConnectorHandsOn) {
    RunContext run;
    run.SetStep(5.0);
    TCON kept, fresh;
    for (TCON* c : {&kept, &fresh}) {
        c->SetFlowTime(15.0);
        c->ResetForRun();
        c->ResetDelay(run);
    }
    kept.KeepGatheredInflow(true);
    ASSERT_EQ(kept.DelaySteps(), 3u);
    const TFrachten sewage = Water(0.3, 7.4, 2.8, 0.0);
    TFrachten tiny = sewage;
    tiny.ScaleAll(1e-12); // below the line's tail
    // The vector handed on, and whether it holds the bits it held in the step before.
    const std::vector<std::pair<const TFrachten*, bool>> inflows = {
        {&sewage, false}, {&sewage, true},  {&sewage, true}, {&sewage, true}, {&sewage, true},
        {&tiny, false},   {&tiny, true},    {&tiny, true},   {&tiny, true},   {&tiny, true},
        {&tiny, true},    {&sewage, false}, {&sewage, true}, {&sewage, true}, {&sewage, true}};
    for (std::size_t i = 0; i < inflows.size(); ++i) {
        for (TCON* c : {&kept, &fresh}) {
            c->Receive(*inflows[i].first, inflows[i].second);
            c->CompleteGather();
            c->Step(run);
        }
        ASSERT_TRUE(quelmo::SameBits(kept.State.Current, fresh.State.Current)) << "step " << i;
        kept.FinishStep();
        fresh.FinishStep();
    }
}

} // namespace
} // namespace quelmo
