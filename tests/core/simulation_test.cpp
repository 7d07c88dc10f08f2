#include "core/simulation.h"
#include "run_fixture.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

using testing::MLine;
using testing::RecordingOutput;
using testing::WriteMSeries;

// Root, a rain gauge "R" and a chain of two plain elements A -> B -> root.
class GaugeAndChain : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("quelmo_run_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        root = Add("NET", "geschlossenes Siedlungsgebiet", CreateElement("NET"));
        gauge = Add("REG", "R", CreateElement("REG"));
        b = Add("KEM", "B", std::make_unique<TElement>());
        a = Add("KEM", "A", std::make_unique<TElement>());
        for (TCadShape* s : {gauge, b, a})
            s->SetParent(root);
        a->SetParent(b);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    TCadShape* Add(const char* kind, const char* name, std::unique_ptr<TElement> e) {
        TCadShape* s = model.Add(std::make_unique<TCadShape>(kind, true));
        s->Name = name;
        s->SetElement(std::move(e));
        return s;
    }
    TREG& Gauge() { return *static_cast<TREG*>(gauge->Element()); }
    // The report row's value, or a text naming the missing row.
    std::string ReportValue(std::string_view label) const {
        const auto* row = output.FindReport(label);
        return row ? row->s2 : "no row " + std::string(label);
    }
    TSimulation::Outcome RunPeriod(DateTime from, DateTime to, TElement* animation = nullptr) {
        sim = std::make_unique<TSimulation>(root, output, &observer);
        return sim->Run(from, 0.0, to, 0.0, animation);
    }

    std::filesystem::path dir;
    TCadModel model;
    TCadShape *root, *gauge, *a, *b;
    RecordingOutput output;
    testing::CountingObserver observer;
    std::unique_ptr<TSimulation> sim;
};

TEST_F(GaugeAndChain, EndNotAfterStartIsRefused) {
    const DateTime d = ComposeDateTime(2021, 5, 1);
    EXPECT_EQ(RunPeriod(d, d), TSimulation::Outcome::InvalidPeriod);
    EXPECT_TRUE(output.HasMessage("Fehler", "Simulations-Ende <= ", "Simulationsanfang!"));
}

TEST_F(GaugeAndChain, RelativeRainFileCountsFromTheProjectFolder) {
    WriteMSeries(dir / "regen", "r.REG", 2021, 2021, {MLine(2, 1, 2021, 1, {100})});
    Gauge().FileName = "regen/r.REG";
    sim = std::make_unique<TSimulation>(root, output, &observer);
    sim->ProjectFolder = dir.string();
    EXPECT_EQ(sim->Check(ComposeDateTime(2021, 1, 1), 0.0, ComposeDateTime(2022, 1, 1), 0.0),
              TSimulation::Outcome::Finished);

    // Elsewhere the same name is not found, and the row says where it was looked for.
    TSimulation elsewhere(root, output, &observer);
    elsewhere.ProjectFolder = (dir / "anderswo").string();
    EXPECT_EQ(elsewhere.Check(ComposeDateTime(2021, 1, 1), 0.0, ComposeDateTime(2022, 1, 1), 0.0),
              TSimulation::Outcome::ChecksFailed);
    EXPECT_TRUE(output.HasMessage("Fehler!", "R",
                                  "Regendatei nicht gefunden: " +
                                      (dir / "anderswo" / "regen" / "r.REG").string()));
}

TEST_F(GaugeAndChain, MissingRainFileFailsTheChecks) {
    Gauge().FileName = (dir / "fehlt.REG").string();
    EXPECT_EQ(RunPeriod(ComposeDateTime(2021, 1, 1), ComposeDateTime(2022, 1, 1)),
              TSimulation::Outcome::ChecksFailed);
    // The row names the path that was tried.
    EXPECT_TRUE(output.HasMessage("Fehler!", "R",
                                  "Regendatei nicht gefunden: " + (dir / "fehlt.REG").string()));
    EXPECT_TRUE(output.HasMessage("Hinweis", "B", "Nachfolger undefiniert"));
    ASSERT_GE(output.report.size(), 2u);
    EXPECT_EQ(output.report.back().s1, "Abbruch!");
    EXPECT_EQ(output.report.back().s2, "Simulation abgebrochen");
    ASSERT_FALSE(observer.notes.empty());
    EXPECT_EQ(observer.notes.back(),
              "Der Systemaufbau ist fehlerhaft\nDer Simulationslauf wird abgebrochen");
}

TEST_F(GaugeAndChain, NetworkWithoutGaugeFailsTheChecks) {
    model.Delete(gauge);
    EXPECT_EQ(RunPeriod(ComposeDateTime(2021, 1, 1), ComposeDateTime(2022, 1, 1)),
              TSimulation::Outcome::ChecksFailed);
    EXPECT_TRUE(
        output.HasMessage("Fehler!", "Das System enthält keinen Regenschreiber", "Abbruch"));
}

TEST_F(GaugeAndChain, WarmUpDayAndYearsAreRecordedOnce) {
    // Rain on the warm-up day (not counted), twice inside the period and once after its end.
    Gauge().FileName =
        WriteMSeries(dir, "r.REG", 2020, 2022,
                     {MLine(31, 12, 2020, 10, {5000}), MLine(15, 3, 2021, 10, {1234}),
                      MLine(31, 12, 2021, 23, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 766}),
                      MLine(1, 1, 2022, 5, {9999})});
    ASSERT_EQ(RunPeriod(ComposeDateTime(2021, 1, 1), ComposeDateTime(2022, 1, 1), &Gauge()),
              TSimulation::Outcome::Finished);
    EXPECT_NEAR(Gauge().State.Total.Q, 1.234 + 0.766, 1e-12);
    EXPECT_NEAR(Gauge().State.Total.Duration, 2 * 5.0 / 60.0, 1e-12);
    ASSERT_FALSE(output.animationTimes.empty());
    EXPECT_EQ(output.animationTimes.front(), ComposeDateTime(2020, 12, 31));
    for (const auto& [name, label] : output.yearRows)
        EXPECT_EQ(label, "2021") << name;
    EXPECT_EQ(output.yearRows.size(), 4u); // A, B, root and the gauge, once each
    EXPECT_EQ(ReportValue("Bilanzierungsbeginn"), "01.01.21 00:00:00");
    EXPECT_EQ(ReportValue("erstes Intervall"), "31.12.20 00:00:00");
    EXPECT_EQ(ReportValue("Bilanzierungsdauer"), "365 Tage");
    ASSERT_FALSE(output.report.empty());
    EXPECT_EQ(output.report.back().s3, "Animationsobjekt");
    EXPECT_EQ(output.yearFactor, 1.0);
    // One progress call per simulated day: the warm-up day, 365 days, 1 January 2022 (the rain
    // event of the last hour keeps the loop running six more hours) and the final one.
    EXPECT_EQ(observer.progressCalls, 1 + 365 + 1 + 1);
    ASSERT_EQ(output.gauges.size(), 1u);
    EXPECT_EQ(output.gauges[0].s1, "R");
}

TEST_F(GaugeAndChain, ShortPeriodWarnsAndScalesAnnualMeans) {
    Gauge().FileName = WriteMSeries(dir, "r.REG", 2021, 2021, {MLine(2, 1, 2021, 1, {100})});
    const DateTime from = ComposeDateTime(2021, 1, 1);
    ASSERT_EQ(RunPeriod(from, from + 200), TSimulation::Outcome::Finished);
    EXPECT_TRUE(output.HasMessage("Warnung!", "Simulationsdauer < 1 Jahr",
                                  "Ergebnisse werden hochgerechnet"));
    EXPECT_DOUBLE_EQ(output.yearFactor, 200.0 / 365.0);
}

TEST_F(GaugeAndChain, AbortAtADayBoundaryLeavesTheAbortRows) {
    Gauge().FileName = WriteMSeries(dir, "r.REG", 2021, 2021, {MLine(2, 1, 2021, 1, {100})});
    observer.abortAfter = 3;
    EXPECT_EQ(RunPeriod(ComposeDateTime(2021, 1, 1), ComposeDateTime(2022, 1, 1)),
              TSimulation::Outcome::Aborted);
    ASSERT_FALSE(output.report.empty());
    EXPECT_EQ(output.report.back().s1, "Abbruch!");
    EXPECT_TRUE(output.yearRows.empty());
    // Two whole days were stepped: warm-up and 1 January.
    EXPECT_EQ(sim->Steps, 2 * 288);
}

// Writes the series at `from` to `to` with the slot width in its header set to `minutes`.
void CopyWithSlotWidth(const std::filesystem::path& from, const std::filesystem::path& to,
                       int minutes) {
    std::ifstream in(from, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::size_t header = text.find("\r\n");
    ASSERT_NE(header, std::string::npos);
    // The width is the five characters after the first twenty of the second header line.
    text.replace(header + 2 + 20, 5, std::string(4, ' ') + std::to_string(minutes));
    std::ofstream(to, std::ios::binary) << text;
}

TEST_F(GaugeAndChain, WidthsOtherThanOneOrFiveMinutesAreRefused) {
    Gauge().FileName = WriteMSeries(dir, "r.REG", 2021, 2021, {});
    CopyWithSlotWidth(Gauge().FileName, Gauge().FileName, 2);
    EXPECT_EQ(RunPeriod(ComposeDateTime(2021, 1, 1), ComposeDateTime(2022, 1, 1)),
              TSimulation::Outcome::ChecksFailed);
    EXPECT_TRUE(output.HasMessage("Fehler!", "R", "Intervallbreite nicht 1 oder 5 min"));
}

TEST_F(GaugeAndChain, GaugesOfDifferentWidthsAreRefused) {
    Gauge().FileName = WriteMSeries(dir, "r.REG", 2021, 2021, {});
    TCadShape* second = Add("REG", "R1", CreateElement("REG"));
    second->SetParent(root);
    // Same file with a one-minute width in the header.
    const auto path = dir / "r1.REG";
    CopyWithSlotWidth(Gauge().FileName, path, 1);
    static_cast<TREG*>(second->Element())->FileName = path.string();
    EXPECT_EQ(RunPeriod(ComposeDateTime(2021, 1, 1), ComposeDateTime(2022, 1, 1)),
              TSimulation::Outcome::ChecksFailed);
    // The first gauge of the processing order (the root's links in the order they were made)
    // sets the width, so the message is on the other one.
    ASSERT_EQ(sim->Gauges.size(), 2u);
    EXPECT_EQ(sim->Gauges.front()->Name(), "R");
    EXPECT_TRUE(output.HasMessage("Fehler!", "R1", "abweichende Intervallbreite"));
    EXPECT_FALSE(output.HasMessage("Fehler!", "R", "abweichende Intervallbreite"));
}

} // namespace
} // namespace quelmo
