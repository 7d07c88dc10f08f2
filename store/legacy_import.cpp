/*
 * Rebuilds a project of one of two legacy generations from its table files and, for the second
 * generation, from its drawing files as well. OpenLegacyProject checks that the needed files
 * exist. RebuildFromTables then clears the model and runs Rebuild, which first imports every table
 * file (through ImportLegacyTables and ImportTableFile, followed by the repair of doubled
 * component keys) and then creates the shapes, their links and, for the first generation, a
 * layout. Many steps share the CDSHyd cursor: LocateComponent moves it to a component's record,
 * and MakeComponent, TextOf and KeyOf read whichever record is current, so each locate must come
 * just before the reads it serves. Each problem becomes a line in the tables' message list, and
 * that list is finally copied into the model's load messages.
 */
#include "store/legacy_import.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "core/element.h"
#include "core/element_factory.h"
#include "core/text_utils.h"
#include "schematic/shape.h"
#include "store/data_table.h"
#include "store/element_records.h"
#include "store/packet_rows.h"
#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"
#include "store/shape_rows.h"
#include "store/xml_data_packet.h"

namespace quelmo {

namespace {

namespace fs = std::filesystem;

// Tables of several rows per component; every other keyed table holds one row per component.
constexpr std::string_view kItemTables[] = {"CDSKOS", "CDSAEK", "CDSHRU", "CDSPAR", "CDSETA"};

// Tables read besides the registry: the detail tables of every kind the factory makes. All are
// optional.
constexpr std::pair<std::string_view, std::string_view> kFurtherTables[] = {
    {"KOS", "CDSKOS"}, {"AEK", "CDSAEK"}, {"HRU", "CDSHRU"}, {"VFL", "CDSVFL"},
    {"VBE", "CDSVBE"}, {"VMU", "CDSVMU"}, {"VRI", "CDSVRI"}, {"VSC", "CDSVSC"}};

// Positions of the ".MOD" row and of the "_SHP.xml" rows.
constexpr std::string_view kModelFields[] = {
    "",           "OrgX",        "OrgY",        "Zoom",
    "GridMinor",  "GridMajor",   "GridColor",   "ShowParent",
    "ShowKUE",    "ShowGEW",     "FontCharSet", "FontColor",
    "FontSize",   "FontName",    "FontStyle",   "SelPenColor",
    "SelPenMode", "SelPenWidth", "AutoOeffnen", "AmRaster",
    "ShowBUE",    "ShowREG",     "ShowGrid"};
// Drawing rows are read by position, not by the file's own field names: PositionalSchema gives the
// i-th field of the "_SHP.xml" file the i-th name here, and BuildSecond and the shape readers then
// ask for these names ("Name", "X1", "Selected", ...).
constexpr std::string_view kShapeFields[] = {
    "Name",        "Typ",         "Parent",      "KUE",         "GEW",       "X1",
    "Y1",          "X2",          "Y2",          "FontCharSet", "FontColor", "FontSize",
    "FontName",    "FontStyle",   "PenColor",    "PenMode",     "PenWidth",  "BrushColor",
    "BrushStyle",  "HGespiegelt", "VGespiegelt", "Solid",       "Selected",  "Visible",
    "Ausrichtung", "Val",         "TextPos",     "Alignment",   "Format"};
// The kind each positional field is read as, in the same order.
enum class Cell { Text, Number, Integer, Flag, Unread };
// Position 0 of the ".MOD" row has an empty name and is marked Unread, so it is neither renamed to
// a readable name nor checked by ClearUnreadableCells.
constexpr Cell kModelCells[] = {
    Cell::Unread,  Cell::Number, Cell::Number, Cell::Number,  Cell::Number,  Cell::Number,
    Cell::Integer, Cell::Flag,   Cell::Flag,   Cell::Flag,    Cell::Integer, Cell::Integer,
    Cell::Integer, Cell::Text,   Cell::Text,   Cell::Integer, Cell::Integer, Cell::Integer,
    Cell::Flag,    Cell::Flag,   Cell::Flag,   Cell::Flag,    Cell::Flag};
// ClearUnreadableCells pairs this array with the field names by index, so a new name in
// kShapeFields needs its cell kind at the same position here.
constexpr Cell kShapeCells[] = {
    Cell::Text,    Cell::Text,   Cell::Text,    Cell::Text,    Cell::Text,    Cell::Number,
    Cell::Number,  Cell::Number, Cell::Number,  Cell::Integer, Cell::Integer, Cell::Integer,
    Cell::Text,    Cell::Text,   Cell::Integer, Cell::Integer, Cell::Integer, Cell::Integer,
    Cell::Integer, Cell::Flag,   Cell::Flag,    Cell::Flag,    Cell::Flag,    Cell::Flag,
    Cell::Integer, Cell::Text,   Cell::Integer, Cell::Text,    Cell::Text};
// Keeps the name and kind arrays the same length; a mismatch would shift every later field to the
// wrong reader kind.
static_assert(std::size(kModelFields) == std::size(kModelCells));
static_assert(std::size(kShapeFields) == std::size(kShapeCells));

// ImportLegacyTables puts this line first in the messages when reading the tables left more lines
// than the key repair added.
constexpr char kFirstGenerationHeading[] =
    "Quelmo hat beim Laden des mit der Version 1 erstellten Projekts folgende Fehler behoben:";
// Used for a first-generation detail row whose name has no CDSHyd record, starts with "~", or
// belongs to a kind that does not use the table.
constexpr char kNoMaster[] = ":: wird gelöscht (kein Master-Datensatz)";
// Pushed by MakeRoot when a root has to be made, and by Run when the import ends with no shapes at
// all.
constexpr char kNoRoot[] = "\tDas System hat kein geschlossenes Siedlungsgebiet";
constexpr char kEmptyProject[] = "\tQuelmo hat ein neues leeres Projekt angelegt";

// The error_code overload turns a file-system error into "does not exist" instead of an exception.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string Str(std::string_view s) {
    return std::string(s);
}

std::string Quoted(std::string_view name) {
    return "\"" + Str(name) + "\"";
}

// The first argument names the component or file the message is about; the reason follows it.
void Note(TDataModule1& tables, std::string_view component, std::string_view reason) {
    tables.AddMessage(component, reason);
}

// Matching is by table name against kItemTables, so a renamed table would be treated as one row
// per component.
bool IsItemTable(const TDataTable& table) {
    return std::find(std::begin(kItemTables), std::end(kItemTables), table.Name()) !=
           std::end(kItemTables);
}

// A code counts as a component kind when the factory makes an element for it.
bool IsComponentCode(std::string_view code) {
    return CreateElement(code) != nullptr;
}

// Whether rows of the table belong to a component of the kind code.
bool KindUsesTable(TDataModule1& tables, std::string_view code, const TDataTable& table) {
    if (tables.ComponentTable(code) == &table)
        return true;
    const std::string_view name = table.Name();
    if (name == "CDSKOS")
        return code == "NET";
    if (name == "CDSAEK")
        return code == "AEK" || IsCatchmentCode(code);
    if (name == "CDSHRU")
        return code == "AEO";
    if (name == "CDSPAR" || name == "CDSETA")
        return code == "EST" || code == "OMA";
    return false;
}

// (code, table) of every table an import of the generation reads, in reading order.
std::vector<std::pair<std::string, TDataTable*>> ImportList(TDataModule1& tables,
                                                            LegacyGeneration generation) {
    // Registry tables come first, in registry order, followed by the detail tables of
    // kFurtherTables.
    std::vector<std::pair<std::string, TDataTable*>> list;
    for (const auto& [code, table] : tables.Registry()) {
        // The first generation skips these four codes; CheckProjectFiles also leaves them out of
        // its checks for that generation.
        if (generation == LegacyGeneration::First &&
            (code == "CON" || code == "REG" || code == "PAR" || code == "ETA"))
            continue;
        list.emplace_back(code, table);
    }
    for (const auto& [code, name] : kFurtherTables)
        list.emplace_back(Str(code), tables.FindTable(name));
    return list;
}

// For base "p" and code "NET": "p.NET" for the first generation and "p_NET.xml" for the second.
fs::path TableFileName(std::string_view base, std::string_view code, LegacyGeneration g) {
    return g == LegacyGeneration::First ? fs::path(Str(base) + "." + Str(code))
                                        : fs::path(Str(base) + "_" + Str(code) + ".xml");
}

// The XML packet form starts with "<" after an optional byte-order mark and blanks; the older
// binary form of the first generation does not.
bool LooksLikePacket(const fs::path& path) {
    // At most 256 bytes are looked at; gcount limits the view to what was actually read, so a
    // short or empty file is handled, and an empty one gives false.
    std::ifstream in(path, std::ios::binary);
    char buffer[256];
    in.read(buffer, sizeof buffer);
    std::string_view head(buffer, size_t(in.gcount()));
    // Skips a UTF-8 byte-order mark before looking for the first non-blank character.
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    const size_t at = head.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && head[at] == '<';
}

// A value that cannot be shown as text gives an empty name rather than stopping the import.
std::string CellText(const FieldDef& field, const TableValue& value) {
    try {
        return ValueText(field, value);
    } catch (const std::exception&) {
        return {};
    }
}

// A cell that the reader of its kind cannot take becomes null, with a message, so the reading
// of a row never stops at one bad value.
void ClearUnreadableCells(TDataModule1& tables, const TableSchema& schema, RecordList& rows,
                          RowId row, std::span<const Cell> cells, std::string_view owner) {
    // Each cell is checked by reading it with the reader of its kind into a throwaway variable;
    // only the exception matters. The loop stops at the shorter of the cell list and the schema,
    // so a file with fewer fields than positions checks only what it has.
    const RowReader reader(schema, rows, row, "");
    for (size_t i = 0; i < cells.size() && int(i) < schema.FieldCount(); ++i) {
        const std::string& name = schema.Field(int(i)).name;
        // Null cells have nothing to read, and nested fields have no reader kind.
        if (rows.Value(row, int(i)).IsNull() || schema.Field(int(i)).kind == FieldKind::Nested)
            continue;
        try {
            switch (cells[i]) {
            case Cell::Number: {
                double x = 0.0;
                reader.Read(name, x);
                break;
            }
            case Cell::Integer: {
                int n = 0;
                reader.Read(name, n);
                break;
            }
            case Cell::Flag: {
                bool b = false;
                reader.Read(name, b);
                break;
            }
            case Cell::Text: {
                std::string s;
                reader.Read(name, s);
                break;
            }
            case Cell::Unread:
                break;
            }
        } catch (const std::exception&) {
            // Later reads of this field see null instead of the value that made the reader throw.
            rows.SetValue(row, int(i), TableValue());
            Note(tables, owner, ":: Feld " + name + " ungültig (Vorgabewert verwendet)");
        }
    }
}

// The file's fields renamed to the names of their positions; further fields get names no
// reader asks for.
std::shared_ptr<TableSchema> PositionalSchema(const TableSchema& file,
                                              std::span<const std::string_view> names) {
    // The file's own field names are dropped; only position counts. For example, with kModelFields
    // a file of three fields gets "#0" (empty name), "OrgX" and "OrgY". Each definition is copied,
    // so kind and size stay as the file declared them.
    auto schema = std::make_shared<TableSchema>();
    for (int i = 0; i < file.FieldCount(); ++i) {
        FieldDef def = file.Field(i);
        const bool named = size_t(i) < names.size() && !names[size_t(i)].empty();
        // Names starting with "#" never match a positional name, so no duplicate reaches AddField,
        // and no reader asks for them.
        def.name = named ? Str(names[size_t(i)]) : "#" + std::to_string(i);
        schema->AddField(std::move(def));
    }
    return schema;
}

// An unreadable file gives an empty result plus a message naming the file.
std::optional<DataPacket> ReadDrawingFile(TDataModule1& tables, const fs::path& path) {
    std::string error;
    auto packet = LoadDataPacket(path, error);
    if (!packet)
        Note(tables, path.filename().string(), ":: Datei nicht lesbar (" + error + ")");
    return packet;
}

// Reads the current row of the cursor; a null or non-integer ID gives 0.
int32_t KeyOf(TDataTable& table) {
    const TableValue& v = table.FieldByName("ID").Value();
    return v.IsInteger() ? v.Integer() : 0;
}

std::string TextOf(TDataTable& table, std::string_view field) {
    return table.FieldByName(field).AsString();
}

// Wraps a single write in Edit and Post; the value goes in through the unchecked setter.
void SetText(TDataTable& table, std::string_view field, std::string_view text) {
    table.Edit();
    table.FieldByName(field).SetValueUnchecked(TableValue(text));
    table.Post();
}

// Whether the table holds a row with the key, whatever its cursor shows.
bool HasRowWithKey(const TDataTable& table, int32_t key) {
    const int id = table.FieldIndex("ID");
    if (id < 0 || !table.Records())
        return false;
    const TableValue wanted(key);
    const RecordList& rows = *table.Records();
    return std::any_of(rows.Order().begin(), rows.Order().end(),
                       [&](RowId row) { return rows.Value(row, id) == wanted; });
}

// --- Doubled keys

struct HydEntry {
    std::string name;
    std::string typ;
    int32_t key;
    // Starts equal to key; RepairDoubledKeys changes it for every record but the last one sharing
    // a key.
    int32_t newKey; // the key it ends with
};

// Gives the rows of one keyed table that carry a doubled key to the components of that key in
// file order: the k-th component using the table takes its k-th row. Rows of several per
// component go along only when one component of the key uses the table.
void RekeyTable(TDataModule1& tables, TDataTable& table, const std::vector<HydEntry>& entries) {
    std::map<int32_t, std::vector<const HydEntry*>> users;
    for (const HydEntry& e : entries)
        if (e.newKey != e.key && KindUsesTable(tables, e.typ, table))
            users[e.key];
    if (users.empty())
        return;
    for (const HydEntry& e : entries)
        if (users.count(e.key) && KindUsesTable(tables, e.typ, table))
            users[e.key].push_back(&e);
    // Counts how many rows of each doubled key have been met so far, giving the k used to pick the
    // owner.
    std::map<int32_t, int> seen;
    const bool items = IsItemTable(table);
    for (table.First(); !table.Eof(); table.Next()) {
        const auto it = users.find(KeyOf(table));
        if (it == users.end())
            continue;
        const std::vector<const HydEntry*>& owners = it->second;
        const int k = seen[it->first]++;
        const HydEntry* owner = nullptr;
        // Item tables hold any number of rows per component, so their rows can only be assigned
        // when exactly one component with that key uses the table. With two users, the rows keep
        // the old key.
        if (items)
            owner = owners.size() == 1 ? owners.front() : nullptr;
        else if (size_t(k) < owners.size())
            owner = owners[size_t(k)];
        // Example: A (key 5 becomes 12) and B (key 5 kept) both use the table. The first row with
        // ID 5 goes to A and becomes 12; the second stays 5 for B. A third row finds no owner and
        // is left alone.
        if (!owner || owner->newKey == owner->key)
            continue;
        table.Edit();
        table.FieldByName("ID").SetValueUnchecked(owner->newKey);
        table.Post();
    }
}

// Returns the number of message lines it added.
size_t RepairDoubledKeys(TDataModule1& tables) {
    // The message list must already exist. The count returned includes the three heading lines, so
    // ImportLegacyTables can tell whether any other messages were added.
    std::vector<std::string>& messages = *tables.Messages();
    const size_t n = messages.size();
    TDataTable& hyd = tables.CDSHyd;
    std::vector<HydEntry> entries;
    for (hyd.First(); !hyd.Eof(); hyd.Next())
        entries.push_back({TextOf(hyd, "VON"), TextOf(hyd, "TYP"), KeyOf(hyd), KeyOf(hyd)});
    bool any = false;
    // Each record that has a later record with the same key gets a new key, so only the last of a
    // group keeps the old one. For keys 5, 5, 5 on A, B and C, A and B get new keys and C keeps 5.
    for (size_t i = 0; i < entries.size(); ++i) {
        HydEntry& a = entries[i];
        const auto other = std::find_if(entries.begin() + long(i) + 1, entries.end(),
                                        [&](const HydEntry& e) { return e.key == a.key; });
        if (other == entries.end())
            continue;
        // The counter goes up by one for each new key, and the new key is read back from it. The
        // counter was fed every key read from CDSHyd, which keeps new keys apart from the imported
        // ones.
        tables.RaiseKeyCounter(tables.KeyCounter() + 1);
        a.newKey = tables.KeyCounter();
        any = true;
        // Names are listed in pairs only when both records belong to kinds with the same component
        // table; other doubled keys are repaired without a message.
        if (tables.ComponentTable(other->typ) == tables.ComponentTable(a.typ)) {
            messages.push_back("\t" + other->name);
            messages.push_back("\t" + a.name);
        }
    }
    if (!any)
        return 0;
    // Detail rows are moved before CDSHyd itself, because RekeyTable finds its rows by the old
    // keys still kept in entries.
    for (TDataTable* table : tables.KeyedTables())
        RekeyTable(tables, *table, entries);
    size_t i = 0;
    // Walks CDSHyd in the same order as when entries were collected, so entries[i] describes the
    // i-th record.
    for (hyd.First(); !hyd.Eof(); hyd.Next(), ++i) {
        if (entries[i].newKey == entries[i].key)
            continue;
        hyd.Edit();
        hyd.FieldByName("ID").SetValueUnchecked(entries[i].newKey);
        hyd.Post();
    }
    // The explanation goes in before the listed names, followed by an empty line.
    if (messages.size() > n)
        messages.insert(messages.begin() + long(n),
                        {"Quelmo hat beim Öffnen des Projektes Verletzungen der referentiellen "
                         "Integrität festgestellt und behoben.",
                         "Bitte überprüfen Sie unbedingt die Eingabedaten folgender Komponenten "
                         "und korrigieren Sie diese erforderlichenfalls.",
                         ""});
    return messages.size() - n;
}

// --- Rebuild

struct Rebuild {
    TM3Model& model;
    TDataModule1& tables;
    LegacyGeneration generation;
    std::set<const TDataTable*> imported;

    // Shape and element of a component whose CDSHyd record is current, reading its records.
    TCadShape* MakeComponent(std::string_view code, const std::string& name, double x, double y) {
        // Precondition: CDSHyd is positioned on this component's record, because LoadFromTables
        // reads the current records. When the model does not make a shape for the code, only a
        // message results.
        TCadShape* shape = model.CreateComponent(code, name, x, y);
        if (!shape) {
            Note(tables, name, ":: unbekannte Art " + Quoted(code) + ", nicht übernommen");
            return nullptr;
        }
        if (TElement* e = shape->Element())
            LoadFromTables(tables, *e, true);
        return shape;
    }

    // A name counts as taken once the model's element list has it.
    bool Taken(std::string_view name) const { return model.ElementList().IndexOf(name) >= 0; }

    // A root with the table defaults, for a project that has none.
    void MakeRoot() {
        // Adds records with table defaults and positions CDSHyd on them before MakeComponent reads
        // them.
        tables.AddComponentRecords(kRootName, "NET");
        tables.LocateComponent(kRootName);
        MakeComponent("NET", kRootName, 0.0, 0.0);
        tables.Messages()->push_back(kNoRoot);
    }

    // The root is named kRootName whatever it was called; links that name it follow.
    void RenameRootRecord(const std::string& oldName) {
        // Every BIS naming the old root name is rewritten first, across the whole table; only then
        // is the root record located again and its VON changed, since the first loop moves the
        // cursor.
        if (oldName == kRootName)
            return;
        TDataTable& hyd = tables.CDSHyd;
        for (hyd.First(); !hyd.Eof(); hyd.Next())
            if (TextOf(hyd, "BIS") == oldName)
                SetText(hyd, "BIS", kRootName);
        if (tables.LocateComponent(oldName))
            SetText(hyd, "VON", kRootName);
        Note(tables, oldName, ":: umbenannt in " + Quoted(kRootName));
    }

    void LinkByName(TCadShape& s, TLinkSlot slot, const std::string& target) {
        // A link is set only when both ends are hydrological shapes; otherwise the link is dropped
        // with a message.
        TCadShape* t = model.FindByName(target);
        if (!t || !t->IsHydrological() || !s.IsHydrological()) {
            Note(tables, s.Name, ": Verbindung zu " + Quoted(target) + " nicht gefunden");
            return;
        }
        RestoreStoredLink(model, s, slot, *t);
    }

    // --- Generation 2

    struct ShapeRow {
        // The drawing row, plus the three link targets read as names so that they can be resolved
        // after every shape exists.
        RowId record;
        std::string name, typ, parent, kue, gew;
    };

    void ReadModelFile(const std::string& base) {
        // Only the first row of the ".MOD" packet is used; an empty or unreadable file leaves the
        // model settings as they are.
        auto packet = ReadDrawingFile(tables, base + ".MOD");
        if (!packet || packet->rows->empty())
            return;
        const auto schema = PositionalSchema(*packet->schema, kModelFields);
        RecordList& rows = *packet->rows;
        ClearUnreadableCells(tables, *schema, rows, rows[0], kModelCells,
                             fs::path(base).filename().string() + ".MOD");
        ReadModelSettings(RowReader(*schema, rows, rows[0], "MOD"), model);
    }

    void BuildSecond(const std::string& base) {
        ReadModelFile(base);
        auto packet = ReadDrawingFile(tables, base + "_SHP.xml");
        if (!packet)
            return;
        const auto schema = PositionalSchema(*packet->schema, kShapeFields);
        std::vector<ShapeRow> rows;
        RecordList& shapes = *packet->rows;
        for (const RowId record : shapes.Order()) {
            ShapeRow row{record, {}, {}, {}, {}, {}};
            // The owner name for messages is taken before the cells are cleared; when the name
            // cell itself cannot be shown, messages carry an empty owner.
            const std::string owner =
                schema->FieldCount() > 0 ? CellText(schema->Field(0), shapes.Value(record, 0)) : "";
            ClearUnreadableCells(tables, *schema, shapes, record, kShapeCells, owner);
            const RowReader reader(*schema, shapes, record, "SHP");
            reader.ReadOptional("Name", row.name);
            reader.ReadOptional("Typ", row.typ);
            reader.ReadOptional("Parent", row.parent);
            reader.ReadOptional("KUE", row.kue);
            reader.ReadOptional("GEW", row.gew);
            rows.push_back(std::move(row));
        }
        if (rows.empty())
            return;

        // The first "NET" row is the root; any other "NET" row goes through MakeShape like an
        // ordinary shape.
        const auto root = std::find_if(rows.begin(), rows.end(),
                                       [](const ShapeRow& r) { return r.typ == "NET"; });
        if (root != rows.end() && root->name != kRootName) {
            const std::string old = root->name;
            RenameRootRecord(old);
            // Links in the drawing rows are renamed along with the root record, so names stored in
            // the drawing still find the renamed root.
            for (ShapeRow& r : rows) {
                for (std::string* link : {&r.parent, &r.kue, &r.gew})
                    if (*link == old)
                        *link = kRootName;
            }
            root->name = kRootName;
        }
        ShapeRow* rootRow = root == rows.end() ? nullptr : &*root;
        std::vector<ShapeRow*> order;
        if (rootRow) {
            // A root shape without a CDSHyd record gets default records, so MakeComponent still
            // has something to read.
            if (!tables.LocateComponent(kRootName)) {
                tables.AddComponentRecords(kRootName, "NET");
                Note(tables, kRootName, ":: kein Datensatz, Vorgabewerte verwendet");
            }
            order.push_back(rootRow);
        } else {
            MakeRoot();
        }
        // The root goes first in the build order, so it exists before any other shape.
        for (ShapeRow& r : rows)
            if (&r != rootRow)
                order.push_back(&r);

        std::vector<std::pair<ShapeRow*, TCadShape*>> made;
        std::vector<TCadShape*> selected;
        // Rows whose shape could not be made are skipped entirely: no attributes, no selection, no
        // links.
        for (ShapeRow* r : order) {
            const RowReader reader(*schema, shapes, r->record, "SHP");
            TCadShape* shape = r == rootRow ? MakeRootShape(reader) : MakeShape(*r, reader);
            if (!shape)
                continue;
            ReadShapeAttributes(reader, *shape);
            bool isSelected = false;
            reader.ReadOptional("Selected", isSelected);
            if (isSelected && shape != model.Root())
                selected.push_back(shape);
            made.emplace_back(r, shape);
        }
        // Links are resolved only after every shape exists, so a row may name a target that
        // appears later in the file.
        for (const auto& [r, shape] : made) {
            if (!shape->IsHydrological())
                continue;
            // The root takes no parent; a stored one is dropped with a message.
            if (shape == model.Root() && !r->parent.empty()) {
                Note(tables, shape->Name, ":: Name der Zielkomponente korrigiert.");
                r->parent.clear();
            }
            const std::pair<const std::string*, TLinkSlot> links[] = {
                {&r->parent, TLinkSlot::Parent},
                {&r->kue, TLinkSlot::KUE},
                {&r->gew, TLinkSlot::GEW}};
            for (const auto& [target, slot] : links)
                if (!target->empty())
                    LinkByName(*shape, slot, *target);
        }
        // Selection is applied last, after every shape and link exists; the root is never
        // selected.
        for (TCadShape* shape : selected)
            model.Select(shape);
    }

    TCadShape* MakeRootShape(const RowReader& reader) {
        double x = 0.0, y = 0.0;
        reader.ReadOptional("X1", x);
        reader.ReadOptional("Y1", y);
        // Positions CDSHyd on the root record, which BuildSecond made sure exists.
        tables.LocateComponent(kRootName);
        return MakeComponent("NET", kRootName, x, y);
    }

    // Duplicate component names are dropped. Duplicate plain graphics are renamed to a name the
    // model proposes. A component shape is built with the kind from its CDSHyd record, which wins
    // over the drawing's Typ; for example, Typ "KEZ" with record TYP "EST" becomes an EST.
    TCadShape* MakeShape(ShapeRow& r, const RowReader& reader) {
        double x = 0.0, y = 0.0;
        reader.ReadOptional("X1", x);
        reader.ReadOptional("Y1", y);
        const bool component = IsComponentCode(r.typ);
        if (Taken(r.name) && component) {
            Note(tables, r.name, ":: doppelter Name, nicht übernommen");
            return nullptr;
        }
        if (!component) {
            if (Taken(r.name)) {
                const std::string free = model.ProposeName(r.name);
                Note(tables, r.name, ":: doppelter Name, umbenannt in " + Quoted(free));
                r.name = free;
            }
            TCadShape* shape = model.CreateComponent(r.typ, r.name, x, y);
            if (!shape)
                Note(tables, r.name, ":: unbekannte Art " + Quoted(r.typ) + ", nicht übernommen");
            return shape;
        }
        // Without its record a component shape has no parameters of its own: a plain graphic
        // keeps what the drawing showed without inventing a component.
        std::string typ;
        if (!tables.LocateComponent(r.name)) {
            Note(tables, r.name, ":: kein Datensatz, als Grafik übernommen");
        } else {
            typ = Trim(TextOf(tables.CDSHyd, "TYP"));
            if (IsComponentCode(typ))
                return MakeComponent(typ, r.name, x, y);
            Note(tables, r.name, ":: unbekannte Art " + Quoted(typ) + ", als Grafik übernommen");
        }
        // The fallback graphic shows the component's name as its value.
        TCadShape* shape = model.CreateComponent("REC", r.name, x, y);
        if (shape)
            shape->Val = r.name;
        return shape;
    }

    // --- Generation 1

    // Deletes the current CDSHyd record and every row with its key.
    void DeleteCurrentComponent() {
        // Name and key are taken first, because the loops below move cursors.
        const std::string name = TextOf(tables.CDSHyd, "VON");
        const int32_t key = KeyOf(tables.CDSHyd);
        for (TDataTable* table : tables.KeyedTables()) {
            // Delete moves on to the next row by itself, so Next is called only for rows that are
            // kept.
            for (table->First(); !table->Eof();) {
                if (KeyOf(*table) == key)
                    table->Delete();
                else
                    table->Next();
            }
        }
        tables.DeleteComponentRecords(name);
    }

    // Kinds whose own table was not read cannot be tested for their row.
    bool DetailTested(std::string_view typ) {
        // "ABS" records are never tested for a detail row.
        if (typ == "ABS")
            return false;
        const TDataTable* table = tables.ComponentTable(typ);
        return table && imported.count(table);
    }

    void FirstGenerationPasses() {
        TDataTable& hyd = tables.CDSHyd;
        std::vector<std::string> valid;
        // Deletions shift the following records down, so i goes up only when the record at
        // position i is kept.
        for (int i = 1; i <= hyd.RecordCount();) {
            hyd.SetRecNo(i);
            const std::string typ = TextOf(hyd, "TYP");
            const std::string von = TextOf(hyd, "VON");
            std::string bis = TextOf(hyd, "BIS");
            // The root has no target; a stored one is cleared with a message before the checks
            // below.
            if (typ == "NET" && !bis.empty()) {
                SetText(hyd, "BIS", "");
                Note(tables, von, ":: Name der Zielkomponente korrigiert.");
                bis.clear();
            }
            // A component that names itself as its target is deleted without a message.
            if (!bis.empty() && bis == von) {
                DeleteCurrentComponent();
                continue;
            }
            if (typ != "NET" && bis.empty()) {
                DeleteCurrentComponent();
                Note(tables, von, ":: gelöscht (Zielkomponente ist nicht definiert)");
                continue;
            }
            // A component whose own table was read but has no row with its key is deleted.
            if (DetailTested(typ) && !HasRowWithKey(*tables.ComponentTable(typ), KeyOf(hyd))) {
                DeleteCurrentComponent();
                Note(tables, von, ":: gelöscht (kein Detail-Datensatz)");
                continue;
            }
            if (typ != "NET")
                valid.push_back(von);
            ++i;
        }
        // Repeated until one full pass deletes nothing. Each deletion can leave others pointing at
        // a missing target; for example, with A pointing to B and B pointing to a missing C, one
        // round deletes B and the next deletes A.
        for (bool again = true; again;) {
            again = false;
            for (size_t i = 0; i < valid.size(); ++i) {
                const std::string name = valid[i];
                // After locating the name, the BIS read comes from that record. Locating the
                // target then moves the cursor away, so the component is located again before it
                // is deleted.
                if (!tables.LocateComponent(name) || tables.LocateComponent(TextOf(hyd, "BIS")))
                    continue;
                tables.LocateComponent(name);
                DeleteCurrentComponent();
                Note(tables, name, ":: gelöscht (ungültige Zielkomponente)");
                valid.erase(valid.begin() + long(i));
                // The side record "~name" belonging to a deleted component goes with it.
                const std::string side = "~" + name;
                if (tables.LocateComponent(side)) {
                    DeleteCurrentComponent();
                    std::erase(valid, side);
                }
                again = true;
                break;
            }
        }
    }

    void BuildFirst() {
        FirstGenerationPasses();
        TDataTable& hyd = tables.CDSHyd;
        int rootRecord = 0;
        // Remembers the record number of the first "NET" record.
        for (hyd.First(); !hyd.Eof() && !rootRecord; hyd.Next())
            if (TextOf(hyd, "TYP") == "NET")
                rootRecord = hyd.RecNo();
        // A project with no CDSHyd records gets no shapes here; Run then reports it as an empty
        // project.
        if (hyd.IsEmpty())
            return;
        if (rootRecord) {
            hyd.SetRecNo(rootRecord);
            const int32_t rootKey = KeyOf(hyd);
            RenameRootRecord(TextOf(hyd, "VON"));
            tables.LocateComponent(kRootName);
            MakeComponent("NET", kRootName, 0.0, 0.0);
            // After the rename the root is found again by its key, rather than by the record
            // number found before.
            for (hyd.First(); !hyd.Eof() && KeyOf(hyd) != rootKey; hyd.Next()) {
            }
            rootRecord = hyd.RecNo();
        } else {
            MakeRoot();
            tables.LocateComponent(kRootName);
            rootRecord = hyd.RecNo();
        }
        for (int i = 1; i <= hyd.RecordCount(); ++i) {
            hyd.SetRecNo(i);
            const std::string typ = Trim(TextOf(hyd, "TYP"));
            const std::string name = TextOf(hyd, "VON");
            if (i == rootRecord || typ == "ABS")
                continue;
            if (Taken(name)) {
                Note(tables, name, ":: doppelter Name, nicht übernommen");
                continue;
            }
            if (!IsComponentCode(typ)) {
                Note(tables, name, ":: unbekannte Art " + Quoted(typ) + ", nicht übernommen");
                continue;
            }
            // A kind whose own file was not read and whose table is empty gets one row of
            // defaults, so the component has parameters to load.
            if (TDataTable* own = tables.ComponentTable(typ);
                own && !imported.count(own) && own->IsEmpty()) {
                tables.Append(*own);
                own->Post();
                Note(tables, name, ":: keine Parameterdatei, Vorgabewerte verwendet");
            }
            MakeComponent(typ, name, 0.0, 0.0);
        }

        // Followers.
        const auto& shapes = model.Shapes();
        // Starts at 1, skipping the root, which was created first. Each component's BIS becomes
        // its parent link.
        for (size_t i = 1; i < shapes.size(); ++i) {
            TCadShape& s = *shapes[i];
            if (!tables.LocateComponent(s.Name))
                continue;
            const std::string bis = TextOf(hyd, "BIS");
            if (!bis.empty())
                LinkByName(s, TLinkSlot::Parent, bis);
        }
        // Lays the tree out from the root: each upstream level sits 200 units further along X, and
        // each further branch starts a new row 100 units lower.
        int row = 0;
        Layout(*model.Root(), nullptr, row);
        // Clarifier overflows: the "~" record names the second link's target.
        for (const auto& shape : shapes) {
            TCadShape& s = *shape;
            if (!IsStorageStructureCode(s.KindCode()))
                continue;
            const std::string side = "~" + s.Name;
            if (!tables.LocateComponent(side))
                continue;
            const std::string bis = TextOf(hyd, "BIS");
            tables.DeleteComponentRecords(side);
            if (bis == s.Name)
                s.ClearKUE();
            else if (!bis.empty())
                LinkByName(s, TLinkSlot::KUE, bis);
        }
        // Water assignment of combined and storm catchments.
        for (const auto& shape : shapes) {
            TCadShape& c = *shape;
            if (c.KindCode() != "KEM" && c.KindCode() != "KER")
                continue;
            TCadShape* at = c.Parent();
            // The step limit of one more than the number of shapes ends the walk when the links
            // form a cycle.
            for (size_t steps = 0; at && steps <= shapes.size(); ++steps) {
                if (at->KindCode() == "NET" || at->KindCode() == "EST") {
                    RestoreStoredLink(model, c, TLinkSlot::GEW, *at);
                    break;
                }
                at = IsStorageStructureCode(at->KindCode()) && at->KUE() ? at->KUE() : at->Parent();
            }
        }
    }

    // Recursive; row is shared by reference across the whole walk. Example: root with upstream A
    // and B, where A has upstream C. C is placed at X 400 in row 0, A at X 200 in row 0, and B at
    // X 200 in row 1. The root is placed at X 0 in row 1, the row of its last branch. Width and
    // height are kept.
    void Layout(TCadShape& s, const TCadShape* follower, int& row) {
        const double w = s.X2 - s.X1, h = s.Y2 - s.Y1;
        s.X1 = follower ? follower->X1 + 200.0 : 0.0;
        bool first = true;
        const std::vector<TCadShape*> upstream = s.LinkedFrom();
        for (TCadShape* u : upstream) {
            // Only shapes whose parent is this shape are placed beside it; other upstream links
            // are not followed here.
            if (u->Parent() != &s)
                continue;
            if (!first)
                ++row;
            first = false;
            Layout(*u, &s, row);
        }
        s.Y1 = row * 100.0;
        s.X2 = s.X1 + w;
        s.Y2 = s.Y1 + h;
    }

    // --- Both

    void CheckNames() {
        // Shapes with an element but no CDSHyd record are reported. Non-"ABS" records with no
        // shape in the element list are deleted, with a message for the second generation only.
        TDataTable& hyd = tables.CDSHyd;
        std::set<std::string> listed;
        for (const TElementList::Item& item : model.ElementList().Items()) {
            if (!item.Shape || !item.Shape->Element())
                continue;
            listed.insert(item.Name);
            if (!tables.LocateComponent(item.Name))
                Note(tables, item.Name, " nicht in Datenbank gefunden");
        }
        std::vector<std::string> unused;
        for (hyd.First(); !hyd.Eof(); hyd.Next()) {
            const std::string name = TextOf(hyd, "VON");
            if (TextOf(hyd, "TYP") != "ABS" && !listed.count(name))
                unused.push_back(name);
        }
        for (const std::string& name : unused) {
            if (generation == LegacyGeneration::Second)
                Note(tables, name, ":: keine Form in der Zeichnung, nicht übernommen");
            tables.DeleteComponentRecords(name);
        }
    }

    void Run(const std::string& base) {
        // Tables are imported first; then shapes are built with detail links set to All and the
        // model marked as loading.
        for (const TDataTable* table : ImportLegacyTables(tables, generation, base))
            imported.insert(table);
        ReadSideFiles(model);
        model.Loading = true;
        tables.SetDetailLinks(TDataModule1::DetailLinks::All);
        try {
            if (generation == LegacyGeneration::Second)
                BuildSecond(base);
            else
                BuildFirst();
        } catch (const std::exception& e) {
            // Whatever was built stays; the message says that the rest is missing.
            Note(tables, base, ":: Import abgebrochen (" + Str(e.what()) + ")");
        }
        // A model whose root is not a "NET" shape is emptied completely and then handled as an
        // empty project below.
        if (!model.Shapes().empty() && model.Root()->KindCode() != "NET") {
            model.Clear();
            model.ElementList().Clear();
        }
        if (model.Shapes().empty()) {
            tables.Messages()->push_back(kNoRoot);
            tables.Messages()->push_back(kEmptyProject);
        } else {
            model.Root()->Visible = false;
            model.ElementList().Select(kRootName);
            CheckNames();
        }
        model.Loading = false;
        tables.SetDetailLinks(TDataModule1::DetailLinks::Usual);
        // The project starts anew only after the tables are reset; ChangeCount 0 marks the
        // imported project as unchanged.
        tables.ResetTables();
        if (model.Shapes().empty())
            model.NewProject();
        model.Summarize();
        model.ChangeCount = 0;
    }
};

} // namespace

// The extension is compared case-folded: "p.tre" gives First, "p.Mod" gives Second, anything else
// gives no generation.
std::optional<LegacyGeneration> LegacyGenerationOf(std::string_view fileName) {
    const std::string extension = FoldFieldName(fs::path(Str(fileName)).extension().string());
    if (extension == FoldFieldName(".TRE"))
        return LegacyGeneration::First;
    if (extension == FoldFieldName(".MOD"))
        return LegacyGeneration::Second;
    return std::nullopt;
}

// Every code not listed as optional for the generation needs its table file. For base "p", the
// first generation needs "p.HYD", "p.NET" and so on, but not CON, REG, PAR, ETA or AEO; the second
// generation also needs "p_CON.xml".
bool CheckProjectFiles(std::string_view base, LegacyGeneration generation) {
    static constexpr std::string_view kOptionalFirst[] = {"CON", "REG", "PAR", "ETA", "AEO"};
    static constexpr std::string_view kOptionalSecond[] = {"REG", "PAR", "ETA", "AEO"};
    static constexpr std::string_view kCodes[] = {"HYD", "NET", "KEZ", "EBW", "KLG", "OMA",
                                                  "EST", "CON", "REG", "AEO", "PAR", "ETA"};
    const bool first = generation == LegacyGeneration::First;
    for (std::string_view code : kCodes) {
        const auto optional = first ? std::span<const std::string_view>(kOptionalFirst)
                                    : std::span<const std::string_view>(kOptionalSecond);
        if (std::find(optional.begin(), optional.end(), code) != optional.end())
            continue;
        if (!Exists(TableFileName(base, code, generation)))
            return false;
    }
    // The first generation also needs ".TRE", and every table file it reads that does exist must
    // be in the XML packet form; the older binary form fails the check.
    if (first) {
        if (!Exists(Str(base) + ".TRE"))
            return false;
        std::vector<std::string_view> read;
        for (std::string_view code : kCodes)
            if (code != "CON" && code != "REG" && code != "PAR" && code != "ETA")
                read.push_back(code);
        for (const auto& [code, name] : kFurtherTables)
            read.push_back(code);
        return std::all_of(read.begin(), read.end(), [&](std::string_view code) {
            const fs::path file = TableFileName(base, code, generation);
            return !Exists(file) || LooksLikePacket(file);
        });
    }
    // The second generation also needs both drawing files.
    return Exists(Str(base) + ".MOD") && Exists(Str(base) + "_SHP.xml");
}

bool ImportTableFile(TDataModule1& tables, TDataTable& table, const fs::path& file,
                     LegacyGeneration generation) {
    // The table is emptied before anything else, so a missing or unreadable file leaves it empty,
    // and false is returned.
    table.EmptyDataSet();
    if (!Exists(file))
        return false;
    std::string error;
    const auto packet = LoadDataPacket(file, error);
    if (!packet) {
        Note(tables, file.filename().string(), ":: Datei nicht lesbar (" + error + ")");
        return false;
    }
    const TableSchema& source = *packet->schema;
    const bool first = generation == LegacyGeneration::First;
    const bool isHyd = &table == &tables.CDSHyd;
    const int sourceVon = source.IndexOf("VON");
    std::set<std::string> names;
    for (size_t r = 0; r < packet->rows->size(); ++r) {
        std::vector<TableValue> values = packet->rows->Values((*packet->rows)[r]);
        const auto trim = [&](int index) {
            if (index >= 0 && values[size_t(index)].IsString())
                values[size_t(index)] = TableValue(Trim(values[size_t(index)].String()));
        };
        // First-generation files get their leading name field trimmed, and in CDSHyd also VON, BIS
        // and TYP, so that names match exactly across tables.
        if (first && source.FieldCount() > 0)
            trim(0);
        if (first && isHyd) {
            trim(sourceVon);
            trim(source.IndexOf("BIS"));
            trim(source.IndexOf("TYP"));
        }
        std::string name;
        int32_t key = 0;
        // The owner name comes from VON for CDSHyd. First-generation detail rows are bound by the
        // name in their first field. Second-generation rows already carry an ID, and the name is
        // looked up only for messages.
        if (isHyd) {
            if (sourceVon >= 0)
                name = CellText(source.Field(sourceVon), values[size_t(sourceVon)]);
        } else if (first) {
            if (source.FieldCount() > 0)
                name = CellText(source.Field(0), values[0]);
            // The locate also positions CDSHyd for the kind check and the key read below.
            if (!tables.LocateComponent(name) || name.starts_with("~")) {
                Note(tables, name, kNoMaster);
                continue;
            }
            const bool items = IsItemTable(table);
            // Tables of one row per component keep only the first row for each name.
            if (!items && names.count(name)) {
                Note(tables, name, ":: wird gelöscht (doppelter Name)");
                continue;
            }
            if (!KindUsesTable(tables, TextOf(tables.CDSHyd, "TYP"), table)) {
                Note(tables, name, kNoMaster);
                continue;
            }
            key = KeyOf(tables.CDSHyd);
            names.insert(name);
        } else {
            const int id = source.IndexOf("ID");
            const TableValue owner =
                id >= 0 ? tables.CDSHyd.Lookup("ID", values[size_t(id)], "VON") : TableValue();
            // Without an owner, messages name the row instead; the third row is labelled with the
            // table name followed by " Zeile 3".
            name = owner.IsString() ? Str(owner.String())
                                    : table.Name() + " Zeile " + std::to_string(r + 1);
        }
        try {
            tables.Append(table);
        } catch (const std::exception& e) {
            // Cancel is needed only if Append left the table out of browse state.
            if (table.State() != TableState::Browse)
                table.Cancel();
            Note(tables, name, ":: Datensatz nicht übernommen (" + Str(e.what()) + ")");
            continue;
        }
        for (int f = 0; f < table.FieldCount(); ++f) {
            const FieldDef& def = table.Schema().Field(f);
            const int s = source.IndexOf(def.name);
            // Fields are matched by name. Nested fields are skipped, and so is field 0 of a
            // first-generation detail file, whose name column is replaced by the key below.
            if (s < 0 || def.kind == FieldKind::Nested || (first && !isHyd && s == 0))
                continue;
            const TableValue& value = values[size_t(s)];
            // Null cells are skipped, so the field keeps the value Append gave it.
            if (value.IsNull())
                continue;
            try {
                table.SetValueUnchecked(f, value);
            } catch (const std::exception&) {
                Note(tables, name, ":: Feld " + def.name + " ungültig (Vorgabewert verwendet)");
            }
        }
        // The key of the located CDSHyd record is written after the copy, so it replaces any ID
        // the file carried.
        if (first && !isHyd)
            table.FieldByName("ID").SetValueUnchecked(key);
        try {
            table.Post();
        } catch (const std::exception& e) {
            table.Cancel();
            Note(tables, name, ":: Datensatz nicht übernommen (" + Str(e.what()) + ")");
            continue;
        }
        // Every key read from CDSHyd is fed to the counter, from which RepairDoubledKeys draws new
        // keys.
        if (isHyd)
            tables.RaiseKeyCounter(KeyOf(table));
    }
    return true;
}

std::vector<const TDataTable*> ImportLegacyTables(TDataModule1& tables, LegacyGeneration generation,
                                                  std::string_view base) {
    // The message list is created here only if missing; callers that create it themselves also
    // free it.
    if (!tables.Messages())
        tables.CreateMessages();
    tables.ResetTables();
    // Detail links are off while the files are read and set back to Usual once all tables are in.
    tables.SetDetailLinks(TDataModule1::DetailLinks::None);
    std::vector<const TDataTable*> read;
    size_t keyLines = 0;
    for (const auto& [code, table] : ImportList(tables, generation)) {
        if (ImportTableFile(tables, *table, TableFileName(base, code, generation), generation))
            read.push_back(table);
        // The first generation binds rows by name: with unique keys before the other tables
        // come in, every row gets its own component's key and nothing has to be dealt later.
        if (generation == LegacyGeneration::First && table == &tables.CDSHyd)
            keyLines = RepairDoubledKeys(tables);
    }
    std::vector<std::string>& messages = *tables.Messages();
    // keyLines is 0 for the second generation, so there the heading goes in whenever any message
    // exists.
    if (messages.size() > keyLines)
        messages.insert(messages.begin(), kFirstGenerationHeading);
    // Second-generation rows already carry their IDs, so doubled keys are split only after every
    // table has been read.
    if (generation == LegacyGeneration::Second)
        RepairDoubledKeys(tables);
    tables.SetDetailLinks(TDataModule1::DetailLinks::Usual);
    // The defaults file is applied after every table is in and every key is unique.
    tables.ApplyDefaultsFile(fs::path(Str(base)));
    // The returned tables are those whose file existed and could be read; Run stores them as
    // imported.
    return read;
}

void RebuildFromTables(TM3Model& model, std::string_view base, LegacyGeneration generation) {
    TDataModule1& tables = model.Tables();
    // Messages are created and freed here only when no caller already supplied a list; the copy
    // into LoadMessages comes before any free.
    const bool ownMessages = tables.Messages() == nullptr;
    if (ownMessages)
        tables.CreateMessages();
    model.Clear();
    model.ElementList().Clear();
    model.Texts.clear();
    model.LoadMessages.clear();
    model.Name = Str(base);
    // The flag is set only while Run builds the model.
    model.LegacyImport = true;
    Rebuild rebuild{model, tables, generation, {}};
    rebuild.Run(Str(base));
    model.LegacyImport = false;
    model.LoadMessages = *tables.Messages();
    if (ownMessages)
        tables.FreeMessages();
}

std::unique_ptr<TM3Model> OpenLegacyProject(TDataModule1& tables, const std::string& base,
                                            LegacyGeneration generation, std::string& error) {
    // An incomplete set of files gives null, with kIncompleteProject as the error.
    if (!CheckProjectFiles(base, generation)) {
        error = kIncompleteProject;
        return nullptr;
    }
    auto model = std::make_unique<TM3Model>(tables);
    RebuildFromTables(*model, base, generation);
    std::error_code ec;
    // If the absolute path cannot be formed, the error code receives the failure and FileFolder
    // ends up empty.
    model->FileFolder = fs::absolute(fs::path(base), ec).parent_path().string();
    return model;
}

} // namespace quelmo
