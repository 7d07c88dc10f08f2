/*
 * Reads and writes a table as an XML data packet: a DATAPACKET root of version 2.0, a
 * METADATA/FIELDS schema in which nested fields carry their own FIELDS, and a ROWDATA block with
 * one element per record. Non-null values are attributes, and nested rows sit in child containers
 * whose elements are named ROW plus the field name. PacketWriter builds the whole text in
 * Windows-1252, and WriteDataPacket moves it into place through a temporary file. Reading decodes
 * the bytes to UTF-8, refuses NUL bytes and bad character references, and parses the text with
 * pugixml. ReadFields and RowReader then walk the tree and throw PacketFault, which
 * ParseDataPacket turns into a message with the file name and line.
 */
#include "store/xml_data_packet.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <pugixml.hpp>

#include "core/date_time.h"
#include "store/data_table.h"
#include "store/text_encoding.h"

namespace quelmo {

namespace {

constexpr std::string_view kFirstLine = "<?xml version=\"1.0\" standalone=\"yes\"?>";
// Limits how deeply nested tables may be stacked, which bounds the recursion in ReadFields and,
// through the schema, in RowReader.
constexpr int kMaxNesting = 32;
// Written dates must lie in [kFirstDay, kDayAfterLast), so the year always has four digits.
const double kFirstDay = double(EncodeDate(1, 1, 1));
const double kDayAfterLast = double(EncodeDate(9999, 12, 31)) + 1.0;

bool EqualsFolded(std::string_view a, std::string_view b) {
    // The exact comparison short-circuits the folding of both names.
    return a == b || FoldFieldName(a) == FoldFieldName(b);
}

// ---------------------------------------------------------------- writing

bool IsNameStart(char32_t c) {
    // Accepts ASCII letters, underscore and any code point from 0xC0 up except 0xD7 and 0xF7.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// An empty name fails because first stays true. Each character must also fit Windows-1252, since
// the packet is written in that code page, so a name with a Greek letter is refused.
bool IsXmlName(std::string_view name) {
    size_t pos = 0;
    char32_t c = 0;
    bool first = true;
    while (pos < name.size()) {
        if (!NextUtf8(name, pos, c))
            return false;
        const bool ok = IsNameStart(c) ||
                        (!first && ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 0xB7));
        if (!ok || !EncodeWindows1252(c))
            return false;
        first = false;
    }
    return !first;
}

// Appends UTF-8 text as a Windows-1252 attribute value with the packet's escapes.
void AppendAttributeText(std::string& out, std::string_view text) {
    size_t pos = 0;
    char32_t c = 0;
    char ref[16];
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        // ASCII bytes are taken directly; only bytes from 0x80 up go through the decoder.
        if (b >= 0x80) {
            if (!NextUtf8(text, pos, c)) {
                // Stored texts are checked on assignment; keep the byte visible if one slips by.
                c = 0xFFFD;
                ++pos;
            }
        } else {
            c = b;
            ++pos;
        }
        switch (c) {
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '&':
            out += "&amp;";
            continue;
        case '\'':
            out += "&apos;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        // A backslash is written as a character reference as well.
        case '\\':
            out += "&#092;";
            continue;
        default:
            break;
        }
        // Controls become three-digit decimal references, for example tab becomes "&#009;", so no
        // raw control byte reaches the file.
        if (c < 0x20) {
            std::snprintf(ref, sizeof ref, "&#%03u;", unsigned(c));
            out += ref;
        } else if (const auto byte = EncodeWindows1252(c)) {
            out += char(*byte);
        } else {
            std::snprintf(ref, sizeof ref, "&#%u;", unsigned(c));
            out += ref;
        }
    }
}

std::string_view FieldTypeAttributes(const FieldDef& field) {
    switch (field.kind) {
    case FieldKind::String:
        return "fieldtype=\"string\"";
    case FieldKind::Integer:
        return "fieldtype=\"i4\"";
    case FieldKind::Float:
        return "fieldtype=\"r8\"";
    case FieldKind::Boolean:
        return "fieldtype=\"boolean\"";
    case FieldKind::Memo:
        return "fieldtype=\"bin.hex\" SUBTYPE=\"Text\"";
    case FieldKind::Date:
        return "fieldtype=\"date\"";
    case FieldKind::DateTime:
        return "fieldtype=\"dateTime\"";
    case FieldKind::Nested:
        return "fieldtype=\"nested\"";
    }
    return {};
}

// Accumulates the packet in out_ and records the first failure in error_; tableName_ serves only
// as the root of the table paths in error messages.
class PacketWriter {
public:
    explicit PacketWriter(std::string tableName) : tableName_(std::move(tableName)) {}

    // out is swapped in only on success, so the caller's string is unchanged after a failure. With
    // no rows, ROWDATA is empty.
    bool Write(const TableSchema& schema, const RecordList* rows, std::string& out) {
        out_.clear();
        out_ += kFirstLine;
        out_ += "\n<DATAPACKET Version=\"2.0\">\n  <METADATA>\n";
        if (!WriteFields(schema, 2, tableName_))
            return false;
        out_ += "    <PARAMS/>\n  </METADATA>\n  <ROWDATA>\n";
        if (rows && !WriteRows(schema, *rows, "ROW", 2, tableName_))
            return false;
        out_ += "  </ROWDATA>\n</DATAPACKET>\n";
        out.swap(out_);
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    void Indent(int depth) { out_.append(size_t(depth) * 2, ' '); }

    bool Fail(const std::string& table, const FieldDef& field, const std::string& what) {
        error_ = "Tabelle '" + table + "', Feld '" + field.name + "': " + what;
        return false;
    }

    // A nested FIELD holds its own FIELDS at depth + 2, followed by PARAMS. Its errors name the
    // table as "parent.child".
    bool WriteFields(const TableSchema& schema, int depth, const std::string& table) {
        Indent(depth);
        out_ += "<FIELDS>\n";
        for (int i = 0; i < schema.FieldCount(); ++i) {
            const FieldDef& field = schema.Field(i);
            // Names are checked here because rows later use them as attribute and element names.
            if (!IsXmlName(field.name))
                return Fail(table, field, "der Feldname lässt sich nicht als XML-Name speichern.");
            Indent(depth + 1);
            out_ += "<FIELD attrname=\"";
            AppendAttributeText(out_, field.name);
            out_ += "\" ";
            out_ += FieldTypeAttributes(field);
            // WIDTH is written only for strings, where the reader requires a positive WIDTH.
            if (field.kind == FieldKind::String) {
                out_ += " WIDTH=\"";
                out_ += std::to_string(field.size);
                out_ += '"';
            }
            if (field.kind != FieldKind::Nested) {
                out_ += "/>\n";
                continue;
            }
            out_ += ">\n";
            if (!WriteFields(*field.nested, depth + 2, table + "." + field.name))
                return false;
            Indent(depth + 2);
            out_ += "<PARAMS/>\n";
            Indent(depth + 1);
            out_ += "</FIELD>\n";
        }
        Indent(depth);
        out_ += "</FIELDS>\n";
        return true;
    }

    // v is a non-null value of the field's kind, because WriteRows skips nulls and the access is
    // unchecked.
    bool AppendValue(const std::string& table, const FieldDef& field, const TableValue& v) {
        char buffer[40];
        switch (field.kind) {
        case FieldKind::String:
        case FieldKind::Memo:
            AppendAttributeText(out_, v.String());
            return true;
        case FieldKind::Integer:
            out_ += std::to_string(v.Integer());
            return true;
        case FieldKind::Float:
            // Non-finite numbers are refused because ParseFloatStrict would not read them back.
            if (!std::isfinite(v.Float()))
                return Fail(table, field,
                            "der Wert ist keine endliche Zahl und wird nicht "
                            "gespeichert.");
            out_ += FormatFloatShortest(v.Float());
            return true;
        case FieldKind::Boolean:
            out_ += v.Boolean() ? "TRUE" : "FALSE";
            return true;
        case FieldKind::Date:
        case FieldKind::DateTime: {
            const double t = v.Float();
            // The negated test also refuses NaN, since any comparison with NaN is false.
            if (!(t >= kFirstDay && t < kDayAfterLast))
                return Fail(table, field, "das Datum liegt außerhalb der Jahre 1 bis 9999.");
            DateTimeParts p = DecodeDateTime(t);
            // A Date field writes the day of floor(t), dropping any time of day.
            if (field.kind == FieldKind::Date) {
                p = DecodeDateTime(std::floor(t));
                std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", p.year, p.month, p.day);
            } else {
                // Seconds and milliseconds share five digits, so 7 s 250 ms is written as "07250",
                // the form ParsePacketDateTime expects.
                std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d:%02d:%05d", p.year, p.month,
                              p.day, p.hour, p.minute, p.second * 1000 + p.millisecond);
            }
            out_ += buffer;
            return true;
        }
        // Nested fields have no attribute value; WriteRows never passes one here.
        case FieldKind::Nested:
            break;
        }
        return true;
    }

    // Each row takes two passes: the attributes first, because they must sit in the start tag,
    // then the non-empty child lists as elements.
    bool WriteRows(const TableSchema& schema, const RecordList& rows, const std::string& rowName,
                   int depth, const std::string& table) {
        for (const RowId row : rows.Order()) {
            Indent(depth);
            out_ += '<';
            AppendAttributeText(out_, rowName);
            bool hasChildren = false;
            for (int i = 0; i < schema.FieldCount(); ++i) {
                const FieldDef& field = schema.Field(i);
                if (field.kind == FieldKind::Nested) {
                    const RecordList* child = rows.Children(row, schema.NestedSlot(i));
                    hasChildren = hasChildren || (child && !child->empty());
                    continue;
                }
                const TableValue v = rows.Value(row, i);
                // Null values are left out; the reader leaves a missing attribute null.
                if (v.IsNull())
                    continue;
                out_ += ' ';
                AppendAttributeText(out_, field.name);
                out_ += "=\"";
                if (!AppendValue(table, field, v))
                    return false;
                out_ += '"';
            }
            // A row without any non-empty child list closes itself.
            if (!hasChildren) {
                out_ += "/>\n";
                continue;
            }
            out_ += ">\n";
            for (int i = 0; i < schema.FieldCount(); ++i) {
                const FieldDef& field = schema.Field(i);
                if (field.kind != FieldKind::Nested)
                    continue;
                const RecordList* child = rows.Children(row, schema.NestedSlot(i));
                if (!child || child->empty())
                    continue;
                Indent(depth + 1);
                out_ += '<';
                AppendAttributeText(out_, field.name);
                out_ += ">\n";
                // Child rows are named "ROW" plus the field name, the name RowReader expects for
                // that container.
                if (!WriteRows(*field.nested, *child, "ROW" + field.name, depth + 2,
                               table + "." + field.name))
                    return false;
                Indent(depth + 1);
                out_ += "</";
                AppendAttributeText(out_, field.name);
                out_ += ">\n";
            }
            Indent(depth);
            out_ += "</";
            AppendAttributeText(out_, rowName);
            out_ += ">\n";
        }
        return true;
    }

    std::string tableName_;
    std::string out_;
    std::string error_;
};

// ---------------------------------------------------------------- reading

// Thrown inside the reader only; ParseDataPacket turns it into the error text.
struct PacketFault {
    std::string what;
    // Filled from offset_debug; Located converts it to a line number.
    ptrdiff_t offset; // into the decoded text, -1 when unknown
};

[[noreturn]] void Fault(const pugi::xml_node& node, std::string what) {
    // A null node, such as a missing root, gives -1 and thus a message without a line.
    throw PacketFault{std::move(what), node ? node.offset_debug() : -1};
}

bool IsBlankText(const pugi::xml_node& node) {
    const char* text = node.value();
    return std::all_of(text, text + std::strlen(text),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The element children of node; text other than blanks is a fault.
std::vector<pugi::xml_node> Elements(const pugi::xml_node& node) {
    std::vector<pugi::xml_node> elements;
    // With the parse options in use, comments, processing instructions and the declaration are not
    // kept as nodes, so only element and text children arrive here.
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element)
            elements.push_back(child);
        else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                 !IsBlankText(child))
            Fault(node, "unerwarteter Text in <" + std::string(node.name()) + ">");
    }
    return elements;
}

// Returns the one child element with this name. A second one faults at the duplicate, a missing
// required one faults at the parent, and a missing optional one gives an empty node. Stray text
// faults through Elements.
pugi::xml_node OnlyChild(const pugi::xml_node& node, std::string_view name, bool required) {
    pugi::xml_node found;
    for (const pugi::xml_node& child : Elements(node)) {
        if (std::string_view(child.name()) != name)
            continue;
        if (found)
            Fault(child, "<" + std::string(name) + "> kommt mehrfach vor");
        found = child;
    }
    if (!found && required)
        Fault(node, "<" + std::string(name) + "> fehlt in <" + std::string(node.name()) + ">");
    return found;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Only 'A'..'Z' are folded, by adding 32; all other bytes, including UTF-8 bytes, must match
    // exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

void ReadFields(const pugi::xml_node& fields, TableSchema& schema, int depth) {
    // Deeper nesting faults before any recursion, which keeps the stack bounded on hostile input.
    if (depth > kMaxNesting)
        Fault(fields, "Untertabellen sind zu tief verschachtelt");
    for (const pugi::xml_node& node : Elements(fields)) {
        if (std::string_view(node.name()) != "FIELD")
            Fault(node, "unerwartetes Element <" + std::string(node.name()) + "> in <FIELDS>");
        const std::string name = node.attribute("attrname").value();
        // Utf8Length returns -1 for invalid UTF-8.
        if (name.empty() || Utf8Length(name) < 0)
            Fault(node, "ein Feld hat keinen gültigen Namen (attrname)");
        const std::string_view type = node.attribute("fieldtype").value();
        FieldDef def;
        def.name = name;
        // Type names ignore ASCII case, so "DATETIME" is accepted.
        if (EqualsIgnoringAsciiCase(type, "string")) {
            def.kind = FieldKind::String;
            // WIDTH must be a strict positive integer; ParseValue later enforces it as a
            // code-point count.
            const auto width = ParseIntegerStrict(node.attribute("WIDTH").value());
            if (!width || *width <= 0)
                Fault(node, "das Textfeld '" + name + "' hat keine gültige Breite (WIDTH)");
            def.size = *width;
        } else if (EqualsIgnoringAsciiCase(type, "i4")) {
            def.kind = FieldKind::Integer;
        } else if (EqualsIgnoringAsciiCase(type, "r8")) {
            def.kind = FieldKind::Float;
        } else if (EqualsIgnoringAsciiCase(type, "boolean")) {
            def.kind = FieldKind::Boolean;
        } else if (EqualsIgnoringAsciiCase(type, "date")) {
            def.kind = FieldKind::Date;
        } else if (EqualsIgnoringAsciiCase(type, "dateTime")) {
            def.kind = FieldKind::DateTime;
        } else if (EqualsIgnoringAsciiCase(type, "bin.hex") &&
                   EqualsIgnoringAsciiCase(node.attribute("SUBTYPE").value(), "Text")) {
            def.kind = FieldKind::Memo;
        } else if (EqualsIgnoringAsciiCase(type, "nested")) {
            def.kind = FieldKind::Nested;
            def.nested = std::make_shared<TableSchema>();
            // The nested schema is read from the required FIELDS child at depth + 1; other child
            // elements of a nested FIELD are not examined.
            ReadFields(OnlyChild(node, "FIELDS", true), *def.nested, depth + 1);
        } else {
            Fault(node,
                  "unbekannter Feldtyp '" + std::string(type) + "' für das Feld '" + name + "'");
        }
        // Scalar fields may not contain elements.
        if (def.kind != FieldKind::Nested && !Elements(node).empty())
            Fault(node, "das Feld '" + name + "' enthält Elemente");
        try {
            schema.AddField(std::move(def));
        } catch (const std::runtime_error&) {
            Fault(node, "das Feld '" + name + "' ist doppelt definiert");
        }
    }
}

bool AllDigits(std::string_view text) {
    // Returns true for an empty text; every caller checks the length first.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The caller guarantees that the range holds only digits.
int Digits(std::string_view text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

std::optional<double> ParsePacketDate(std::string_view text) {
    // Exactly eight digits in the form yyyymmdd; IsValidDate then refuses impossible days.
    if (text.size() != 8 || !AllDigits(text))
        return std::nullopt;
    const int year = Digits(text, 0, 4), month = Digits(text, 4, 2), day = Digits(text, 6, 2);
    if (!IsValidDate(year, month, day))
        return std::nullopt;
    return double(EncodeDate(year, month, day));
}

std::optional<double> ParsePacketDateTime(std::string_view text) {
    // Eight characters mean a date alone, at midnight.
    if (text.size() == 8)
        return ParsePacketDate(text);
    // yyyymmddThh:nn:sssss, the last five digits seconds * 1000 + milliseconds
    if (text.size() != 20 || text[8] != 'T' || text[11] != ':' || text[14] != ':' ||
        !AllDigits(text.substr(0, 8)) || !AllDigits(text.substr(9, 2)) ||
        !AllDigits(text.substr(12, 2)) || !AllDigits(text.substr(15, 5)))
        return std::nullopt;
    const auto date = ParsePacketDate(text.substr(0, 8));
    const int hour = Digits(text, 9, 2), minute = Digits(text, 12, 2), ms = Digits(text, 15, 5);
    // Milliseconds stay below 60000, so there is no leap second; "T13:05:07250" gives
    // 13:05:07.250.
    if (!date || hour > 23 || minute > 59 || ms >= 60000)
        return std::nullopt;
    // The date is decoded back to its parts because ComposeDateTime takes parts.
    const auto parts = DecodeDateTime(*date);
    return ComposeDateTime(parts.year, parts.month, parts.day, hour, minute, ms / 1000, ms % 1000);
}

[[noreturn]] void RefuseValue(const pugi::xml_node& row, const FieldDef& field,
                              std::string_view text, std::string_view what) {
    // Being noreturn, RefuseValue lets each case of ParseValue end without a break.
    Fault(row, "der Wert '" + std::string(text) + "' des Feldes '" + field.name + "' ist " +
                   std::string(what));
}

TableValue ParseValue(const pugi::xml_node& row, const FieldDef& field, std::string_view text) {
    switch (field.kind) {
    case FieldKind::String:
    case FieldKind::Memo: {
        // The width counts code points, so "äb" has length 2 though it is three bytes.
        const long length = Utf8Length(text);
        if (length < 0)
            RefuseValue(row, field, text, "kein gültiger Text");
        if (field.kind == FieldKind::String && length > field.size)
            RefuseValue(row, field, text, "länger als " + std::to_string(field.size) + " Zeichen");
        return TableValue(text);
    }
    case FieldKind::Integer:
        if (const auto n = ParseIntegerStrict(text))
            return *n;
        RefuseValue(row, field, text, "keine 32-Bit-Ganzzahl");
    case FieldKind::Float:
        if (const auto x = ParseFloatStrict(text))
            return *x;
        RefuseValue(row, field, text, "keine Zahl");
    case FieldKind::Boolean:
        // ASCII case is ignored; the writer emits "TRUE" and "FALSE".
        if (EqualsIgnoringAsciiCase(text, "TRUE"))
            return true;
        if (EqualsIgnoringAsciiCase(text, "FALSE"))
            return false;
        RefuseValue(row, field, text, "weder TRUE noch FALSE");
    case FieldKind::Date:
        if (const auto d = ParsePacketDate(text))
            return *d;
        RefuseValue(row, field, text, "kein Datum der Form JJJJMMTT");
    case FieldKind::DateTime:
        if (const auto t = ParsePacketDateTime(text))
            return *t;
        RefuseValue(row, field, text, "kein Zeitpunkt der Form JJJJMMTTThh:mm:sssss");
    case FieldKind::Nested:
        break;
    }
    // Reached only for a nested field given as an attribute, which is always refused.
    RefuseValue(row, field, text, "als Attribut einer Untertabelle unzulässig");
}

// Holds no state: Read treats each element child of a container as one row, and ReadRow appends
// that row and calls Read again for each nested child.
class RowReader {
public:
    void Read(const pugi::xml_node& container, const TableSchema& schema, std::string_view rowName,
              RecordList& out) {
        for (const pugi::xml_node& node : Elements(container)) {
            // Row element names are matched through EqualsFolded, so an exact match always
            // succeeds.
            if (!EqualsFolded(node.name(), rowName))
                Fault(node, "unerwartetes Element <" + std::string(node.name()) + "> statt <" +
                                std::string(rowName) + ">");
            ReadRow(node, schema, out);
        }
    }

private:
    void ReadRow(const pugi::xml_node& node, const TableSchema& schema, RecordList& out) {
        // Values start as null, so absent attributes stay null, which mirrors the writer leaving
        // nulls out.
        std::vector<TableValue> values(size_t(schema.FieldCount()));
        // seen covers attributes and child elements together, so a field that appears both ways
        // faults.
        std::vector<bool> seen(size_t(schema.FieldCount()), false);
        // With fields a, b, c and attributes a, c: a is found at index 0, hint becomes 1, and c is
        // found by scanning from index 1. Names out of order, or not exactly equal, fall back to
        // IndexOf.
        int hint = 0;
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            const std::string_view name = attribute.name();
            int index = -1;
            // Rows list their attributes in field order, so look ahead before hashing.
            for (int i = hint; i < schema.FieldCount(); ++i)
                if (schema.Field(i).name == name) {
                    index = i;
                    break;
                }
            if (index < 0)
                index = schema.IndexOf(name);
            if (index < 0) {
                // Only the value "4" is skipped; any other RowState faults as an unknown
                // attribute.
                if (EqualsIgnoringAsciiCase(name, "RowState") &&
                    std::string_view(attribute.value()) == "4")
                    continue; // an appended row whose change log was not merged
                Fault(node, "das Attribut '" + std::string(name) + "' gehört zu keinem Feld");
            }
            if (seen[size_t(index)])
                Fault(node, "das Feld '" + schema.Field(index).name + "' kommt doppelt vor");
            seen[size_t(index)] = true;
            hint = index + 1;
            // An attribute naming a nested field reaches ParseValue, which refuses it.
            values[size_t(index)] = ParseValue(node, schema.Field(index), attribute.value());
        }
        // The row is appended before its children because ChildRows needs its RowId.
        const RowId row = out.Append(values);
        for (const pugi::xml_node& child : Elements(node)) {
            const int index = schema.IndexOf(child.name());
            if (index < 0 || schema.Field(index).kind != FieldKind::Nested)
                Fault(child, "<" + std::string(child.name()) + "> ist keine Untertabelle");
            if (seen[size_t(index)])
                Fault(child,
                      "die Untertabelle '" + schema.Field(index).name + "' kommt doppelt vor");
            seen[size_t(index)] = true;
            const FieldDef& field = schema.Field(index);
            // The recursion follows the schema, whose depth ReadFields has already limited.
            Read(child, *field.nested, "ROW" + field.name,
                 out.ChildRows(row, schema.NestedSlot(index), *field.nested));
        }
    }
};

// The parser would cut a text at a reference to U+0000 (also one that wraps around to 0) and
// write surrogates or numbers beyond U+10FFFF as malformed UTF-8, so such references are refused.
std::optional<size_t> FindBadReference(std::string_view text) {
    // Every "&#" in the text is checked, with the scan resuming after it.
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        size_t i = at + 2;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        const unsigned base = hex ? 16 : 10;
        uint64_t value = 0;
        bool digits = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            unsigned digit = 0;
            if (c >= '0' && c <= '9')
                digit = unsigned(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                digit = unsigned(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                digit = unsigned(c - 'A' + 10);
            else
                break;
            digits = true;
            // Clamping to 0x110000 keeps long digit runs from overflowing:
            // "&#99999999999999999999999;" stops at 0x110000 and is refused.
            value = std::min<uint64_t>(value * base + digit, 0x110000);
        }
        // Only complete references ending in ';' are judged here; the result is the offset of '&'.
        if (digits && i < text.size() && text[i] == ';' &&
            (value == 0 || value >= 0x110000 || (value >= 0xD800 && value <= 0xDFFF)))
            return at;
    }
    return std::nullopt;
}

std::string Located(const std::string& source, std::string_view text, ptrdiff_t offset,
                    const std::string& what) {
    std::string message = "Datei '" + source + "'";
    if (offset >= 0 && size_t(offset) <= text.size())
        message +=
            ", Zeile " + std::to_string(1 + std::count(text.begin(), text.begin() + offset, '\n'));
    return message + ": " + what + ".";
}

} // namespace

std::optional<DataPacket> ParseDataPacket(std::string_view bytes, const std::string& sourceName,
                                          std::string& error) {
    std::string text;
    // With a byte-order mark the content must be valid UTF-8. Without one, the bytes are read as
    // Windows-1252, which decodes every byte.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        text = std::string(bytes.substr(3));
        if (Utf8Length(text) < 0) {
            // Passing an empty text with offset -1 gives a message without a line.
            error = Located(sourceName, {}, -1, "der Inhalt ist kein gültiges UTF-8");
            return std::nullopt;
        }
    } else {
        text = DecodeWindows1252(bytes);
    }
    // Checked before parsing; Windows-1252 decoding keeps a 0 byte as 0.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        error = Located(sourceName, text, ptrdiff_t(nul), "die Datei enthält ein Nullbyte");
        return std::nullopt;
    }
    if (const auto at = FindBadReference(text)) {
        error = Located(sourceName, text, ptrdiff_t(*at),
                        "Verweis auf ein ungültiges Zeichen (Nullzeichen, Ersatzzeichen oder "
                        "jenseits von U+10FFFF)");
        return std::nullopt;
    }

    pugi::xml_document document;
    // Escapes decode entity and character references, and eol turns CR LF and lone CR into LF.
    // encoding_utf8 matches the decoded text.
    const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        error = Located(sourceName, text, parsed.offset,
                        std::string("kein wohlgeformtes XML (") + parsed.description() + ")");
        return std::nullopt;
    }
    try {
        const std::vector<pugi::xml_node> top = Elements(document);
        if (top.size() != 1 || std::string_view(top[0].name()) != "DATAPACKET")
            Fault(top.empty() ? pugi::xml_node() : top[0],
                  "das Wurzelelement muss <DATAPACKET> sein");
        const pugi::xml_node root = top[0];
        if (std::string_view(root.attribute("Version").value()) != "2.0")
            Fault(root, "<DATAPACKET> hat nicht die Version 2.0");
        // Only METADATA and ROWDATA may appear under the root; the OnlyChild calls below require
        // each of them exactly once.
        for (const pugi::xml_node& child : Elements(root))
            if (std::string_view(child.name()) != "METADATA" &&
                std::string_view(child.name()) != "ROWDATA")
                Fault(child, "unerwartetes Element <" + std::string(child.name()) + ">");
        const pugi::xml_node metadata = OnlyChild(root, "METADATA", true);
        DataPacket packet;
        packet.schema = std::make_shared<TableSchema>();
        ReadFields(OnlyChild(metadata, "FIELDS", true), *packet.schema, 0);
        // PARAMS is optional; the call serves only its duplicate and stray-text checks.
        OnlyChild(metadata, "PARAMS", false);
        // The record list is created only after the schema is complete.
        packet.rows = std::make_unique<RecordList>(*packet.schema);
        RowReader().Read(OnlyChild(root, "ROWDATA", true), *packet.schema, "ROW", *packet.rows);
        return packet;
    } catch (const PacketFault& fault) {
        error = Located(sourceName, text, fault.offset, fault.what);
    }
    return std::nullopt;
}

std::optional<DataPacket> LoadDataPacket(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in)
        bytes << in.rdbuf();
    // This fails when the file cannot be opened; the path then becomes the source name for the
    // parser's messages.
    if (!in) {
        error = "Die Datei '" + path.string() + "' kann nicht gelesen werden.";
        return std::nullopt;
    }
    return ParseDataPacket(bytes.str(), path.string(), error);
}

std::unique_ptr<TDataTable> ReadDataPacket(const std::filesystem::path& path, std::string& error) {
    std::optional<DataPacket> packet = LoadDataPacket(path, error);
    if (!packet)
        return nullptr;
    // The table is named after the file stem, so "orders.xml" gives "orders".
    auto table = std::make_unique<TDataTable>(path.stem().string());
    table->Adopt(std::move(packet->schema), std::move(packet->rows));
    return table;
}

std::optional<std::string> FormatDataPacket(const TDataTable& table, std::string& error) {
    // The name serves only in error messages, with a placeholder when it is empty.
    PacketWriter writer(table.Name().empty() ? "(ohne Namen)" : table.Name());
    std::string bytes;
    if (!writer.Write(table.Schema(), table.Records(), bytes)) {
        error = writer.Error();
        return std::nullopt;
    }
    return bytes;
}

bool WriteDataPacket(const TDataTable& table, const std::filesystem::path& path,
                     std::string& error) {
    const auto bytes = FormatDataPacket(table, error);
    if (!bytes) {
        // A formatting error is prefixed with the path, and nothing is created on disk.
        error = "Die Datei '" + path.string() + "' wurde nicht geschrieben: " + error;
        return false;
    }
    const auto fail = [&](const std::string& why) {
        error = "Die Datei '" + path.string() + "' kann nicht geschrieben werden: " + why + ".";
        return false;
    };
    std::filesystem::path temp;
    std::FILE* file = nullptr;
    // Mode "wbx" fails with EEXIST when the name is taken, so up to 100 names from ".~tmp0" to
    // ".~tmp99" are tried; any other error stops at once.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = path;
        temp += ".~tmp" + std::to_string(attempt);
        file = std::fopen(temp.string().c_str(), "wbx");
        if (!file && errno != EEXIST)
            return fail(std::strerror(errno));
    }
    if (!file)
        return fail("keine temporäre Datei frei");
    const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    // A short write or failed close removes the temporary file and leaves the target untouched.
    if (!written || !closed) {
        std::filesystem::remove(temp, ec);
        return fail("Schreibfehler");
    }
    // The complete file replaces the target; if the rename fails, the temporary file is removed.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return fail(ec.message());
    }
    return true;
}

} // namespace quelmo
