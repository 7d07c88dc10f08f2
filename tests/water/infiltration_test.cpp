/*
 * Checks the sizing of the five infiltration facility kinds TVFL, TVBE, TVMU, TVRI and TVSC, all
 * used through the TVersickerung base, against hand-computed values. It also covers limit inputs,
 * default parameters and the table round trip. Each table case builds a fresh facility with a
 * factory lambda, feeds it an effective area through an upstream TElement's summary and calls
 * Summarize. The shared results are then read off the base, and kind-specific fields through a
 * downcast. Degenerate cases expect a clamped, non-negative result and exactly the given warning,
 * which must also appear in Notes and as the last result row.
 */
#include "water/infiltration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace quelmo {
namespace {

// Used only in the degenerate trench and shaft expectations, whose areas and volumes are built
// from circles.
constexpr double kPi = std::numbers::pi;

// Expected sizes of one facility, computed by hand from the sizing formulas; NaN where the kind
// has no such value.
struct Expected {
    double area = NAN;         // InfiltrationArea, m²
    double volume = NAN;       // m³
    double rate = NAN;         // l/s
    double requiredRate = NAN; // l/s
};

// One row of the parameterised sizing suite. name becomes the test name, and make builds a new
// facility per run so no state passes between cases. auHa is the effective area in ha fed in
// through AuOwn.
struct SizingCase {
    const char* name;
    std::function<std::unique_ptr<TVersickerung>()> make;
    double auHa;
    Expected expected;
    // Kind-specific results, checked after the shared ones.
    std::function<void(const TVersickerung&)> check;
};

// Unchecked downcast. The caller must pass the kind that the case's make built, as each check
// lambda does.
template <class T> const T& As(const TVersickerung& v) {
    return static_cast<const T&>(v);
}

// A NaN left in Expected skips that value, so a case checks only what its kind defines. The
// tolerance is relative above 1 and absolute below: for 5000/9 ≈ 555.6 it is about 5.6e-7, and for
// 0.65 it stays 1e-9.
void Near(double expected, double actual, const char* what) {
    if (!std::isnan(expected)) {
        EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
    }
}

const SizingCase kSizingCases[] = {
    {"SurfaceAreaSandySoil",
     [] {
         auto v = std::make_unique<TVFL>();
         v->SetParameters({.KF = 2e-4, .N = 0.2, .R = 100.0, .D = 10});
         return v;
     },
     0.5, // 10⁴·0.5 / (10⁷·2e-4 / 200 − 1) = 5000 / 9
     {.area = 5000.0 / 9.0},
     nullptr},
    {"SurfaceAreaLoam",
     [] {
         auto v = std::make_unique<TVFL>();
         v->SetParameters({.KF = 5e-5, .N = 0.2, .R = 204.6, .D = 10});
         return v;
     },
     1.2, // 12000 / (500 / 409.2 − 1)
     {.area = 54079.29515418501},
     nullptr},
    {"BasinWithoutPretreatment",
     [] {
         auto v = std::make_unique<TVBE>();
         v->SetParameters({.Regen = "Muster A138 (n=0,2)",
                           .FZ = 1.2,
                           .LS = 10,
                           .BS = 5,
                           .M = 2,
                           .Z = 1,
                           .KFS = 1e-4,
                           .KFB = 1e-4,
                           .Vorreinigung = false});
         return v;
     },
     0.5,
     // V = (126 + 50 + √6300)/3; Qs,min = 50·2e-5/2·1000, Qs,max = 76·1e-4/2·1000 + 0.5;
     // the largest rate is at 45 min: 0.5·69.2 − 85.124/(60·45·1.2)·1000.
     {.volume = 85.12417977731258, .rate = 2.4, .requiredRate = 8.49532875525172},
     [](const TVersickerung& v) {
         // Lo 14 and Bo 9 agree with LS and BS widened by 2·M·Z = 4. As 50 = 10·5 and Ao 126 =
         // 14·9 are the bottom and water-surface areas.
         const TVBE& b = As<TVBE>(v);
         EXPECT_DOUBLE_EQ(b.Lo, 14.0);
         EXPECT_DOUBLE_EQ(b.Bo, 9.0);
         EXPECT_DOUBLE_EQ(b.As, 50.0);
         EXPECT_DOUBLE_EQ(b.Ao, 126.0);
         EXPECT_DOUBLE_EQ(b.Ab, 76.0);
         EXPECT_NEAR(b.QsMin, 0.5, 1e-12);
         EXPECT_NEAR(b.QsMax, 4.3, 1e-12);
     }},
    {"BasinWithPretreatment",
     [] {
         auto v = std::make_unique<TVBE>();
         v->SetParameters({.Regen = "Muster A138 (n=0,1)",
                           .FZ = 1.1,
                           .LS = 20,
                           .BS = 8,
                           .M = 1.5,
                           .Z = 1.5,
                           .KFS = 2e-5,
                           .KFB = 5e-5,
                           .Vorreinigung = true});
         return v;
     },
     1.2,
     {.volume = 343.80471810589324, .rate = 3.428125, .requiredRate = 6.530104456822679},
     [](const TVersickerung& v) {
         const TVBE& b = As<TVBE>(v);
         // 24.5 = 20 + 2·1.5·1.5 and 12.5 = 8 + 4.5, the same widening by 2·M·Z as in the first
         // basin.
         EXPECT_DOUBLE_EQ(b.Lo, 24.5);
         EXPECT_DOUBLE_EQ(b.Bo, 12.5);
         EXPECT_DOUBLE_EQ(b.Ab, 146.25);
         EXPECT_NEAR(b.QsMin, 1.6, 1e-12); // the full bottom kf with pre-treatment
         EXPECT_NEAR(b.QsMax, 5.25625, 1e-12);
     }},
    {"SwaleWide",
     [] {
         auto v = std::make_unique<TVMU>();
         v->SetParameters({.Reihe = "Muster A138 (n=0,2)",
                           .FZ = 1.2,
                           .KF = 5e-5,
                           .L = 30,
                           .B = 4,
                           .Z = 0.3,
                           .M = 2});
         return v;
     },
     0.4,
     // The swale's own 138 m² receive rain too: A = 0.4 + 0.0138 ha.
     {.area = 138.0, .volume = 41.4, .rate = 3.45, .requiredRate = 27.16348},
     [](const TVersickerung& v) {
         // Bo 5.2 = 4 + 2·2·0.3. The area 138 is the mean of the 120 m² bottom and the 156 m² top.
         // The volume is 138·0.3 = 41.4, and the rate is 138·5e-5/2 m³/s = 3.45 l/s.
         const TVMU& m = As<TVMU>(v);
         EXPECT_DOUBLE_EQ(m.Bo, 5.2);
         EXPECT_DOUBLE_EQ(m.BottomArea, 120.0);
         EXPECT_DOUBLE_EQ(m.TopArea, 156.0);
         // 0.6 is 2·Z, so the emptying time here is 12000 s, about 3.33 h.
         EXPECT_NEAR(m.EmptyingHours, 0.6 / 5e-5 / 3600.0, 1e-9);
     }},
    {"SwaleNarrowOnTightSoil",
     [] {
         auto v = std::make_unique<TVMU>();
         // The same relations hold here: bottom 100 m², top 50·3.2 = 160 m², mean 130, volume
         // 130·0.2 = 26 and rate 130·1e-5/2 m³/s = 0.65 l/s.
         v->SetParameters({.Reihe = "Muster A138 (n=0,1)",
                           .FZ = 1.1,
                           .KF = 1e-5,
                           .L = 50,
                           .B = 2,
                           .Z = 0.2,
                           .M = 3});
         return v;
     },
     0.8,
     {.area = 130.0, .volume = 26.0, .rate = 0.65, .requiredRate = 245.0300212121212},
     [](const TVersickerung& v) {
         EXPECT_NEAR(As<TVMU>(v).EmptyingHours, 0.4 / 1e-5 / 3600.0, 1e-9);
     }},
    {"TrenchWithoutPipe",
     [] {
         auto v = std::make_unique<TVRI>();
         v->SetParameters({.Regen = "Muster A138 (n=0,2)",
                           .FZ = 1.2,
                           .KF = 8e-5,
                           .LR = 35.5,
                           .BR = 2.5,
                           .HR = 1.0,
                           .SR = 0.35});
         return v;
     },
     0.3,
     {.area = 106.5, .volume = 31.0625, .rate = 4.26, .requiredRate = 18.237638888888892},
     [](const TVersickerung& v) {
         // Without pipes the storage coefficient is SR itself. EffectiveWidth 3 = BR + HR/2 gives
         // the area 35.5·3 = 106.5, and the volume is 35.5·2.5·1·0.35 = 31.0625.
         EXPECT_DOUBLE_EQ(As<TVRI>(v).StorageCoefficient, 0.35);
         EXPECT_DOUBLE_EQ(As<TVRI>(v).EffectiveWidth, 3.0);
     }},
    {"TrenchWithOnePipe",
     [] {
         auto v = std::make_unique<TVRI>();
         v->SetParameters({.Regen = "Muster A138 (n=0,1)",
                           .FZ = 1.2,
                           .KF = 1e-4,
                           .LR = 20,
                           .BR = 2,
                           .HR = 1.5,
                           .SR = 0.35,
                           .DI = 0.2,
                           .DA = 0.25,
                           .AAUS = 0.5,
                           .A = 1});
         return v;
     },
     0.25,
     // s_RR = (1.05 + π/4·(0.04 − 0.021875)) / 3 = 0.35475
     {.area = 55.0, .volume = 21.28470683423157, .rate = 2.75, .requiredRate = 40.45081434935675},
     [](const TVersickerung& v) {
         EXPECT_NEAR(As<TVRI>(v).StorageCoefficient, 0.35474511390385954, 1e-12);
         // OutletArea 10 = AAUS·LR = 0.5·20. The area 20·(2 + 1.5/2) = 55 and the volume
         // 20·2·1.5·s_RR keep the width and gross-volume relations of the pipeless trench.
         EXPECT_DOUBLE_EQ(As<TVRI>(v).OutletArea, 10.0);
     }},
    {"ShaftOfTheExample",
     [] {
         auto v = std::make_unique<TVSC>();
         v->SetParameters({.Regen = "Muster A138 (n=0,2)",
                           .FZ = 1.2,
                           .KF = 5e-5,
                           .KFF = 3.5e-4,
                           .HR = 2.34,
                           .DI = 1.0,
                           .DA = 1.2});
         return v;
     },
     0.05,
     {.area = 5.541769440932395,
      .volume = 1.8378317023500288,
      .rate = 0.1385442360233099,
      .requiredRate = 11.809911937916588},
     [](const TVersickerung& v) {
         // The three depths checked below lie 0.5 m apart in this case.
         const TVSC& s = As<TVSC>(v);
         EXPECT_NEAR(s.FilterPermeability, 3.528e-4, 1e-15);
         EXPECT_NEAR(s.DepthTypeA, 3.84, 1e-12);
         EXPECT_NEAR(s.DepthTypeB, 4.34, 1e-12);
         EXPECT_NEAR(s.GroundwaterDistance, 4.84, 1e-12);
     }},
    {"ShaftWide",
     [] {
         auto v = std::make_unique<TVSC>();
         v->SetParameters({.Regen = "Muster A138 (n=0,1)",
                           .FZ = 1.1,
                           .KF = 1e-4,
                           .HR = 1.5,
                           .DI = 1.5,
                           .DA = 1.8});
         return v;
     },
     0.1,
     {.area = 6.785840131753954,
      .volume = 2.650718801466388,
      .rate = 0.3392920065876977,
      .requiredRate = 31.797518783435187},
     [](const TVersickerung& v) {
         EXPECT_NEAR(As<TVSC>(v).FilterPermeability, 3.84e-4, 1e-15);
         EXPECT_NEAR(As<TVSC>(v).DepthTypeB, 3.5, 1e-12);
     }},
};

// Fixture for the table of sizing cases; it adds nothing to TestWithParam.
class Sizing : public ::testing::TestWithParam<SizingCase> {};

TEST_P(Sizing, MatchesHandComputation) {
    const SizingCase& c = GetParam();
    const auto facility = c.make();
    // The effective area reaches the facility through its upstream summary.
    TElement upstream;
    // Only AuOwn is set, so the facility sees exactly auHa as its effective area.
    upstream.Summary.AuOwn = c.auHa;
    facility->Summarize(upstream);
    Near(c.expected.area, facility->InfiltrationArea, "InfiltrationArea");
    Near(c.expected.volume, facility->Volume, "Volume");
    Near(c.expected.rate, facility->Rate, "Rate");
    Near(c.expected.requiredRate, facility->RequiredRate, "RequiredRate");
    // Every sizing case is a regular input, so any warning fails it.
    EXPECT_TRUE(facility->Warnings.empty());
    // The kind-specific check runs last, and only when the case supplies one.
    if (c.check)
        c.check(*facility);
}

// Each case runs under its own name, which gtest requires to be letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, Sizing, ::testing::ValuesIn(kSizingCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Sizing, RequiredRateOfEachDurationIsNeverNegative) {
    // 85 m³ hold the short rains of 0.1 ha entirely: those durations need no rate at all.
    TVBE basin;
    // FZ and the kf values keep their defaults. Only geometry and rain set are given, and the
    // geometry is that of the first basin.
    basin.SetParameters({.Regen = "Muster A138 (n=0,2)", .LS = 10, .BS = 5, .M = 2, .Z = 1});
    // Size takes the area in ha directly, without going through Summarize.
    basin.Size(0.1);
    const auto rows = basin.RainRows();
    // 18 durations, from 5 to 4320 minutes.
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[0].DurationMin, 5);
    EXPECT_DOUBLE_EQ(rows[0].Spend, 338.3);
    EXPECT_EQ(rows[0].RequiredRate, 0.0); // 33.83 − 85.12/360·1000 < 0
    // 4320 min: 0.1·2.3 − 85.124/(60·4320·1.2)·1000 = 0.23 − 0.27366 < 0 as well.
    EXPECT_EQ(rows[17].RequiredRate, 0.0);
    // The clamp to zero must hold for every duration, not just the two ends.
    for (const TRainRow& r : rows)
        EXPECT_GE(r.RequiredRate, 0.0) << r.DurationMin;
    // The test expects 0.2 for the set whose name carries n=0,2.
    EXPECT_DOUBLE_EQ(basin.RainFrequency(), 0.2);
}

TEST(Sizing, BasinResultListShowsTheExampleValues) {
    TVBE basin;
    // No rain set and no area are given, yet Size(0.0) still yields the geometry and the volume.
    basin.SetParameters({.LS = 10, .BS = 5, .M = 2, .Z = 1});
    basin.Size(0.0);
    const auto rows = basin.ResultRows();
    // Of the 11 rows, index 6 is the volume and index 4 the water-surface area. Both values are
    // written with a decimal comma, right-aligned in eight characters.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[6], (TSizingRow{"Volumen", "V", "   85,12", "m3"}));
    EXPECT_EQ(rows[4].Caption, "Fäche oben (WSp)");
    EXPECT_EQ(rows[4].Value, "  126,00");
}

// Inputs the formulas cannot take literally: each gives a limit value or an inert facility
// with a warning, never a negative area or volume.
struct DegenerateCase {
    const char* name;
    std::function<std::unique_ptr<TVersickerung>()> make;
    double auHa;
    double area;   // expected InfiltrationArea
    double volume; // expected Volume
    // Expected RequiredRate.
    double requiredRate;
    // The single warning expected, or null when the input must pass without one.
    const char* warning;
};

// Each case sets only the parameters that matter; the rest keep their defaults.
const DegenerateCase kDegenerateCases[] = {
    {"SurfaceAreaOnSoilTooTightForTheRain",
     [] {
         auto v = std::make_unique<TVFL>(); // kf 1e-5 takes 50 l/(s·ha), the rain is 100
         return v;
     },
     1.0, 0.0, 0.0, 0.0, "kf zu klein für die Regenspende: keine Versickerungsfläche reicht aus"},
    {"SurfaceAreaAtTheZeroDivisor",
     [] {
         auto v = std::make_unique<TVFL>();
         v->SetParameters({.KF = 2e-5, .R = 100.0}); // 10⁷·kf / (2r) = 1
         return v;
     },
     1.0, 0.0, 0.0, 0.0, "kf zu klein für die Regenspende: keine Versickerungsfläche reicht aus"},
    {"BasinWithoutSafetyFactor",
     [] {
         auto v = std::make_unique<TVBE>();
         // FZ = 0 leaves the whole 5-minute rain as the required rate, while the volume stays the
         // geometric 85.12 m³ of this shape.
         v->SetParameters(
             {.Regen = "Muster A138 (n=0,2)", .FZ = 0.0, .LS = 10, .BS = 5, .M = 2, .Z = 1});
         return v;
     },
     // No storage credit: the 5-minute rain on 0.5 ha, 0.5·338.3 l/s.
     0.5, 0.0, 85.12417977731258, 169.15, "Sicherheitsfaktor fz = 0: Speicher nicht angerechnet"},
    {"SwaleOnImperviousSoil",
     [] {
         auto v = std::make_unique<TVMU>();
         // L·B = 20 m² and 20·0.2 = 4 m³. With KF = 0 the rate must still be non-negative.
         v->SetParameters({.Reihe = "Muster A138 (n=0,2)", .KF = 0.0, .L = 10, .B = 2, .Z = 0.2});
         return v;
     },
     // 20 m², 4 m³; the largest rate at 5 min: (0.2 + 0.002)·338.3 − 4/360·1000
     0.2, 20.0, 4.0, 0.202 * 338.3 - 4.0 / 360.0 * 1000.0, "kf = 0: die Mulde entleert sich nicht"},
    {"TrenchOfPipesOnly",
     [] {
         auto v = std::make_unique<TVRI>();
         // The area 10·(1 + 1/2) = 15 follows the effective-width relation of the sized trenches,
         // and no warning is expected although SR = 0.
         v->SetParameters({.Regen = "Muster A138 (n=0,2)",
                           .KF = 1e-4,
                           .LR = 10,
                           .BR = 1,
                           .HR = 1,
                           .SR = 0.0,
                           .DI = 0.4,
                           .DA = 0.45,
                           .A = 2});
         return v;
     },
     // SR = 0: the gravel holds nothing, the two pipes 2·π/4·0.16 m³ per metre.
     0.0, 15.0, 10.0 * 2.0 * kPi / 4.0 * 0.16, 0.0, nullptr},
    {"TrenchWhosePipeWallsDisplaceMoreThanTheyHold",
     [] {
         auto v = std::make_unique<TVRI>();
         // Four pipes of 0.5 m outer and 0.05 m inner diameter sit in a 0.5 × 0.5 m trench. The
         // expected volume is 0 with a warning, while the area 10·(0.5 + 0.25) = 7.5 still follows
         // the width relation.
         v->SetParameters({.Regen = "Muster A138 (n=0,2)",
                           .KF = 1e-4,
                           .LR = 10,
                           .BR = 0.5,
                           .HR = 0.5,
                           .SR = 0.35,
                           .DI = 0.05,
                           .DA = 0.5,
                           .A = 4});
         return v;
     },
     0.0, 10.0 * 0.75, 0.0, 0.0, "Rohre verdrängen mehr Porenraum als sie fassen: Volumen 0"},
    {"ShaftWithoutInnerDiameter",
     [] {
         auto v = std::make_unique<TVSC>();
         // The area π/4 + π matches π·DA²/4 + π·DA·HR/2 with DA = 1 and HR = 2. Without DI the
         // volume is 0.
         v->SetParameters({.KF = 5e-5, .HR = 2.0, .DI = 0.0, .DA = 1.0});
         return v;
     },
     0.0, kPi / 4.0 + kPi, 0.0, 0.0, "Innendurchmesser DI = 0: kfF nicht bestimmbar"},
    {"UnknownRainSeries",
     [] {
         auto v = std::make_unique<TVBE>();
         // An unknown rain set still gives the geometric volume, but the required rate is 0.
         v->SetParameters({.Regen = "gibt es nicht", .LS = 10, .BS = 5, .M = 2, .Z = 1});
         return v;
     },
     0.5, 0.0, 85.12417977731258, 0.0,
     "Regenreihe nicht gefunden: keine erforderliche Sickerleistung"},
};

// Fixture for the limit-input cases.
class DegenerateSizing : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateSizing, GivesTheLimitWithAWarning) {
    const DegenerateCase& c = GetParam();
    const auto facility = c.make();
    TElement upstream;
    upstream.Summary.AuOwn = c.auHa;
    facility->Summarize(upstream);
    EXPECT_NEAR(facility->InfiltrationArea, c.area, 1e-9);
    EXPECT_NEAR(facility->Volume, c.volume, 1e-9);
    EXPECT_NEAR(facility->RequiredRate, c.requiredRate, 1e-9);
    EXPECT_GE(facility->Rate, 0.0);
    // RequiredRates holds one entry per duration. Each must be finite and non-negative, so a zero
    // divisor may not leak NaN or infinity.
    for (double r : facility->RequiredRates)
        EXPECT_TRUE(std::isfinite(r) && r >= 0.0);
    if (!c.warning) {
        EXPECT_TRUE(facility->Warnings.empty());
        return;
    }
    // Exactly one warning, which Notes must repeat unchanged.
    ASSERT_EQ(facility->Warnings.size(), 1u);
    EXPECT_EQ(facility->Warnings[0], c.warning);
    EXPECT_EQ(facility->Notes, facility->Warnings);
    const auto rows = facility->ResultRows();
    ASSERT_FALSE(rows.empty());
    // The warning is appended as the final result row, with empty symbol and unit.
    EXPECT_EQ(rows.back(), (TSizingRow{"Warnung", "", c.warning, ""}));
    // Checked row by row so a failure names the caption.
    for (const TSizingRow& r : rows)
        EXPECT_EQ(r.Value.find("NAN"), std::string::npos) << r.Caption;
}

INSTANTIATE_TEST_SUITE_P(Inputs, DegenerateSizing, ::testing::ValuesIn(kDegenerateCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(InfiltrationDefaults, NewFacilitiesCarryTheTableDefaults) {
    // The values of a new table row, for every kind alike.
    const TVFL vfl;
    // TVFL's parameters are compared as a whole, in field order: KF, N, R, D.
    EXPECT_EQ(vfl.Parameters, (TVFLParameters{1e-5, 0.1, 100.0, 10}));
    const TVBE vbe;
    EXPECT_EQ(vbe.Parameters.Regen, "Reinhold (n=0,1)");
    EXPECT_EQ(vbe.Parameters.Z, 1.0);
    EXPECT_EQ(vbe.Parameters.KFS, 1e-4);
    const TVMU vmu;
    EXPECT_EQ(vmu.Parameters.KF, 0.01);
    EXPECT_EQ(vmu.Parameters.Reihe, "Reinhold (n=0,1)");
    const TVRI vri;
    // A default TVRI holds exactly the member initialisers of TVRIParameters.
    EXPECT_EQ(vri.Parameters, TVRIParameters{});
    EXPECT_EQ(vri.Parameters.KF, 8e-5);
    EXPECT_EQ(vri.Parameters.LR, 0.0);
    EXPECT_EQ(vri.Parameters.SR, 0.35);
    const TVSC vsc;
    EXPECT_EQ(vsc.Parameters.KF, 5e-5);
    EXPECT_EQ(vsc.Parameters.KFF, 3.5e-4);
    EXPECT_EQ(vsc.Parameters.HR, 0.0);
    EXPECT_EQ(vsc.Parameters.DA, 0.0);
    // TVFL is left out; the shared SafetyFactor, RainSet and frequency are checked for the four
    // kinds that take a rain set.
    for (const TVersickerung* v :
         std::initializer_list<const TVersickerung*>{&vbe, &vmu, &vri, &vsc}) {
        EXPECT_EQ(v->SafetyFactor, 1.2) << v->TypeCode();
        EXPECT_EQ(v->RainSet, "Reinhold (n=0,1)") << v->TypeCode();
        EXPECT_DOUBLE_EQ(v->RainFrequency(), 0.1) << v->TypeCode();
    }
}

TEST(InfiltrationTables, EveryKindReadsBackWhatItWrote) {
    TVFL vfl;
    // Positional aggregates in field order, with values away from the defaults so that a lost
    // column would show.
    vfl.SetParameters({3e-4, 0.5, 150.0, 15});
    TVBE vbe;
    vbe.SetParameters({"Muster A138 (n=0,2)", 1.1, 0.5, 12, 6, 2, 1.5, 3e-5, 4e-5, true});
    TVMU vmu;
    vmu.SetParameters({"Reinhold (n=0,2)", 1.15, 4e-5, 40, 3, 0.25, 2.5});
    TVRI vri;
    vri.SetParameters({"Reinhold (n=0,5)", 1.1, 9e-5, 30, 1.5, 1.2, 0.3, 0.15, 0.18, 0.6, 2});
    TVSC vsc;
    vsc.SetParameters({"Muster A138 (n=0,1)", 1.15, 6e-5, 2e-4, 2.5, 1.2, 1.4, 0.5, 0.3});
    const std::vector<TVersickerung*> written = {&vfl, &vbe, &vmu, &vri, &vsc};
    // The readers are default objects of the same kinds, indexed in step with written.
    const std::vector<std::shared_ptr<TVersickerung>> read = {
        std::make_shared<TVFL>(), std::make_shared<TVBE>(), std::make_shared<TVMU>(),
        std::make_shared<TVRI>(), std::make_shared<TVSC>()};
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(std::string(written[i]->TypeCode()));
        // The ID column comes first and carries the given number as an int.
        const ParameterRow row = written[i]->TableRow(7);
        EXPECT_EQ(row.front().first, "ID");
        EXPECT_EQ(std::get<int>(row.front().second), 7);
        read[i]->AssignFromRow(row);
        // Writing the read-back object must reproduce every column, and the base fields must
        // follow from the row.
        EXPECT_EQ(read[i]->TableRow(7), row);
        EXPECT_EQ(read[i]->RainSet, written[i]->RainSet);
        EXPECT_EQ(read[i]->SafetyFactor, written[i]->SafetyFactor);
        EXPECT_EQ(read[i]->Permeability, written[i]->Permeability);
    }
    // Columns in the tables' order.
    std::vector<std::string_view> names;
    for (const auto& [name, value] : vri.TableRow(1))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"ID", "Regen", "FZ", "KF", "LR", "BR", "HR",
                                                    "SR", "DI", "DA", "AAUS", "A"}));
}

TEST(InfiltrationTables, NullCellsKeepTheCurrentValue) {
    TVSC shaft;
    // std::monostate cells stand for null table cells.
    shaft.AssignFromRow(
        {{"ID", 1}, {"Regen", std::monostate()}, {"KF", 5e-5}, {"DI", std::monostate()}});
    EXPECT_EQ(shaft.Parameters.Regen, "Reinhold (n=0,1)");
    // DI keeps its prior 1.0. KF is taken from the row and mirrored into Permeability.
    EXPECT_EQ(shaft.Parameters.DI, 1.0);
    EXPECT_EQ(shaft.Parameters.KF, 5e-5);
    EXPECT_EQ(shaft.Permeability, 5e-5);
}

TEST(InfiltrationTables, AssignFromCopiesTheParametersOfTheSameKind) {
    TVMU a;
    a.SetParameters({"Reinhold (n=0,2)", 1.1, 4e-5, 40, 3, 0.25, 2.5});
    TVMU b;
    b.AssignFrom(a);
    EXPECT_EQ(b.Parameters, a.Parameters);
    EXPECT_DOUBLE_EQ(b.RainFrequency(), 0.2);
    TVRI other;
    b.AssignFrom(other); // another kind leaves the parameters alone
    EXPECT_EQ(b.Parameters, a.Parameters);
}

} // namespace
} // namespace quelmo
