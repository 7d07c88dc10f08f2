/*
 * Tests the filter text of a data table against four fixed rows: each case sets a filter, switches
 * filtering on, and compares the Nr values left visible and the record count. Accepted filters are
 * quoted comparisons joined by "and", with at most one flat parenthesized group of "or". Any other
 * text throws and leaves the table unfiltered. Changing an active filter reapplies it, and
 * appended or posted records are tested against the filter at once.
 */
#include "store/data_table.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Four result rows in the shape of the structure tables the result browser filters.
class FourStructures : public ::testing::Test {
protected:
    // The third row leaves Q null, and the last two rows give fewer values than there are fields;
    // the fourth row's name holds single quotes for the quoting case.
    void SetUp() override {
        TableSchema& s = table.Schema();
        s.AddString("Element", 32);
        s.AddString("Typ", 3);
        s.AddString("Jahr", 4);
        s.AddFloat("Q");
        s.AddInteger("Nr");
        s.AddBoolean("OK");
        s.AddMemo("Script");
        table.CreateDataSet();
        table.AppendRecord({"RÜB 1", "RUB", "2003", 150.0, 1, true});
        table.AppendRecord({"RÜ 2", "RU", "2004", 80.5, 2, false});
        table.AppendRecord({"KEM 3", "KEM", "2003", TableValue(), 3, true});
        table.AppendRecord({"Becken 'A'", "RKB", "2005", 1200.0, 4, false});
    }

    // Concatenates the Nr of each visible row from First to Eof, so "124" means rows 1, 2 and 4
    // passed.
    std::string VisibleNumbers() {
        std::string numbers;
        for (table.First(); !table.Eof(); table.Next())
            numbers += std::to_string(table.FieldByName("Nr").AsInteger());
        return numbers;
    }

    TDataTable table{"CDSBilBauwerke"};
};

TEST_F(FourStructures, FilterFormsSelectTheirRows) {
    struct Case {
        const char* filter;
        const char* numbers;
    };
    // Q > '80,5' selects the same rows as 80.5 would: 150 and 1200 pass, 80.5 itself does not.
    // Jahr is a text field, so '2004' is compared as text. A doubled quote inside a value stands
    // for one quote.
    const Case cases[] = {
        {"Typ = 'RUB'", "1"},
        {"(Typ = 'RUB' or Typ = 'RU' or Typ = 'RKB')", "124"},
        {"(Typ = 'KES' or Typ = 'KEM')", "3"},
        {"Typ = 'RUB' and Jahr = '2003' and Q > '100'", "1"},
        {"Q >= '0'", "124"}, // a null value matches no comparison
        {"Q > '80,5'", "14"},
        {"Q <= '80.5'", "2"},
        {"Nr <> '2'", "134"},
        {"Nr < '3'", "12"},
        {"Jahr >= '2004'", "24"}, // texts compare as texts
        {"OK = 'FALSE'", "24"},
        {"OK = 'TRUE'", "13"},
        {"Element = 'Becken ''A'''", "4"},
        {"Element = 'RÜ 2'", "2"},
        {"Nr = '3' and (Typ = 'KEM' or Typ = 'KES')", "3"},
        {"typ = 'RUB' AND nr = '1'", "1"},
        {"Typ='RU'", "2"},
        {"", "1234"},
        {"Typ = 'XYZ'", ""},
    };
    for (const Case& c : cases) {
        table.SetFilter(c.filter);
        table.SetFiltered(true);
        EXPECT_EQ(VisibleNumbers(), c.numbers) << c.filter;
        // The visible count equals the number of digits, one per row.
        EXPECT_EQ(table.RecordCount(), int(std::string(c.numbers).size())) << c.filter;
    }
    table.SetFiltered(false);
    EXPECT_EQ(VisibleNumbers(), "1234");
}

TEST_F(FourStructures, ExpressionsOutsideTheKnownFormsAreErrorsAndLeaveTheTableUnfiltered) {
    const char* invalid[] = {
        "Typ = RUB",                  // unquoted value
        "Typ = 'RUB' or Typ = 'RU'",  // "or" outside parentheses
        "((Typ = 'RUB'))",            // nested parentheses
        "Typ LIKE 'R%'",              // unknown operator
        "Typ == 'RUB'",               // doubled operator
        "Foo = 'x'",                  // unknown field
        "Q > 'abc'",                  // not a number for a numeric field
        "Nr = ''",                    // empty number
        "OK = 'ja'",                  // not a boolean
        "Script = 'x'",               // memo
        "Typ = 'RUB",                 // missing closing quote
        "Typ = 'RUB' and",            // dangling "and"
        "Typ = 'RUB' Jahr = '2003'",  // missing "and"
        "(Typ = 'RUB' or Typ = 'RU'", // missing ")"
        "not Typ = 'RUB'",
    };
    for (const char* text : invalid) {
        table.SetFiltered(false);
        table.SetFilter(text);
        // The text is only checked when filtering is switched on, not when SetFilter stores it.
        EXPECT_THROW(table.SetFiltered(true), std::runtime_error) << text;
        EXPECT_FALSE(table.Filtered()) << text;
        EXPECT_EQ(table.RecordCount(), 4) << text;
    }
}

TEST_F(FourStructures, ChangingTheTextOfAnActiveFilterReappliesIt) {
    table.SetFilter("Typ = 'RU'");
    table.SetFiltered(true);
    EXPECT_EQ(VisibleNumbers(), "2");
    // With filtering already on, SetFilter parses at once, so bad text throws here and turns
    // filtering off.
    EXPECT_THROW(table.SetFilter("Typ = "), std::runtime_error);
    EXPECT_FALSE(table.Filtered());
    EXPECT_EQ(table.RecordCount(), 4);
}

TEST_F(FourStructures, PostedRecordsJoinOrLeaveTheFilteredView) {
    table.SetFilter("Typ = 'RUB'");
    table.SetFiltered(true);
    table.AppendRecord({"RÜB 5", "RUB", "2006", 1.0, 5});
    table.AppendRecord({"RÜ 6", "RU", "2006", 1.0, 6});
    EXPECT_EQ(VisibleNumbers(), "15");
    table.First();
    table.Edit();
    // Posting re-tests the edited row: row 1 becomes RKB and drops out, leaving only appended row
    // 5.
    table.FieldByName("Typ").SetAsString("RKB");
    table.Post();
    EXPECT_EQ(VisibleNumbers(), "5");
    table.SetFiltered(false);
    // Turning filtering off shows all six rows again, so the rows the filter left out were only
    // hidden.
    EXPECT_EQ(table.RecordCount(), 6);
}

} // namespace
} // namespace quelmo
