#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/data_table.h"

namespace quelmo {

// What editors bind their controls to: a named handle on one table of the module.
struct TDataSource {
    std::string Name;
    TDataTable* DataSet = nullptr;
};

// One field whose default text the module remembered when it was created.
struct RememberedDefault {
    TDataTable* Table;
    int Field;
    std::string Text;
};

// The project tables: the editing buffer and exchange area for component parameters, the
// program-wide lists (streets, the planner's address, the two pattern libraries), the table
// registry, field default texts and the message list of opening a project. One module serves
// the whole program; its component tables are empty except while a component is edited,
// created or imported.
class TDataModule1 {
public:
    TDataModule1();
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    TDataTable CDSHyd{"CDSHyd"};
    TDataTable CDSNet{"CDSNet"};
    TDataTable CDSKOS{"CDSKOS"};
    TDataTable CDSKEZ{"CDSKEZ"};
    TDataTable CDSPAR{"CDSPAR"};
    TDataTable CDSAEK{"CDSAEK"};
    TDataTable CDSEbw{"CDSEbw"};
    TDataTable CDSKlg{"CDSKlg"};
    TDataTable CDSOma{"CDSOma"};
    TDataTable CDSETA{"CDSETA"};
    TDataTable CDSEst{"CDSEst"};
    TDataTable CDSCON{"CDSCON"};
    TDataTable CDSREG{"CDSREG"};
    TDataTable CDSAEO{"CDSAEO"};
    TDataTable CDSHRU{"CDSHRU"};
    TDataTable CDSVFL{"CDSVFL"};
    TDataTable CDSVBE{"CDSVBE"};
    TDataTable CDSVMU{"CDSVMU"};
    TDataTable CDSVRI{"CDSVRI"};
    TDataTable CDSVSC{"CDSVSC"};
    TDataTable CDSTWGanglinie{"CDSTWGanglinie"};
    TDataTable CDSFWGanglinie{"CDSFWGanglinie"};
    TDataTable CDSStrassen{"CDSStrassen"};
    TDataTable CDSAdresse{"CDSAdresse"};

    // Every table with its data source ("DSHyd" for CDSHyd, ...), in the order above.
    const std::vector<TDataSource>& DataSources() const { return sources_; }
    const TDataSource* FindDataSource(std::string_view name) const;
    TDataTable* FindTable(std::string_view name);

    // The registry: (code, table) for HYD, NET, KEZ, EBW, KLG, OMA, EST, CON, REG, AEO, PAR,
    // ETA, in this order.
    const std::vector<std::pair<std::string, TDataTable*>>& Registry() const { return registry_; }
    // The registered table of a type code ("KES" gives CDSKEZ, "RU" CDSEbw), or nullptr.
    TDataTable* GetTable(std::string_view code) const;
    // The table that holds a component kind's own record, registered or not: GetTable, else the
    // infiltration kinds' tables; nullptr for kinds without one.
    TDataTable* ComponentTable(std::string_view code);

    // Appends a record to a table of the module and fills it as a new record: defaults, the key
    // (a new one for CDSHyd, the current CDSHyd key elsewhere) and the table's own settings.
    void Append(TDataTable& table);
    // Sets the field of the current record to its default value; an empty default text is first
    // restored from the remembered ones. Ranges are not checked: this is no user input.
    void ApplyDefault(TDataTable& table, int field);
    void ApplyDefault(TDataTable& table, std::string_view field);
    void ApplyDefaults(TDataTable& table, std::initializer_list<std::string_view> fields);
    // The default texts of the registered tables as they were when the module was created.
    const std::vector<RememberedDefault>& RememberedDefaults() const { return remembered_; }
    // F4: the shown value becomes the field's default text, in its canonical form.
    void SetDefaultFromShown(TDataTable& table, std::string_view field, std::string_view shown);
    // base + ".DEF": each line "field=text" sets the default text of every field of that name
    // (any case) in the registered tables; the first line of a name counts. False when the
    // file cannot be read.
    bool ApplyDefaultsFile(const std::filesystem::path& base);

    // Empties every component table (all tables but the program-folder lists) and sets the key
    // counter back to 0.
    void ResetTables();
    // How the component tables follow CDSHyd's current record. Usual: the detail tables show
    // only its rows. None: every table shows all its rows, for importing rows with their own
    // keys. All: the unbound keyed tables (natural catchments, their units, infiltration) follow
    // it too, so that a component with no row of its own finds none instead of another's.
    enum class DetailLinks { Usual, None, All };
    void SetDetailLinks(DetailLinks links);
    // The tables whose rows carry the key of a CDSHyd record, in module order.
    std::vector<TDataTable*> KeyedTables();
    int KeyCounter() const { return keyCounter_; }
    // Raises the key counter to at least key (used after importing records with their keys).
    void RaiseKeyCounter(int key);

    // A new component's records: a CDSHyd record (VON = name, TYP = code), then a defaulted
    // record in the kind's own table. False when the CDSHyd record could not be added.
    bool AddComponentRecords(std::string_view name, std::string_view code);
    // Moves CDSHyd to the first record whose VON is name; false when none is.
    bool LocateComponent(std::string_view name);
    void DeleteComponentRecords(std::string_view name);

    // Standard values behind editor buttons; each works on the current records.
    void SetHouseholdFromWaterUse();
    void ResetCommercialDefaults();
    void ResetRainWaterDefaults();
    void ResetPlantDefaults();
    void SetQualityClassII();
    void SetSoilFilterDefaults();
    void SetRetentionDefaults();

    // Program-folder lists: "Strassen.CDS", "Adresse.CDS", "TWGanglinien.XML" and
    // "FWGanglinien.XML" in folder. A file that is missing leaves its table empty; one that
    // cannot be read is reported through OnMessage.
    void OpenProgramFiles(const std::filesystem::path& folder);
    // Writes the street and address tables back; false with error on failure.
    bool SaveProgramFiles(const std::filesystem::path& folder, std::string& error);
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }

    // Shows a message after a beep; without a handler the texts collect in Notices().
    std::function<void(const std::string&)> OnMessage;
    const std::vector<std::string>& Notices() const { return notices_; }
    void ClearNotices() { notices_.clear(); }

    // Load and repair messages of opening a project: tab, component name and reason. Exists
    // while a project is being opened.
    std::vector<std::string>* Messages() { return messages_.get(); }
    void CreateMessages() { messages_ = std::make_unique<std::vector<std::string>>(); }
    void FreeMessages() { messages_.reset(); }
    void AddMessage(std::string_view component, std::string_view reason);

private:
    void CreateAll();
    void OnNewRecord(TDataTable& table);
    void Show(const std::string& text);
    bool IsProgramList(const TDataTable& table) const;

    std::vector<TDataSource> sources_;
    std::vector<std::pair<std::string, TDataTable*>> registry_;
    std::vector<RememberedDefault> remembered_;
    std::vector<std::string> notices_;
    std::unique_ptr<std::vector<std::string>> messages_;
    std::filesystem::path programFolder_;
    int keyCounter_ = 0;
};

} // namespace quelmo
