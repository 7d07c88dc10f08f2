#include "../core/run_fixture.h"
#include "core/simulation.h"
#include "results/result_tables.h"
#include "schematic/network_builder.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// A storm catchment on one gauge whose series ends before the balance end.
class RunIntoTables : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("quelmo_tables_" + std::to_string(::getpid()));
        gauge = net.Add("REG", "Regenschreiber");
        TCadShape* c = net.Add("KER", "RW");
        c->SetKUE(gauge);
        net.ElementOf<TKEZ>(c).Set(testing::CatchmentParameters(5.0, 60, 0.0, 0.0));
        net.ElementOf<TREG>(gauge).FileName = testing::WriteMSeries(
            dir, "r.REG", 2021, 2021,
            {testing::MLine(3, 2, 2021, 8, {3000, 2000}), testing::MLine(9, 2, 2021, 8, {4000})});
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    TSimulation::Outcome Run() {
        TSimulation sim(net.Root(), tables);
        return sim.Run(ComposeDateTime(2021, 2, 1), 0.0, ComposeDateTime(2022, 3, 1), 0.0,
                       &net.ElementOf<TREG>(gauge));
    }

    std::filesystem::path dir;
    TCadModel model;
    NetworkBuilder net{model};
    TCadShape* gauge;
    TDataModule2 tables;
};

TEST_F(RunIntoTables, RunRowsLandInTheirTables) {
    ASSERT_EQ(Run(), TSimulation::Outcome::Finished);
    TDataTable& report = tables.CDSReport;
    report.First();
    EXPECT_EQ(report.FieldByName("S1").AsString(), "Bilanzierungsbeginn");
    EXPECT_EQ(report.FieldByName("S2").AsString(), "01.02.21 00:00:00");
    report.Last();
    EXPECT_EQ(report.FieldByName("S3").AsString(), "Animationsobjekt");

    EXPECT_EQ(tables.CDSEreignisse.RecordCount(), 2);
    tables.CDSEreignisse.First();
    EXPECT_EQ(tables.CDSEreignisse.FieldByName("Nr.").AsInteger(), 1);
    EXPECT_EQ(tables.CDSEreignisse.FieldByName("Beginn").AsDateTime(),
              ComposeDateTime(2021, 2, 3, 8));

    // The series ends within the period: a warning with a date-time that needs the wide column.
    EXPECT_TRUE(tables.CDSFehler.Locate("S3", TableValue("Regenreihe endet 31.12.2021 23:55:00")));
    EXPECT_EQ(tables.CDSREG1.RecordCount(), 1);
    EXPECT_GT(tables.CDSAnimation.RecordCount(), 100000);
}

TEST_F(RunIntoTables, ANewRunEmptiesTheTables) {
    ASSERT_EQ(Run(), TSimulation::Outcome::Finished);
    const int reportRows = tables.CDSReport.RecordCount();
    const int animationRows = tables.CDSAnimation.RecordCount();
    ASSERT_EQ(Run(), TSimulation::Outcome::Finished);
    EXPECT_EQ(tables.CDSReport.RecordCount(), reportRows);
    EXPECT_EQ(tables.CDSAnimation.RecordCount(), animationRows);
    EXPECT_EQ(tables.CDSEreignisse.RecordCount(), 2);
}

} // namespace
} // namespace quelmo
