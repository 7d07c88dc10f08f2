/*
 * Runs the network of every kind once over three whole years into one shared set of result tables,
 * then checks the rows against figures that follow from how the network is built. The suite
 * fixture builds the network, the tables and the receiving-water assessment, and runs the
 * simulation in SetUpTestSuite. Every TEST_F then only reads the same tables, so no test may
 * change them. The checks cover the row count of each table, year rows adding up to whole-period
 * rows, mean rows, rain and sewage balances, agreement between tables, whole-system rows, event
 * rows and description rows. A separate test runs a period of less than a day, where mean rows
 * scale by 365.
 */
#include "every_kind_network.h"
#include "table_rows.h"

#include "water/receiving_water_assessment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace quelmo {
namespace {

using testing::AllRows;
using testing::EveryKindNetwork;
using testing::OnlyRow;
using testing::RowsWhere;
using testing::RowView;

// Used for the expected row counts; the year labels below must cover the same years.
constexpr int kYears = EveryKindNetwork::kYears;
// 2015-01-01 to 2018-01-01: 1096 days, so a mean row divides by 1096/365.
constexpr double kDays = 1096.0;
// About 3.0027; a mean row is the whole-period value divided by this, so a total of 300 gives a
// mean of about 99.91.
constexpr double kYearFactor = kDays / 365.0;
// The "Jahr" texts of the year rows; the period tests add up exactly these three rows.
const char* const kYearLabels[] = {"2015", "2016", "2017"};

// The network of every kind run once over three years into the result tables.
class EveryKindRun : public ::testing::Test {
protected:
    // The temporary directory is named from the prefix and the process id. The assessment is
    // attached before the run, because the evaluation after the run writes its flow, evaluation
    // and report rows through it.
    static void SetUpTestSuite() {
        network = std::make_unique<EveryKindNetwork>("quelmo_rows_");
        tables = std::make_unique<TDataModule2>();
        tables->Evaluation = &assessment;
        ASSERT_EQ(network->Run(*tables), TSimulation::Outcome::Finished);
    }
    // Releases the tables first, then the network, whose destructor deletes its temporary
    // directory with the rain series.
    static void TearDownTestSuite() {
        tables.reset();
        network.reset();
    }

    static std::unique_ptr<EveryKindNetwork> network;
    static std::unique_ptr<TDataModule2> tables;
    // Static, so the tables' Evaluation pointer stays valid for the whole suite.
    static TReceivingWaterAssessment assessment;
};
std::unique_ptr<EveryKindNetwork> EveryKindRun::network;
std::unique_ptr<TDataModule2> EveryKindRun::tables;
TReceivingWaterAssessment EveryKindRun::assessment;

// The tolerance is relative for large values and absolute for small ones. For an expected 5000 it
// is 5e-6; for anything below 1 in magnitude it is 1e-9. The name of the value appears in the
// failure message.
void ExpectNear(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

TEST_F(EveryKindRun, EveryTableHoldsTheRowsTheNetworkImplies) {
    const TSimulation& sim = *network->sim;
    // Read from the finished simulation rather than assumed, so the table counts below follow the
    // run.
    const int events = int(sim.Events.size());
    // Three storms a year, each a recorded event.
    ASSERT_EQ(events, 3 * kYears);
    const int elements = int(sim.Elements.size());
    // Counts elements other than settlement areas that hang directly under the root. Each of them
    // should get exactly one "Nachfolger undefiniert" row in CDSFehler, and the loop at the end of
    // this test checks those rows.
    int endAtRoot = 0;
    for (const TElement* e : sim.Elements)
        if (e->Kind() != ElementKind::SettlementArea && e->Shape()->Parent() == network->net.Root())
            ++endAtRoot;
    // A row per year, the whole period and the mean per year; two whole-system rows.
    const int periods = kYears + 2;
    // The three overflow structures are the RU, RUB and RKB elements.
    const int catchments = 3, overflowStructures = 3, measures = 1, plants = 1, gauges = 1,
              points = 1;
    // CDSBilBauwerke has one row for each overflow structure, for the measure and for the
    // discharge point.
    const int structures = overflowStructures + measures + points;
    // The storms lie months apart, and each reaches the discharge point: one river event each.
    const int riverEvents = events * points;
    // The evaluation after the run writes a flow row and the O2, NH3 and AFS rows per point,
    // and a report row for each requirement not met.
    TDataModule2& t = *tables;
    // A violation is a flow row marked "*" in OKS or an evaluation row whose OK is false. Each one
    // must show up as an "Anforderungen verletzt" report row, so the report count below depends on
    // it.
    int violations = int(RowsWhere(t.CDSHDAbfluss, {{"OKS", "*"}}).size());
    for (const RowView& row : AllRows(t.CDSHDAuswertung))
        violations += !row.Value("OK").Boolean();
    EXPECT_EQ(RowsWhere(t.CDSReport, {{"S3", "Anforderungen verletzt"}}).size(),
              std::size_t(violations));
    // Start rows, the volume balance, a blank row before the evaluation and its violations, the
    // blank row and the animation object.
    const int reportRows = 3 + 21 + 1 + violations + 2;

    // Holds a reference, so the check reads the live table of the shared module.
    struct Expected {
        TDataTable& table;
        int rows;
    };
    // The detailed recolonisation table is filled by hand only.
    const Expected expected[] = {
        {t.CDSReport, reportRows},
        {t.CDSEreignisse, events},
        {t.CDSBilSystem, elements},
        {t.CDSBilBauwerke, structures},
        {t.CDSBilFlaechen, catchments},
        {t.CDSEreignisseGewaesser, events * points},
        {t.CDSESTEreignisse, riverEvents},
        {t.CDSEreignisseBauwerke, events * (overflowStructures + measures)},
        {t.CDSFrachtenGewaesser, periods * points},
        {t.CDSFrachtenBauwerke, periods * (overflowStructures + measures)},
        {t.CDSSumKEZ, periods * catchments + 2},
        {t.CDSSumA128, periods * overflowStructures + 2},
        {t.CDSSumOMA, periods * measures + 2},
        {t.CDSSUMKLG, periods * plants + 2},
        {t.CDSSumEST, points},
        {t.CDSSumREG, periods * gauges},
        {t.CDSFehler, endAtRoot},
        {t.CDSHDAuswertung, 3 * points},
        {t.CDSHDAbfluss, points},
        {t.CDSScripts, 1},
        {t.CDSKEZTW, catchments},
        {t.CDSKEZC, catchments},
        {t.CDSKEZRW, catchments},
        {t.CDSKLGETA, plants},
        {t.CDSOMAETA, measures},
        {t.CDSREG1, gauges},
        {t.CDSESTHydaulik, points},
        {t.CDSESTHydrologie, points},
        {t.cdsEstGuete, points},
        {t.CDSWBP, 0},
        {t.CDSWBP1, points},
        {t.CDSAnimation, int(sim.Steps)},
        {t.CDSBilHRU, 2},
        {t.CDSBilAEO, 1},
    };
    // The list must name every table of the module in the order Tables() returns them. The name
    // check below fails at the first index where the order differs. CDSWBP stays empty, and
    // CDSAnimation has one row per step because the gauge was animated.
    ASSERT_EQ(std::size(expected), std::size_t(TDataModule2::kTableCount));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // The message counts tables from 1.
        EXPECT_EQ(expected[i].table.Name(), t.Tables()[i]->Name()) << "table " << i + 1;
        EXPECT_EQ(expected[i].table.RecordCount(), expected[i].rows) << expected[i].table.Name();
    }
    // Uses the same filter as the count above, so each element counted there has exactly this one
    // error row.
    for (const TElement* e : sim.Elements)
        if (e->Kind() != ElementKind::SettlementArea &&
            e->Shape()->Parent() == network->net.Root()) {
            EXPECT_EQ(OnlyRow(t.CDSFehler, {{"S2", e->Name()}}).Text("S3"),
                      "Nachfolger undefiniert");
        }
}

// Tables with period rows, the column that names the element and the columns that are sums.
struct PeriodTable {
    // A pointer to member, so one constant list can name tables of the shared module; it is
    // dereferenced on *tables below.
    TDataTable TDataModule2::*table;
    const char* nameColumn;
    std::vector<const char*> sums;
};

// For every table with period rows, each element's three year rows must add up to its "Simulation"
// row, and its "i.M." row must be that total divided by kYearFactor.
TEST_F(EveryKindRun, YearRowsAddUpToTheWholePeriodAndMeanRowsDivideIt) {
    const PeriodTable periodTables[] = {
        {&TDataModule2::CDSSumKEZ,
         "Element",
         {"N", "NEFF", "QGES", "QS", "QF", "QR", "SUMQGES", "SUMQS", "SUMQF", "SUMQR"}},
        {&TDataModule2::CDSSumA128,
         "Element",
         {"QZU", "QS", "QF", "QR", "QD", "QKUE", "TKUE", "QBUE", "TBUE"}},
        {&TDataModule2::CDSSumOMA,
         "Element",
         {"QZU", "QS", "QF", "QR", "QD", "QKUE", "TKUE", "QBUE", "TBUE"}},
        {&TDataModule2::CDSSUMKLG, "Element", {"JAM", "JSM", "QRbehandelt", "QRentlastet"}},
        {&TDataModule2::CDSSumREG, "Regenschreiber", {"N", "V", "Stunden"}},
        {&TDataModule2::CDSFrachtenBauwerke,
         "Name",
         {"Q", "BSB", "NH4", "AFS", "CSB", "T", "Q_KUE", "BSB_KUE", "T_KUE", "Q_BUE", "CSB_BUE",
          "T_BUE", "Q_ges", "NH4_ges", "AFS_ges", "T_ges"}},
        {&TDataModule2::CDSFrachtenGewaesser,
         "Name",
         {"Q", "BSB", "NH4", "AFS", "CSB", "T", "Q_ges", "BSB_ges", "NH4_ges", "AFS_ges", "T_ges"}},
    };
    for (const PeriodTable& p : periodTables) {
        TDataTable& table = (*tables).*p.table;
        // Counts whole-period rows per element name. The whole-system row is left out because its
        // mean row uses other labels.
        std::map<std::string, int> elements;
        for (const RowView& row : AllRows(table))
            if (row.Text("Jahr") == "Simulation" && row.Text(p.nameColumn) != "Gesamtsystem")
                ++elements[row.Text(p.nameColumn)];
        // Guards against a pass that checks nothing when a name column or label does not match.
        ASSERT_FALSE(elements.empty()) << table.Name();
        for (const auto& [name, count] : elements) {
            SCOPED_TRACE(table.Name() + " " + name);
            // More than one whole-period row per name would make the sums below ambiguous.
            EXPECT_EQ(count, 1);
            const RowView total = OnlyRow(table, {{p.nameColumn, name}, {"Jahr", "Simulation"}});
            const RowView mean = OnlyRow(table, {{p.nameColumn, name}, {"Jahr", "i.M."}});
            // Only columns that are sums are listed; rates and areas such as PSI or AU do not add
            // up over years.
            for (const char* column : p.sums) {
                double years = 0.0;
                for (const char* label : kYearLabels)
                    years += OnlyRow(table, {{p.nameColumn, name}, {"Jahr", label}}).Number(column);
                ExpectNear(years, total.Number(column), column);
                ExpectNear(mean.Number(column), total.Number(column) / kYearFactor, column);
            }
        }
    }
}

// The gauge and catchment tables must agree with the rain series and the dry-weather inflows set
// on the network.
TEST_F(EveryKindRun, GaugeAndCatchmentsBalanceTheRainAndTheDryWeatherFlow) {
    TDataModule2& t = *tables;
    // Nine storms of 3 + 5 + 2 + 1 mm, each in four wet five-minute slots.
    const RowView gauge = OnlyRow(t.CDSSumREG, {{"Jahr", "Simulation"}});
    // kStorm is in 1/1000 mm, so one storm brings 3 + 5 + 2 + 1 = 11 mm, and nine storms bring 99
    // mm.
    EXPECT_NEAR(gauge.Number("N"), 99.0, 1e-9);
    // 9 storms × 4 slots × 5 minutes = 180 minutes, which is 3 hours.
    EXPECT_NEAR(gauge.Number("Stunden"), 9 * 4 * 5 / 60.0, 1e-9);
    // Each year has three storms: 3 × 11 = 33 mm.
    EXPECT_NEAR(OnlyRow(t.CDSSumREG, {{"Jahr", "2016"}}).Number("N"), 33.0, 1e-9);

    // The rain on the paved area is either lost or runs off: N is the gauge's rain.
    for (const char* name : {"Mischgebiet", "Trenngebiet"}) {
        SCOPED_TRACE(name);
        const RowView row = OnlyRow(t.CDSSumKEZ, {{"Element", name}, {"Jahr", "Simulation"}});
        // Catchments on the gauge record its full rain in N, whatever part of it runs off.
        EXPECT_NEAR(row.Number("N"), 99.0, 1e-6);
        EXPECT_GT(row.Number("NEFF"), 0.0);
        ExpectNear(row.Number("PSI"), row.Number("NEFF") / row.Number("N"), "PSI");
        // Rain runoff is the total inflow minus sewage and extraneous water.
        ExpectNear(row.Number("QR"), row.Number("QGES") - row.Number("QS") - row.Number("QF"),
                   "QR");
        ExpectNear(row.Number("_QR"), row.Number("QR") / row.Number("AU"), "_QR");
        // The per-area sum column is only filled on the whole-system row (checked in
        // WholeSystemRowsSumTheElementRows).
        EXPECT_TRUE(row.IsNull("_SUMQR"));
    }
    // The paved area: 10 ha at 50 % is 5 ha.
    EXPECT_EQ(OnlyRow(t.CDSSumKEZ, {{"Element", "Mischgebiet"}, {"Jahr", "2015"}}).Number("AU"),
              5.0);

    // The sanitary catchment: 300 inhabitants at 120 l/d, 0.5 l/s commercial sewage over 8 h on
    // 220 days, 0.2 l/s extraneous water, flat patterns, every second of 1096 days.
    const double seconds = kDays * 86400.0;
    // 300 × 120 / 86400 ≈ 0.4167 l/s domestic, plus 0.5 l/s for 8 of 24 hours on 220 of 365 days ≈
    // 0.1005 l/s. Over 94,694,400 s this is about 39,456 + 9,513 m³ after dividing by 1000.
    const double sewage = (300.0 * 120.0 / 86400.0 + 0.5 / 24.0 * 8.0 / 365.0 * 220.0) * seconds;
    const RowView s = OnlyRow(t.CDSSumKEZ, {{"Element", "Schmutzgebiet"}, {"Jahr", "Simulation"}});
    EXPECT_NEAR(s.Number("QS"), sewage / 1000.0, 1e-6);
    // 0.2 l/s × 94,694,400 s ≈ 18,938.9 m³.
    EXPECT_NEAR(s.Number("QF"), 0.2 * seconds / 1000.0, 1e-6);
    EXPECT_NEAR(s.Number("QR"), 0.0, 1e-6);
    // The sanitary catchment has a paved share of 0, so it records no rain, no rain runoff and a
    // PSI of 0.
    EXPECT_EQ(s.Number("N"), 0.0);
    EXPECT_EQ(s.Number("PSI"), 0.0);
}

// Checks the storage structures upstream of the plant against their loads rows, and checks that
// the plant sums up their overflows.
TEST_F(EveryKindRun, OverflowAndPlantBalancesAgreeAcrossTables) {
    TDataModule2& t = *tables;
    double overflowedUpstream = 0.0, rainUpstream = 0.0;
    for (const char* name : {"Überlauf", "Becken"}) {
        SCOPED_TRACE(name);
        const RowView a = OnlyRow(t.CDSSumA128, {{"Element", name}, {"Jahr", "Simulation"}});
        // The overflow volume of a structure is its clarified overflow (QKUE) plus its tank
        // overflow (QBUE). E0 is this volume as a percentage of the rain runoff that reached the
        // structure.
        const double overflow = a.Number("QKUE") + a.Number("QBUE");
        EXPECT_GT(overflow, 0.0);
        ExpectNear(a.Number("E0"), overflow / a.Number("QR") * 100.0, "E0");
        // Storage structures leave their own connected area at 0.
        EXPECT_EQ(a.Number("AU"), 0.0);
        // Collected only from Überlauf and Becken, the structures on the way to the plant; the
        // clarifier drains to the discharge point.
        overflowedUpstream += overflow;
        rainUpstream += a.Number("QR");

        // The loads table holds the same volumes and durations.
        const RowView f = OnlyRow(t.CDSFrachtenBauwerke, {{"Name", name}, {"Jahr", "Simulation"}});
        ExpectNear(f.Number("Q"), a.Number("QZU"), "Q");
        ExpectNear(f.Number("Q_KUE"), a.Number("QKUE"), "Q_KUE");
        ExpectNear(f.Number("T_BUE"), a.Number("TBUE"), "T_BUE");
        ExpectNear(f.Number("Q_ges"), a.Number("QD"), "Q_ges");
        EXPECT_TRUE(f.IsNull("AFS_Vorbelastung"));
        EXPECT_TRUE(f.IsNull("BSBM3"));
    }
    // The tank element holds the load state that the mean CSB_BUE row is derived from: the total
    // divided by 1000 and by kYearFactor.
    const auto& tank = static_cast<const TBauwerk&>(*network->tank->Element());
    const RowView loads = OnlyRow(t.CDSFrachtenBauwerke, {{"Name", "Becken"}, {"Jahr", "i.M."}});
    ExpectNear(loads.Number("CSB_BUE"), tank.BUEOut.State.Total.CSB / 1000.0 / kYearFactor,
               "kg per year");
    EXPECT_EQ(OnlyRow(t.CDSSumA128, {{"Element", "Becken"}, {"Jahr", "Simulation"}}).Text("Typ"),
              "RUB");

    // The plant receives the overflow figures of the storage structures on its way.
    const RowView plant = OnlyRow(t.CDSSUMKLG, {{"Element", "Klärwerk"}, {"Jahr", "Simulation"}});
    // The plant's E0 uses the summed overflow and rain runoff of both upstream structures, not an
    // average of their E0 values.
    ExpectNear(plant.Number("QRentlastet"), overflowedUpstream, "QRentlastet");
    ExpectNear(plant.Number("E0"), overflowedUpstream / rainUpstream * 100.0, "E0");
    // The yearly inflow of the plant is the dry-weather inflow plus the treated rain runoff.
    ExpectNear(plant.Number("JAM"), plant.Number("JSM") + plant.Number("QRbehandelt"), "JAM");

    // Rows are numbered in the order they were added.
    int nr = 0;
    // "Nr" starts at 0 and rises by one for each row, in insertion order.
    for (const RowView& row : AllRows(t.CDSFrachtenBauwerke))
        EXPECT_EQ(row.Number("Nr"), nr++);
}

// Whole-system rows must match sums over the element rows, and their rates must be computed from
// those sums.
TEST_F(EveryKindRun, WholeSystemRowsSumTheElementRows) {
    TDataModule2& t = *tables;
    // Sums a column over the "Simulation" rows of the elements, leaving out the whole-system row
    // itself.
    const auto sum = [](TDataTable& table, const char* column) {
        double total = 0.0;
        for (const RowView& row : RowsWhere(table, {{"Jahr", "Simulation"}}))
            if (row.Text("Element") != "Gesamtsystem")
                total += row.Number(column);
        return total;
    };
    const RowView kez = OnlyRow(t.CDSSumKEZ, {{"Element", "Gesamtsystem"}, {"Jahr", "Simulation"}});
    // The paved area of the combined (10 ha, 50 %) and the storm catchment (5 ha, 80 %).
    EXPECT_DOUBLE_EQ(kez.Number("AU"), 9.0);
    EXPECT_EQ(kez.Text("Typ"), "***");
    // Rain and per-area runoff have no single value for the whole system.
    EXPECT_TRUE(kez.IsNull("N"));
    EXPECT_TRUE(kez.IsNull("_QR"));
    ExpectNear(kez.Number("SUMQGES"), sum(t.CDSSumKEZ, "QGES"), "SUMQGES");
    ExpectNear(kez.Number("SUMQS"), sum(t.CDSSumKEZ, "QS"), "SUMQS");
    ExpectNear(kez.Number("_SUMQR"), kez.Number("SUMQR") / 9.0, "_SUMQR");
    // The mean whole-system row is labelled differently from the element mean rows ("i.M."), which
    // is why the period test leaves out whole-system rows.
    const RowView kezMean =
        OnlyRow(t.CDSSumKEZ, {{"Element", "Gesamtsystem (365 Tage)"}, {"Jahr", "Jahresmittel"}});
    ExpectNear(kezMean.Number("SUMQR"), kez.Number("SUMQR") / kYearFactor, "mean SUMQR");
    EXPECT_DOUBLE_EQ(kezMean.Number("AU"), 9.0);

    // The overflow rate of the system: all overflows over the rain runoff of the catchments.
    const RowView a128 =
        OnlyRow(t.CDSSumA128, {{"Element", "Gesamtsystem"}, {"Jahr", "Simulation"}});
    EXPECT_DOUBLE_EQ(a128.Number("AU"), 9.0);
    // The system inflow and rain runoff come from the catchment sums, not from the structures, so
    // water that passes several structures is counted once.
    ExpectNear(a128.Number("QZU"), kez.Number("SUMQGES"), "QZU");
    ExpectNear(a128.Number("QR"), kez.Number("SUMQR"), "QR");
    for (const char* column : {"QD", "QKUE", "TKUE", "QBUE", "TBUE", "n"})
        ExpectNear(a128.Number(column), sum(t.CDSSumA128, column), column);
    // The system E0 is all overflow over the catchments' rain runoff, not over the structures' QR.
    ExpectNear(a128.Number("E0"),
               (a128.Number("QKUE") + a128.Number("QBUE")) / kez.Number("SUMQR") * 100.0, "E0");
    // Rules out a pass where the structure sums are all zero.
    EXPECT_GT(a128.Number("n"), 0.0);

    // With a single measure, the system's 365-day row equals that measure's mean row.
    const RowView oma = OnlyRow(t.CDSSumOMA, {{"Element", "Gesamtsystem (365 Tage)"}});
    const RowView filter = OnlyRow(t.CDSSumOMA, {{"Element", "Filter"}, {"Jahr", "i.M."}});
    for (const char* column : {"QD", "QKUE", "TKUE", "QBUE", "TBUE"})
        ExpectNear(oma.Number(column), filter.Number(column), column);

    // With a single plant, the system row equals the plant's whole-period row.
    const RowView plants = OnlyRow(t.CDSSUMKLG, {{"Element", "Gesamtsystem"}});
    const RowView plant = OnlyRow(t.CDSSUMKLG, {{"Element", "Klärwerk"}, {"Jahr", "Simulation"}});
    for (const char* column : {"JAM", "JSM", "QRbehandelt", "QRentlastet", "E0"})
        ExpectNear(plants.Number(column), plant.Number(column), column);
}

// Each structure event row must point through "Nr" to a system event and share its start and end.
// Summed over events, the tank overflow must equal the year rows.
TEST_F(EveryKindRun, EventRowsNameTheirSystemEvent) {
    TDataModule2& t = *tables;
    std::map<int, RowView> events;
    for (const RowView& e : AllRows(t.CDSEreignisse))
        events.emplace(int(e.Number("Nr.")), e);
    double tankOverflow = 0.0;
    for (const RowView& row : AllRows(t.CDSEreignisseBauwerke)) {
        const auto e = events.find(int(row.Number("Nr")));
        ASSERT_NE(e, events.end());
        EXPECT_EQ(row.Number("Start"), e->second.Number("Beginn"));
        EXPECT_EQ(row.Number("Ende"), e->second.Number("Ende"));
        // The year of an event row is the year in which the event starts.
        EXPECT_EQ(row.Text("Jahr"), std::to_string(DecodeDateTime(row.Number("Start")).year));
        // Date-times count in days, so the duration in hours is the difference × 24; half a day
        // gives 12 h.
        ExpectNear(row.Number("Dauer"), (row.Number("Ende") - row.Number("Start")) * 24.0, "Dauer");
        if (row.Text("Name") == "Becken")
            tankOverflow += row.Number("Q_KUE") + row.Number("Q_BUE");
    }
    // Overflows happen only in events; what the events saw is what the year rows saw.
    const RowView tank = OnlyRow(t.CDSSumA128, {{"Element", "Becken"}, {"Jahr", "Simulation"}});
    EXPECT_NEAR(tankOverflow, tank.Number("QKUE") + tank.Number("QBUE"), 1e-6);
}

// Checks that the description tables show the links, sizes and input parameters set on the
// network.
TEST_F(EveryKindRun, DescriptionRowsShowLinksAndInputs) {
    TDataModule2& t = *tables;
    const RowView c = OnlyRow(t.CDSBilSystem, {{"Element", "Mischgebiet"}});
    EXPECT_EQ(c.Text("Typ"), "KEM");
    EXPECT_EQ(c.Text("Folgeelement"), "Überlauf");
    EXPECT_EQ(c.Text("Regenschreiber"), "Regenschreiber");
    EXPECT_EQ(c.Text("Gewaesserzuordnung"), "Einleitung");
    // Catchments have no overflow links; only structures set them.
    EXPECT_TRUE(c.IsNull("Klaerueberlauf"));
    // Names longer than a column are cut to its width.
    EXPECT_EQ(
        OnlyRow(t.CDSBilSystem, {{"Element", "Flächenliste des nördlichen Gewe"}}).Text("Typ"),
        "AEK");
    const RowView b = OnlyRow(t.CDSBilSystem, {{"Element", "Becken"}});
    EXPECT_EQ(b.Text("Folgeelement"), "Kanal");
    EXPECT_EQ(b.Text("Klaerueberlauf"), "Einleitung");
    EXPECT_EQ(b.Text("Beckenueberlauf"), "Einleitung");
    // Structures are not tied to a gauge.
    EXPECT_TRUE(b.IsNull("Regenschreiber"));

    // Volumes per hectare of paved area upstream: 50 m³ on 5 ha, 80 m³ and 150 m³ on 4 ha
    // (37.5, rounded to even). The clarifier tank's check passes no volume on.
    struct Volumes {
        const char* name;
        int v, vsr, sumV, sumVsr;
    };
    for (const Volumes& x :
         {Volumes{"Becken", 50, 10, 50, 10}, Volumes{"Überlauf", 0, 0, 0, 0},
          Volumes{"Klärbecken", 80, 20, 0, 0}, Volumes{"Filter", 150, 38, 150, 38}}) {
        SCOPED_TRACE(x.name);
        const RowView s = OnlyRow(t.CDSBilBauwerke, {{"Element", x.name}});
        EXPECT_EQ(s.Number("V"), x.v);
        EXPECT_EQ(s.Number("VSR"), x.vsr);
        EXPECT_EQ(s.Number("SUMV"), x.sumV);
        EXPECT_EQ(s.Number("SUMVSR"), x.sumVsr);
    }

    // 10 ha, half paved at f_D 0.9; cascade of 3 reservoirs with k = (10 + 5 - 2) / 4 minutes.
    const RowView a = OnlyRow(t.CDSBilFlaechen, {{"Element", "Mischgebiet"}});
    EXPECT_DOUBLE_EQ(a.Number("A_EK"), 10.0);
    EXPECT_DOUBLE_EQ(a.Number("A_RED"), 5.0);
    EXPECT_DOUBLE_EQ(a.Number("A_NB"), 5.0);
    EXPECT_DOUBLE_EQ(a.Number("A_U"), 4.5);
    EXPECT_DOUBLE_EQ(a.Number("MV"), 1.5);
    EXPECT_DOUBLE_EQ(a.Number("K"), 3.25);
    EXPECT_EQ(a.Number("n"), 3);
    // 600 inhabitants at 120 l/d and 0.05 l/(s·ha) on 5 ha.
    EXPECT_DOUBLE_EQ(a.Number("QT24"), 600.0 * 120.0 / 86400.0 + 0.25);
    // With no paved area, the sanitary catchment has no runoff cascade and so no K.
    EXPECT_TRUE(OnlyRow(t.CDSBilFlaechen, {{"Element", "Schmutzgebiet"}}).IsNull("K"));

    const RowView tw = OnlyRow(t.CDSKEZTW, {{"Element", "Schmutzgebiet"}});
    EXPECT_EQ(tw.Number("E"), 300.0);
    EXPECT_DOUBLE_EQ(tw.Number("QG"), 0.5);
    // The commercial sewage per hectare: 0.5 l/s over 4 ha.
    EXPECT_DOUBLE_EQ(tw.Number("_qg"), 0.5 / 4.0);
    EXPECT_DOUBLE_EQ(OnlyRow(t.CDSKEZTW, {{"Element", "Mischgebiet"}}).Number("QF"), 0.25);
    const RowView rw = OnlyRow(t.CDSKEZRW, {{"Element", "Mischgebiet"}});
    EXPECT_EQ(rw.Number("B"), 50);
    EXPECT_EQ(rw.Number("N"), 3);

    // The efficiencies set on the measure and the plant appear unchanged in their efficiency
    // tables.
    const RowView eta = OnlyRow(t.CDSOMAETA, {{"Element", "Filter"}});
    EXPECT_DOUBLE_EQ(eta.Number("BSB"), 50.0);
    EXPECT_DOUBLE_EQ(eta.Number("AFS"), 80.0);
    EXPECT_DOUBLE_EQ(eta.Number("CSB"), 40.0);
    const RowView plant = OnlyRow(t.CDSKLGETA, {{"Element", "Klärwerk"}});
    EXPECT_DOUBLE_EQ(plant.Number("BSB"), 10.0);
    EXPECT_DOUBLE_EQ(plant.Number("AFS"), 15.0);
    EXPECT_DOUBLE_EQ(plant.Number("CSB"), 70.0);

    // The two parameters set on the forest appear as KG and KD; KC and KK were not set and read 0.
    const RowView aeo = OnlyRow(t.CDSBilAEO, {{"Element", "Wald"}});
    EXPECT_EQ(aeo.Number("KC"), 0.0);
    EXPECT_EQ(aeo.Number("KG"), 2.0);
    EXPECT_EQ(aeo.Number("KD"), 5.0);
    EXPECT_EQ(aeo.Number("KK"), 0.0);
    // One unit row per added unit, linked to its element by name.
    const RowView unit = OnlyRow(t.CDSBilHRU, {{"Bezeichnung", "Wiese"}});
    EXPECT_EQ(unit.Text("Element"), "Wald");
    EXPECT_EQ(unit.Number("AE"), 3.5);
    EXPECT_EQ(unit.Number("CN"), 70.0);

    // Script lines are joined with CR LF, and the inactive flag is stored as the text "False".
    const RowView script = OnlyRow(t.CDSScripts, {{"Element", "Becken"}});
    EXPECT_EQ(script.Text("Script"), "BEGIN\r\n  QD := 10\r\nEND");
    EXPECT_EQ(script.Text("Aktiv"), "False");
}

// A period shorter than a day: mean rows scale the totals by 365.
TEST(ResultRows, APeriodOfNoWholeDayScalesMeanRowsBy365) {
    // Built with a prefix of its own, so its temporary directory differs from the suite's.
    EveryKindNetwork network("quelmo_rows_day_");
    TDataModule2 tables;
    TSimulation sim(network.net.Root(), tables);
    // The end time is 20:00 given as a date-time on the zero day. The run covers 00:00 to 20:00 of
    // the storm day, which includes the 08:00 storm, without animation.
    ASSERT_EQ(sim.Run(ComposeDateTime(2015, 3, 10), 0.0, ComposeDateTime(2015, 3, 10),
                      ComposeDateTime(1899, 12, 30, 20), nullptr),
              TSimulation::Outcome::Finished);
    // No whole day passes, so the mean rows cannot divide by years; they multiply by 365.
    ASSERT_EQ(sim.Days, 0);
    const RowView total =
        OnlyRow(tables.CDSSumOMA, {{"Element", "Filter"}, {"Jahr", "Simulation"}});
    const RowView mean = OnlyRow(tables.CDSSumOMA, {{"Element", "Filter"}, {"Jahr", "i.M."}});
    // Makes sure the storm reached the filter, so the scaling is checked on values that are not
    // zero.
    ASSERT_GT(total.Number("TBUE") + total.Number("QZU"), 0.0);
    for (const char* column : {"QZU", "QD", "TKUE", "TBUE"})
        ExpectNear(mean.Number(column), total.Number(column) * 365.0, column);
    const RowView gauge = OnlyRow(tables.CDSSumREG, {{"Jahr", "i.M."}});
    // The day's one storm brings 11 mm, so the mean row shows 11 × 365.
    ExpectNear(gauge.Number("N"), 11.0 * 365.0, "N");
}

} // namespace
} // namespace quelmo
