/*
 * Tests TDataTable, an in-memory table with a field schema, a record cursor and the states browse,
 * edit and insert. ThreeComponents gives each test a fresh three-row table with an ID, a
 * 32-character name and a range-checked float. On it the tests walk the cursor, locate and look up
 * values, edit, post and cancel, order by fields, tie a detail table to a master's ID, share
 * records through a cloned cursor and notify observers. Standalone tests cover nested tables,
 * whose rows belong to the parent's current record, schema and life-cycle errors, and the same
 * behaviour on tables of thousands of rows.
 */
#include "store/data_table.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// A component table keyed by ID with three rows "A" (1), "B" (2), "C" (3).
class ThreeComponents : public ::testing::Test {
protected:
    void SetUp() override {
        // Fields are added before CreateDataSet; afterwards the schema is closed.
        TableSchema& s = hyd.Schema();
        s.AddInteger("ID");
        s.AddString("VON", 32);
        // RW carries a display label and a range of 0 to 10000000, both quoted by range errors.
        FieldDef rw = MakeField("RW", FieldKind::Float);
        rw.displayLabel = "Rechtswert";
        rw.minValue = 0;
        rw.maxValue = 10000000;
        s.AddField(rw);
        hyd.CreateDataSet();
        // AppendRecord takes its values in field order.
        hyd.AppendRecord({1, "A", 10.0});
        hyd.AppendRecord({2, "B", 20.0});
        hyd.AppendRecord({3, "C", 30.0});
    }

    // Walks from First to Eof and joins one field's texts, so the result shows the visible order,
    // such as "ABC". It leaves the cursor on the last record.
    std::string Names(TDataTable& table, const char* field = "VON") {
        std::string names;
        for (table.First(); !table.Eof(); table.Next())
            names += table.FieldByName(field).AsString();
        return names;
    }

    TDataTable hyd{"CDSHyd"};
};

TEST_F(ThreeComponents, CursorWalksForwardAndBack) {
    // RecNo counts from 1, and Bof is true right after First.
    hyd.First();
    EXPECT_TRUE(hyd.Bof());
    EXPECT_EQ(hyd.RecNo(), 1);
    hyd.Next();
    hyd.Next();
    EXPECT_EQ(hyd.FieldByName("VON").AsString(), "C");
    EXPECT_FALSE(hyd.Eof());
    hyd.Next(); // past the last record: Eof, cursor stays on it
    EXPECT_TRUE(hyd.Eof());
    EXPECT_EQ(hyd.RecNo(), 3);
    hyd.Last();
    EXPECT_FALSE(hyd.Eof());
    std::string backwards;
    // Prior on the first record sets Bof, which ends the loop after A.
    for (; !hyd.Bof(); hyd.Prior())
        backwards += hyd.FieldByName("VON").AsString();
    EXPECT_EQ(backwards, "CBA");
    hyd.SetRecNo(2);
    EXPECT_EQ(hyd.FieldByName("VON").AsString(), "B");
    hyd.SetRecNo(7); // out of range: ignored
    EXPECT_EQ(hyd.RecNo(), 2);
    EXPECT_EQ(hyd.RecordCount(), 3);
}

TEST_F(ThreeComponents, EmptyTableHasNoCurrentRecord) {
    // An emptied table has Bof and Eof both true and RecNo 0, a field reads null, and Edit and
    // Delete throw.
    hyd.EmptyDataSet();
    EXPECT_TRUE(hyd.IsEmpty());
    EXPECT_TRUE(hyd.Eof());
    EXPECT_TRUE(hyd.Bof());
    EXPECT_EQ(hyd.RecNo(), 0);
    EXPECT_TRUE(hyd.FieldByName("VON").IsNull());
    EXPECT_THROW(hyd.Edit(), std::runtime_error);
    EXPECT_THROW(hyd.Delete(), std::runtime_error);
}

TEST_F(ThreeComponents, LocateMissKeepsTheCursorAndLookupMissIsNull) {
    hyd.SetRecNo(2);
    // A failed Locate leaves the cursor where it was. Field names match without case, but values
    // must match exactly.
    EXPECT_FALSE(hyd.Locate("VON", "X"));
    EXPECT_EQ(hyd.RecNo(), 2);
    EXPECT_FALSE(hyd.Locate("VON", "a"));                  // exact match
    EXPECT_FALSE(hyd.Locate("VON", std::string(40, 'x'))); // longer than the field: no match
    EXPECT_EQ(hyd.RecNo(), 2);
    EXPECT_TRUE(hyd.Locate("von", "C"));
    EXPECT_EQ(hyd.RecNo(), 3);
    EXPECT_TRUE(hyd.Locate("ID", 1));
    EXPECT_EQ(hyd.RecNo(), 1);

    // Lookup answers null on a miss and throws only for an unknown key field.
    EXPECT_TRUE(hyd.Lookup("VON", "X", "RW").IsNull());
    EXPECT_EQ(hyd.Lookup("VON", "B", "RW"), TableValue(20.0));
    EXPECT_EQ(hyd.Lookup("ID", 3, "VON"), TableValue("C"));
    EXPECT_EQ(hyd.RecNo(), 1); // lookup never moves
    EXPECT_THROW(hyd.Lookup("NOPE", "X", "RW"), std::runtime_error);
}

TEST_F(ThreeComponents, FieldsByNameIgnoreCaseAndMissingNamesAreErrors) {
    // Field indexes count from 0, so RW, the third field, is 2. DisplayName falls back to the
    // field name when no label is set.
    EXPECT_EQ(hyd.FieldByName("rw").Index(), 2);
    EXPECT_EQ(hyd.FieldByName("RW").DisplayName(), "Rechtswert");
    EXPECT_EQ(hyd.FieldByName("VON").DisplayName(), "VON");
    EXPECT_THROW(hyd.FieldByName("BIS"), std::runtime_error);
    // FindField is the form that does not throw: it gives an empty optional for an unknown name.
    EXPECT_FALSE(hyd.FindField("BIS").has_value());
    EXPECT_EQ(hyd.Fields(1).FieldName(), "VON");
    // With three fields, index 3 is out of range.
    EXPECT_THROW(hyd.Fields(3), std::runtime_error);
}

TEST_F(ThreeComponents, EditPostCancelAndRangeErrors) {
    hyd.First();
    EXPECT_THROW(hyd.FieldByName("RW").SetAsFloat(5.0), std::runtime_error); // browse state
    hyd.Edit();
    EXPECT_EQ(hyd.State(), TableState::Edit);
    try {
        // A value below the minimum throws with the label and range in its message. The edit stays
        // open and the field keeps 10.
        hyd.FieldByName("RW").SetAsFloat(-1.0);
        FAIL() << "no range error";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("'Rechtswert'"), std::string::npos) << message;
        EXPECT_NE(message.find("0 bis 10000000"), std::string::npos) << message;
    }
    EXPECT_EQ(hyd.State(), TableState::Edit);
    EXPECT_EQ(hyd.FieldByName("RW").AsFloat(), 10.0);
    // 33 characters exceed the field's size of 32.
    EXPECT_THROW(hyd.FieldByName("VON").SetAsString(std::string(33, 'x')), std::runtime_error);
    hyd.FieldByName("VON").SetAsString("Neu");
    // Cancel drops the pending edit, so the name reads A again.
    hyd.Cancel();
    EXPECT_EQ(hyd.FieldByName("VON").AsString(), "A");
    hyd.Edit();
    hyd.FieldByName("VON").SetAsString("Neu");
    hyd.Next(); // moving posts
    EXPECT_EQ(hyd.State(), TableState::Browse);
    EXPECT_EQ(Names(hyd), "NeuBC");
}

TEST_F(ThreeComponents, InsertAppendDeleteAndCancelOfNewRecords) {
    hyd.SetRecNo(2);
    // Insert places the new record before the current one, giving A X B C, and the cursor stays on
    // X at position 2.
    hyd.Insert();
    hyd.FieldByName("VON").SetAsString("X");
    hyd.Post();
    EXPECT_EQ(hyd.RecNo(), 2);
    EXPECT_EQ(Names(hyd), "AXBC");
    hyd.Append();
    EXPECT_EQ(hyd.State(), TableState::Insert);
    // Names left the cursor on the last record C. Cancelling the unposted append adds nothing and
    // returns there.
    hyd.Cancel();
    EXPECT_EQ(hyd.RecordCount(), 4);
    EXPECT_EQ(hyd.FieldByName("VON").AsString(), "C");
    hyd.SetRecNo(2);
    // Deleting X moves the cursor to the following record, B.
    hyd.Delete();
    EXPECT_EQ(hyd.FieldByName("VON").AsString(), "B");
    hyd.Last();
    hyd.Delete(); // the last record: cursor goes to the new last one
    EXPECT_EQ(hyd.FieldByName("VON").AsString(), "B");
    EXPECT_EQ(Names(hyd), "AB");
}

TEST_F(ThreeComponents, AppendRecordLeavesTrailingFieldsNullAndRejectsBadValuesWhole) {
    // Values not given stay null.
    hyd.AppendRecord({4});
    EXPECT_EQ(hyd.FieldByName("ID").AsInteger(), 4);
    EXPECT_TRUE(hyd.FieldByName("VON").IsNull());
    EXPECT_TRUE(hyd.FieldByName("RW").IsNull());
    // -3.0 breaks RW's range, and a fourth value has no field. Either way no record is added and
    // the table stays in browse state.
    EXPECT_THROW(hyd.AppendRecord({5, "E", -3.0}), std::runtime_error);
    EXPECT_THROW(hyd.AppendRecord({5, "E", 1.0, 2.0}), std::runtime_error);
    EXPECT_EQ(hyd.RecordCount(), 4);
    EXPECT_EQ(hyd.State(), TableState::Browse);
}

TEST_F(ThreeComponents, OrderingByFieldsFollowsPostedChanges) {
    // The new record (ID 0, B, 5) sorts before ID 2 (B, 20) under VON then RW, giving 1 0 2 3.
    hyd.AppendRecord({0, "B", 5.0});
    hyd.SetIndexFieldNames("VON;RW");
    EXPECT_EQ(Names(hyd, "ID"), "1023");
    hyd.First();
    hyd.Edit();
    hyd.FieldByName("VON").SetAsString("Z");
    hyd.Post();
    // Renaming A to Z moves that record to the end, position 4.
    EXPECT_EQ(hyd.FieldByName("ID").AsInteger(), 1); // the cursor follows the record
    EXPECT_EQ(hyd.RecNo(), 4);
    hyd.AppendRecord({9, "Ba", 0.0});
    // "Ba" sorts after B and before C: 0 2 9 3 1.
    EXPECT_EQ(Names(hyd, "ID"), "02931");
    hyd.SetIndexFieldNames("");
    // Without index fields, records show in the order they were added.
    EXPECT_EQ(Names(hyd, "ID"), "12309");
    EXPECT_THROW(hyd.SetIndexFieldNames("NOPE"), std::runtime_error);
}

TEST_F(ThreeComponents, DetailShowsTheRowsOfTheMastersId) {
    TDataTable par("CDSPAR");
    par.Schema().AddInteger("ID");
    par.Schema().AddString("Art", 3);
    par.CreateDataSet();
    par.AppendRecord({2, "CH"});
    par.AppendRecord({1, "CH"});
    par.AppendRecord({2, "CG"});
    // par now shows only rows whose ID equals hyd's current ID, and it follows hyd's cursor.
    par.SetMasterTable(&hyd);

    hyd.First();
    EXPECT_EQ(Names(par, "Art"), "CH");
    hyd.Next();
    EXPECT_EQ(Names(par, "Art"), "CHCG");
    hyd.Next();
    // No row has ID 3.
    EXPECT_TRUE(par.IsEmpty());
    par.AppendRecord({TableValue(), "X"}); // takes the master's ID
    EXPECT_EQ(par.FieldByName("ID").AsInteger(), 3);
    hyd.First();
    EXPECT_EQ(par.RecordCount(), 1);
    par.SetMasterTable(nullptr);
    // Detached, par shows all four rows again.
    EXPECT_EQ(par.RecordCount(), 4);
}

TEST_F(ThreeComponents, SecondCursorSharesRecordsButNotPosition) {
    TDataTable clone("Kopie");
    // The clone shares hyd's records but keeps its own cursor and filter.
    clone.CloneCursor(hyd);
    hyd.Last();
    clone.First();
    EXPECT_EQ(clone.FieldByName("VON").AsString(), "A");
    clone.SetFilter("VON = 'B'");
    clone.SetFiltered(true);
    // The filter narrows only the clone.
    EXPECT_EQ(clone.RecordCount(), 1);
    EXPECT_EQ(hyd.RecordCount(), 3);
    hyd.AppendRecord({4, "B", 1.0});
    // A record appended through hyd shows in the clone and passes its filter.
    EXPECT_EQ(clone.RecordCount(), 2);
    clone.First();
    clone.Edit();
    clone.FieldByName("RW").SetAsFloat(99.0);
    clone.Post();
    EXPECT_EQ(hyd.Lookup("ID", 2, "RW"), TableValue(99.0));
    EXPECT_EQ(hyd.FieldByName("ID").AsInteger(), 4); // hyd stays where it was
    hyd.Close();
    EXPECT_EQ(clone.RecordCount(), 2); // the records live as long as a cursor shows them
}

TEST_F(ThreeComponents, ObserversHearChangesUnlessControlsAreDisabled) {
    int events = 0;
    std::vector<std::pair<TableEvent, int>> heard;
    // AddObserver returns an id for RemoveObserver. The callback gets the event and a field index,
    // which is -1 where no single field is concerned.
    const int id = hyd.AddObserver([&](TableEvent event, int field) {
        ++events;
        heard.emplace_back(event, field);
    });
    hyd.First();
    hyd.Edit();
    hyd.FieldByName("VON").SetAsString("Q");
    hyd.Post();
    // "VON" is field 1; posting ends the edit and shows the stored rows anew.
    const std::vector<std::pair<TableEvent, int>> expected = {
        {TableEvent::RecordChanged, -1}, {TableEvent::StateChanged, -1},
        {TableEvent::FieldChanged, 1},   {TableEvent::StateChanged, -1},
        {TableEvent::DataSetChanged, -1}};
    EXPECT_EQ(heard, expected);
    events = 0;
    // While controls are disabled, moves are not reported; EnableControls then sends one event for
    // all of them.
    hyd.DisableControls();
    for (hyd.First(); !hyd.Eof(); hyd.Next()) {
    }
    EXPECT_EQ(events, 0);
    hyd.EnableControls();
    EXPECT_EQ(events, 1);
    hyd.RemoveObserver(id);
    // Once removed, the observer hears nothing.
    hyd.Next();
    EXPECT_EQ(events, 1);
}

TEST(DataTable, NestedTablesHoldTheRowsOfTheParentsCurrentRecord) {
    TDataTable mod("MOD");
    mod.Schema().AddString("ProgVersion", 255);
    TableSchema& shpFields = mod.Schema().AddNested("SHP");
    shpFields.AddString("Name", 32);
    shpFields.AddNested("HYD").AddString("STRASSE", 32);
    mod.CreateDataSet();
    TDataTable shp("SHP");
    // shp shows the SHP rows of mod's current record. The name "hyd" matches the nested field HYD
    // without regard to case.
    shp.SetDataSetField(mod, "SHP");
    TDataTable hyd("HYD");
    hyd.SetDataSetField(shp, "hyd");

    EXPECT_THROW(shp.Append(), std::runtime_error); // no parent row yet
    mod.Append();
    mod.FieldByName("ProgVersion").SetAsString("4.0");
    // Rows attach to the current parent row, even one still being appended: S1 gets one HYD row
    // and S2 gets two.
    shp.AppendRecord({"S1"});
    hyd.AppendRecord({"Hauptstraße"});
    shp.AppendRecord({"S2"});
    EXPECT_TRUE(hyd.IsEmpty());
    hyd.AppendRecord({"Weg 1"});
    hyd.AppendRecord({"Weg 2"});
    mod.Post();
    mod.AppendRecord({"zweite"});
    // The second mod record starts without SHP rows.
    EXPECT_TRUE(shp.IsEmpty());

    mod.First();
    EXPECT_EQ(shp.RecordCount(), 2);
    shp.First();
    EXPECT_EQ(hyd.RecordCount(), 1);
    EXPECT_EQ(hyd.FieldByName("STRASSE").AsString(), "Hauptstraße");
    shp.Next();
    EXPECT_EQ(hyd.RecordCount(), 2);

    TDataTable shpClone("SHP2");
    shpClone.CloneCursor(shp);
    EXPECT_EQ(shpClone.RecordCount(), 2);
    // Deleting S2 takes its two HYD rows with it. The clone, sharing the records, sees one row,
    // and hyd now follows S1.
    shp.Delete(); // removes S2 with its HYD rows
    EXPECT_EQ(shpClone.RecordCount(), 1);
    EXPECT_EQ(hyd.RecordCount(), 1);
    EXPECT_EQ(hyd.FieldByName("STRASSE").AsString(), "Hauptstraße");

    mod.Append();
    shp.Append();
    shp.FieldByName("Name").SetAsString("verworfen");
    mod.Cancel(); // cancels the child's new row with the parent's
    EXPECT_EQ(shp.State(), TableState::Browse);
    EXPECT_EQ(mod.RecordCount(), 2);
}

TEST(DataTable, DefinitionAndLifeCycleErrors) {
    TableSchema schema;
    schema.AddString("Name", 10);
    // Field names must be unique regardless of case and not empty, and strings need a positive
    // size.
    EXPECT_THROW(schema.AddInteger("NAME"), std::runtime_error);
    EXPECT_THROW(schema.AddString("Kurz", 0), std::runtime_error);
    EXPECT_THROW(schema.AddFloat(""), std::runtime_error);

    TDataTable table("T");
    EXPECT_THROW(table.CreateDataSet(), std::runtime_error); // no fields
    table.Schema().AddInteger("N");
    EXPECT_THROW(table.Append(), std::runtime_error); // not open
    EXPECT_EQ(table.RecordCount(), 0);
    table.CreateDataSet();
    // While the dataset exists the schema is closed. After Close a field can be added, and the new
    // dataset starts empty with both fields.
    EXPECT_THROW(table.Schema().AddInteger("M"), std::runtime_error);
    table.AppendRecord({1});
    table.Close();
    EXPECT_FALSE(table.Active());
    EXPECT_THROW(table.Open(), std::runtime_error); // no file to load
    table.Schema().AddInteger("M");
    table.CreateDataSet();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.FieldCount(), 2);
    // Rows shaped for other fields are refused; the table keeps its own.
    table.AppendRecord({1, 2});
    // Both record lists are refused with an exception, leaving the one row with its second value
    // 2.
    EXPECT_THROW(table.Adopt(table.SharedSchema(), std::make_unique<RecordList>(3, 0)),
                 std::runtime_error);
    EXPECT_THROW(table.Adopt(table.SharedSchema(), std::make_unique<RecordList>(2, 1)),
                 std::runtime_error);
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.Value(1).Integer(), 2);
}

// A table of result size: cursors, order, filter and edits work the same on rows that are
// kept by column, and an edit cancelled there gives back the bits it replaced.
TEST(DataTable, BigTablesBehaveLikeSmallOnes) {
    TDataTable table("CDSEreignisseBauwerke");
    table.Schema().AddInteger("Nr");
    table.Schema().AddString("Name", 20);
    table.Schema().AddFloat("Q");
    table.CreateDataSet();
    constexpr int kRows = 10000;
    // Row i gets Nr i/40, Name RÜB followed by i % 40, and Q = 0 when i is divisible by 3, else
    // 0.1·i.
    for (int i = 0; i < kRows; ++i)
        table.AppendRecordUnchecked(std::vector<TableValue>{
            TableValue(int32_t(i / 40)), TableValue("RÜB" + std::to_string(i % 40)),
            TableValue(i % 3 == 0 ? 0.0 : 0.1 * i)});
    EXPECT_EQ(table.RecordCount(), kRows);
    // Record 5001 is i = 5000: Nr 5000/40 = 125 and name suffix 5000 % 40 = 0.
    table.SetRecNo(5001);
    EXPECT_EQ(table.FieldByName("Nr").AsInteger(), 125);
    EXPECT_EQ(table.FieldByName("Name").AsString(), "RÜB0");

    // An edit in an early group, cancelled, then one posted.
    table.SetRecNo(2);
    table.Edit();
    // Record 2 is i = 1 with Q 0.1. After the cancel that exact value must return, not the -0.0.
    table.FieldByName("Q").SetAsFloat(-0.0);
    table.Cancel();
    EXPECT_EQ(table.FieldByName("Q").AsFloat(), 0.1);
    table.Edit();
    table.FieldByName("Name").SetAsString("geändert");
    table.Post();

    table.SetFilter("Name = 'RÜB7'");
    table.SetFiltered(true);
    // Every 40th row carries RÜB7, 250 in all. The renamed row was RÜB1, so the count is
    // unaffected.
    EXPECT_EQ(table.RecordCount(), kRows / 40);
    table.SetFiltered(false);
    table.SetIndexFieldNames("Q");
    table.Last();
    // The largest Q belongs to i = 9998, since 9999 is divisible by 3.
    EXPECT_EQ(table.FieldByName("Q").AsFloat(), 0.1 * (kRows - 2)); // the last row has 0
    table.First();
    EXPECT_EQ(table.FieldByName("Q").AsFloat(), 0.0);
    table.SetIndexFieldNames("");
    EXPECT_TRUE(table.Locate("Name", TableValue("geändert")));
    EXPECT_EQ(table.RecNo(), 2);
    // Deleting record 2 brings i = 2 to that position: Nr 0, RÜB2.
    table.Delete();
    EXPECT_EQ(table.RecordCount(), kRows - 1);
    EXPECT_EQ(table.FieldByName("Nr").AsInteger(), 0);
    EXPECT_EQ(table.FieldByName("Name").AsString(), "RÜB2");
    // The inserted record takes position 2, pushing RÜB2 to position 3.
    table.Insert();
    table.FieldByName("Nr").SetAsInteger(-1);
    table.Post();
    EXPECT_EQ(table.RecNo(), 2);
    table.Next();
    EXPECT_EQ(table.FieldByName("Name").AsString(), "RÜB2");
    // Nr 249 covers i = 9960 to 9999, and the first of these, 9960 % 40 = 0, is RÜB0.
    EXPECT_EQ(table.Lookup("Nr", TableValue(int32_t(249)), "Name"), TableValue("RÜB0"));
}

// Child rows hang on their parent row beyond the first group of rows: a row inserted before the
// parent by another cursor moves it without touching them, an open child edit stays open, and
// they go with a deleted parent, follow an order and are gone after emptying.
TEST(DataTable, NestedRowsFollowTheirParentInABigTable) {
    TDataTable mod("MOD");
    mod.Schema().AddInteger("N");
    mod.Schema().AddNested("SHP").AddString("Typ", 10);
    mod.CreateDataSet();
    TDataTable shp("SHP");
    shp.SetDataSetField(mod, "SHP");
    // 9000 mod rows; each row whose N is a multiple of 100 gets one SHP row, added while it is
    // current.
    for (int i = 0; i < 9000; ++i) {
        mod.AppendRecord({i});
        if (i % 100 == 0)
            shp.AppendRecord({"K" + std::to_string(i)});
    }
    TDataTable other("MOD2");
    other.CloneCursor(mod);

    // Record 4001 is N 4000, whose child is K4000.
    mod.SetRecNo(4001);
    shp.Edit();
    shp.FieldByName("Typ").SetAsString("geändert");
    other.SetRecNo(1);
    other.Insert();
    other.FieldByName("N").SetAsInteger(-1);
    other.Post();
    // The insert through the clone shifts mod's record to 4002, while the open child edit
    // survives.
    EXPECT_EQ(mod.RecNo(), 4002);
    EXPECT_EQ(shp.State(), TableState::Edit);
    shp.Post();
    EXPECT_EQ(shp.FieldByName("Typ").AsString(), "geändert");

    other.SetRecNo(4002);
    other.Delete(); // the row 4000 under mod's cursor, with its child row
    // mod's cursor moves to the next row, N 4001, which has no child.
    EXPECT_EQ(mod.FieldByName("N").AsInteger(), 4001);
    EXPECT_TRUE(shp.IsEmpty());
    // N 8900 is back at 8901 after one insert and one delete.
    mod.SetRecNo(8901);
    EXPECT_EQ(mod.FieldByName("N").AsInteger(), 8900);
    EXPECT_EQ(shp.FieldByName("Typ").AsString(), "K8900");

    mod.SetIndexFieldNames("N");
    mod.Last();
    mod.Edit();
    mod.FieldByName("N").SetAsInteger(-5);
    mod.Post();
    // Ordered by N, -5 sorts before the inserted -1, so the former last row (N 8999, no child)
    // becomes record 1.
    EXPECT_EQ(mod.RecNo(), 1);
    EXPECT_TRUE(shp.IsEmpty());
    // Locate reaches N 8900, and shp shows its child again.
    ASSERT_TRUE(mod.Locate("N", TableValue(8900)));
    EXPECT_EQ(shp.FieldByName("Typ").AsString(), "K8900");

    // Emptying removes the nested rows too. The new mod row has no children, and the clone sees
    // only that row.
    mod.EmptyDataSet();
    mod.AppendRecord({1});
    EXPECT_TRUE(shp.IsEmpty());
    shp.AppendRecord({"neu"});
    EXPECT_EQ(other.RecordCount(), 1);
    EXPECT_EQ(shp.RecordCount(), 1);
}

} // namespace
} // namespace quelmo
