/*
 * Two end-to-end runs of the whole simulation check what discharge points write into the result
 * tables. Each test builds a network with NetworkBuilder, runs TSimulation over a fixed period
 * with one point animated, and then reads the filled TDataModule2 tables. RowsWhere and
 * BalanceValue are shared helpers that read those tables. Both helpers move a table's cursor, so
 * code that reads a row after calling them has to position the cursor again, for example with
 * Locate.
 */
#include "../core/run_fixture.h"
#include "core/simulation.h"
#include "results/result_tables.h"
#include "schematic/network_builder.h"
#include "water/receiving_water_assessment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace quelmo {
namespace {

using testing::CatchmentParameters;
using testing::MLine;

TESTValues River(double areaKm2, double bedWidth) {
    TESTValues v;
    v.BSO = bedWidth;
    v.HB = 1.5;
    v.BWSP = bedWidth + 3.0;
    v.KST = 30.0;
    v.SOLO = 101.0;
    v.SOLU = 100.0;
    v.LEN = 1500.0;
    v.AE0 = areaKm2;
    v.MNq = 4.0;
    v.Hq1 = 90.0;
    v.HMNQ = 0.1;
    v.VMNQ = 0.2;
    v.LQUELL = 8000.0;
    v.GUETE = "II";
    v.STRUKTUR = "3";
    v.EUTROPH = "1";
    return v;
}

// Rows of a table whose field holds text.
int RowsWhere(TDataTable& t, const char* field, const std::string& text) {
    // Walks the whole table from First and adds each comparison as 0 or 1. It leaves the cursor at
    // Eof.
    int n = 0;
    for (t.First(); !t.Eof(); t.Next())
        n += t.FieldByName(field).AsString() == text;
    return n;
}

// Reads the balance row labelled in S1 and turns its S2 text into a number. It fails the test and
// returns 0 when the label is missing.
double BalanceValue(TDataModule2& tables, const char* label) {
    TDataTable& r = tables.CDSReport;
    if (!r.Locate("S1", TableValue(label))) {
        ADD_FAILURE() << label;
        return 0.0;
    }
    // Keeps only the text before the first space, drops '.' grouping marks and turns ',' into the
    // decimal point, so "1.234,5 m³" becomes 1234.5.
    std::string plain;
    const std::string text = r.FieldByName("S2").AsString();
    for (char c : text.substr(0, text.find(' ')))
        if (c != '.')
            plain += c == ',' ? '.' : c;
    return std::stod(plain);
}

// A month ending in rain: a storm catchment into a river point whose slowly throttled basin still
// releases storm water when the balance ends, and a second point with a basin but no link for it
// and a flood above its bank-full flow.
TEST(DischargePointRun, AnEventRunningAtTheEndIsWrittenOnceAndTheYearOnce) {
    // The process id keeps the rain file's folder apart from those of other processes running the
    // tests at the same time.
    const auto dir =
        std::filesystem::temp_directory_path() / ("quelmo_est_" + std::to_string(::getpid()));
    TCadModel model;
    NetworkBuilder net{model};
    TCadShape* gauge = net.Add("REG", "R");
    // The only rain line is on 31 December from 21:00, so the storm falls in the last hours of the
    // balance.
    net.ElementOf<TREG>(gauge).FileName = testing::WriteMSeries(
        dir, "r.REG", 2021, 2021, {MLine(31, 12, 2021, 21, {900, 900, 900, 900, 900, 900})});
    TCadShape* ker = net.Add("KER", "RW");
    ker->SetKUE(gauge);
    net.ElementOf<TKEZ>(ker).Set(CatchmentParameters(5.0, 70, 0.0, 0.0));
    TCadShape* e1 = net.Add("EST", "E1");
    TCadShape* e2 = net.Add("EST", "E2");
    // The storm catchment drains into E1 and belongs to E1's river.
    ker->SetParent(e1);
    ker->SetGEW(e1);
    TESTValues slow = River(12.5, 2.0); // MNQ 50 l/s
    // A throttle of 55 l/s is only 5 l/s above E1's own base flow, so the 2000 m³ basin empties
    // slowly and is still releasing water when the run stops.
    slow.Abflussdrosselung = true;
    slow.QD = 55.0;
    slow.Volumen = 2000;
    net.ElementOf<TEST>(e1).Set(slow);
    TESTValues flood = River(12.5, 2.0);
    flood.Hq1 = 1000.0;
    flood.Abflussdrosselung = true;
    flood.QD = 100.0;
    net.ElementOf<TEST>(e2).Set(flood);

    TDataModule2 tables;
    TSimulation sim(net.Root(), tables);
    // The last argument names the point whose steps fill the animation table.
    ASSERT_EQ(sim.Run(ComposeDateTime(2021, 12, 1), 0.0, ComposeDateTime(2022, 1, 1), 0.0,
                      &net.ElementOf<TEST>(e1)),
              TSimulation::Outcome::Finished);
    // The rain file is only read during the run, so the folder can be removed before the tables
    // are checked.
    std::filesystem::remove_all(dir);

    TDataTable& events = tables.CDSESTEreignisse;
    // The event still running at the end must produce exactly one row, not a second one when the
    // run closes.
    ASSERT_EQ(RowsWhere(events, "Name", "E1"), 1);
    // RowsWhere left the cursor at Eof, so the row is found again here.
    ASSERT_TRUE(events.Locate("Name", TableValue("E1")));
    EXPECT_GE(events.FieldByName("Start").AsDateTime(), ComposeDateTime(2021, 12, 31, 21));
    EXPECT_GE(events.FieldByName("Ende").AsDateTime(), ComposeDateTime(2021, 12, 31, 23, 50));
    EXPECT_GT(events.FieldByName("QE").AsFloat(), 0.0);
    // The year is written at its close, not again when the run ends.
    EXPECT_EQ(RowsWhere(tables.CDSFrachtenGewaesser, "Jahr", "2021"), 2);
    EXPECT_EQ(tables.CDSFrachtenGewaesser.RecordCount(), 6);

    TDataTable& messages = tables.CDSFehler;
    // Looks for a warning row with S1 "Warnung!", S2 the point's name and S3 the text.
    auto warned = [&](const char* name, const char* text) {
        for (messages.First(); !messages.Eof(); messages.Next())
            if (messages.FieldByName("S1").AsString() == "Warnung!" &&
                messages.FieldByName("S2").AsString() == name &&
                messages.FieldByName("S3").AsString() == text)
                return true;
        return false;
    };
    // E1 has a throttled basin but its overflow link is never set.
    EXPECT_TRUE(warned("E1", "KÜ undefiniert"));
    // E2's natural flood, 12.5 km² at 1000 l/(s·km²) = 12500 l/s, is more than its bank-full flow.
    // E1 with Hq1 90 has 1125 l/s and is not warned.
    EXPECT_TRUE(warned("E2", "Qvoll < HQ1pnat"));
    EXPECT_FALSE(warned("E1", "Qvoll < HQ1pnat"));

    // The animation of a point: its base flow and the natural flood with the discharge, l/s.
    TDataTable& animation = tables.CDSAnimation;
    ASSERT_GT(animation.RecordCount(), 0);
    const double hq1Rest = net.ElementOf<TEST>(e1).HQ1Rest();
    for (animation.First(); !animation.Eof(); animation.Next()) {
        ASSERT_NEAR(animation.FieldByName("P2").AsFloat(), 50.0, 1e-9);
        // P3 is the natural flood left after the upstream area plus the discharge, so it can never
        // fall below HQ1Rest.
        ASSERT_GE(animation.FieldByName("P3").AsFloat(), hq1Rest);
    }
}

// Ten years of Görlitz rain on a combined catchment with an overflow tank whose overflows reach
// the small river at E1, and a storm catchment on the bigger river below at E2, which holds its
// inflow in a throttled basin. E1's river flows on to E2, E2's to the root. One test, since the
// run takes its time.
TEST(TwoDischargePoints, TenYearsOfRainEvaluatedAndBalanced) {
    TCadModel model;
    NetworkBuilder net{model};
    TCadShape* gauge = net.Add("REG", "R");
    net.ElementOf<TREG>(gauge).FileName = testing::GoerlitzSeries();
    TCadShape* kem = net.Add("KEM", "MW");
    TCadShape* ker = net.Add("KER", "RW");
    TCadShape* tank = net.Add("RUB", "RUEB");
    TCadShape* e1 = net.Add("EST", "E1");
    TCadShape* e2 = net.Add("EST", "E2");
    // Both catchments take their rain from the same gauge.
    for (TCadShape* c : {kem, ker})
        c->SetKUE(gauge);
    net.ElementOf<TKEZ>(kem).Set(CatchmentParameters(20.0, 45, 60.0, 0.05));
    net.ElementOf<TKEZ>(ker).Set(CatchmentParameters(8.0, 70, 0.0, 0.0));
    // The combined catchment drains through the tank, and the tank overflows into E1. The storm
    // catchment drains straight into E2.
    kem->SetParent(tank);
    kem->SetGEW(e1);
    ker->SetParent(e2);
    ker->SetGEW(e2);
    TBauwerk& t = net.ElementOf<TBauwerk>(tank);
    t.QD = 40.0;
    t.V = 400;
    t.MaxQKUE = 200.0;
    tank->SetKUE(e1);
    tank->SetGEW(e1);
    net.ElementOf<TEST>(e1).Set(River(6.0, 1.5));
    TESTValues big = River(25.0, 3.0);
    big.Abflussdrosselung = true;
    big.QD = 250.0;
    big.Volumen = 300;
    net.ElementOf<TEST>(e2).Set(big);
    // E1's river flows on to E2, which makes E1 the upstream point.
    e1->SetParent(e2);

    TDataModule2 tables;
    TReceivingWaterAssessment assessment;
    // Without an assessment attached, no evaluation rows follow the balance in the report.
    tables.Evaluation = &assessment;
    TSimulation sim(net.Root(), tables);
    ASSERT_EQ(sim.Run(ComposeDateTime(2010, 1, 1), 0.0, ComposeDateTime(2020, 1, 1), 0.0,
                      &net.ElementOf<TEST>(e1)),
              TSimulation::Outcome::Finished);

    {
        SCOPED_TRACE("volume balance");
        const double gross = sim.GrossRain();
        EXPECT_GT(gross, 0.0);
        const double error = BalanceValue(tables, "Volumenfehler/Systeminhalt");
        // The volume error may be at most one part in ten thousand of the gross rain.
        EXPECT_LT(std::fabs(error), 1e-4 * gross) << "Volumenfehler " << error << " von " << gross;
        // No water leaves or enters this network by an external transfer.
        EXPECT_NEAR(BalanceValue(tables, "+ Überleitung extern"), 0.0, 1e-9);
    }
    {
        SCOPED_TRACE("rows of both points");
        TDataTable& flow = tables.CDSHDAbfluss;
        ASSERT_EQ(flow.RecordCount(), 2);
        flow.First();
        EXPECT_EQ(flow.FieldByName("Element").AsString(), "E1"); // element order: upstream first
        flow.Next();
        EXPECT_EQ(flow.FieldByName("Element").AsString(), "E2");
        for (const char* name : {"E1", "E2"}) {
            SCOPED_TRACE(name);
            // Each point gets three rows in the evaluation table.
            EXPECT_EQ(RowsWhere(tables.CDSHDAuswertung, "Element", name), 3);
            EXPECT_GT(RowsWhere(tables.CDSESTEreignisse, "Name", name), 10);
            // Ten years, the whole period and the mean per year.
            EXPECT_EQ(RowsWhere(tables.CDSFrachtenGewaesser, "Name", name), 12);
            EXPECT_EQ(RowsWhere(tables.CDSSumEST, "Element", name), 1);
            EXPECT_EQ(RowsWhere(tables.CDSESTHydaulik, "Element", name), 1);
            EXPECT_GT(RowsWhere(tables.CDSEreignisseGewaesser, "Name", name), 10);
        }
        // The evaluation follows the balance after an empty row; the animation row stays last.
        TDataTable& report = tables.CDSReport;
        ASSERT_TRUE(report.Locate("S1", TableValue("mittlere CSB Entlastungsfracht")));
        report.Next();
        EXPECT_EQ(report.FieldByName("S1").AsString(), "");
        EXPECT_EQ(report.FieldByName("S2").AsString(), "");
        report.Last();
        EXPECT_EQ(report.FieldByName("S3").AsString(), "Animationsobjekt");
    }
    {
        SCOPED_TRACE("events and extremes");
        TDataTable& e = tables.CDSESTEreignisse;
        for (e.First(); !e.Eof(); e.Next()) {
            EXPECT_LE(e.FieldByName("Start").AsDateTime(), e.FieldByName("Ende").AsDateTime());
            EXPECT_GE(e.FieldByName("Dauer").AsFloat(), 0.0);
            for (const char* c : {"MinO2", "MedO2_kurz"}) {
                EXPECT_GE(e.FieldByName(c).AsFloat(), 0.0) << c;
                EXPECT_LE(e.FieldByName(c).AsFloat(), 14.7) << c; // saturation at 0 °C
            }
            // An event's peak flow is at least its event discharge QE.
            EXPECT_GE(e.FieldByName("MAXQ").AsFloat(), e.FieldByName("QE").AsFloat());
        }
        TDataTable& sum = tables.CDSSumEST;
        for (sum.First(); !sum.Eof(); sum.Next()) {
            EXPECT_GE(sum.FieldByName("minO2").AsFloat(), 0.0);
            // Ten years of overflows must have brought each point's lowest oxygen below 9.1.
            EXPECT_LT(sum.FieldByName("minO2").AsFloat(), 9.1);
            EXPECT_GT(sum.FieldByName("maxQE").AsFloat(), 0.0);
            EXPECT_GT(sum.FieldByName("eQ").AsInteger(), 0);
        }
    }
    {
        SCOPED_TRACE("stored results give the same figures");
        TDataTable& flow = tables.CDSHDAbfluss;
        for (flow.First(); !flow.Eof(); flow.Next()) {
            const std::string name = flow.FieldByName("Element").AsString();
            const double stored = flow.FieldByName("HQ1vorh").AsFloat();
            const bool violated = flow.FieldByName("OK").AsBoolean();
            // ViewFlow works the figures out again from the stored tables, and they must match the
            // stored row exactly.
            const auto view = ViewFlow(tables, name);
            ASSERT_TRUE(view.has_value()) << name;
            EXPECT_DOUBLE_EQ(view->HQ1vorh, stored) << name;
            EXPECT_EQ(view->Violated, violated) << name;
        }
    }
}

} // namespace
} // namespace quelmo
