/*
 * Tests for writing an element into the data module's table records and reading it back.
 * SaveToTable fills a base record in CDSHyd plus kind-specific records such as CDSKEZ, CDSKOS or
 * CDSEst. LoadFromTables fills an element from whatever records the tables currently hold. The
 * OneDrawing fixture builds shapes in one drawing, and RoundTrip chains reset, save, CreateElement
 * and load. Each test compares the reloaded element field by field with what was set, or checks
 * the raw fields and messages that the saving side produced.
 */
#include "store/element_records.h"

#include "core/catchment.h"
#include "core/connector.h"
#include "core/element_factory.h"
#include "core/measure.h"
#include "core/overflow_structures.h"
#include "core/rain_gauge.h"
#include "core/settlement_area.h"
#include "core/treatment_plant.h"
#include "schematic/drawing.h"
#include "schematic/network_builder.h"
#include "store/project_tables.h"
#include "water/discharge_point.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// A drawing with the root settlement area, whose records the module receives.
class OneDrawing : public ::testing::Test {
protected:
    // The drawing whose root shape carries a settlement area (TNET); build adds further shapes
    // into it.
    TCadModel model;
    NetworkBuilder build{model};
    // Holds the tables that SaveToTable writes and LoadFromTables reads; tests inspect them
    // directly through FieldByName.
    TDataModule1 dm;

    // Writes the shape's element into the reset tables and lets a fresh element of its kind
    // read the records back.
    std::unique_ptr<TElement> RoundTrip(TCadShape* shape) {
        // Tests call RoundTrip several times in one fixture, so each save starts from empty tables
        // and the load can see only this element's records.
        dm.ResetTables();
        SaveToTable(dm, *shape->Element());
        // A fresh element of the same kind starts with its defaults, so any value that matches
        // afterwards came through the tables.
        auto copy = CreateElement(shape->KindCode());
        LoadFromTables(dm, *copy);
        return copy;
    }
};

// Checks the base record: VON holds the component's own name, BIS its follower's name, TYP its
// kind code, and a detail record shares its ID.
TEST_F(OneDrawing, BaseRecordNamesTheComponentAndItsFollower) {
    TCadShape* tank = build.Add("RUB", "RÜB 1");
    TCadShape* c = build.Add("KEM", "Netz Nord");
    // Making the tank the parent is what puts "RÜB 1" into BIS below.
    c->SetParent(tank);
    TElement& e = *c->Element();
    e.Summary.SetLocation(5412345.5, 5678901.25, 212.5, "Hauptstraße");
    e.Memo = {"erste Zeile", "", "dritte Zeile mit ä"};
    e.Script = {"BEGIN", "END"};
    e.ScriptActive = true;
    SaveToTable(dm, e);
    TDataTable& hyd = dm.CDSHyd;
    EXPECT_EQ(hyd.FieldByName("VON").AsString(), "Netz Nord");
    EXPECT_EQ(hyd.FieldByName("BIS").AsString(), "RÜB 1");
    EXPECT_EQ(hyd.FieldByName("TYP").AsString(), "KEM");
    EXPECT_EQ(hyd.FieldByName("RW").AsFloat(), 5412345.5);
    // The three lines are joined with CRLF, so the empty middle line shows up as two CRLF pairs in
    // a row.
    EXPECT_EQ(hyd.FieldByName("MEMO").AsString(), "erste Zeile\r\n\r\ndritte Zeile mit ä");
    EXPECT_EQ(hyd.FieldByName("Script").AsString(), "BEGIN\r\nEND");
    EXPECT_TRUE(hyd.FieldByName("ScriptAktiv").AsBoolean());
    // The CDSKEZ detail record and the CDSHyd base record are linked only by this shared ID.
    EXPECT_EQ(dm.CDSKEZ.FieldByName("ID").AsInteger(), hyd.FieldByName("ID").AsInteger());

    // The root has no parent, so its BIS field stays null rather than holding an empty name.
    dm.ResetTables();
    SaveToTable(dm, *model.Root()->Element());
    EXPECT_TRUE(dm.CDSHyd.FieldByName("BIS").IsNull());
}

TEST_F(OneDrawing, LocationRemarksAndStructureScriptsComeBack) {
    TCadShape* tank = build.Add("RKB", "RKB");
    TElement& e = *tank->Element();
    e.Summary.SetLocation(1.5, 2.5, 3.5, "Weg");
    e.Memo = {"a", "b"};
    e.Script = {"QD := 5"};
    e.ScriptActive = true;
    const auto copy = RoundTrip(tank);
    EXPECT_EQ(copy->Summary.RW, 1.5);
    EXPECT_EQ(copy->Summary.HW, 2.5);
    EXPECT_EQ(copy->Summary.Gelaende, 3.5);
    EXPECT_EQ(copy->Summary.Strasse, "Weg");
    EXPECT_EQ(copy->Memo, e.Memo);
    EXPECT_EQ(copy->Script, e.Script);
    EXPECT_TRUE(copy->ScriptActive);
    // Only structures read their script back.
    TCadShape* c = build.Add("CON", "C");
    c->Element()->Script = {"x"};
    EXPECT_TRUE(RoundTrip(c)->Script.empty());
}

// Every table field of the settlement area must survive a round trip, including Datum, which the
// test never sets.
TEST_F(OneDrawing, SettlementAreaKeepsItsTableValues) {
    TNET& net = build.ElementOf<TNET>(model.Root());
    net.Nummer = "4711";
    net.ProjectName = "Görlitz Süd";
    net.Variante = "V2";
    net.Auftraggeber = "Stadt G";
    net.HNA = 650;
    net.PSIA = 0.6;
    net.ZEBEV = 1;
    net.NAM = true;
    net.cS = 0.5;
    net.cI = 0.1;
    net.cM = 3.0;
    net.RainWater.BSB5 = 22;
    net.RainWater.NH4N = 4;
    net.RainWater.PHQ = 6.5;
    net.RainWater.Alk = 1.5;
    net.RunoffLoad.BSB5 = 12;
    net.RunoffLoad.NH4N = 3;
    net.CrDO2 = 15;
    net.WaterTemp0 = 18;
    net.Elevation = 250;
    const auto copy = RoundTrip(model.Root());
    // CreateElement with the root's kind code yields a TNET, which this cast relies on.
    const TNET& n = static_cast<const TNET&>(*copy);
    EXPECT_EQ(n.Nummer, "4711");
    EXPECT_EQ(n.ProjectName, "Görlitz Süd");
    EXPECT_EQ(n.Variante, "V2");
    EXPECT_EQ(n.Auftraggeber, "Stadt G");
    EXPECT_EQ(n.Datum, net.Datum);
    EXPECT_EQ(n.HNA, 650);
    EXPECT_EQ(n.PSIA, 0.6);
    EXPECT_EQ(n.ZEBEV, 1);
    EXPECT_TRUE(n.NAM);
    EXPECT_EQ(n.cS, 0.5);
    EXPECT_EQ(n.cI, 0.1);
    EXPECT_EQ(n.cM, 3.0);
    EXPECT_EQ(n.RainWater.BSB5, 22);
    EXPECT_EQ(n.RainWater.NH4N, 4);
    EXPECT_EQ(n.RainWater.PHQ, 6.5);
    EXPECT_EQ(n.RainWater.Alk, 1.5);
    EXPECT_EQ(n.RunoffLoad.BSB5, 12);
    EXPECT_EQ(n.RunoffLoad.NH4N, 3);
    EXPECT_EQ(n.CrDO2, 15);
    EXPECT_EQ(n.WaterTemp0, 18);
    EXPECT_EQ(n.Elevation, 250);
    // Saving the settlement area writes exactly one CDSKOS record, named after its Spenden block.
    EXPECT_EQ(dm.CDSKOS.RecordCount(), 1);
    EXPECT_EQ(dm.CDSKOS.FieldByName("Name").AsString(), net.Spenden.Name);
}

// Covers both load blocks and every scalar of the catchment parameters.
TEST_F(OneDrawing, CatchmentKeepsItsParameters) {
    TCadShape* shape = build.Add("KES", "SW");
    TKEZ& c = build.ElementOf<TKEZ>(shape);
    TKEZParameters p;
    p.Household.BSB5 = 450;
    p.Household.NH4N = 80;
    p.Household.AFS = 140;
    p.Household.CSB = 900;
    p.Household.PHQ = 7.2;
    p.Commercial.BSB5 = 300;
    p.Commercial.NH4N = 40;
    p.Commercial.AFS = 120;
    p.Commercial.CSB = 500;
    p.Commercial.PHQ = 7.8;
    p.ED = 55;
    p.WS = 130;
    p.QG = 0.4;
    p.AG = 10;
    p.BG = 250;
    p.QF = 0.05;
    p.PQRT24 = 12;
    p.X = 14;
    p.NGM = 3;
    p.TF = 7;
    p.Q1 = 2.5;
    p.SWGL = 3;
    p.FWGL = 1;
    p.K = 4;
    // N and BV are negative so that a lost sign would show.
    p.N = -1;
    p.BV = -0.5;
    p.MV = 2;
    p.PSIe = 0.8;
    p.PSIa = 0.2;
    c.Set(p);
    const auto copy = RoundTrip(shape);
    const TKEZParameters& q = static_cast<const TKEZ&>(*copy).Parameters();
    EXPECT_EQ(q.Household.BSB5, 450);
    EXPECT_EQ(q.Household.NH4N, 80);
    EXPECT_EQ(q.Household.AFS, 140);
    EXPECT_EQ(q.Household.CSB, 900);
    EXPECT_EQ(q.Household.PHQ, 7.2);
    EXPECT_EQ(q.Commercial.BSB5, 300);
    EXPECT_EQ(q.Commercial.PHQ, 7.8);
    EXPECT_EQ(q.Commercial.CSB, 500);
    EXPECT_EQ(q.ED, 55);
    EXPECT_EQ(q.WS, 130);
    EXPECT_EQ(q.QG, 0.4);
    EXPECT_EQ(q.AG, 10);
    EXPECT_EQ(q.BG, 250);
    EXPECT_EQ(q.QF, 0.05);
    EXPECT_EQ(q.PQRT24, 12);
    EXPECT_EQ(q.X, 14);
    EXPECT_EQ(q.NGM, 3);
    EXPECT_EQ(q.TF, 7);
    EXPECT_EQ(q.Q1, 2.5);
    EXPECT_EQ(q.SWGL, 3);
    EXPECT_EQ(q.FWGL, 1);
    EXPECT_EQ(q.K, 4);
    EXPECT_EQ(q.N, -1);
    EXPECT_EQ(q.BV, -0.5);
    EXPECT_EQ(q.MV, 2);
    EXPECT_EQ(q.PSIe, 0.8);
    EXPECT_EQ(q.PSIa, 0.2);
}

// AddComponentRecords makes a base and detail record for "K"; AEK and B are then posted into the
// detail record.
TEST_F(OneDrawing, LegacyImportTurnsTheCatchmentAreaIntoOneItem) {
    dm.AddComponentRecords("K", "KEZ");
    dm.CDSKEZ.Edit();
    dm.CDSKEZ.FieldByName("AEK").SetValue(12.0);
    dm.CDSKEZ.FieldByName("B").SetValue(40);
    dm.CDSKEZ.Post();
    TKEM fresh;
    // The third argument asks for the legacy conversion, which turns AEK and B into one area item;
    // the expected 4.8 equals 12.0 × 40 / 100.
    LoadFromTables(dm, fresh, true);
    ASSERT_EQ(fresh.Areas.size(), 1u);
    EXPECT_EQ(fresh.Areas[0], TAE::Make(" ", 12.0, 40, 1.0, 2));
    EXPECT_DOUBLE_EQ(fresh.Au(), 4.8);
    // Without the flag the same records give no area at all.
    TKEM plain;
    LoadFromTables(dm, plain);
    EXPECT_TRUE(plain.Areas.empty());
}

TEST_F(OneDrawing, StructuresMeasurePlantConnectorAndGaugeKeepTheirParameters) {
    TCadShape* tank = build.Add("RUB", "B");
    TRUB& b = build.ElementOf<TRUB>(tank);
    b.QD = 35.5;
    b.V = 420;
    b.Nebenschluss = true;
    b.MaxQKUE = 1200;
    b.Ased = 44;
    b.O2DefizitBUE = 20;
    b.O2DefizitKUE = 30;
    b.rkrit = 17.5;
    b.xDI = 0.4;
    const auto bc = RoundTrip(tank);
    const TRUB& b2 = static_cast<const TRUB&>(*bc);
    EXPECT_EQ(b2.QD, 35.5);
    EXPECT_EQ(b2.V, 420);
    EXPECT_TRUE(b2.Nebenschluss);
    EXPECT_EQ(b2.MaxQKUE, 1200);
    EXPECT_EQ(b2.Ased, 44);
    EXPECT_EQ(b2.O2DefizitBUE, 20);
    EXPECT_EQ(b2.O2DefizitKUE, 30);
    EXPECT_EQ(b2.rkrit, 17.5);
    EXPECT_EQ(b2.xDI, 0.4);

    TCadShape* measure = build.Add("OMA", "M");
    TOMAValues v;
    v.N = 0.2;
    v.Art = "Bodenfilter";
    v.BSB = 80;
    v.NH4 = 60;
    v.AFS = 90;
    v.CSB = 75;
    v.PH = 7.1;
    v.ALK = 2.2;
    v.QD = 12;
    v.Volumen = 900;
    v.MaxQKUE = 50;
    v.Nebenschluss = true;
    v.DO2 = 30;
    v.DO2BUE = 12;
    v.DO2KUE = 14;
    build.ElementOf<TOMA>(measure).Set(v);
    const auto mc = RoundTrip(measure);
    const TOMAValues w = static_cast<const TOMA&>(*mc).Values();
    EXPECT_EQ(w.Art, "Bodenfilter");
    EXPECT_EQ(w.N, 0.2);
    // Only CSB is compared within a tolerance, allowing a rounding difference on its way through
    // the tables.
    EXPECT_NEAR(w.CSB, 75, 1e-12);
    EXPECT_EQ(w.QD, 12);
    EXPECT_EQ(w.Volumen, 900);
    EXPECT_TRUE(w.Nebenschluss);
    EXPECT_EQ(w.DO2, 30);
    EXPECT_EQ(w.DO2BUE, 12);
    EXPECT_EQ(w.DO2KUE, 14);

    TCadShape* plant = build.Add("KLG", "KA");
    // The five positional values come back as O2, Alk, PHQ, NH4N and BSB5 in that order.
    build.ElementOf<TKLG>(plant).Set(70, 2.5, 7.3, 8, 6);
    const auto pc = RoundTrip(plant);
    const TParameter& eff = static_cast<const TKLG&>(*pc).Effluent;
    EXPECT_EQ(eff.O2, 70);
    EXPECT_EQ(eff.Alk, 2.5);
    EXPECT_EQ(eff.PHQ, 7.3);
    EXPECT_EQ(eff.NH4N, 8);
    EXPECT_EQ(eff.BSB5, 6);

    TCadShape* con = build.Add("CON", "C");
    build.ElementOf<TCON>(con).TF = 12.5;
    EXPECT_EQ(static_cast<const TCON&>(*RoundTrip(con)).TF, 12.5);
    TCadShape* gauge = build.Add("REG", "R");
    // A path with a non-ASCII character checks that the file name keeps its UTF-8 bytes.
    build.ElementOf<TREG>(gauge).FileName = "/daten/Görlitz.REG";
    EXPECT_EQ(static_cast<const TREG&>(*RoundTrip(gauge)).FileName, "/daten/Görlitz.REG");
}

// A new discharge-point record holds "?" in its class fields, which read as 0. The background
// pH goes into the tables as entered, so saving a eutrophic river twice does not raise it twice.
TEST_F(OneDrawing, DischargePointReadsUnknownClassesAsZeroAndKeepsItsPH) {
    dm.AddComponentRecords("Einleitung", "EST");
    EXPECT_EQ(dm.CDSEst.FieldByName("WBP1StrukturO").AsString(), "?");
    TEST fromTables;
    // Loading must accept the "?" text in a numeric class field without throwing.
    ASSERT_NO_THROW(LoadFromTables(dm, fromTables));
    EXPECT_EQ(fromTables.Values().WBP1StrukturO, 0);
    EXPECT_EQ(fromTables.Values().WBP1StrukturU, 0);

    TCadShape* point = build.Add("EST", "E");
    TESTValues v;
    v.EUTROPH = "3";
    v.PH = 7.3;
    v.BSB = 4;
    v.MNq = 6;
    v.AE0 = 10;
    v.WBP1StrukturO = 4;
    v.WBP1AufUndAb = 2;
    v.LAGE = 1;
    v.QD = 25;
    v.Volumen = 300;
    build.ElementOf<TEST>(point).Set(v);
    const auto once = RoundTrip(point);
    // Copies the loaded values back into the drawing's element, so the second round trip saves
    // what was read rather than what was set.
    build.ElementOf<TEST>(point).AssignFrom(*once);
    const auto twice = RoundTrip(point);
    EXPECT_EQ(static_cast<const TEST&>(*twice).Values(), v);
    EXPECT_EQ(static_cast<const TEST&>(*twice).Values().PH, 7.3);
    // The derived background pH differs from the entered 7.3; the entered value is what the tables
    // keep after both saves.
    EXPECT_NEAR(static_cast<const TEST&>(*twice).Background.PH(), 8.3, 1e-9);
}

// One default per field: a component created from the tables starts with what a new element
// of its kind starts with.
TEST_F(OneDrawing, NewSettlementAreaFromTheTablesEqualsANewElement) {
    dm.AddComponentRecords("geschlossenes Siedlungsgebiet", "NET");
    TNET fromTables;
    LoadFromTables(dm, fromTables);
    const TNET fresh;
    EXPECT_EQ(fromTables.cS, fresh.cS);
    EXPECT_EQ(fromTables.cM, fresh.cM);
    EXPECT_EQ(fromTables.cI, fresh.cI);
    EXPECT_EQ(fromTables.PSIA, fresh.PSIA);
    EXPECT_EQ(fromTables.HNA, fresh.HNA);
    EXPECT_EQ(fromTables.CrDO2, fresh.CrDO2);
    EXPECT_EQ(fromTables.WaterTemp0, fresh.WaterTemp0);
    EXPECT_EQ(fromTables.RainWater.BSB5, fresh.RainWater.BSB5);
    // Pinning the defaults themselves keeps both sides from drifting together unnoticed.
    EXPECT_EQ(fresh.cS, 0.7);
    EXPECT_EQ(fresh.cM, 2.47);
    // The project name comes from the record defaults that AddComponentRecords writes.
    EXPECT_EQ(fromTables.ProjectName, "Projekt 1");
}

TEST_F(OneDrawing, TooLongTextIsRefusedWithTheFieldName) {
    TCadShape* c = build.Add("KEM", "K");
    // 40 characters exceed the width of the STRASSE field.
    c->Element()->Summary.Strasse = std::string(40, 'x');
    try {
        SaveToTable(dm, *c->Element());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("STRASSE"), std::string::npos) << e.what();
    }
    // The refused save leaves no base record behind in CDSHyd.
    EXPECT_EQ(dm.CDSHyd.RecordCount(), 0);
}

} // namespace
} // namespace quelmo
