/*
 * Holds the 24 project tables, builds their schemas from ProjectTableSpecs, binds the detail
 * tables to CDSHyd as their master, and keeps a data-source list, a code registry and a remembered
 * copy of the registry tables' defaults. Component records are made CDSHyd first.
 * AddComponentRecords appends a CDSHyd row, whose ID comes from keyCounter_ in OnNewRecord. It
 * then appends one row in the component's kind table, which copies that key.
 * DeleteComponentRecords removes both rows. The standard-value methods switch a table to edit mode
 * and reapply defaults or computed values, and messages go to OnMessage or collect in notices_.
 */
#include "store/project_tables.h"

#include <ctime>
#include <stdexcept>

#include "core/date_time.h"
#include "core/reciprocal.h"
#include "store/default_text.h"
#include "store/project_table_fields.h"
#include "store/xml_data_packet.h"

namespace quelmo {

namespace {

// Tables whose rows belong to the component whose CDSHyd record is current.
constexpr std::string_view kDetailTables[] = {"CDSNet", "CDSKOS", "CDSKEZ", "CDSPAR",
                                              "CDSAEK", "CDSEbw", "CDSKlg", "CDSOma",
                                              "CDSETA", "CDSEst", "CDSCON", "CDSREG"};

// GetTable searches these codes. Only these twelve tables get remembered defaults and overrides
// from a .DEF file.
constexpr std::pair<std::string_view, std::string_view> kRegistry[] = {
    {"HYD", "CDSHyd"}, {"NET", "CDSNet"}, {"KEZ", "CDSKEZ"}, {"EBW", "CDSEbw"},
    {"KLG", "CDSKlg"}, {"OMA", "CDSOma"}, {"EST", "CDSEst"}, {"CON", "CDSCON"},
    {"REG", "CDSREG"}, {"AEO", "CDSAEO"}, {"PAR", "CDSPAR"}, {"ETA", "CDSETA"}};

// Keyed by the CDSHyd record but not bound to it in normal use.
constexpr std::string_view kUnboundKeyedTables[] = {"CDSAEO", "CDSHRU", "CDSVFL", "CDSVBE",
                                                    "CDSVMU", "CDSVRI", "CDSVSC"};

// The program-wide lists keep their rows when the component tables are reset.
constexpr std::string_view kProgramLists[] = {"CDSTWGanglinie", "CDSFWGanglinie", "CDSStrassen",
                                              "CDSAdresse"};

// These files lie in the program folder. SaveProgramFiles writes only the street and address
// files, while the two pattern files are only read.
constexpr std::string_view kStreetFile = "Strassen.CDS";
constexpr std::string_view kAddressFile = "Adresse.CDS";
constexpr std::string_view kSewagePatternFile = "TWGanglinien.XML";
constexpr std::string_view kInfiltrationPatternFile = "FWGanglinien.XML";

// localtime_r counts years from 1900 and months from 0, hence the two offsets. For example,
// tm_year 124 and tm_mon 0 encode year 2024, month 1.
DateTime Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<DateTime>(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
}

void SetUnchecked(TDataTable& table, std::string_view field, TableValue value) {
    table.FieldByName(field).SetValueUnchecked(std::move(value));
}

double FieldFloat(TDataTable& table, std::string_view field) {
    return table.FieldByName(field).AsFloat();
}

} // namespace

// The order of steps matters. Schemas and sources are filled before the registry looks tables up
// by name. The datasets are created before the master links are set. Defaults are remembered last,
// so remembered_ holds the layout defaults from before any .DEF override.
TDataModule1::TDataModule1() {
    TDataTable* all[] = {&CDSHyd,         &CDSNet,         &CDSKOS,      &CDSKEZ,    &CDSPAR,
                         &CDSAEK,         &CDSEbw,         &CDSKlg,      &CDSOma,    &CDSETA,
                         &CDSEst,         &CDSCON,         &CDSREG,      &CDSAEO,    &CDSHRU,
                         &CDSVFL,         &CDSVBE,         &CDSVMU,      &CDSVRI,    &CDSVSC,
                         &CDSTWGanglinie, &CDSFWGanglinie, &CDSStrassen, &CDSAdresse};
    // i runs over all in step with the spec list. The name check is the only place where the two
    // lists are compared.
    size_t i = 0;
    for (const ProjectTableSpec& spec : ProjectTableSpecs()) {
        TDataTable& table = *all[i++];
        if (table.Name() != spec.name)
            throw std::logic_error("table list out of order at " + std::string(spec.name));
        for (const ProjectFieldSpec& field : spec.fields)
            table.Schema().AddField(MakeProjectField(field));
        sources_.push_back({std::string(spec.source), &table});
    }
    for (const auto& [code, name] : kRegistry)
        registry_.emplace_back(std::string(code), FindTable(name));
    CreateAll();
    for (std::string_view name : kDetailTables)
        FindTable(name)->SetMasterTable(&CDSHyd);
    CDSStrassen.SetIndexFieldNames("STRASSE");
    // Only registry tables are remembered, so emptied defaults in other tables cannot be restored.
    for (const auto& [code, table] : registry_)
        for (int f = 0; f < table->FieldCount(); ++f)
            remembered_.push_back({table, f, table->Schema().Field(f).defaultText});
}

// Unbinds the detail tables before the member tables are destroyed.
TDataModule1::~TDataModule1() {
    for (std::string_view name : kDetailTables)
        FindTable(name)->SetMasterTable(nullptr);
}

void TDataModule1::CreateAll() {
    for (const TDataSource& source : sources_)
        source.DataSet->CreateDataSet();
}

const TDataSource* TDataModule1::FindDataSource(std::string_view name) const {
    for (const TDataSource& source : sources_)
        if (source.Name == name)
            return &source;
    return nullptr;
}

TDataTable* TDataModule1::FindTable(std::string_view name) {
    for (const TDataSource& source : sources_)
        if (source.DataSet->Name() == name)
            return source.DataSet;
    return nullptr;
}

// find looks for code inside the comma list. For example, "KES" is found in the list, so key
// becomes "KEZ", and "RKB" becomes "EBW", the registry code of CDSEbw. Empty codes are excluded
// because finding "" always succeeds at position 0.
TDataTable* TDataModule1::GetTable(std::string_view code) const {
    std::string_view key = code;
    if (!code.empty() && std::string_view("KEZ,KEM,KES,KER").find(code) != std::string_view::npos)
        key = "KEZ";
    else if (!code.empty() &&
             std::string_view("RUE,RU,RUB,RKB").find(code) != std::string_view::npos)
        key = "EBW";
    for (const auto& [registered, table] : registry_)
        if (registered == key)
            return table;
    return nullptr;
}

// HYD is excluded so that CDSHyd never receives a second row for one component. PAR, ETA and AEK
// also get no kind row.
TDataTable* TDataModule1::ComponentTable(std::string_view code) {
    if (code == "AEK" || code == "PAR" || code == "ETA" || code == "HYD")
        return nullptr; // area lists keep only item rows; PAR and ETA are no component kinds
    if (TDataTable* table = GetTable(code))
        return table;
    if (code == "VFL" || code == "VBE" || code == "VMU" || code == "VRI" || code == "VSC")
        return FindTable("CDS" + std::string(code));
    return nullptr;
}

bool TDataModule1::IsProgramList(const TDataTable& table) const {
    for (std::string_view name : kProgramLists)
        if (table.Name() == name)
            return true;
    return false;
}

void TDataModule1::Append(TDataTable& table) {
    table.Append();
    OnNewRecord(table);
}

// Defaults are applied first, so the assignments that follow override them. Program lists stop
// before the key step, since they have no ID. A CDSHyd row gets the next key, so a counter at 4
// yields ID 5. Every other table copies the current CDSHyd ID, so CDSHyd must stand on the owning
// component's row; AddComponentRecords posts it first for this reason.
void TDataModule1::OnNewRecord(TDataTable& table) {
    for (int f = 0; f < table.FieldCount(); ++f)
        ApplyDefault(table, f);
    if (IsProgramList(table))
        return;
    if (&table == &CDSHyd) {
        SetUnchecked(table, "ID", ++keyCounter_);
    } else if (table.FindField("ID")) {
        const TableValue& key = CDSHyd.FieldByName("ID").Value();
        SetUnchecked(table, "ID", key);
    }
    if (&table == &CDSOma) {
        SetRetentionDefaults();
    } else if (&table == &CDSVBE) {
        SetUnchecked(table, "Regen", "Reinhold (n=0,1)");
    } else if (&table == &CDSNet) {
        SetUnchecked(table, "Regenreihe", "Reinhold (n=1,0)");
        SetUnchecked(table, "DATUM", double(Today()));
    }
}

// An emptied default text is restored from remembered_, where the loop keeps the last match, and
// written back into the schema. Date fields stop before a value is set.
void TDataModule1::ApplyDefault(TDataTable& table, int field) {
    FieldDef& def = table.Schema().Field(field);
    if (def.defaultText.empty()) {
        const RememberedDefault* found = nullptr;
        for (const RememberedDefault& r : remembered_)
            if (r.Table == &table && r.Field == field)
                found = &r;
        if (!found || found->Text.empty())
            return;
        def.defaultText = found->Text;
    }
    if (def.kind == FieldKind::Date || def.kind == FieldKind::DateTime)
        return;
    table.Fields(field).SetValueUnchecked(DefaultValue(def, def.defaultText));
}

// An unknown field name throws runtime_error, naming the table and the field.
void TDataModule1::ApplyDefault(TDataTable& table, std::string_view field) {
    const int index = table.FieldIndex(field);
    if (index < 0)
        throw std::runtime_error("Tabelle '" + table.Name() + "': Feld '" + std::string(field) +
                                 "' nicht gefunden.");
    ApplyDefault(table, index);
}

void TDataModule1::ApplyDefaults(TDataTable& table,
                                 std::initializer_list<std::string_view> fields) {
    for (std::string_view field : fields)
        ApplyDefault(table, field);
}

// Converts the text as shown to the user into the stored default form through
// DefaultTextFromShown.
void TDataModule1::SetDefaultFromShown(TDataTable& table, std::string_view field,
                                       std::string_view shown) {
    FieldDef& def = table.Schema().Field(table.FieldByName(field).Index());
    def.defaultText = DefaultTextFromShown(def, shown);
}

// The suffix is appended and does not replace one, so "proj" becomes "proj.DEF". Names are
// compared after FoldFieldName, and the first matching line wins because of the break. Lines that
// match no registry field are ignored. The method returns false when ReadDefaultsFile yields
// nothing.
bool TDataModule1::ApplyDefaultsFile(const std::filesystem::path& base) {
    std::filesystem::path path = base;
    path += ".DEF";
    const auto lines = ReadDefaultsFile(path);
    if (!lines)
        return false;
    for (const auto& [code, table] : registry_) {
        for (int f = 0; f < table->FieldCount(); ++f) {
            FieldDef& def = table->Schema().Field(f);
            const std::string folded = FoldFieldName(def.name);
            for (const auto& [name, text] : *lines) {
                if (FoldFieldName(name) == folded) {
                    def.defaultText = text;
                    break;
                }
            }
        }
    }
    return true;
}

// Every table except the program lists is closed, loses its file name and is created empty. With
// keyCounter_ at 0, the next CDSHyd ID is 1.
void TDataModule1::ResetTables() {
    for (const TDataSource& source : sources_) {
        TDataTable& table = *source.DataSet;
        if (IsProgramList(table))
            continue;
        table.Close();
        table.SetFileName({});
        table.CreateDataSet();
    }
    keyCounter_ = 0;
}

// None unbinds every table. Otherwise the detail tables follow CDSHyd, and the unbound keyed
// tables follow it only for All.
void TDataModule1::SetDetailLinks(DetailLinks links) {
    TDataTable* master = links == DetailLinks::None ? nullptr : &CDSHyd;
    for (std::string_view name : kDetailTables)
        FindTable(name)->SetMasterTable(master);
    for (std::string_view name : kUnboundKeyedTables)
        FindTable(name)->SetMasterTable(links == DetailLinks::All ? &CDSHyd : nullptr);
}

// Returns the tables that carry a component key: every table with an ID field except CDSHyd and
// the program lists.
std::vector<TDataTable*> TDataModule1::KeyedTables() {
    std::vector<TDataTable*> tables;
    for (const TDataSource& source : sources_) {
        TDataTable* table = source.DataSet;
        if (table != &CDSHyd && !IsProgramList(*table) && table->FieldIndex("ID") >= 0)
            tables.push_back(table);
    }
    return tables;
}

// Only raises the counter and never lowers it, so keys already loaded are not issued again.
void TDataModule1::RaiseKeyCounter(int key) {
    if (key > keyCounter_)
        keyCounter_ = key;
}

// Returns false only when the CDSHyd row fails. A failure in the kind table is cancelled and
// swallowed, and the component still counts as added. Cancel runs only when the table is still in
// edit or insert state.
bool TDataModule1::AddComponentRecords(std::string_view name, std::string_view code) {
    try {
        Append(CDSHyd);
        SetUnchecked(CDSHyd, "VON", name);
        SetUnchecked(CDSHyd, "TYP", code);
        CDSHyd.Post();
    } catch (const std::exception&) {
        if (CDSHyd.State() != TableState::Browse)
            CDSHyd.Cancel();
        return false;
    }
    if (TDataTable* table = ComponentTable(code)) {
        try {
            Append(*table);
            table->Post();
        } catch (const std::exception&) {
            if (table->State() != TableState::Browse)
                table->Cancel();
        }
    }
    return true;
}

bool TDataModule1::LocateComponent(std::string_view name) {
    return CDSHyd.Locate("VON", TableValue(name));
}

// Locates the component only when the current CDSHyd row belongs to another name. An empty table
// or a name that is not found leaves everything unchanged. Only the first visible row of the kind
// table is deleted, and only if its ID equals the key. Errors there are ignored, and the CDSHyd
// row is deleted in every case that reaches this point.
void TDataModule1::DeleteComponentRecords(std::string_view name) {
    if (CDSHyd.FieldByName("VON").AsString() != name)
        LocateComponent(name);
    if (CDSHyd.IsEmpty() || CDSHyd.FieldByName("VON").AsString() != name)
        return;
    const TableValue key = CDSHyd.FieldByName("ID").Value();
    if (TDataTable* table = ComponentTable(CDSHyd.FieldByName("TYP").AsString())) {
        try {
            table->First();
            if (!table->IsEmpty() && table->FieldByName("ID").Value() == key)
                table->Delete();
        } catch (const std::exception&) {
        }
    }
    CDSHyd.Delete();
}

// --- Standard values

void TDataModule1::SetHouseholdFromWaterUse() {
    // The limit of 20 keeps ws away from zero before Reciprocal is taken. For ws = 120, if
    // Reciprocal returns 1/ws, CHBSB becomes 500, CHCSB 1000 and CHNH4 about 89.67, close to the
    // layout defaults. Below the limit, the seven defaults are reapplied and a message is shown.
    TDataTable& t = CDSKEZ;
    const double ws = FieldFloat(t, "WS");
    if (t.State() == TableState::Browse)
        t.Edit();
    if (ws >= 20.0) {
        const double r = Reciprocal(ws);
        SetUnchecked(t, "CHBSB", 60.0 * 1000.0 * r);
        SetUnchecked(t, "CHNH4", 11.0 * 1000.0 * r - 2.0);
        SetUnchecked(t, "CHAFS", 150.0);
        SetUnchecked(t, "CHCSB", 120.0 * 1000.0 * r);
        SetUnchecked(t, "CHPH", 7.4);
        SetUnchecked(t, "CHALK", 3.0);
        return;
    }
    ApplyDefaults(t, {"CHBSB", "CHNH4", "CHAFS", "CHCSB", "CHPH", "CHALK", "chT"});
    Show("Der spezifische Wasserverbrauch ws muss größer als 20 l/(E*d) sein");
}

void TDataModule1::ResetCommercialDefaults() {
    if (CDSKEZ.State() == TableState::Browse)
        CDSKEZ.Edit();
    ApplyDefaults(CDSKEZ, {"CGBSB", "CGNH4", "CGAFS", "CGCSB", "CGPH", "CGALK", "cgT"});
}

void TDataModule1::ResetRainWaterDefaults() {
    if (CDSNet.State() == TableState::Browse)
        CDSNet.Edit();
    ApplyDefaults(CDSNet, {"CrBSB", "CRNH4", "CRPH", "CRALK", "dnBSB", "dnNH4", "crDO2", "crT"});
}

void TDataModule1::ResetPlantDefaults() {
    if (CDSKlg.State() == TableState::Browse)
        CDSKlg.Edit();
    ApplyDefaults(CDSKlg, {"BSB", "NH4", "AFS", "CSB", "PH", "ALK", "T"});
}

// CDSEst is posted before CDSETA is edited. The four values go to the first four rows in order,
// and the RecNo guard stops moving at the last row.
void TDataModule1::SetQualityClassII() {
    if (CDSEst.State() == TableState::Browse)
        CDSEst.Edit();
    ApplyDefaults(CDSEst, {"BSB", "NH4", "AFS", "CSB"});
    CDSEst.Post();
    CDSETA.First();
    if (CDSETA.IsEmpty())
        return;
    // With fewer than four rows the last one ends up with the later values.
    for (double value : {5.0, 0.3, 15.0, 10.0}) {
        CDSETA.Edit();
        SetUnchecked(CDSETA, "Wert", value);
        CDSETA.Post();
        if (CDSETA.RecNo() < CDSETA.RecordCount())
            CDSETA.Next();
    }
}

// Restores the nine layout defaults that SetRetentionDefaults overwrites for a new row.
void TDataModule1::SetSoilFilterDefaults() {
    if (CDSOma.State() == TableState::Browse)
        CDSOma.Edit();
    ApplyDefaults(CDSOma, {"BSB", "NH4", "AFS", "PH", "ALK", "CSB", "DO2", "DO2KUE", "DO2BUE"});
}

// When OnNewRecord calls this method, CDSOma is not in browse state, so Edit is skipped. Every
// CDSETA row gets Wert 0, and the cursor returns to the record it started on.
void TDataModule1::SetRetentionDefaults() {
    if (CDSOma.State() == TableState::Browse)
        CDSOma.Edit();
    for (std::string_view f : {"BSB", "NH4", "AFS", "PH", "ALK", "CSB"})
        SetUnchecked(CDSOma, f, 0.0);
    for (std::string_view f : {"DO2", "DO2KUE", "DO2BUE"})
        SetUnchecked(CDSOma, f, 10.0);
    if (CDSETA.IsEmpty())
        return;
    const int keep = CDSETA.RecNo();
    for (CDSETA.First(); !CDSETA.Eof(); CDSETA.Next()) {
        CDSETA.Edit();
        SetUnchecked(CDSETA, "Wert", 0.0);
        CDSETA.Post();
    }
    CDSETA.SetRecNo(keep);
}

// --- Program-folder lists

void TDataModule1::OpenProgramFiles(const std::filesystem::path& folder) {
    // Each list is first created empty, so a missing file leaves an empty list. A load error is
    // shown, and the remaining files are still read.
    programFolder_ = folder;
    const std::pair<TDataTable*, std::string_view> files[] = {
        {&CDSAdresse, kAddressFile},
        {&CDSStrassen, kStreetFile},
        {&CDSTWGanglinie, kSewagePatternFile},
        {&CDSFWGanglinie, kInfiltrationPatternFile}};
    for (const auto& [table, file] : files) {
        table->CreateDataSet();
        const std::filesystem::path path = folder / file;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            continue;
        std::string error;
        if (!table->LoadFromFile(path, error))
            Show(error);
    }
}

// The && stops after the first failure. If the address file fails, the street file is not written,
// and error holds the first failure.
bool TDataModule1::SaveProgramFiles(const std::filesystem::path& folder, std::string& error) {
    return WriteDataPacket(CDSAdresse, folder / kAddressFile, error) &&
           WriteDataPacket(CDSStrassen, folder / kStreetFile, error);
}

// --- Messages

void TDataModule1::Show(const std::string& text) {
    // Without a handler, texts collect in notices_ instead of being lost.
    if (OnMessage)
        OnMessage(text);
    else
        notices_.push_back(text);
}

// Does nothing unless messages_ is set. Each entry starts with a tab.
void TDataModule1::AddMessage(std::string_view component, std::string_view reason) {
    if (messages_)
        messages_->push_back("\t" + std::string(component) + std::string(reason));
}

} // namespace quelmo
