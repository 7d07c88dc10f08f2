/*
 * Tests reading and writing the XML data packet format for TDataTable and its nested tables.
 * WriteDataPacket and FormatDataPacket render a table together with its child rows. ReadDataPacket
 * and ParseDataPacket turn bytes back into a schema plus RecordList and report any fault as one
 * German error text that starts with the file name. LoadFromFile and Open fill a table whose
 * fields are already defined, matching columns by name. Fixtures define a schema, call
 * CreateDataSet, then attach child TDataTables with SetDataSetField, so rows appended to a child
 * go under the parent's current row.
 */
#include "store/xml_data_packet.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "store/data_table.h"

namespace quelmo {
namespace {

namespace fs = std::filesystem;

// Opening in binary mode reads the file with no newline translation, so two saves can be compared
// byte for byte.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A fresh folder per test, removed afterwards.
class TempFolder : public ::testing::Test {
protected:
    // Process id plus test name keeps concurrent test processes and different tests apart. Any
    // folder left over from an earlier run is removed before it is recreated.
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("quelmo_packets_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

// Compares two schemas by each field's name, kind and width, then every row's values, recursing
// into nested fields through each row's child list. A null child list counts as zero rows, so a
// child list never created equals an empty one. Floats are also compared by sign, because ==
// treats -0.0 and 0.0 as equal.
void ExpectSameRows(const TableSchema& a, const RecordList* rowsA, const TableSchema& b,
                    const RecordList* rowsB, const std::string& where) {
    ASSERT_EQ(a.FieldCount(), b.FieldCount()) << where;
    for (int i = 0; i < a.FieldCount(); ++i) {
        EXPECT_EQ(a.Field(i).name, b.Field(i).name) << where;
        EXPECT_EQ(a.Field(i).kind, b.Field(i).kind) << where << "." << a.Field(i).name;
        EXPECT_EQ(a.Field(i).size, b.Field(i).size) << where << "." << a.Field(i).name;
    }
    const size_t countA = rowsA ? rowsA->size() : 0;
    const size_t countB = rowsB ? rowsB->size() : 0;
    ASSERT_EQ(countA, countB) << where;
    for (size_t r = 0; r < countA; ++r) {
        const RowId x = (*rowsA)[r];
        const RowId y = (*rowsB)[r];
        for (int i = 0; i < a.FieldCount(); ++i) {
            const std::string at = where + "[" + std::to_string(r) + "]." + a.Field(i).name;
            if (a.Field(i).kind == FieldKind::Nested) {
                // Children takes a nested slot, not a field index, so each side converts its own
                // index with NestedSlot.
                ExpectSameRows(*a.Field(i).nested, rowsA->Children(x, a.NestedSlot(i)),
                               *b.Field(i).nested, rowsB->Children(y, b.NestedSlot(i)), at);
                continue;
            }
            const TableValue u = rowsA->Value(x, i);
            const TableValue v = rowsB->Value(y, i);
            EXPECT_EQ(u, v) << at;
            if (u.IsFloat() && v.IsFloat()) {
                EXPECT_EQ(std::signbit(u.Float()), std::signbit(v.Float())) << at;
            }
        }
    }
}

// Three nesting levels with every field kind, awkward texts and nulls.
class EveryKindNested : public TempFolder {
protected:
    // Builds MOD, SHP and HYD three levels deep. The children are attached by field name only
    // after CreateDataSet. HYD is attached as "hydä" for the field "HYDÄ", so this lookup is
    // expected to ignore letter case, including the umlaut.
    void SetUp() override {
        TempFolder::SetUp();
        TableSchema& s = top.Schema();
        s.AddString("Name", 40);
        s.AddInteger("N");
        s.AddFloat("X");
        s.AddBoolean("B");
        s.AddMemo("M");
        s.AddDate("D");
        s.AddDateTime("T");
        TableSchema& middle = s.AddNested("SHP");
        middle.AddString("Typ", 3);
        middle.AddFloat("Länge");
        TableSchema& bottom = middle.AddNested("HYDÄ");
        bottom.AddString("Text", 64);
        bottom.AddInteger("N");
        bottom.AddDateTime("T");
        bottom.AddMemo("Script");
        top.CreateDataSet();
        shp.SetDataSetField(top, "SHP");
        hyd.SetDataSetField(shp, "hydä");

        // The first row packs XML special characters, a euro sign, the smallest int32, 0.1, and a
        // memo with CR LF, tab, backslash-n, a control character, an arrow, an emoji and two C1
        // controls. Each of these must survive the file's single-byte text.
        top.AppendRecord({"Größe \"Süd\" & 'Nord' <1> €", std::numeric_limits<int32_t>::min(), 0.1,
                          true, "Zeile 1\r\nZeile\t2\\n\x01 \u2192 \U0001F600 \u0080\u0081",
                          double(EncodeDate(2009, 12, 24)),
                          ComposeDateTime(2009, 12, 24, 18, 30, 5, 123)});
        // The child rows appended between Edit and Post go under the first MOD row, the current
        // one. The HYD rows follow whichever SHP row was appended last.
        top.Edit();
        shp.AppendRecord({"RÜB", 1.0 / 3.0});
        hyd.AppendRecord({"Straße\\Weg", 7, ComposeDateTime(1, 1, 1, 0, 0, 0, 1), "IF a<b\r\n"});
        hyd.AppendRecord({TableValue(), TableValue(), TableValue(), ""});
        // -0.0 exercises the sign check in ExpectSameRows, and the empty initializer appends a row
        // of nulls.
        shp.AppendRecord({"KEM", -0.0});
        shp.AppendRecord({});
        hyd.AppendRecord({"ÄÖÜäöüß", std::numeric_limits<int32_t>::max(),
                          ComposeDateTime(9999, 12, 31, 23, 59, 59, 999)});
        top.Post();
        // An all-null top row is followed by one with extreme values. The SHP row after them,
        // holding the smallest denormal, goes under that third top row.
        top.AppendRecord({});
        top.AppendRecord(
            {"", 0, 1e300, false, TableValue(), double(EncodeDate(1899, 12, 30)), -1.5});
        shp.AppendRecord({"a&b", 5e-324});
    }

    TDataTable top{"MOD"};
    TDataTable shp{"SHP"};
    TDataTable hyd{"HYD"};
};

// Writes the table, reads it back and compares, then writes the read table again. The second file
// must equal the first byte for byte, so the writer's output may depend only on the table's
// contents.
TEST_F(EveryKindNested, RoundTripGivesEqualTablesAndAByteIdenticalSecondSave) {
    const fs::path first = folder / "first.xml";
    const fs::path second = folder / "second.xml";
    std::string error;
    ASSERT_TRUE(WriteDataPacket(top, first, error)) << error;
    const auto back = ReadDataPacket(first, error);
    ASSERT_NE(back, nullptr) << error;
    ExpectSameRows(top.Schema(), top.Records(), back->Schema(), back->Records(), "MOD");
    ASSERT_TRUE(WriteDataPacket(*back, second, error)) << error;
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));

    // Only shp is re-attached to the read table. hyd stays attached to shp and is expected to find
    // its HYD field in the new schema by name.
    shp.SetDataSetField(*back, "SHP"); // hyd follows to the read table's fields by name
    back->First();
    shp.First();
    EXPECT_EQ(hyd.FieldByName("Text").AsString(), "Straße\\Weg");
    EXPECT_EQ(hyd.RecordCount(), 2);

    const std::string bytes = ReadBytes(first);
    // The declaration carries no encoding attribute.
    EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" standalone=\"yes\"?>\n"));
    // Text is written as single bytes, not UTF-8: the quote, ampersand, apostrophe and
    // angle-bracket characters become named entities, and the other non-ASCII characters of the
    // name appear as single bytes.
    EXPECT_NE(bytes.find("Gr\xF6\xDF"
                         "e &quot;S\xFC"
                         "d&quot; &amp; &apos;Nord&apos; &lt;1&gt; \x80"),
              std::string::npos);
    // Control characters, the backslash and characters with no single byte become zero-padded
    // decimal references, for example CR LF as &#013;&#010; and the emoji as &#128512;. U+0080
    // becomes &#128; because byte 0x80 already stands for the euro sign, while U+0081 has its own
    // byte and is written raw.
    EXPECT_NE(bytes.find("Zeile 1&#013;&#010;Zeile&#009;2&#092;n&#001; &#8594; &#128512; "
                         "&#128;\x81"),
              std::string::npos);
    EXPECT_EQ(bytes.find("\xC3"), std::string::npos); // no UTF-8 left in the file
}

// Each non-finite nested float makes the write fail. The error names the table path MOD.SHP and
// the field, and the earlier file keeps its exact bytes.
TEST_F(EveryKindNested, NonFiniteNumbersAreRefusedAndThePreviousFileSurvives) {
    const fs::path target = folder / "Projekt.Q21";
    std::string error;
    ASSERT_TRUE(WriteDataPacket(top, target, error)) << error;
    const std::string before = ReadBytes(target);
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        top.First();
        shp.First();
        shp.Edit();
        shp.FieldByName("Länge").SetAsFloat(bad);
        shp.Post();
        EXPECT_FALSE(WriteDataPacket(top, target, error));
        EXPECT_NE(error.find("MOD.SHP"), std::string::npos) << error;
        EXPECT_NE(error.find("'Länge'"), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(target), before);
    }
    // One entry left means the failed writes leave nothing beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // A missing parent folder makes the write fail rather than being created.
    EXPECT_FALSE(WriteDataPacket(top, folder / "fehlt" / "x.xml", error));
}

// Pins the exact output: two spaces of indentation per level, each kind's fieldtype name, WIDTH
// for strings, and the bin.hex SUBTYPE for memos. Nested fields carry their own FIELDS and PARAMS.
TEST_F(TempFolder, DocumentedValueFormsAreWrittenExactly) {
    TDataTable table("CDSTest");
    TableSchema& s = table.Schema();
    s.AddString("S", 5);
    s.AddInteger("I");
    s.AddFloat("F");
    s.AddBoolean("B");
    s.AddMemo("M");
    s.AddDate("D");
    s.AddDateTime("T");
    s.AddNested("K").AddInteger("ID");
    table.CreateDataSet();
    table.AppendRecord({"a\"b", -7, 2.5, false, "x\ty", double(EncodeDate(2003, 1, 2)),
                        ComposeDateTime(2003, 1, 2, 3, 4, 5, 6)});
    TDataTable child("K");
    child.SetDataSetField(table, "K");
    child.AppendRecord({1});
    table.AppendRecord({TableValue(), TableValue(), 1e21, true});
    std::string error;
    const auto bytes = FormatDataPacket(table, error);
    ASSERT_TRUE(bytes.has_value()) << error;
    // Dates are written as yyyymmdd and dateTime as yyyymmddThh:mm:ss with three millisecond
    // digits, so 5 s 6 ms gives 05006. Null fields are left out of a ROW, so the second row writes
    // only F and B. Child rows sit in an element named after the nested field, each row as ROW
    // plus that name.
    EXPECT_EQ(*bytes, "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                      "<DATAPACKET Version=\"2.0\">\n"
                      "  <METADATA>\n"
                      "    <FIELDS>\n"
                      "      <FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"5\"/>\n"
                      "      <FIELD attrname=\"I\" fieldtype=\"i4\"/>\n"
                      "      <FIELD attrname=\"F\" fieldtype=\"r8\"/>\n"
                      "      <FIELD attrname=\"B\" fieldtype=\"boolean\"/>\n"
                      "      <FIELD attrname=\"M\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>\n"
                      "      <FIELD attrname=\"D\" fieldtype=\"date\"/>\n"
                      "      <FIELD attrname=\"T\" fieldtype=\"dateTime\"/>\n"
                      "      <FIELD attrname=\"K\" fieldtype=\"nested\">\n"
                      "        <FIELDS>\n"
                      "          <FIELD attrname=\"ID\" fieldtype=\"i4\"/>\n"
                      "        </FIELDS>\n"
                      "        <PARAMS/>\n"
                      "      </FIELD>\n"
                      "    </FIELDS>\n"
                      "    <PARAMS/>\n"
                      "  </METADATA>\n"
                      "  <ROWDATA>\n"
                      "    <ROW S=\"a&quot;b\" I=\"-7\" F=\"2.5\" B=\"FALSE\" M=\"x&#009;y\" "
                      "D=\"20030102\" T=\"20030102T03:04:05006\">\n"
                      "      <K>\n"
                      "        <ROWK ID=\"1\"/>\n"
                      "      </K>\n"
                      "    </ROW>\n"
                      "    <ROW F=\"1e+21\" B=\"TRUE\"/>\n"
                      "  </ROWDATA>\n"
                      "</DATAPACKET>\n");
}

// Reads a packet from the test data folder. The first row has two SHP child rows, the second of
// them with a null X1. The second top row has none, so the attached shp is empty once
// table->Next() moves there.
TEST(DataPacketReader, ReadsAHandWrittenPacket) {
    std::string error;
    const auto table =
        ReadDataPacket(fs::path(QUELMO_TEST_DATA_DIR) / "packets" / "hand_written.xml", error);
    ASSERT_NE(table, nullptr) << error;
    ASSERT_EQ(table->FieldCount(), 8);
    EXPECT_EQ(table->Fields(4).Kind(), FieldKind::Memo);
    EXPECT_EQ(table->Fields(0).Def().size, 32);
    ASSERT_EQ(table->RecordCount(), 2);
    table->First();
    EXPECT_EQ(table->FieldByName("Name").AsString(), "Straße \"Süd\" & Co");
    EXPECT_EQ(table->FieldByName("Anzahl").AsInteger(), -42);
    EXPECT_EQ(table->FieldByName("Wert").AsFloat(), 1500.0);
    EXPECT_TRUE(table->FieldByName("Aktiv").AsBoolean());
    EXPECT_EQ(table->FieldByName("Bemerkung").AsString(), "Zeile 1\r\nZeile\t2 \\n → €");
    EXPECT_EQ(table->FieldByName("Datum").AsDateTime(), 40171.0);
    EXPECT_EQ(table->FieldByName("Zeit").AsDateTime(),
              ComposeDateTime(2009, 12, 24, 18, 30, 5, 123));
    TDataTable shp("SHP");
    shp.SetDataSetField(*table, "SHP");
    ASSERT_EQ(shp.RecordCount(), 2);
    EXPECT_EQ(shp.FieldByName("Typ").AsString(), "RÜB");
    EXPECT_EQ(shp.FieldByName("X1").AsFloat(), -0.25);
    shp.Next();
    EXPECT_TRUE(shp.FieldByName("X1").IsNull());
    table->Next();
    EXPECT_TRUE(table->FieldByName("Name").IsNull());
    EXPECT_FALSE(table->FieldByName("Aktiv").AsBoolean());
    EXPECT_EQ(table->FieldByName("Wert").AsFloat(), 2.0);
    EXPECT_TRUE(shp.IsEmpty());
}

// Text is decoded as Windows-1252 unless a UTF-8 byte order mark starts the bytes. An
// encoding="UTF-8" declaration alone does not switch this, so each two-byte UTF-8 sequence reads
// as two characters.
TEST(DataPacketReader, DecodesWindows1252WhateverTheDeclarationSays) {
    const std::string body = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                             "<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"3\"/></FIELDS>"
                             "</METADATA><ROWDATA><ROW T=\"";
    struct Case {
        std::string bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" standalone=\"yes\"?>" + body +
             "\xE4\x80\x81\"/></ROWDATA>"
             "</DATAPACKET>",
         "ä€\u0081"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body +
             "\xC3\xA4\"/></ROWDATA>"
             "</DATAPACKET>",
         "Ã¤"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body +
             "\xC3\xA4\xE2\x82\xAC\"/></ROWDATA></DATAPACKET>",
         "ä€"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto packet = ParseDataPacket(c.bytes, "t.xml", error);
        ASSERT_TRUE(packet.has_value()) << error;
        ASSERT_EQ(packet->rows->size(), 1u);
        EXPECT_EQ(packet->rows->Value((*packet->rows)[0], 0), TableValue(c.expected));
    }
}

// Rows of a packet without fields, and child rows of a nested field without fields, are read
// as rows all the same.
TEST(DataPacketReader, RowsWithoutFields) {
    const std::string head = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    const std::string tail = "<PARAMS/></METADATA><ROWDATA><ROW/><ROW>";
    std::string error;
    const auto bare = ParseDataPacket(head + "</FIELDS>" + tail + "</ROW></ROWDATA></DATAPACKET>",
                                      "t.xml", error);
    ASSERT_TRUE(bare.has_value()) << error;
    EXPECT_EQ(bare->rows->size(), 2u);
    const auto nested = ParseDataPacket(
        head + "<FIELD attrname=\"SHP\" fieldtype=\"nested\"><FIELDS></FIELDS><PARAMS/></FIELD>" +
            "</FIELDS>" + tail +
            "<SHP><ROWSHP/><ROWSHP/><ROWSHP/></SHP></ROW></ROWDATA></DATAPACKET>",
        "t.xml", error);
    ASSERT_TRUE(nested.has_value()) << error;
    ASSERT_EQ(nested->rows->size(), 2u);
    // Only the second row carries the SHP element, and its three empty ROWSHP elements give three
    // child rows.
    const RecordList* shapes = nested->rows->Children((*nested->rows)[1], 0);
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(shapes->size(), 3u);
}

// Every malformed input must fail with exactly one error that starts with the file name and
// contains the listed German fault text. The cases cover XML syntax, root and version, missing
// sections, field definitions, nesting depth, row attributes and values, character references,
// nested elements, stray rows and text, RowState, and a byte order mark followed by invalid UTF-8.
TEST(DataPacketReader, MalformedInputFailsWithOneErrorNamingFileAndFault) {
    const std::string head = "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                             "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                             "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"4\"/>"
                             "<FIELD attrname=\"N\" fieldtype=\"i4\"/>"
                             "<FIELD attrname=\"X\" fieldtype=\"r8\"/>"
                             "<FIELD attrname=\"B\" fieldtype=\"boolean\"/>"
                             "<FIELD attrname=\"D\" fieldtype=\"date\"/>"
                             "<FIELD attrname=\"T\" fieldtype=\"dateTime\"/>"
                             "<FIELD attrname=\"SHP\" fieldtype=\"nested\"><FIELDS>"
                             "<FIELD attrname=\"Typ\" fieldtype=\"string\" WIDTH=\"3\"/>"
                             "</FIELDS><PARAMS/></FIELD>"
                             "</FIELDS><PARAMS/></METADATA>\n<ROWDATA>";
    const auto rows = [&](const std::string& rowData) {
        return head + rowData + "</ROWDATA></DATAPACKET>";
    };
    // Forty levels of nested FIELD definitions with no rows, expected to be refused as too deep.
    std::string deepFields = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA>";
    for (int i = 0; i < 40; ++i)
        deepFields += "<FIELDS><FIELD attrname=\"F\" fieldtype=\"nested\">";
    deepFields += "<FIELDS/>";
    for (int i = 0; i < 40; ++i)
        deepFields += "</FIELD></FIELDS>";
    deepFields += "</METADATA><ROWDATA/></DATAPACKET>";
    struct Case {
        std::string bytes;
        const char* fault;
    };
    // Field and attribute names are matched without regard to case: "A" and "a" clash as fields,
    // and Name and NAME clash in one row, while a misspelled name is refused. Numeric character
    // references that are zero, beyond U+10FFFF, surrogates or too large for 32 bits are each
    // refused.
    const Case cases[] = {
        {"", "kein wohlgeformtes XML"},
        {head, "kein wohlgeformtes XML"},
        {rows("<ROW Name=\"a\">"), "kein wohlgeformtes XML"},
        {"<?xml version=\"1.0\"?><DATAPAKET Version=\"2.0\"/>", "<DATAPACKET>"},
        {"<DATAPACKET Version=\"1.0\"><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>",
         "Version"},
        {"<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>", "<METADATA> fehlt"},
        {"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/></METADATA></DATAPACKET>",
         "<ROWDATA> fehlt"},
        {"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"r4\"/>"
         "</FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         "unbekannter Feldtyp 'r4'"},
        {"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" "
         "fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         "Breite"},
        {"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
         "<FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         "doppelt"},
        {deepFields, "zu tief"},
        {rows("<ROW Nme=\"a\"/>"), "'Nme' gehört zu keinem Feld"},
        {rows("<ROW Name=\"a\" NAME=\"b\"/>"), "doppelt"},
        {rows("<ROW N=\"1.5\"/>"), "keine 32-Bit-Ganzzahl"},
        {rows("<ROW N=\"99999999999\"/>"), "keine 32-Bit-Ganzzahl"},
        {rows("<ROW X=\"1,5\"/>"), "keine Zahl"},
        {rows("<ROW X=\"NaN\"/>"), "keine Zahl"},
        {rows("<ROW B=\"ja\"/>"), "weder TRUE noch FALSE"},
        {rows("<ROW D=\"20030230\"/>"), "kein Datum"},
        {rows("<ROW T=\"20030101T24:00:00000\"/>"), "kein Zeitpunkt"},
        {rows("<ROW Name=\"zulang\"/>"), "länger als 4 Zeichen"},
        {rows("<ROW Name=\"a&#0;b\"/>"), "Nullzeichen"},
        {rows("<ROW Name=\"a&#4294967296;b\"/>"), "ungültiges Zeichen"},
        {rows("<ROW Name=\"&#xD800;\"/>"), "ungültiges Zeichen"},
        {rows("<ROW Name=\"&#x110000;\"/>"), "ungültiges Zeichen"},
        {rows("<ROW SHP=\"x\"/>"), "Untertabelle"},
        {rows("<ROW><HYD/></ROW>"), "<HYD> ist keine Untertabelle"},
        {rows("<ROW><SHP><ROWHYD Typ=\"a\"/></SHP></ROW>"), "<ROWHYD> statt <ROWSHP>"},
        {rows("<ROW><SHP><ROWSHP Typ=\"abcd\"/></SHP></ROW>"), "länger als 3"},
        {rows("<ROW><SHP/><SHP/></ROW>"), "doppelt"},
        {rows("<RECORD/>"), "<RECORD>"},
        {rows("Text"), "unerwarteter Text"},
        {rows("<ROW RowState=\"8\" Name=\"a\"/>"), "RowState"},
        {"\xEF\xBB\xBF<DATAPACKET Version=\"2.0\">\xE4</DATAPACKET>", "UTF-8"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto packet = ParseDataPacket(c.bytes, "Projekt_CDSFehler.xml", error);
        EXPECT_FALSE(packet.has_value()) << c.fault;
        EXPECT_TRUE(error.starts_with("Datei 'Projekt_CDSFehler.xml'")) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

TEST(DataPacketReader, ErrorNamesTheLine) {
    std::string error;
    const std::string bytes = "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                              "<DATAPACKET Version=\"2.0\">\n<METADATA>\n<FIELDS>\n"
                              "<FIELD attrname=\"N\" fieldtype=\"i4\"/>\n</FIELDS>\n</METADATA>\n"
                              "<ROWDATA>\n<ROW N=\"1\"/>\n<ROW N=\"x\"/>\n</ROWDATA>\n"
                              "</DATAPACKET>\n";
    EXPECT_FALSE(ParseDataPacket(bytes, "a.xml", error).has_value());
    EXPECT_TRUE(error.starts_with("Datei 'a.xml', Zeile 10: der Wert 'x' des Feldes 'N'")) << error;
}

// The file is saved with columns s1, S3 and Extra, then opened into predefined fields S1, S2 and
// S3. s1 fills S1 despite the case difference, S2 stays null, and Extra is dropped, so the table
// keeps 3 fields.
TEST_F(TempFolder, LoadingIntoDefinedFieldsMatchesColumnsByName) {
    TDataTable saved("CDSReport");
    saved.Schema().AddString("s1", 32);
    saved.Schema().AddString("S3", 32);
    saved.Schema().AddFloat("Extra");
    saved.CreateDataSet();
    saved.AppendRecord({"Bilanzierungsbeginn", "Animationsobjekt", 1.0});
    std::string error;
    const fs::path file = folder / "A_CDSReport.sim";
    ASSERT_TRUE(saved.SaveToFile(file, error)) << error;

    TDataTable report("CDSReport");
    report.Schema().AddString("S1", 32);
    report.Schema().AddString("S2", 64);
    report.Schema().AddString("S3", 32);
    report.SetFileName(file);
    report.Open();
    ASSERT_EQ(report.RecordCount(), 1);
    EXPECT_EQ(report.FieldCount(), 3);
    EXPECT_EQ(report.FieldByName("S1").AsString(), "Bilanzierungsbeginn");
    EXPECT_TRUE(report.FieldByName("S2").IsNull());
    EXPECT_EQ(report.FieldByName("S3").AsString(), "Animationsobjekt");

    TDataTable narrow("Schmal");
    narrow.Schema().AddString("S1", 5);
    // A stored value longer than a predefined width fails the whole load, and so does a missing
    // file. Both errors name the file.
    EXPECT_FALSE(narrow.LoadFromFile(file, error));
    EXPECT_NE(error.find("A_CDSReport.sim"), std::string::npos) << error;
    EXPECT_FALSE(narrow.LoadFromFile(folder / "fehlt.xml", error));
    EXPECT_NE(error.find("fehlt.xml"), std::string::npos) << error;
}

// Nested fields are matched by name too, level by level, in a table beyond one group of rows:
// the child rows follow their own parent row.
TEST_F(TempFolder, LoadingIntoDefinedFieldsCopiesNestedRowsByName) {
    // 5000 rows give more than one group of 4096, and only every seventh row gets children. The
    // loading schema lists fields in another order, puts HYD before L, and adds Extra and Fehlt,
    // which must stay null.
    TDataTable saved("MOD");
    saved.Schema().AddString("Name", 20);
    saved.Schema().AddInteger("N");
    TableSchema& savedShp = saved.Schema().AddNested("SHP");
    savedShp.AddString("Typ", 3);
    savedShp.AddFloat("L");
    savedShp.AddNested("HYD").AddString("Text", 20);
    saved.CreateDataSet();
    TDataTable shp("SHP"), hyd("HYD");
    shp.SetDataSetField(saved, "SHP");
    hyd.SetDataSetField(shp, "HYD");
    constexpr int kRows = 5000;
    for (int i = 0; i < kRows; ++i) {
        saved.AppendRecord({"E" + std::to_string(i), i});
        if (i % 7 != 0)
            continue;
        shp.AppendRecord({"RÜB", i + 0.5});
        hyd.AppendRecord({"Weg " + std::to_string(i)});
        shp.AppendRecord({"KEM", -0.0});
    }
    std::string error;
    const fs::path file = folder / "MOD.xml";
    ASSERT_TRUE(saved.SaveToFile(file, error)) << error;

    TDataTable loaded("MOD");
    TableSchema& shpFields = loaded.Schema().AddNested("SHP");
    shpFields.AddNested("HYD").AddString("Text", 20);
    shpFields.AddFloat("L");
    shpFields.AddInteger("Extra");
    loaded.Schema().AddInteger("N");
    loaded.Schema().AddString("Fehlt", 5);
    ASSERT_TRUE(loaded.LoadFromFile(file, error)) << error;
    ASSERT_EQ(loaded.RecordCount(), kRows);
    shp.SetDataSetField(loaded, "SHP");
    hyd.SetDataSetField(shp, "HYD");
    // The checked positions include both sides of row 4096 and the last row; SetRecNo counts from
    // 1.
    for (const int i : {0, 4095, 4096, 4900, 4999}) {
        loaded.SetRecNo(i + 1);
        EXPECT_EQ(loaded.FieldByName("N").AsInteger(), i);
        EXPECT_TRUE(loaded.FieldByName("Fehlt").IsNull());
        if (i % 7 != 0) {
            EXPECT_TRUE(shp.IsEmpty()) << i;
            continue;
        }
        ASSERT_EQ(shp.RecordCount(), 2) << i;
        shp.First();
        EXPECT_EQ(shp.FieldByName("L").AsFloat(), i + 0.5);
        EXPECT_TRUE(shp.FieldByName("Extra").IsNull());
        ASSERT_EQ(hyd.RecordCount(), 1) << i;
        EXPECT_EQ(hyd.FieldByName("Text").AsString(), "Weg " + std::to_string(i));
        shp.Next();
        // The sign of -0.0 survives the load, which comparing with == alone could not show. The
        // second SHP row never had HYD rows, so hyd must be empty there.
        EXPECT_TRUE(std::signbit(shp.FieldByName("L").AsFloat())) << i;
        EXPECT_TRUE(hyd.IsEmpty()) << i;
    }
}

} // namespace
} // namespace quelmo
