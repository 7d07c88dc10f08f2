/*
 * Writes a model as one nested data packet (a model row with one SHP row per shape, each with an
 * optional HYD child) and reads such a packet back into an empty model. Writing checks names, runs
 * a summary pass, builds the packet and formats or writes it. Saving additionally rebases
 * rain-file names to the target folder and puts them back if writing fails. Reading parses the
 * bytes, creates every shape with the root first, and only then restores links, because a link may
 * name a shape stored later. Opening then reads side files (defaults, text list, pattern
 * libraries) and reports missing pattern indices as load messages.
 */
#include "store/project_file.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/catchment.h"
#include "core/element.h"
#include "core/rain_gauge.h"
#include "core/settlement_area.h"
#include "schematic/shape.h"
#include "store/component_names.h"
#include "store/component_rows.h"
#include "store/data_table.h"
#include "store/field_def.h"
#include "store/packet_rows.h"
#include "store/project_file_schema.h"
#include "store/project_model.h"
#include "store/project_tables.h"
#include "store/shape_rows.h"
#include "store/text_encoding.h"
#include "store/text_lines.h"
#include "store/xml_data_packet.h"

namespace quelmo {

namespace {

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Gives the first reason the model cannot be stored, or nothing. Names are compared folded, so two
// names that differ only in case count as one and the message quotes both.
std::optional<std::string> CheckNames(const TM3Model& model) {
    // Reading refuses a file without its root, so writing one would lose the project.
    const TCadShape* root = model.Root();
    if (!root || root->KindCode() != "NET" || root->Name != kRootName)
        return "das geschlossene Siedlungsgebiet " + Quoted(kRootName) + " fehlt.";
    std::unordered_map<std::string, std::string> seen;
    for (const auto& shape : model.Shapes()) {
        const long length = Utf8Length(shape->Name);
        // A negative length is refused together with over-long names.
        if (length < 0 || length > kMaxComponentNameLength)
            return "der Name " + Quoted(shape->Name) + " ist länger als 31 Zeichen.";
        const auto [it, added] = seen.emplace(FoldFieldName(shape->Name), shape->Name);
        if (!added)
            return "die Namen " + Quoted(it->second) + " und " + Quoted(shape->Name) +
                   " unterscheiden sich nur in der Groß- und Kleinschreibung oder gar nicht.";
    }
    return std::nullopt;
}

// Builds the table MOD with one model row holding the model settings and one SHP child per shape.
// Links are stored by the target's name, so names must be unique. Only shapes with an element get
// a HYD child.
std::unique_ptr<TDataTable> BuildPacket(TM3Model& model) {
    auto schema = ProjectFileSchema();
    auto rows = std::make_unique<RecordList>(*schema);
    RowWriter mod(*schema, *rows, rows->Append(), "Modell");
    WriteModelSettings(model, mod);
    for (const auto& shape : model.Shapes()) {
        RowWriter shp = mod.AddChild("SHP", "Element " + Quoted(shape->Name));
        shp.Set("Name", shape->Name);
        shp.Set("Typ", shape->KindCode());
        if (shape->Parent())
            shp.Set("Parent", shape->Parent()->Name);
        if (shape->KUE())
            shp.Set("KUE", shape->KUE()->Name);
        if (shape->GEW())
            shp.Set("GEW", shape->GEW()->Name);
        WriteShapeAttributes(*shape, shp);
        if (const TElement* e = shape->Element()) {
            RowWriter hyd = shp.AddChild("HYD");
            WriteComponentRows(model, *e, hyd);
        }
    }
    auto table = std::make_unique<TDataTable>("MOD");
    table->Adopt(std::move(schema), std::move(rows));
    return table;
}

// Reads the whole file in binary mode, so bytes are passed on unchanged; a file that cannot be
// opened and a read error give different reasons.
std::optional<std::string> ReadBytes(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "die Datei fehlt oder lässt sich nicht öffnen.";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        error = "Lesefehler.";
        return std::nullopt;
    }
    return bytes.str();
}

struct ShapeRow {
    RowReader row;
    std::string name;
    std::string typ;
};

// Builds the drawing in two passes. The first collects all SHP rows, refuses duplicate folded
// names and finds the root. The second creates the shapes, root first, reading attributes,
// selection flags and the first HYD child. Links are restored afterwards from the Parent, KUE and
// GEW columns by name.
void ReadDrawing(const RowReader& mod, TM3Model& model) {
    ReadModelSettings(mod, model);
    std::vector<ShapeRow> shapes;
    std::unordered_set<std::string> names;
    const ShapeRow* root = nullptr;
    for (const RowReader& row : mod.Children("SHP", true)) {
        ShapeRow s{row, {}, {}};
        row.Read("Name", s.name);
        row.Read("Typ", s.typ);
        if (!names.insert(FoldFieldName(s.name)).second)
            throw PacketContentError("zwei Elemente heißen " + Quoted(s.name) + ".");
        shapes.push_back(std::move(s));
    }
    // Names are unique by now, so at most one row can match.
    for (const ShapeRow& s : shapes)
        if (s.name == kRootName && s.typ == "NET")
            root = &s;
    if (!root)
        throw PacketContentError("das geschlossene Siedlungsgebiet " + Quoted(kRootName) +
                                 " fehlt.");

    // The root comes first, whatever the file's order.
    std::vector<const ShapeRow*> order{root};
    for (const ShapeRow& s : shapes)
        if (&s != root)
            order.push_back(&s);
    std::vector<TCadShape*> selected;
    for (const ShapeRow* s : order) {
        double x1 = 0.0, y1 = 0.0;
        s->row.ReadOptional("X1", x1);
        s->row.ReadOptional("Y1", y1);
        TCadShape* shape = model.CreateComponent(s->typ, s->name, x1, y1);
        if (!shape)
            throw PacketContentError("das Element " + Quoted(s->name) + " hat die unbekannte Art " +
                                     Quoted(s->typ) + ".");
        ReadShapeAttributes(s->row, *shape);
        bool isSelected = false;
        s->row.ReadOptional("Selected", isSelected);
        // The root is never put back into the selection.
        if (isSelected && s != root)
            selected.push_back(shape);
        if (TElement* e = shape->Element()) {
            const auto hyd = s->row.Children("HYD");
            // Only the first HYD child is read; a shape row without one keeps the element's
            // defaults.
            if (!hyd.empty())
                ReadComponentRows(model, hyd.front(), s->typ, *e);
        }
    }

    // Every shape exists at this point, so a link target stored after its source is still found;
    // an empty target means no link in that slot.
    for (const ShapeRow& s : shapes) {
        TCadShape* shape = model.FindByName(s.name);
        const std::pair<std::string_view, TLinkSlot> slots[] = {
            {"Parent", TLinkSlot::Parent}, {"KUE", TLinkSlot::KUE}, {"GEW", TLinkSlot::GEW}};
        for (const auto& [field, slot] : slots) {
            std::string target;
            s.row.ReadOptional(field, target);
            if (target.empty())
                continue;
            TCadShape* t = model.FindByName(target);
            if (!t)
                throw PacketContentError("das Element " + Quoted(s.name) +
                                         " ist mit dem fehlenden Element " + Quoted(target) +
                                         " verbunden.");
            RestoreStoredLink(model, *shape, slot, *t);
        }
    }
    // Selected shapes form the block at the end, in their stored order.
    for (TCadShape* shape : selected)
        model.Select(shape);
    // The root is always hidden after reading, whatever its stored attributes say.
    model.Root()->Visible = false;
}

// A pattern library: rows of a number, a name and the factors, read by position.
template <class Pattern, class List>
void AppendLibraryPatterns(const DataPacket& packet, List& list) {
    // With N factors a row needs at least N + 2 fields: column 0 is not read, column 1 is the name
    // and columns 2 to N + 1 the factors.
    constexpr size_t N = std::tuple_size_v<decltype(Pattern::Factors)>;
    const TableSchema& schema = *packet.schema;
    if (schema.FieldCount() < int(2 + N))
        return;
    const RecordList& rows = *packet.rows;
    for (const RowId row : rows.Order()) {
        Pattern pattern;
        const TableValue name = rows.Value(row, 1);
        // A row whose name is not text, or any of whose factors is neither float nor integer, is
        // skipped whole.
        if (!name.IsString())
            continue;
        pattern.Name = std::string(name.String());
        bool usable = true;
        for (size_t k = 0; k < N; ++k) {
            const TableValue v = rows.Value(row, int(2 + k));
            if (v.IsFloat())
                pattern.Factors[k] = v.Float();
            else if (v.IsInteger())
                pattern.Factors[k] = v.Integer();
            else
                usable = false;
        }
        if (!usable)
            continue;
        // Patterns whose folded name the list already holds are skipped, so earlier entries win
        // over later rows and other libraries.
        bool present = false;
        for (int i = 0; i < list.Count() && !present; ++i)
            present = FoldFieldName(list[i].Name) == FoldFieldName(pattern.Name);
        if (!present)
            list.Add(std::move(pattern));
    }
}

// Rows of a program-folder library table, in the same form.
std::optional<DataPacket> PacketOf(const TDataTable& table) {
    // An empty or missing table gives nothing, so no packet without rows is passed on.
    const RecordList* rows = table.Records();
    if (!rows || rows->empty())
        return std::nullopt;
    DataPacket packet;
    packet.schema = table.SharedSchema();
    packet.rows = std::make_unique<RecordList>(*packet.schema);
    for (const RowId row : rows->Order())
        packet.rows->Append(rows->Values(row));
    return packet;
}

template <class Pattern, class List>
void ReadLibrary(const std::string& base, std::string_view suffix, const TDataTable& programList,
                 List& list) {
    const std::filesystem::path own = base + std::string(suffix);
    std::optional<DataPacket> packet;
    std::error_code ec;
    // The project's own library file takes precedence. When it exists but does not load, its error
    // is discarded and nothing is appended; the program-folder table is used only when no own file
    // exists.
    if (std::filesystem::exists(own, ec)) {
        std::string error;
        packet = LoadDataPacket(own, error);
    } else {
        packet = PacketOf(programList);
    }
    if (packet)
        AppendLibraryPatterns<Pattern>(*packet, list);
}

// Runs after the libraries are read. For each catchment it adds a load message for a sewage or
// infiltration pattern number that the model's lists lack; nothing is refused.
void CheckPatternIndices(TM3Model& model) {
    for (const auto& shape : model.Shapes()) {
        const TElement* e = shape->Element();
        if (!e || !IsCatchmentKind(e->Kind()))
            continue;
        const TKEZ& c = static_cast<const TKEZ&>(*e);
        if (!model.SewagePatterns.Contains(c.SWGL))
            AddLoadMessage(model, shape->Name,
                           ": Schmutzwasser-Ganglinie Nr. " + std::to_string(c.SWGL) +
                               " ist nicht vorhanden");
        if (!model.InfiltrationPatterns.Contains(c.FWGL))
            AddLoadMessage(model, shape->Name,
                           ": Fremdwasser-Ganglinie Nr. " + std::to_string(c.FWGL) +
                               " ist nicht vorhanden");
    }
}

} // namespace

// Every line starts with a tab and joins component and reason directly, so reasons are expected to
// start with their own separator, as ": ...". The tables' list is optional and skipped when
// absent.
void AddLoadMessage(TM3Model& model, std::string_view component, const std::string& reason) {
    const std::string line = "\t" + std::string(component) + reason;
    model.LoadMessages.push_back(line);
    if (std::vector<std::string>* list = model.Tables().Messages())
        list->push_back(line);
}

// Only a link that the shape's check accepts reaches the model; self-links and loops become load
// messages and return false.
bool RestoreStoredLink(TM3Model& model, TCadShape& s, TLinkSlot slot, TCadShape& t) {
    switch (s.CheckLinkTo(&t)) {
    case LinkRefusal::None:
        break;
    case LinkRefusal::Self:
        AddLoadMessage(model, s.Name, ": Verbindung auf sich selbst wird nicht hergestellt");
        return false;
    case LinkRefusal::Loop:
        AddLoadMessage(model, s.Name,
                       ": Verbindung zu " + Quoted(t.Name) +
                           " würde einen Kreis schließen und wird nicht hergestellt");
        return false;
    }
    return model.RestoreLink(&s, slot, &t);
}

// The suffix is appended to the text, so "Ort" gives "Ort.Q21" and a base that already has an
// extension keeps it.
std::filesystem::path ProjectFilePath(std::string_view base) {
    return std::filesystem::path(std::string(base) + ".Q21");
}

// Follows the same checks and summary pass as saving but returns the bytes and leaves the change
// counter alone.
std::optional<std::string> FormatProjectFile(TM3Model& model, std::string& error) {
    if (const auto refusal = CheckNames(model)) {
        error = *refusal;
        return std::nullopt;
    }
    model.Summarize();
    try {
        const auto table = BuildPacket(model);
        return FormatDataPacket(*table, error);
    } catch (const PacketContentError& e) {
        error = e.what();
        return std::nullopt;
    }
}

namespace {

bool WriteProjectFiles(TM3Model& model, std::string& error);

// Rain-file names as they must be stored in newFolder: a file in that folder or below it by its
// relative name, any other absolute, so that the project and its series can travel together.
// Returns the gauges with their former names, for putting them back when saving fails.
std::vector<std::pair<TREG*, std::string>> RebaseRainFiles(TM3Model& model,
                                                           const std::filesystem::path& newFolder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<TREG*, std::string>> former;
    for (const auto& shape : model.Shapes()) {
        TElement* element = shape->Element();
        if (!element || element->Kind() != ElementKind::RainGauge)
            continue;
        auto* gauge = static_cast<TREG*>(element);
        if (gauge->FileName.empty())
            continue;
        const fs::path file = fs::path(gauge->ResolvedFileName(model.FileFolder));
        const fs::path relative = file.lexically_relative(newFolder);
        const bool inside = !relative.empty() && *relative.begin() != "..";
        former.emplace_back(gauge, gauge->FileName);
        gauge->FileName = inside ? relative.generic_string() : file.string();
    }
    return former;
}

} // namespace

bool SaveProjectFile(TM3Model& model, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The target folder comes from the absolute path of the model name; filesystem errors are
    // ignored here.
    const fs::path newFolder = fs::absolute(ProjectFilePath(model.Name), ec).parent_path();
    auto former = RebaseRainFiles(model, newFolder);
    const bool saved = WriteProjectFiles(model, error);
    if (saved) {
        // FileFolder moves only after success, so the relative names just written resolve against
        // the folder they were written for.
        model.FileFolder = newFolder.string();
    } else {
        // Restoring the recorded names returns every rebased gauge to the name it had before.
        for (auto& [gauge, name] : former)
            gauge->FileName = std::move(name);
    }
    return saved;
}

namespace {

// Checks names, summarizes and builds the packet before touching any file, so a refusal leaves the
// disk unchanged. Reasons from the packet writer are passed on as they are, while refusals get the
// file prefix.
bool WriteProjectFiles(TM3Model& model, std::string& error) {
    const std::filesystem::path path = ProjectFilePath(model.Name);
    const auto fail = [&](const std::string& reason) {
        error = "Die Datei '" + path.string() + "' wurde nicht gespeichert: " + reason;
        return false;
    };
    if (const auto refusal = CheckNames(model))
        return fail(*refusal);
    model.Summarize();
    std::unique_ptr<TDataTable> table;
    try {
        table = BuildPacket(model);
    } catch (const PacketContentError& e) {
        return fail(e.what());
    }
    std::string reason;
    if (!WriteDataPacket(*table, path, reason)) {
        error = reason;
        return false;
    }
    // The text list is written only when it has lines; the trailing line end is removed again on
    // reading.
    if (!model.Texts.empty()) {
        std::filesystem::path texts = model.Name + ".PRL";
        if (!WriteTextFile(texts, JoinLines(model.Texts) + "\r\n", reason)) {
            error = reason;
            return false;
        }
    }
    // The change counter is reset only once every file has been written.
    model.ChangeCount = 0;
    return true;
}

} // namespace

bool ReadProjectPacket(std::string_view bytes, const std::string& sourceName, TM3Model& model,
                       std::string& error) {
    auto packet = ParseDataPacket(bytes, sourceName, error);
    if (!packet)
        return false;
    try {
        // A packet without exactly one row is refused before the model is touched.
        if (!packet->rows || packet->rows->size() != 1)
            throw PacketContentError("die Datei muss genau eine Modellzeile enthalten.");
        const RowReader mod(*packet->schema, *packet->rows, (*packet->rows)[0], "MOD");
        // Loading stays set while shapes and links are built and is cleared on both exits.
        model.Loading = true;
        ReadDrawing(mod, model);
    } catch (const PacketContentError& e) {
        error = e.what();
        model.Loading = false;
        return false;
    }
    // A file without rain series gets the built-in ones, so the model never opens with an empty
    // series list.
    if (model.RainSeries.Count() == 0)
        model.RainSeries = TKostraList::WithBuiltIns();
    model.ElementList().Select(kRootName);
    model.ChangeCount = 0;
    model.Loading = false;
    return true;
}

// The model is built before reading, and on any failure the new model is dropped with its pointer.
// Name and folder are set after a successful read because the side files and later saving resolve
// against them.
std::unique_ptr<TM3Model> OpenProjectFile(TDataModule1& tables, const std::string& base,
                                          std::string& error) {
    const std::filesystem::path path = ProjectFilePath(base);
    std::string reason;
    const auto bytes = ReadBytes(path, reason);
    auto model = std::make_unique<TM3Model>(tables);
    if (!bytes || !ReadProjectPacket(*bytes, path.string(), *model, reason)) {
        error = "Das Projekt '" + path.string() + "' kann nicht geöffnet werden: " + reason;
        return nullptr;
    }
    model->Name = base;
    std::error_code ec;
    model->FileFolder = std::filesystem::absolute(path, ec).parent_path().string();
    ReadSideFiles(*model);
    // Pattern indices are checked only after the side files are in, since the libraries fill the
    // pattern lists.
    CheckPatternIndices(*model);
    model->Summarize();
    // The counter is reset after the summary pass so that the opened project counts as unchanged.
    model->ChangeCount = 0;
    return model;
}

void ReadSideFiles(TM3Model& model) {
    TDataModule1& tables = model.Tables();
    // Defaults are applied to the tables by the model's name; a missing text file leaves the text
    // list as it was.
    tables.ApplyDefaultsFile(model.Name);
    if (const auto text = ReadTextFile(model.Name + ".PRL")) {
        model.Texts = SplitLines(*text);
        // Writing ends the list with a line end, which splitting turns into one empty last line;
        // that line is dropped here.
        if (!model.Texts.empty() && model.Texts.back().empty())
            model.Texts.pop_back();
    }
    ReadLibrary<TSWGanglinie>(model.Name, "_TWGanglinien.XML", tables.CDSTWGanglinie,
                              model.SewagePatterns);
    ReadLibrary<TFWGanglinie>(model.Name, "_FWGanglinien.XML", tables.CDSFWGanglinie,
                              model.InfiltrationPatterns);
}

std::optional<std::string> OlderGenerationQuestion(std::string_view base) {
    const std::string b(base);
    // Fourteen names are checked: base.MOD, base_SHP.xml and base_CODE.xml for each of the twelve
    // codes; the first one found is enough.
    std::vector<std::string> names = {b + ".MOD", b + "_SHP.xml"};
    for (std::string_view code :
         {"HYD", "NET", "KEZ", "EBW", "KLG", "OMA", "EST", "CON", "REG", "AEO", "PAR", "ETA"})
        names.push_back(b + "_" + std::string(code) + ".xml");
    for (const std::string& name : names) {
        std::error_code ec;
        if (std::filesystem::exists(name, ec))
            return "Die älteren Projektdateien bleiben erhalten. Trotzdem speichern?";
    }
    return std::nullopt;
}

std::optional<std::string> ProgramFolderRefusal(std::string_view base,
                                                const std::filesystem::path& programFolder) {
    const std::string folder = std::filesystem::path(std::string(base)).parent_path().string();
    std::string program = programFolder.string();
    // Trailing separators are cut but one character is always kept, so a root folder such as "/"
    // stays comparable. An empty program folder never refuses.
    while (program.size() > 1 && (program.back() == '/' || program.back() == '\\'))
        program.pop_back();
    if (!program.empty() && FoldFieldName(folder) == FoldFieldName(program))
        return "In diesem Ordner können Sie kein Projekt speichern.\rWählen Sie bitte einen "
               "anderen Ordner.";
    return std::nullopt;
}

} // namespace quelmo
