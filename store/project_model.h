#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dry_weather_patterns.h"
#include "core/rain_intensity.h"
#include "schematic/drawing.h"
#include "store/element_list.h"

namespace quelmo {

class TDataModule1;
class TElement;

inline constexpr std::string_view kRootName = "geschlossenes Siedlungsgebiet";

// The drawing of one project whose component shapes each carry an element: creating, deleting,
// renaming and finding components, the element list of the main window, the project's own
// pattern and rain-series lists, and the parameter export.
class TM3Model : public TCadModel {
public:
    explicit TM3Model(TDataModule1& tables);
    ~TM3Model();

    // The project base name: the full path without extension.
    std::string Name;
    int ChangeCount = 0;            // every change counts; 0 after saving and opening
    bool Loading = false;           // set while a file is read into the model
    bool LegacyImport = false;      // set while a project of an older generation is rebuilt
    std::vector<std::string> Texts; // the text list, kept in base + ".PRL"
    // What opening repaired or refused: tab, component name, reason.
    std::vector<std::string> LoadMessages;
    // The lists the project's components refer to by position or name; each project has its own.
    TSWGanglinien SewagePatterns = TSWGanglinien::WithBuiltIns();
    TFWGanglinien InfiltrationPatterns = TFWGanglinien::WithBuiltIns();
    TKostraList RainSeries = TKostraList::WithBuiltIns();
    // Edits the pattern and series lists; any edit is a change of the project.
    template <class Edit> void EditLists(Edit&& edit) {
        edit(SewagePatterns, InfiltrationPatterns, RainSeries);
        ++ChangeCount;
    }
    // Shows a message after a beep; without a handler the texts collect in Notices().
    std::function<void(const std::string&)> OnMessage;
    const std::vector<std::string>& Notices() const { return notices_; }

    TDataModule1& Tables() const { return tables_; }
    TElementList& ElementList() { return elements_; }
    const TElementList& ElementList() const { return elements_; }

    // The element factory: "KEZ" and "KEM" give a combined catchment, "EBW" an overflow tank,
    // "RUE" an overflow; nullptr for codes of plain graphics.
    static std::unique_ptr<TElement> CreateElement(std::string_view code);

    // A new component: its records in the project tables (AddComponentRecords), then shape and
    // element, selected in the element list. The caller lets the element read its defaults.
    TCadShape* CreateShape(std::string_view code, std::string_view name, double x, double y);
    // Shape and element of a component named name, following the root (the settlement area
    // itself follows nothing); nullptr for a code no element kind has.
    TCadShape* CreateComponent(std::string_view code, std::string_view name, double x, double y);
    // Links of other shapes to it are cleared (followers go to the root), then the shape goes
    // with its element.
    void DeleteShape(TCadShape* shape);
    // The name has passed CheckComponentName.
    void RenameComponent(TCadShape* shape, std::string newName);
    std::optional<std::string> CheckComponentName(std::string_view name) const;
    // A free, valid name derived from base (pasting, splitting links, proposals).
    std::string ProposeName(std::string_view base) const;
    // Selects the component in the element list; a name not there is reported.
    TCadShape* FindComponent(std::string_view name);
    TCadShape* CurrentShape() const { return elements_.SelectedShape(); }
    TElement* CurrentElement() const;

    // The root settlement area "geschlossenes Siedlungsgebiet", created with defaults from the
    // project tables.
    void NewProject();
    // The static summary pass over the network from the root, twice.
    void Summarize();

    // The tab-separated parameter text of every component: the summary block and one block per
    // component kind, then the load cases.
    std::string ExportParameters() const;
    bool ExportParametersToFile(const std::filesystem::path& path, std::string& error) const;

    void ShowMessage(const std::string& text);

private:
    TDataModule1& tables_;
    TElementList elements_;
    std::vector<std::string> notices_;
};

} // namespace quelmo
