/*
 * Exercises two ways a result table leaves the program: as tab-separated clipboard text and as an
 * xlsx workbook. The clipboard tests compare whole strings, covering display labels, comma
 * decimals, null cells, filters and the quoting of multi-line text. The workbook tests write a
 * file and unpack it with the test zip reader. They parse the workbook, sheet and style XML with
 * pugixml into a small Workbook model, then check sheet names, used ranges, cell types and texts,
 * and header styling. The last test checks that a rejected export leaves an existing target and
 * its directory as they were.
 */
#include "results/result_tables.h"
#include "results/table_export.h"
#include "zip_archive.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <unistd.h>

namespace quelmo {
namespace {

namespace fs = std::filesystem;

// Two records over the field kinds, the second with nulls and characters XML must escape.
class SmallTable : public ::testing::Test {
protected:
    // The schema is completed before CreateDataSet, and records are appended only after it. Name
    // gets a display label that replaces its field name in headers. Ok gets a format whose two
    // parts are the texts shown for true and false.
    void SetUp() override {
        TableSchema& s = table.Schema();
        s.Field(s.AddString("Name", 32)).displayLabel = "Bezeichnung";
        s.AddInteger("Nr");
        s.AddFloat("Wert");
        s.AddDateTime("Zeit");
        s.Field(s.AddBoolean("Ok")).displayFormat = "ja;nein";
        table.CreateDataSet();
        table.AppendRecord({"Becken", int32_t(1), 2.5, ComposeDateTime(2015, 3, 10, 8), true});
        // TableValue() stands for a null cell, so this record leaves Nr and Zeit null.
        table.AppendRecord({"Überlauf & <Kanal>", TableValue(), -0.125, TableValue(), false});
        dir = fs::temp_directory_path() / ("quelmo_export_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    TDataTable table{"Ergebnis"};
    fs::path dir;
};

TEST_F(SmallTable, ClipboardTextHoldsTheLabelsAndTheShownRecords) {
    // Headers come from display labels and cells are tab-separated, with each line ending in CR
    // LF. 2.5 shows as 2,5, the date-time is in day.month.year order, null cells stay empty, and &
    // and < are copied unchanged.
    EXPECT_EQ(TableClipboardText(table), "Bezeichnung\tNr\tWert\tZeit\tOk\r\n"
                                         "Becken\t1\t2,5\t10.03.2015 08:00:00\tja\r\n"
                                         "Überlauf & <Kanal>\t\t-0,125\t\tnein\r\n");

    // What a filter hides is not copied, and the cursor stays on its record.
    table.SetFilter("Name = 'Becken'");
    table.SetFiltered(true);
    // The cursor sits on the Becken record before copying; RecNo still being 1 afterwards shows
    // the copy left it there.
    table.First();
    int moves = 0;
    // Counts RecordChanged notifications, so moves stays 0 only if copying walks the records
    // without moving the table's cursor.
    table.AddObserver(
        [&moves](TableEvent event, int) { moves += event == TableEvent::RecordChanged; });
    EXPECT_EQ(TableClipboardText(table),
              "Bezeichnung\tNr\tWert\tZeit\tOk\r\nBecken\t1\t2,5\t10.03.2015 08:00:00\tja\r\n");
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(moves, 0);

    // The filter stays switched on while its text changes. With no matching record the result is
    // empty, without even the header line.
    table.SetFilter("Name = 'Wehr'");
    EXPECT_EQ(TableClipboardText(table), "");
}

// A cell holding line breaks or quotes is wrapped in double quotes with each inner quote doubled,
// so "10" becomes ""10"" and the three lines paste as one cell; the other cells stay unquoted.
TEST(TableClipboard, AMultiLineTextStaysOneCell) {
    TDataModule2 tables;
    TDataModule2::AppendRow(tables.CDSScripts,
                            {"Becken", "BEGIN\r\n  QD := \"10\"\r\nEND", "True"});
    EXPECT_EQ(TableClipboardText(tables.CDSScripts),
              "Element\tScript\tAktiv\r\nBecken\t\"BEGIN\r\n  QD := \"\"10\"\"\r\nEND\"\tTrue\r\n");
}

// A cell of a worksheet: its style index, type and text.
struct Cell {
    // Index into the workbook's list of cell formats (cellXfs); 0 when the attribute is missing.
    int style = 0;
    // The cell's t attribute: empty for a number, inlineStr for inline text.
    std::string type;
    std::string text;
};

struct Workbook {
    std::vector<std::string> sheetNames;
    std::vector<std::map<std::string, Cell>> sheets; // cells by reference, "A1"
    // The used range of each sheet, in sheet order.
    std::vector<std::string> dimensions;
    // Per cell style: bold font, yellow fill, number format id.
    struct Style {
        bool bold = false;
        bool yellow = false;
        int numberFormat = 0;
    };
    // Resolved cell formats in cellXfs order, so a Cell's style indexes this vector.
    std::vector<Style> styles;
};

// Reads the whole file in binary mode, so no line-end translation alters the archive bytes.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A missing entry or unparsable XML fails the current test without stopping it. The document then
// comes back empty, and pugixml lookups on it yield empty nodes and values, so the caller's later
// checks still report.
pugi::xml_document Parse(const std::map<std::string, std::string>& zip, const std::string& name) {
    pugi::xml_document doc;
    const auto entry = zip.find(name);
    EXPECT_NE(entry, zip.end()) << name;
    if (entry != zip.end()) {
        EXPECT_TRUE(doc.load_string(entry->second.c_str())) << name;
    }
    return doc;
}

// Sheet names come from xl/workbook.xml, and sheet i is read from xl/worksheets/sheet<i>.xml, so
// this relies on the writer numbering sheet files in workbook order. Styles are resolved through
// cellXfs, whose fontId and fillId index the font and fill lists; at() throws on an index outside
// them.
Workbook ReadWorkbook(const fs::path& file) {
    const auto zip = testing::UnpackZip(ReadBytes(file));
    Workbook book;
    const pugi::xml_document workbook = Parse(zip, "xl/workbook.xml");
    for (const pugi::xml_node sheet : workbook.child("workbook").child("sheets").children("sheet"))
        book.sheetNames.push_back(sheet.attribute("name").value());
    for (std::size_t i = 1; i <= book.sheetNames.size(); ++i) {
        const pugi::xml_document doc =
            Parse(zip, "xl/worksheets/sheet" + std::to_string(i) + ".xml");
        const pugi::xml_node sheet = doc.child("worksheet");
        book.dimensions.push_back(sheet.child("dimension").attribute("ref").value());
        std::map<std::string, Cell>& cells = book.sheets.emplace_back();
        for (const pugi::xml_node row : sheet.child("sheetData").children("row"))
            for (const pugi::xml_node c : row.children("c")) {
                // Cells are keyed by their reference, so a repeated reference would overwrite the
                // earlier cell.
                Cell& cell = cells[c.attribute("r").value()];
                cell.style = c.attribute("s").as_int();
                cell.type = c.attribute("t").value();
                cell.text =
                    cell.type == "inlineStr" ? c.child("is").child_value("t") : c.child_value("v");
            }
    }
    const pugi::xml_document styles = Parse(zip, "xl/styles.xml");
    const pugi::xml_node sheet = styles.child("styleSheet");
    std::vector<bool> boldFonts, yellowFills;
    for (const pugi::xml_node font : sheet.child("fonts").children("font"))
        boldFonts.push_back(bool(font.child("b")));
    // A fill counts as yellow only when its pattern foreground colour attribute is exactly
    // FFFFFF00.
    for (const pugi::xml_node fill : sheet.child("fills").children("fill"))
        yellowFills.push_back(
            std::string(fill.child("patternFill").child("fgColor").attribute("rgb").value()) ==
            "FFFFFF00");
    for (const pugi::xml_node xf : sheet.child("cellXfs").children("xf")) {
        Workbook::Style s;
        s.bold = boldFonts.at(xf.attribute("fontId").as_uint());
        s.yellow = yellowFills.at(xf.attribute("fillId").as_uint());
        s.numberFormat = xf.attribute("numFmtId").as_int();
        book.styles.push_back(s);
    }
    return book;
}

// The built-in number format "@" (text).
constexpr int kTextFormat = 49;

// Exports the fixture under the sheet name Animation; five columns and a header plus two records
// give the range A1:E3.
TEST_F(SmallTable, WorkbookHoldsTheTableUnderABoldYellowHeader) {
    const fs::path file = dir / "Ergebnis.xlsx";
    std::string error;
    ASSERT_TRUE(ExportTableToWorkbook(table, file, "Animation", error)) << error;
    const Workbook book = ReadWorkbook(file);
    ASSERT_EQ(book.sheetNames, std::vector<std::string>{"Animation"});
    EXPECT_EQ(book.dimensions[0], "A1:E3");
    const std::map<std::string, Cell>& cells = book.sheets[0];

    struct Expected {
        const char* ref;
        const char* type; // "" for a number, "inlineStr" for text
        const char* text;
    };
    // Numbers are written as plain values with a point as decimal separator, unlike the clipboard.
    // The date-time and the boolean go in as inline text in their display form. The null Nr of the
    // second record is a cell with no text.
    const Expected expected[] = {
        {"A1", "inlineStr", "Bezeichnung"},
        {"B1", "inlineStr", "Nr"},
        {"E1", "inlineStr", "Ok"},
        {"A2", "inlineStr", "Becken"},
        {"B2", "", "1"},
        {"C2", "", "2.5"},
        {"D2", "inlineStr", "10.03.2015 08:00:00"},
        {"E2", "inlineStr", "ja"},
        {"A3", "inlineStr", "Überlauf & <Kanal>"},
        {"B3", "", ""},
        {"C3", "", "-0.125"},
        {"E3", "inlineStr", "nein"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.ref);
        const auto cell = cells.find(e.ref);
        ASSERT_NE(cell, cells.end());
        EXPECT_EQ(cell->second.type, e.type);
        EXPECT_EQ(cell->second.text, e.text);
        const Workbook::Style& style = book.styles.at(std::size_t(cell->second.style));
        // The row is read from the second character, which is enough because every reference here
        // is one letter followed by a single-digit row.
        const bool header = e.ref[1] == '1';
        EXPECT_EQ(style.bold, header);
        EXPECT_EQ(style.yellow, header);
        // Every cell, header or not, carries the text number format.
        EXPECT_EQ(style.numberFormat, kTextFormat);
    }
}

// 27 columns run past Z into AA, and a header plus ten records end on row 11. The last cell holds
// 9 * 100 + 26 = 926 for r = 9 and c = 26, written without decimals.
TEST(TableWorkbook, TwentySevenColumnsOfTenRecordsReachAA11) {
    TDataTable wide("Breit");
    for (int c = 0; c < 27; ++c)
        wide.Schema().AddFloat("F" + std::to_string(c + 1));
    wide.CreateDataSet();
    for (int r = 0; r < 10; ++r) {
        std::vector<TableValue> row;
        for (int c = 0; c < 27; ++c)
            row.emplace_back(double(r * 100 + c));
        wide.AppendRecord(row);
    }
    const fs::path file =
        fs::temp_directory_path() / ("quelmo_wide_" + std::to_string(::getpid()) + ".xlsx");
    std::string error;
    // With an empty sheet name, the table's own name, Breit, becomes the sheet's name.
    ASSERT_TRUE(ExportTableToWorkbook(wide, file, "", error)) << error;
    const Workbook book = ReadWorkbook(file);
    fs::remove(file);
    EXPECT_EQ(book.sheetNames, std::vector<std::string>{"Breit"});
    EXPECT_EQ(book.dimensions[0], "A1:AA11");
    EXPECT_EQ(book.sheets[0].at("AA1").text, "F27");
    EXPECT_EQ(book.sheets[0].at("AA11").text, "926");
}

// Uses the fixture only for its directory. Index 15 of the module's table order is CDSSumREG,
// whose second column is labelled Regenschreiber and whose 99.0 is written as 99. A table without
// records still yields a sheet with its header row, as the three-column report's range A1:C1
// shows.
TEST_F(SmallTable, AWholeSetGivesOneSheetPerTableInModuleOrder) {
    TDataModule2 tables;
    TDataModule2::AppendRow(tables.CDSSumREG, {"Simulation", "Regenschreiber", 99.0, 450.0, 3.0});
    const fs::path file = dir / "Satz.xlsx";
    std::string error;
    const auto all = tables.Tables();
    ASSERT_TRUE(ExportTablesToWorkbook(all, file, error)) << error;
    const Workbook book = ReadWorkbook(file);
    ASSERT_EQ(book.sheetNames.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(book.sheetNames[i], all[i]->Name());
    const std::map<std::string, Cell>& reg = book.sheets[15];
    EXPECT_EQ(reg.at("B1").text, "Regenschreiber");
    EXPECT_EQ(reg.at("C2").text, "99");
    EXPECT_EQ(book.dimensions[0], "A1:C1"); // the report: its labels only
}

TEST_F(SmallTable, AFailedExportLeavesTheTargetAsItWas) {
    const fs::path file = dir / "Ergebnis.xlsx";
    // The target exists beforehand with known contents.
    std::ofstream(file) << "bisher";
    std::string error;
    // The sheet name Ergebnis/2015 is rejected, and the error text names the invalid sheet name.
    EXPECT_FALSE(ExportTableToWorkbook(table, file, "Ergebnis/2015", error));
    EXPECT_NE(error.find("kein zulässiger Name eines Tabellenblatts"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(file), "bisher");
    // The directory still holds only the target, so no partly written or temporary file is left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

} // namespace
} // namespace quelmo
