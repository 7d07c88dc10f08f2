/*
 * Tests the receiving-water assessment of one discharge point against result tables filled by
 * hand. The fixture builds a model with a NET root and one EST point "A" and reports a two-year
 * balance period. It fills the event and loads tables with rows for "A" and for a point "B" that
 * the evaluations of "A" must ignore. Each test runs one evaluation (flow, oxygen or ammonia
 * quality, suspended solids), or a full run followed by the view functions, and checks the
 * returned figures and the rows written to the flow, evaluation and report tables.
 */
#include "core/element_factory.h"
#include "results/result_tables.h"
#include "schematic/drawing.h"
#include "water/discharge_point.h"
#include "water/receiving_water_assessment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace quelmo {
namespace {

struct StoredEvent {
    const char* name;
    double hours, maxq, qe, minO2, meanO2, maxNH3, meanNH3;
};

// Four receiving-water events of point "A" over two years and one of another point, which the
// evaluation of "A" must not see.
const StoredEvent kEvents[] = {
    {"A", 1.0, 1500.0, 600.0, 2.4, 3.2, 0.05, 0.03},
    {"B", 1.0, 9000.0, 8000.0, 0.5, 0.5, 0.9, 0.9},
    {"A", 2.0, 1200.0, 300.0, 3.0, 4.0, 0.25, 0.16},
    {"A", 0.5, 1100.0, 200.0, 5.0, 2.4, 0.12, 0.05},
    {"A", 2.0, 1050.0, 150.0, 6.0, 6.0, 0.02, 0.01},
};

// Result tables of a two-year run (2010 and 2011) as a run or a loaded result set leaves them,
// and the discharge point "A": 10 km² with Hq1 100 l/(s·km²) and x = 0.1, so HQ2pnat = 1100 l/s;
// lowlands, no salmonids.
class StoredResults : public ::testing::Test {
protected:
    // The cast at the end works only after SetElement has given the shape its element. These
    // values give MNQ 5 · 10 = 50 l/s and HQ1pnat 100 · 10 = 1000 l/s, which the flow test reads
    // back.
    StoredResults() {
        TCadShape* root = model_.Add(std::make_unique<TCadShape>("NET", true));
        root->SetElement(CreateElement("NET"));
        TCadShape* s = model_.Add(std::make_unique<TCadShape>("EST", true));
        s->Name = "A";
        s->SetElement(CreateElement("EST"));
        s->SetParent(root);
        point = static_cast<TEST*>(s->Element());
        TESTValues v;
        v.AE0 = 10.0;
        v.MNq = 5.0;
        v.Hq1 = 100.0;
        v.X = 0.1;
        point->Set(v);

        // The period is kept as report text, and the view functions return nothing without it. Its
        // span of 730 days is the y of the quality test.
        tables.Report("Bilanzierungsbeginn", "01.01.10 00:00:00", "");
        tables.Report("Bilanzierungsende", "01.01.12 00:00:00", "");
        for (const StoredEvent& e : kEvents)
            tables.CDSESTEreignisse.AppendRecord({TableValue(int32_t(1)), TableValue(e.name),
                                                  40179.0, 40179.1, e.hours, TableValue(int32_t(0)),
                                                  e.maxq, 0.0, e.qe, e.minO2, e.maxNH3, 0.0,
                                                  e.meanO2, 0.0, 0.0, e.meanNH3, 0.0, 0.0, 0.0});
        // The concentration of each year row is 1000 · AFS / Q: 1000 · 4800 / 120000 = 40 mg/l for
        // 2011. The "Simulation" and "i.M." rows are not years and the B row is another point, so
        // A has two years.
        AddLoads("A", "2010", 100000.0, 1500.0, 0.0, 0.0);
        AddLoads("B", "2010", 1.0, 1e6, 0.0, 0.0);
        AddLoads("A", "2011", 120000.0, 4800.0, 0.0, 0.0);
        AddLoads("A", "Simulation", 220000.0, 6300.0, 1000.0, 20.0);
        AddLoads("A", "i.M.", 110000.0, 3150.0, 500.0, 10.0);
    }

    // A loads row with the inflow volume and AFS (kg), the tank-overflow volume and AFS, and a
    // background of 2.
    void AddLoads(const char* name, const char* year, double q, double afs, double qBue,
                  double afsBue) {
        // Append opens a row, the field sets fill it and Post stores it.
        TDataTable& t = tables.CDSFrachtenGewaesser;
        t.Append();
        t.FieldByName("Nr").SetAsInteger(t.RecordCount());
        t.FieldByName("Name").SetAsString(name);
        t.FieldByName("Typ").SetAsString("EST");
        t.FieldByName("Jahr").SetAsString(year);
        t.FieldByName("Q").SetAsFloat(q);
        t.FieldByName("AFS").SetAsFloat(afs);
        t.FieldByName("Q_BUE").SetAsFloat(qBue);
        t.FieldByName("AFS_BUE").SetAsFloat(afsBue);
        t.FieldByName("AFS_Vorbelastung").SetAsFloat(2.0);
        t.Post();
    }

    TEvaluationPeriod Period() const {
        return TEvaluationPeriod::Between(ComposeDateTime(2010, 1, 1), ComposeDateTime(2012, 1, 1));
    }

    // Moves the report cursor. Returns true at the first row where point A, the given parameter
    // and the violation text all match.
    bool Reported(const char* what) {
        TDataTable& r = tables.CDSReport;
        for (r.First(); !r.Eof(); r.Next())
            if (r.FieldByName("S1").AsString() == "A" && r.FieldByName("S2").AsString() == what &&
                r.FieldByName("S3").AsString() == "Anforderungen verletzt")
                return true;
        return false;
    }

    // The value of a field in the evaluation row of A for a parameter.
    double Evaluation(const char* parameter, const char* field) {
        TDataTable& t = tables.CDSHDAuswertung;
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName("Element").AsString() == "A" &&
                t.FieldByName("Parameter").AsString() == parameter)
                return t.FieldByName(field).AsFloat();
        // ADD_FAILURE fails the test without ending it, and the NaN makes the caller's comparison
        // fail too.
        ADD_FAILURE() << parameter;
        return NAN;
    }

    // The shapes and their elements belong to model_, so point is valid only while the fixture
    // lives.
    TCadModel model_;
    TEST* point = nullptr;
    TDataModule2 tables;
};

TEST_F(StoredResults, FlowFitsTheRankedPeaksAgainstTheNaturalTwoYearFlood) {
    // Y = 2, four events: T = 2.5, 1.25, 0.833, 0.625 years for 1500, 1200, 1100, 1050 l/s; the
    // regression on ln T by hand: a = 1172.342412, b = 329.762576.
    const TFlowEvaluation f = EvaluateFlow(tables, *point, Period());
    // Rank i of n events in Y years gets T = Y (n + 1) / (n i), so 2 · 5 / 4 = 2.5 for the
    // largest. HQ2vorh is a + b ln 2 = 1172.342 + 228.574, and both QE figures lie 900 below their
    // HQ.
    EXPECT_NEAR(f.HQ1vorh, 1172.342412, 1e-5);
    EXPECT_NEAR(f.HQ2vorh, 1400.916412, 1e-5);
    EXPECT_NEAR(f.QE1vorh, 272.342412, 1e-5);
    EXPECT_NEAR(f.QE2vorh, 500.916412, 1e-5);
    EXPECT_NEAR(f.HQ2pnat, 1100.0, 1e-9);
    EXPECT_TRUE(f.Violated);
    EXPECT_TRUE(Reported("Abfluss"));

    TDataTable& row = tables.CDSHDAbfluss;
    ASSERT_EQ(row.RecordCount(), 1);
    row.First();
    EXPECT_EQ(row.FieldByName("Element").AsString(), "A");
    EXPECT_DOUBLE_EQ(row.FieldByName("MNQ").AsFloat(), 50.0);
    EXPECT_DOUBLE_EQ(row.FieldByName("HQ1pnat").AsFloat(), 1000.0);
    EXPECT_NEAR(row.FieldByName("A").AsFloat(), 1172.342412, 1e-5);
    EXPECT_NEAR(row.FieldByName("B").AsFloat(), 329.762576, 1e-5);
    EXPECT_TRUE(row.FieldByName("OK").AsBoolean()); // true: violated
    EXPECT_EQ(row.FieldByName("OKS").AsString(), "*");
}

TEST_F(StoredResults, APointWithoutEventsPassesTheFlowRequirement) {
    // With no events, both flows stay 0. The flow row can still be read, with OK false and OKS
    // empty, the reverse of the flagged case.
    tables.CDSESTEreignisse.EmptyDataSet();
    const TFlowEvaluation f = EvaluateFlow(tables, *point, Period());
    EXPECT_EQ(f.HQ1vorh, 0.0);
    EXPECT_EQ(f.HQ2vorh, 0.0);
    EXPECT_FALSE(f.Violated);
    EXPECT_FALSE(Reported("Abfluss"));
    tables.CDSHDAbfluss.First();
    EXPECT_FALSE(tables.CDSHDAbfluss.FieldByName("OK").AsBoolean());
    EXPECT_EQ(tables.CDSHDAbfluss.FieldByName("OKS").AsString(), "");
}

TEST_F(StoredResults, OxygenAndAmmoniaCountedByFrequencyClass) {
    // y = 730 / 365.25 years. Oxygen, lowland set: extremes below 2.5 / 3.0 / 4.0 by events
    // 1 / 1 / 1 and 2; means below the duration limits (1 h: 3.0, 3.5, 4.5; 2 h: 3.5, 4.0, 4.75;
    // 0.5 h: 2.0, 2.5, 4.0) by none / events 1 and 3 / events 1, 2 and 3.
    EvaluateQuality(tables, *point, RiverSubstance::Oxygen, Period());
    const double y = 730.0 / 365.25;
    const char* e[] = {"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9"};
    // Each class fills three fields: the count, the count per year and the permitted frequency.
    // E1–E3 are rare, E4–E6 middle and E7–E9 frequent. One rare event is 1/y ≈ 0.5 a year where 0
    // is permitted.
    const double extremes[] = {1, 1 / y, 0, 1, 1 / y, 4, 2, 2 / y, 25};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(Evaluation("O2", e[i]), extremes[i], 1e-12) << e[i];
    const char* m[] = {"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9"};
    const double means[] = {0, 0, 0.5, 2, 2 / y, 4, 3, 3 / y, 25};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(Evaluation("O2", m[i]), means[i], 1e-12) << m[i];
    // G8 holds 5.0, the lowland frequent mean base, and G1 holds the rare extreme limit 2.5.
    EXPECT_DOUBLE_EQ(Evaluation("O2", "G8"), 5.0);
    EXPECT_DOUBLE_EQ(Evaluation("O2", "G1"), 2.5);
    EXPECT_TRUE(Reported("O2"));
    // The O2 row is the only evaluation row, so it is the last one. Here OK false goes with a
    // violation, and the columns left unset stay null.
    tables.CDSHDAuswertung.Last();
    EXPECT_FALSE(tables.CDSHDAuswertung.FieldByName("OK").AsBoolean());
    EXPECT_TRUE(tables.CDSHDAuswertung.FieldByName("M10").IsNull());
    EXPECT_TRUE(tables.CDSHDAuswertung.FieldByName("OK1").IsNull());

    // Ammonia, non-salmonid set: extremes above 0.2 / 0.15 / 0.1 by event 2 / 2 / 2 and 3; means
    // above 0.125, 0.07, 0.03 for two hours by event 2 only.
    EvaluateQuality(tables, *point, RiverSubstance::Ammonia, Period());
    EXPECT_DOUBLE_EQ(Evaluation("NH3", "E1"), 1);
    EXPECT_DOUBLE_EQ(Evaluation("NH3", "E7"), 2);
    EXPECT_DOUBLE_EQ(Evaluation("NH3", "M1"), 1);
    EXPECT_DOUBLE_EQ(Evaluation("NH3", "M7"), 1);
    // 0.02 is the non-salmonid frequent mean base stored in the ammonia row.
    EXPECT_DOUBLE_EQ(Evaluation("NH3", "G8"), 0.02);
    EXPECT_TRUE(Reported("NH3"));
}

TEST_F(StoredResults, SuspendedSolidsFromTheMeanYear) {
    // The mean row: b = 10 · 2, load 20 + 3150 kg, C = 1000 · 3170 / (500 · 2 + 110000) mg/l,
    // permissible 30 · 110000 / 1000 + 2 · 20 kg.
    const TAFSEvaluation a = EvaluateAFS(tables, *point);
    ASSERT_EQ(a.Years.size(), 2u);
    EXPECT_EQ(a.Years[1].Label, "2011");
    EXPECT_DOUBLE_EQ(a.Years[1].Concentration, 40.0);
    EXPECT_DOUBLE_EQ(a.Load, 3170.0);
    // 3170000 / 111000 ≈ 28.6 mg/l is below the 30 mg/l limit, and 3170 kg is below 3340 kg.
    EXPECT_NEAR(a.Concentration, 3170000.0 / 111000.0, 1e-9);
    EXPECT_DOUBLE_EQ(a.PermissibleLoad, 3340.0);
    EXPECT_FALSE(a.Violated);
    EXPECT_FALSE(Reported("AFS"));
    EXPECT_DOUBLE_EQ(Evaluation("AFS", "G1"), 3340.0);
    // 15 equals the 2010 concentration 1000 · 1500 / 100000. G8 holds the 30 mg/l limit.
    EXPECT_DOUBLE_EQ(Evaluation("AFS", "G2"), 15.0);
    EXPECT_DOUBLE_EQ(Evaluation("AFS", "G8"), 30.0);
    EXPECT_DOUBLE_EQ(Evaluation("AFS", "E1"), 3170.0);
    EXPECT_NEAR(Evaluation("AFS", "E3"), 3170000.0 / 111000.0, 1e-9);
    tables.CDSHDAuswertung.Last();
    EXPECT_TRUE(tables.CDSHDAuswertung.FieldByName("OK").AsBoolean());

    // A salmonid water allows 20 mg/l only.
    point->Salmoniden = true;
    const TAFSEvaluation s = EvaluateAFS(tables, *point);
    EXPECT_TRUE(s.Violated);
    EXPECT_TRUE(Reported("AFS"));
    EXPECT_DOUBLE_EQ(s.PermissibleLoad, 20.0 * 110.0 + 1.33 * 20.0);
}

TEST_F(StoredResults, ViewingRecomputesTheFiguresAndWritesNothing) {
    // EvaluateRun gets only A, so it writes one flow row and one evaluation row each for O2, NH3
    // and AFS.
    TReceivingWaterAssessment assessment;
    TElement* points[] = {point};
    assessment.EvaluateRun(tables, points, ComposeDateTime(2010, 1, 1),
                           ComposeDateTime(2012, 1, 1));
    EXPECT_EQ(tables.CDSHDAbfluss.RecordCount(), 1);
    EXPECT_EQ(tables.CDSHDAuswertung.RecordCount(), 3);
    const int reportRows = tables.CDSReport.RecordCount();

    // The views rebuild the figures from stored rows. The unchanged row counts below show they
    // append nothing.
    const auto flow = ViewFlow(tables, "A");
    ASSERT_TRUE(flow.has_value());
    EXPECT_NEAR(flow->HQ1vorh, 1172.342412, 1e-5);
    EXPECT_DOUBLE_EQ(flow->HQ2pnat, 1100.0);
    EXPECT_TRUE(flow->Violated);
    const auto o2 = ViewQuality(tables, "A", RiverSubstance::Oxygen);
    ASSERT_TRUE(o2.has_value());
    EXPECT_EQ(o2->Limits, OxygenLimits(0, false));
    EXPECT_EQ(o2->Count.Mean, (std::array<int, 3>{0, 2, 3}));
    // B's event is not counted, which leaves A's four.
    EXPECT_EQ(o2->Events.size(), 4u);
    const auto nh3 = ViewQuality(tables, "A", RiverSubstance::Ammonia);
    ASSERT_TRUE(nh3.has_value());
    EXPECT_EQ(nh3->Limits, AmmoniaLimits(false));
    const auto afs = ViewAFS(tables, "A");
    ASSERT_TRUE(afs.has_value());
    EXPECT_DOUBLE_EQ(afs->PermissibleLoad, 3340.0);

    EXPECT_EQ(tables.CDSReport.RecordCount(), reportRows);
    EXPECT_EQ(tables.CDSHDAbfluss.RecordCount(), 1);
    EXPECT_EQ(tables.CDSHDAuswertung.RecordCount(), 3);

    // Without the period in the report, or without the point's rows, there is nothing to show.
    EXPECT_FALSE(ViewQuality(tables, "B", RiverSubstance::Oxygen).has_value());
    // Clearing the report removes the period, so the views give nothing even though A's rows
    // remain.
    tables.CDSReport.EmptyDataSet();
    EXPECT_FALSE(ViewFlow(tables, "A").has_value());
    EXPECT_FALSE(ViewQuality(tables, "A", RiverSubstance::Oxygen).has_value());
}

} // namespace
} // namespace quelmo
