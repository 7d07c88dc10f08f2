#include "core/date_time.h"
#include "core/overflow_structures.h"
#include "tests/core/structure_test_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace quelmo {
namespace {

constexpr int kFirstYear = 2010;
constexpr int kYears = 2;
constexpr double kRelativeTolerance = 1e-9;

// Five-minute rain depths (mm) of the Görlitz series for the two years, one per step.
const std::vector<double>& RainSteps() {
    static const std::vector<double> steps = [] {
        const int64_t first = EncodeDate(kFirstYear, 1, 1);
        const int64_t end = EncodeDate(kFirstYear + kYears, 1, 1);
        std::vector<double> depths(std::size_t(end - first) * 288, 0.0);
        std::ifstream file(QUELMO_SHARED_DATA_DIR
                           "/rain/dwd_01684_goerlitz_5min_1991-2020_nonzero.csv");
        std::string line;
        while (std::getline(file, line)) {
            int y, mo, d, h, mi;
            double depth;
            if (std::sscanf(line.c_str(), "%d-%d-%d %d:%d,%lf", &y, &mo, &d, &h, &mi, &depth) != 6)
                continue;
            if (y < kFirstYear || y >= kFirstYear + kYears)
                continue;
            const int64_t step = (EncodeDate(y, mo, d) - first) * 288 + (h * 60 + mi) / 5;
            depths[std::size_t(step)] = depth;
        }
        return depths;
    }();
    return steps;
}

// The quantities that travel with the water; pH is derived from alkalinity and carbon.
using Field = double TParameter::*;
constexpr std::array<Field, 8> kConserved = {&TParameter::Q,   &TParameter::BSB5, &TParameter::NH4N,
                                             &TParameter::AFS, &TParameter::CSB,  &TParameter::Alk,
                                             &TParameter::TIC, &TParameter::O2};
constexpr const char* kFieldNames[] = {"Q", "BSB5", "NH4N", "AFS", "CSB", "Alk", "TIC", "O2"};

void Add(TParameter& sum, const TParameter& v) {
    for (Field f : kConserved)
        sum.*f += v.*f;
}

// Everything the structure holds: its storage, the solids settled in it and solids already
// handed to a throttle that has not flowed yet.
TParameter Held(const TBauwerk& s) {
    TParameter held = s.Storage.Current;
    held.AFS += s.SettledAFS;
    if (s.Throttle.Current.Q == 0.0)
        Add(held, s.Throttle.Current);
    return held;
}

// Compares in + heldBefore with out + heldAfter field by field.
::testing::AssertionResult Balanced(const TParameter& in, const TParameter& out) {
    for (std::size_t i = 0; i < kConserved.size(); ++i) {
        const double a = in.*kConserved[i];
        const double b = out.*kConserved[i];
        if (std::fabs(a - b) > kRelativeTolerance * std::max({std::fabs(a), std::fabs(b), 1.0}))
            return ::testing::AssertionFailure()
                   << kFieldNames[i] << ": in " << a << " != out " << b;
    }
    return ::testing::AssertionSuccess();
}

struct BalanceCase {
    const char* code;
    bool bypass;
};

class StructureMassBalance : public ::testing::TestWithParam<BalanceCase> {};

// Dry weather of 10 l/s plus the rain of 15 ha of paved area (150 m³ per mm) through each
// structure kind, inline and in bypass, for two years of five-minute steps.
TEST_P(StructureMassBalance, InflowEqualsOutflowsPlusStorageChangeInEveryStep) {
    const std::vector<double>& rainSteps = RainSteps();
    // 922.5 mm in 2010 and 616.2 mm in 2011 by the series' own check figures.
    ASSERT_NEAR(std::accumulate(rainSteps.begin(), rainSteps.end(), 0.0), 1538.7, 0.05);
    StructureNetwork net(GetParam().code);
    TBauwerk& s = net.Structure();
    s.QD = s.Kind() == ElementKind::Overflow ? 60.0 : 30.0;
    s.V = s.Kind() == ElementKind::ClarifierTank ? 150 : 400;
    if (s.Kind() != ElementKind::Overflow)
        s.MaxQKUE = 150.0;
    s.Ased = 120.0;
    s.Nebenschluss = GetParam().bypass;
    net.Start();

    const double w = net.run.StepVolume;
    TFrachten dry = Water(10.0 * w, 250.0, 40.0, 200.0, 500.0, 5.0, 6.0, 1.0);
    dry.SewageVolume = 8.0 * w;
    dry.InfiltrationVolume = 2.0 * w;

    TParameter totalIn, totalOut;
    int failures = 0;
    for (double depth : rainSteps) {
        TFrachten inflow = dry;
        if (depth > 0.0) {
            const double rain = depth * 150.0;
            Add(inflow, Water(rain, 20.0, 2.0, 120.0, 107.0, 0.5, 0.6, 9.0));
            inflow.StormVolume = rain;
        }
        TParameter before = inflow;
        Add(before, Held(s));

        net.Step(inflow);

        TParameter after = Held(s);
        TParameter out;
        for (const TFrachten* target : {&net.ThrottleOut(), &net.ClarifierOut(), &net.TankOut()})
            Add(out, *target);
        Add(after, out);
        const auto balanced = Balanced(before, after);
        if (!balanced && ++failures <= 3)
            ADD_FAILURE() << balanced.message();
        Add(totalIn, inflow);
        Add(totalOut, out);
        net.EndStep();
    }
    EXPECT_EQ(failures, 0);

    Add(totalOut, Held(s));
    EXPECT_TRUE(Balanced(totalIn, totalOut));

    // The recorded years tell the same story as the handed-on vectors.
    TParameter recordedOut = Held(s);
    for (const TFrachten* year : {&s.Throttle.Year, &s.KUEOut.State.Year, &s.BUEOut.State.Year})
        Add(recordedOut, *year);
    EXPECT_TRUE(Balanced(s.State.Year, recordedOut));
    EXPECT_TRUE(Balanced(s.State.Year, totalIn));

    // The series is strong enough to spill every outlet the kind has.
    EXPECT_GT(s.KUEOut.State.Year.Q, 0.0);
    if (s.Kind() != ElementKind::Overflow) {
        EXPECT_GT(s.BUEOut.State.Year.Q, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndArrangements, StructureMassBalance,
                         ::testing::Values(BalanceCase{"RUB", false}, BalanceCase{"RUB", true},
                                           BalanceCase{"RKB", false}, BalanceCase{"RKB", true},
                                           BalanceCase{"RU", false}, BalanceCase{"RU", true}),
                         [](const ::testing::TestParamInfo<BalanceCase>& test) {
                             return std::string(test.param.code) +
                                    (test.param.bypass ? "_Bypass" : "_Inline");
                         });

} // namespace
} // namespace quelmo
