#include "core/element_factory.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/water_chemistry.h"
#include "schematic/drawing.h"
#include "script/interpreter.h"
#include "water/discharge_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace quelmo {
namespace {

// A small river: the trapezoid of 2 m bed, 1.5 m bank and 5 m surface at the bank, kSt 30, 1 ‰
// over 1000 m; 10 km² of natural catchment with MNq 5 and Hq1 100 l/(s·km²), so MNQ = 50 l/s
// and HQ1pnat = 1000 l/s; background quality class II.
TESTValues SmallRiver() {
    TESTValues v;
    v.BSO = 2.0;
    v.HB = 1.5;
    v.BWSP = 5.0;
    v.KST = 30.0;
    v.SOLO = 101.0;
    v.SOLU = 100.0;
    v.LEN = 1000.0;
    v.AE0 = 10.0;
    v.MNq = 5.0;
    v.Hq1 = 100.0;
    v.HMNQ = 0.115;
    v.VMNQ = 0.17;
    v.LQUELL = 5000.0;
    v.GUETE = "II";
    v.STRUKTUR = "3";
    return v;
}

// The same river without any load: no BSB5, ammonium, solids or oxygen deficit.
TESTValues CleanRiver() {
    TESTValues v = SmallRiver();
    v.BSB = v.NH4 = v.AFS = v.CSB = 0.0;
    return v;
}

// Water of volume q (m³) with the given concentrations (mg/l) and oxygen content, alkalinity
// 2 mmol/l at pH 7; storm water when storm is set.
TFrachten Water(double q, double bsb5, double nh4n, double afs, double o2, bool storm) {
    TFrachten v;
    v.Set(q, bsb5 * q, nh4n * q, afs * q, 7.0 * q, 2.0 * q, 0.0, TICFromPH(7.0, 2.0) * q, o2 * q);
    v.Inflow = q;
    if (storm)
        v.StormVolume = q;
    return v;
}

// A discharge point under a settlement area whose river continues into a plain element, so
// that what leaves the stretch in a step can be read off it.
class RiverPoint : public ::testing::Test {
protected:
    RiverPoint() {
        root_ = Add("NET", "geschlossenes Siedlungsgebiet", CreateElement("NET"));
        sink_ = Add("KLG", "Unterlauf", std::make_unique<TElement>());
        sink_->SetParent(root_);
        point_ = Add("EST", "E1", CreateElement("EST"));
        point_->SetParent(sink_);
        Point().Set(SmallRiver());
        run.SetStep(5.0);
        const TNET& net = *static_cast<TNET*>(root_->Element());
        cs = net.O2Sat0;
        run.O2Sat = cs;
        run.WaterTemp = net.WaterTemp0;
        run.PKa = net.PKa0;
        run.Recording = true;
        run.BalanceStart = 0.0;
        run.Time = 1.0;
    }

    TEST& Point() { return *static_cast<TEST*>(point_->Element()); }

    // Static summary with nothing upstream but the given load cases (flows l/s) and dry-weather
    // flow.
    void Summarize(const TParameterArray* cases = nullptr, double qt24 = 0.0) {
        TElement acc;
        if (cases)
            cases->AssignTo(acc.Cases);
        acc.Summary.QF = qt24;
        Point().Summarize(acc);
    }

    void Start() {
        Summarize();
        Point().ResetForRun();
        Point().PrepareRun(run.StepMinutes);
        Point().StartRun(run);
    }

    // One step with the given inflow (none: nullptr); what leaves the stretch is added to
    // `received`, events that are over are moved to `events` first, as the run does.
    void Step(const TFrachten* inflow) {
        if (Point().RiverEventDue(run.Time)) {
            events.push_back(*Point().RiverEvent);
            Point().RiverEvent.reset();
        }
        if (inflow)
            Point().State.Current = *inflow;
        run.WetFlag = inflow && inflow->StormVolume > 0.0;
        Point().Step(run);
        TFrachten& out = sink_->Element()->State.Current;
        out.SettlePH();
        out.AccumulateInto(received);
        Point().FinishStep();
        sink_->Element()->FinishStep();
        run.Time += 5.0 / 1440.0;
    }
    void DrySteps(int n) {
        for (int i = 0; i < n; ++i)
            Step(nullptr);
    }

    RunContext run;
    double cs = 0.0;
    TFrachten received;
    std::vector<TGewaesserereignis> events;

private:
    TCadShape* Add(const char* kind, const char* name, std::unique_ptr<TElement> e) {
        TCadShape* s = model_.Add(std::make_unique<TCadShape>(kind, true));
        s->Name = name;
        s->SetElement(std::move(e));
        return s;
    }

    TCadModel model_;
    TCadShape* root_;
    TCadShape* sink_;
    TCadShape* point_;
};

TEST_F(RiverPoint, LoadingPutsTheRiverAtMeanLowFlowWithItsEutrophication) {
    TESTValues v = SmallRiver();
    v.EUTROPH = "2";
    v.PH = 7.2;
    v.ALK = 2.5;
    Point().Set(v);
    const TParameter& b = Point().Background;
    EXPECT_DOUBLE_EQ(b.Q, 50.0);
    EXPECT_DOUBLE_EQ(b.BSB5, 50.0 * 5.0);
    EXPECT_DOUBLE_EQ(b.NH4N, 50.0 * 0.3);
    EXPECT_DOUBLE_EQ(b.AFS, 50.0 * 15.0);
    EXPECT_DOUBLE_EQ(b.CSB, 50.0 * 10.0);
    EXPECT_DOUBLE_EQ(b.Alk, 50.0 * 2.5);
    EXPECT_NEAR(b.PH(), 7.7, 1e-9); // raised by half a unit
    EXPECT_NEAR(b.O2, 50.0 * 0.2 * cs, 1e-9);
    EXPECT_NEAR(Point().D0(), 0.2 * cs, 1e-12);
    EXPECT_EQ(Point().Profile.Kind, TProfil::kOpenChannel);
    EXPECT_DOUBLE_EQ(Point().Profile.Slope(), 0.001);

    // The editor gets back what it gave, the pH without the raise.
    const TESTValues back = Point().Values();
    EXPECT_NEAR(back.PH, 7.2, 1e-9);
    EXPECT_NEAR(back.BSB, 5.0, 1e-12);
    EXPECT_EQ(back.EUTROPH, "2");
    EXPECT_EQ(back.AE0, v.AE0);

    // Without a natural catchment the background still has a flow to hold its concentrations.
    v.AE0 = 0.0;
    Point().Set(v);
    EXPECT_DOUBLE_EQ(Point().Background.Q, 1e-6);
}

TEST_F(RiverPoint, TheTableRowRoundTripsAndWritesTheFixedColumns) {
    TESTValues v = SmallRiver();
    v.EUTROPH = "3";
    v.PH = 6.9;
    v.WBP1StrukturO = 2;
    v.WBP1AufUndAb = 3;
    v.Salmoniden = true;
    v.Abflussdrosselung = true;
    v.QD = 120.0;
    v.Volumen = 800;
    Point().Set(v);
    const TEST::Row row = Point().ToRow(7);
    auto cell = [&](std::string_view name) -> const ParameterValue& {
        for (const auto& [n, value] : row)
            if (n == name)
                return value;
        ADD_FAILURE() << name;
        static const ParameterValue none;
        return none;
    };
    EXPECT_EQ(row.size(), TEST::RowColumns().size());
    EXPECT_EQ(row.front().first, "ID");
    EXPECT_EQ(std::get<int>(cell("ID")), 7);
    EXPECT_EQ(row.back().first, "Salmoniden");
    EXPECT_NEAR(std::get<double>(cell("PH")), 6.9, 1e-9);
    EXPECT_DOUBLE_EQ(std::get<double>(cell("T")), 20.0);
    EXPECT_EQ(std::get<std::string>(cell("WBP_ERHOBEN")), "1");
    EXPECT_EQ(std::get<int>(cell("SO")), 0);
    EXPECT_EQ(std::get<std::string>(cell("SUBSTRATU")), "0");
    EXPECT_EQ(std::get<std::string>(cell("WBP1StrukturO")), "2");
    EXPECT_EQ(std::get<std::string>(cell("WBP1StrukturU")), "?");

    TCadModel model;
    TCadShape* s = model.Add(std::make_unique<TCadShape>("EST", true));
    s->SetElement(CreateElement("EST"));
    TEST& copy = *static_cast<TEST*>(s->Element());
    copy.LoadFromRecord(row);
    TESTValues loaded = copy.Values();
    const TESTValues saved = Point().Values();
    EXPECT_NEAR(loaded.PH, saved.PH, 1e-12); // through the carbonate buffer
    loaded.PH = saved.PH;
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(copy.V, 800);
    EXPECT_DOUBLE_EQ(copy.QDRun, 120.0);
    EXPECT_TRUE(copy.Throttled);

    // Missing and null cells keep what the point has.
    copy.LoadFromRecord({{"KST", ParameterValue()}, {"LAGE", std::string("1")}});
    EXPECT_DOUBLE_EQ(copy.Profile.Roughness, 30.0);
    EXPECT_EQ(copy.Lage, 1);
}

TEST_F(RiverPoint, AssignFromCopiesTheRiver) {
    TESTValues v = SmallRiver();
    v.Salmoniden = true;
    v.GUETE = "III";
    v.LAGE = 1;
    v.X = 0.3;
    v.WBP1ZuflussU = true;
    Point().Set(v);
    TEST copy;
    copy.AssignFrom(Point());
    EXPECT_EQ(copy.Values(), Point().Values());
}

struct NotesCase {
    const char* name;
    void (*change)(TESTValues&);
    bool forbidden; // "Einleitungsverbot"
};

const NotesCase kProtectionCases[] = {
    {"CloseToTheSource", [](TESTValues& v) { v.LQUELL = 120.0; }, true},
    {"ImpoundedWater", [](TESTValues& v) { v.STAU = true; }, true},
    {"ClassOneUplandsNearlyPristine",
     [](TESTValues& v) {
         v.STRUKTUR = "1";
         v.GUETE = "I-II";
         v.LAGE = 1;
     },
     false},
    {"ClassOneLowlandsNearlyPristine",
     [](TESTValues& v) {
         v.STRUKTUR = "1";
         v.GUETE = "I-II";
         v.LAGE = 0;
     },
     true},
    {"UnknownStructureAndQuality",
     [](TESTValues& v) {
         v.STRUKTUR = "?";
         v.GUETE = "?";
     },
     true},
    {"OrdinaryWater", [](TESTValues&) {}, false},
};

class DischargeBan : public RiverPoint, public ::testing::WithParamInterface<NotesCase> {};

TEST_P(DischargeBan, FollowsSourceDistanceProtectionAndClasses) {
    TESTValues v = SmallRiver();
    GetParam().change(v);
    Point().Set(v);
    Summarize();
    const auto& notes = Point().Notes;
    const bool forbidden =
        std::find(notes.begin(), notes.end(), "Einleitungsverbot") != notes.end();
    EXPECT_EQ(forbidden, GetParam().forbidden);
}

std::string CaseName(const ::testing::TestParamInfo<NotesCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Rivers, DischargeBan, ::testing::ValuesIn(kProtectionCases), CaseName);

TEST_F(RiverPoint, AStretchWithoutGeometryIsOnlyNotConfigured) {
    TESTValues v = SmallRiver();
    v.BSO = 0.0;
    v.LQUELL = 10.0;
    Point().Set(v);
    Summarize();
    EXPECT_EQ(Point().Notes, std::vector<std::string>{"nicht konfiguriert"});
}

TEST_F(RiverPoint, ARiverWithoutNaturalCatchmentIsCheckedWithoutDividingByItsFlood) {
    // HQ1pnat = 0: any discharge raises the river above (1 + x) times nothing.
    TESTValues v = SmallRiver();
    v.AE0 = 0.0;
    Point().Set(v);
    Summarize(nullptr, 5.0);
    EXPECT_DOUBLE_EQ(Point().HQ1pnat(), 0.0);
    const auto& notes = Point().Notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), "Q Gew > (1 + x) * HQ1 pnat"), notes.end());
    EXPECT_EQ(std::find(notes.begin(), notes.end(), "nicht konfiguriert"), notes.end());
}

TEST_F(RiverPoint, SummaryAddsTheStretchAndTheUndrainedFlood) {
    // AE0 5 km², Hq1 100: HQ1pnat = 500 l/s; 20 ha paved upstream leave HQ1Rest = 480 l/s. With
    // 126.8912 l/s of design flow the stretch carries 606.8912 l/s, 0.5 m deep at 0.485513 m/s:
    // the flow time grows by 1000 m / v = 34.33 min to 44.33 min, whose design rain between
    // r30 = 100 and r45 = 80 l/(s·ha) is 80.896 l/(s·ha).
    TESTValues v = SmallRiver();
    v.AE0 = 5.0;
    Point().Set(v);
    TNET& net = *SettlementAreaOf(Point());
    net.Spenden.Spends[4] = 100.0; // 30 min
    net.Spenden.Spends[5] = 80.0;  // 45 min
    TElement acc;
    acc.Summary.QR15 = 126.8912;
    acc.Summary.TF = 10.0;
    acc.Summary.Au = 5.0;
    acc.Summary.SumAuM3 = 20.0;
    acc.Summary.AFS63R = 1234.0;
    Point().Summarize(acc);
    const TSUM& s = Point().Summary;
    EXPECT_DOUBLE_EQ(Point().HQ1Rest(), 480.0);
    EXPECT_DOUBLE_EQ(Point().QE1zul(), 500.0 * 0.1 + 20.0);
    EXPECT_NEAR(s.TF, 44.327951, 2e-3);
    EXPECT_EQ(s.Au, 5.0);
    EXPECT_NEAR(s.QRTF, 80.896065 * 5.0, 1e-2);
    EXPECT_EQ(s.SumAuM3, 20.0);
    // AFS63 per year: 9600 and 4800 kg/km² of the natural catchment, 4800 kg/(100 ha) paved.
    EXPECT_DOUBLE_EQ(Point().AFS63Zul, 48000.0);
    EXPECT_DOUBLE_EQ(Point().AFS63Vorh, 24000.0 + 1234.0);
    EXPECT_DOUBLE_EQ(Point().AFS63EZul, 24000.0 + 960.0);

    // A basin that throttles the design flow passes only what the flood leaves of QD.
    v.Abflussdrosselung = true;
    v.QD = 600.0;
    Point().Set(v);
    acc.Summary.QR15 = 700.0;
    Point().Summarize(acc);
    EXPECT_DOUBLE_EQ(Point().Summary.QR15, 600.0 - 480.0);
    EXPECT_EQ(Point().Summary.TF, 0.0);
    EXPECT_EQ(Point().Summary.QRTF, 0.0);
    EXPECT_EQ(Point().Summary.Au, 0.0);
}

TEST_F(RiverPoint, AFloodAboveBankFullIsNoted) {
    TESTValues v = SmallRiver();
    v.Hq1 = 1000.0; // HQ1pnat 10000 l/s, bank-full 4437.5 l/s
    Point().Set(v);
    Summarize();
    const auto& notes = Point().Notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), "Qvoll < HQ1pnat"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "Q_voll < Q"), notes.end());
}

TEST_F(RiverPoint, ExportLineHasAValueForEveryColumn) {
    TESTValues v = SmallRiver();
    v.QUELLE = true;
    v.WBP1ZuflussO = true;
    Point().Set(v);
    Summarize();
    auto split = [](const std::string& line) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            parts.push_back(line.substr(start, tab - start));
        parts.push_back(line.substr(start));
        return parts;
    };
    const auto header = split(Point().ExportHeader("\t"));
    const auto values = split(Point().ExportValues("\t"));
    ASSERT_EQ(header.size(), values.size() + 1);
    auto value = [&](const std::string& name) {
        for (std::size_t i = 1; i < header.size(); ++i)
            if (header[i] == name)
                return values[i - 1];
        ADD_FAILURE() << name;
        return std::string();
    };
    EXPECT_EQ(value("QUELLE"), "-1");
    EXPECT_EQ(value("STAU"), "0");
    EXPECT_EQ(value("WBP1: Aktuell O"), "True");
    EXPECT_EQ(value("WBP1: Zufluss U"), "False");
    EXPECT_EQ(value("MNQ"), "50");
    EXPECT_EQ(value("HQ1"), "1000");
    EXPECT_EQ(value("WBP_ERHOBEN"), "0");
    EXPECT_EQ(value("cv BSB5"), "250"); // the background load at MNQ
}

TEST_F(RiverPoint, StationaryCleanDischargeIntoACleanRiverKeepsItSaturated) {
    Point().Set(CleanRiver());
    TParameterArray cases;
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        const double q = 20.0 * double(i);
        cases.Item(i).Set(q, 0.0, 0.0, 0.0, 7.0 * q, 2.0 * q, 0.0, TICFromPH(7.0, 2.0) * q, cs * q);
    }
    Summarize(&cases);
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        SCOPED_TRACE(i);
        const TAbflussParameter& f = Point().Flows.Item(i);
        EXPECT_NEAR(f.O2Min, cs, 1e-12);
        EXPECT_EQ(f.TCrit, 0.0);
        EXPECT_EQ(f.NH3, 0.0);
        EXPECT_NEAR(Point().RiverCases.Item(i).Q, 50.0 + 20.0 * double(i), 1e-12);
        EXPECT_NEAR(Point().RiverCases.Item(i).O2, 0.0, 1e-9); // no deficit
        // What goes on downstream is the discharge, saturated as it came.
        EXPECT_NEAR(Point().Cases.Item(i).O2, cs * 20.0 * double(i), 1e-9);
        EXPECT_EQ(Point().Cases.Item(i).BSB5, 0.0);
    }
    const auto& notes = Point().Notes;
    EXPECT_EQ(std::find(notes.begin(), notes.end(), "O2-Gehalt < 5 mg/l"), notes.end());
}

TEST_F(RiverPoint, ThrottleBelowMeanLowFlowGivesNoNegativeLoads) {
    TESTValues v = SmallRiver();
    v.Abflussdrosselung = true;
    v.QD = 20.0; // below MNQ = 50 l/s
    Point().Set(v);
    TParameterArray cases;
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        const double q = 30.0 * double(i);
        cases.Item(i).Set(q, 200.0 * q, 20.0 * q, 150.0 * q, 7.0 * q, 2.0 * q, 300.0 * q,
                          TICFromPH(7.0, 2.0) * q, 0.0);
    }
    Summarize(&cases);
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        SCOPED_TRACE(i);
        const TParameter& own = Point().Cases.Item(i);
        for (double x : {own.Q, own.BSB5, own.NH4N, own.AFS, own.CSB, own.O2})
            EXPECT_GE(x, 0.0);
        EXPECT_NEAR(Point().RiverCases.Item(i).Q, 20.0, 1e-9); // the throttle holds the river
    }
    const auto& notes = Point().Notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), "QD < MNQ"), notes.end());
}

TEST_F(RiverPoint, CleanWaterIntoACleanRiverChangesNothing) {
    Point().Set(CleanRiver());
    Start();
    const TFrachten clean = Water(30.0, 0.0, 0.0, 0.0, cs, true);
    double discharged = 0.0;
    for (int i = 0; i < 12; ++i) {
        Step(&clean);
        discharged += clean.Q;
        EXPECT_NEAR(Point().O2Load / Point().River.Q, cs, 1e-9);
    }
    DrySteps(600); // the stretch gives back what it holds
    EXPECT_NEAR(received.Q, discharged, 1e-6 * discharged);
    EXPECT_NEAR(received.ConcO2(), cs, 1e-9);
    EXPECT_NEAR(received.BSB5, 0.0, 1e-9);
    EXPECT_NEAR(received.NH4N, 0.0, 1e-9);
    EXPECT_NEAR(received.AFS, 0.0, 1e-9);
    EXPECT_NEAR(received.StormVolume, discharged, 1e-6 * discharged);
    EXPECT_NEAR(Point().Reach.StormVolume, 0.0, 1e-6);
}

TEST_F(RiverPoint, OxygenStaysBetweenNoneAndSaturation) {
    // Raw sewage without oxygen into a eutrophic river, then hours of drying.
    TESTValues v = SmallRiver();
    v.EUTROPH = "3";
    v.BSB = 12.0;
    Point().Set(v);
    Start();
    const TFrachten sewage = Water(400.0, 800.0, 60.0, 500.0, 0.0, true);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        Step(i < 24 ? &sewage : nullptr);
        const TEST& p = Point();
        const double o2 = p.O2Load / p.River.Q;
        EXPECT_GE(o2, 0.0);
        EXPECT_LE(o2, cs);
        EXPECT_GE(p.Hydraulics.O2Min, 0.0);
        EXPECT_LE(p.Hydraulics.O2Min, std::max(cs - p.Hydraulics.DEnd, 0.0) + 1e-12);
        EXPECT_GE(p.RiverOut.O2, 0.0);
        EXPECT_LE(p.RiverOut.O2, p.RiverOut.Q * cs + 1e-9);
        EXPECT_GE(p.RiverOut.BSB5, 0.0);
    }
    EXPECT_LT(Point().Extremes.Year.BSB5, cs);
}

TEST_F(RiverPoint, WithoutBasinEverythingReachesTheRiverAndOpensAnEvent) {
    // QD = 0 and V = 0: the inflow goes over the overflow path in the same step, storm water and
    // all, and the basin keeps nothing.
    Start();
    const TFrachten storm = Water(60.0, 20.0, 2.0, 100.0, 5.0, true);
    Step(&storm);
    const TEST& p = Point();
    EXPECT_EQ(p.Storage.Current.Q, 0.0);
    EXPECT_NEAR(p.River.Q, 60.0 + 50.0 * run.StepVolume, 1e-9);
    EXPECT_NEAR(p.River.StormVolume, 60.0, 1e-12);
    EXPECT_NEAR(p.KUEOut.State.Year.StormVolume, 60.0, 1e-12);
    ASSERT_TRUE(p.RiverEvent.has_value());
    EXPECT_EQ(p.RiverEvent->Start, 1.0);
    EXPECT_NEAR(p.DischargeVolume, 60.0, 1e-9);
    EXPECT_NEAR(p.RiverEventDischarge, 60.0 / run.StepVolume, 1e-9);
}

TEST_F(RiverPoint, ThrottledBasinHoldsBackAndReleasesItsWater) {
    TESTValues v = SmallRiver();
    v.Abflussdrosselung = true;
    v.QD = 100.0; // 30 m³ per step, the river's 15 m³ included
    v.Volumen = 200;
    Point().Set(v);
    Start();
    const TFrachten storm = Water(100.0, 0.0, 0.0, 0.0, cs, true);
    Step(&storm);
    EXPECT_NEAR(Point().Storage.Current.Q, 100.0 + 15.0 - 30.0, 1e-9);
    EXPECT_NEAR(Point().River.Q, 30.0, 1e-9);
    // The hydraulic basin first fills with the natural flood (HQ1Rest 1000 l/s, 300 m³ a
    // step): 100 + 300 − 30 throttled − 170 over its 200 m³ leaves less than the flood.
    EXPECT_EQ(Point().DischargeVolume, 0.0);
    DrySteps(6);
    EXPECT_NEAR(Point().Storage.Current.Q, 0.0, 1e-9);
    // The storm water left with the water that held it: the event is over.
    EXPECT_NEAR(Point().Storage.Current.StormVolume, 0.0, 1e-9);
    DrySteps(1);
    ASSERT_TRUE(Point().RiverEvent.has_value());
    EXPECT_TRUE(Point().RiverEvent->Closed);
    // A flood bigger than the basin spills over it.
    const TFrachten flood = Water(500.0, 0.0, 0.0, 0.0, cs, true);
    Step(&flood);
    EXPECT_NEAR(Point().Storage.Current.Q, 200.0, 1e-9);
    EXPECT_NEAR(Point().River.Q, 515.0 - 200.0, 1e-9);
    // Full of flood water, the basin passes the discharge on as it comes.
    EXPECT_NEAR(Point().DischargeVolume, 500.0, 1e-9);
}

// The basin's script runs twice in a step: on the hydraulic volume (inflow and flood), whose
// throttle takes its flow at once, and on the basin's water, whose throttle takes the mean of the
// flow before and after it.
TEST_F(RiverPoint, ScriptSteersBothThrottlesOfTheBasin) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        double discharge, storage, river;
        const char* seen; // INHALT(SELF) summed over the script's runs
    };
    // 300 m³ in, the flood's 300 m³, the river's 15 m³; QD 100 l/s is 30 m³ a step, 1200 l/s
    // 360 m³. Hydraulic: 600 − 360 leaves 240 in 1000 m³, discharge 360 − 300. Loads: 315 in
    // the basin, (30 + 360) / 2 drawn.
    const Case cases[] = {
        {"without script", {}, 0.0, 315.0 - 30.0, 30.0, ""},
        {"raised",
         {"begin h := h + INHALT(SELF); QD := 1200 end"},
         60.0,
         315.0 - 195.0,
         195.0,
         "915"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TESTValues v = SmallRiver();
        v.Abflussdrosselung = true;
        v.QD = 100.0;
        v.Volumen = 1000;
        Point().Set(v);
        TbbInterpreter interpreter;
        std::vector<std::string> errors;
        ASSERT_EQ(interpreter.PrepareScript(c.script, Point().PreparedScript, errors),
                  TbbInterpreter::Preparation::Prepared);
        Point().ScriptActive = true;
        run.Scripts = &interpreter;
        Start();
        const TFrachten storm = Water(300.0, 0.0, 0.0, 0.0, cs, true);
        Step(&storm);
        EXPECT_NEAR(Point().DischargeVolume, c.discharge, 1e-9);
        EXPECT_NEAR(Point().Storage.Current.Q, c.storage, 1e-9);
        EXPECT_NEAR(Point().River.Q, c.river, 1e-9);
        if (*c.seen) {
            EXPECT_EQ(ScriptText(interpreter.GetVariable("h"), interpreter.Settings()), c.seen);
        }
        run.Scripts = nullptr;
    }
}

TEST_F(RiverPoint, ThrottleBelowMeanLowFlowHandsNothingNegativeDownstream) {
    // QD 20 l/s holds back part of the river's own 50 l/s: the stretch receives less than its
    // base flow, and what it lets go may not exceed what it holds.
    TESTValues v = SmallRiver();
    v.Abflussdrosselung = true;
    v.QD = 20.0;
    v.Volumen = 100;
    Point().Set(v);
    Start();
    const TFrachten storm = Water(40.0, 100.0, 10.0, 200.0, 0.0, true);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        Step(i < 3 ? &storm : nullptr);
        const TEST& p = Point();
        EXPECT_GE(p.Reach.Q, 0.0);
        for (double x : {p.RiverOut.Q, p.RiverOut.BSB5, p.RiverOut.NH4N, p.RiverOut.AFS,
                         p.RiverOut.CSB, p.RiverOut.O2, p.RiverOut.Alk, p.RiverOut.TIC})
            EXPECT_GE(x, 0.0);
        EXPECT_GE(p.DischargeVolume, 0.0);
    }
    EXPECT_GE(received.Q, 0.0);
}

TEST_F(RiverPoint, StormPausingFiveHoursIsOneEventSixHoursAreTwo) {
    Start();
    const TFrachten storm = Water(10.0, 10.0, 1.0, 50.0, 6.0, true);
    const int stepsPerHour = 12;
    Step(&storm);
    DrySteps(5 * stepsPerHour); // storm again 5 hours after the first dry step
    Step(&storm);
    DrySteps(6 * stepsPerHour + 2); // now 6 hours and more without storm water
    ASSERT_EQ(events.size(), 1u);
    const TGewaesserereignis& one = events[0];
    EXPECT_NEAR(one.Start, 1.0, 1e-12);
    // It ended with the first dry step after the second storm step.
    EXPECT_NEAR((one.End - one.Start) * 24.0, 5.0 + 5.0 / 60.0 + 5.0 / 60.0, 1e-6);
    EXPECT_NEAR(one.Duration, (one.End - one.Start) * 24.0, 1e-9);
    EXPECT_TRUE(one.Closed);
    EXPECT_EQ(one.CountAtEnd, 5 * stepsPerHour + 2);

    Step(&storm);
    DrySteps(6 * stepsPerHour);
    Step(&storm); // six hours after the first dry step: a new event
    EXPECT_EQ(events.size(), 2u);
    DrySteps(6 * stepsPerHour + 2);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(RiverPoint, AYearWithoutDischargeKeepsTheLowestOxygenAtItsStart) {
    Start();
    DrySteps(50);
    EXPECT_DOUBLE_EQ(Point().Extremes.Year.BSB5, 9.1);
    Point().CloseExtremesYear();
    EXPECT_DOUBLE_EQ(Point().Extremes.Total.BSB5, 9.1);
    EXPECT_DOUBLE_EQ(Point().Extremes.Year.BSB5, 9.1);
}

TEST_F(RiverPoint, ExtremesMoveToThePeriodWithTheirEvents) {
    Start();
    const TFrachten light = Water(20.0, 5.0, 0.5, 40.0, 8.0, true);
    const TFrachten heavy = Water(200.0, 150.0, 15.0, 400.0, 0.0, true);
    run.RecordedEvents = 2;
    Step(&light);
    const TFrachten year1 = Point().Extremes.Year;
    Point().CloseExtremesYear();
    run.RecordedEvents = 6;
    Step(&heavy);
    Point().CloseExtremesYear();
    const TFrachten& period = Point().Extremes.Total;
    const TFrachten& events = Point().ExtremeEvents.Total;
    EXPECT_GT(period.Q, year1.Q);
    EXPECT_NEAR(period.Q, 200.0 / run.StepVolume, 1e-9);
    EXPECT_EQ(events.Q, 7.0);
    EXPECT_LT(period.BSB5, year1.BSB5);
    EXPECT_EQ(events.BSB5, 7.0);
    EXPECT_GT(period.AFS, year1.AFS);
    EXPECT_EQ(events.AFS, 7.0);
}

TEST_F(RiverPoint, TheStretchGivesBackTheDischargeLaterAndWhole) {
    Point().Set(CleanRiver());
    Start();
    const TFrachten storm = Water(300.0, 0.0, 0.0, 0.0, cs, true);
    Step(&storm);
    // The first step passes at most part of it; the rest is held in the stretch.
    EXPECT_LT(received.Q, 300.0);
    EXPECT_GT(Point().Reach.StormVolume, 0.0);
    EXPECT_NEAR(received.StormVolume + Point().StoredStormVolume(), 300.0, 1e-9);
    DrySteps(2000);
    EXPECT_NEAR(received.Q, 300.0, 1e-6);
    EXPECT_NEAR(received.StormVolume, 300.0, 1e-6);
    // Dry steps hand nothing on but what the stretch still held.
    const double before = received.Q;
    DrySteps(10);
    EXPECT_NEAR(received.Q, before, 1e-9);
}

} // namespace
} // namespace quelmo
