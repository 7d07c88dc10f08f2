#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dry_weather_patterns.h"
#include "core/rain_intensity.h"
#include "schematic/component_drawing.h"
#include "store/element_list.h"

namespace quelmo {

class TDataModule1;
class TElement;

inline constexpr char kRootName[] = "geschlossenes Siedlungsgebiet";

// The drawing of one project whose component shapes each carry an element: creating, deleting,
// renaming and finding components with their records in the project tables, the element list
// of the main window, the project's own pattern and rain-series lists, and the parameter export.
class TM3Model : public ComponentDrawing {
public:
    explicit TM3Model(TDataModule1& tables);
    ~TM3Model() override;

    int ChangeCount = 0; // every change counts; 0 after saving and opening
    // The folder of the file the model was last opened from or saved to, against which its
    // relative rain-file names count; empty for a project never saved (the working directory).
    std::string FileFolder;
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

    TDataModule1& Tables() const { return tables_; }
    TElementList& ElementList() { return elements_; }
    const TElementList& ElementList() const { return elements_; }

    // The element factory: "KEZ" and "KEM" give a combined catchment, "EBW" an overflow tank,
    // "RUE" an overflow; nullptr for codes of plain graphics.
    static std::unique_ptr<TElement> CreateElement(std::string_view code);

    // A new shape: its records in the project tables (AddComponentRecords), then shape and
    // element, selected in the element list. The caller lets the element read its defaults.
    TCadShape* CreateShape(std::string_view code, std::string name, double x, double y) override;
    // Shape and element named name at (x, y), following the root (the settlement area itself
    // follows nothing), listed in the element list; nullptr for a kind no drawing has.
    TCadShape* CreateComponent(std::string_view code, std::string name, double x, double y);
    // Links of other shapes to it are cleared (followers go to the root), then the shape goes
    // with its element.
    void DeleteShape(TCadShape* shape) override;
    // Deletes the selected shapes, shows the root and recomputes the summaries.
    void DeleteSelection() override;
    // The name has passed CheckComponentName.
    void RenameComponent(TCadShape* shape, std::string newName);
    std::optional<std::string> CheckComponentName(std::string_view name) const;
    // A free, valid name derived from base, for a component the user is about to place.
    std::string ProposeName(std::string_view base) const;
    // Selects the component in the element list and in the drawing and scrolls to it; a name
    // not in the list is reported.
    TCadShape* FindComponent(std::string_view name);
    TCadShape* CurrentShape() const { return elements_.SelectedShape(); }
    TElement* CurrentElement() const;
    // Moves every selected component with an easting or northing to those coordinates.
    void PlaceAtCoordinates();

    // The root settlement area "geschlossenes Siedlungsgebiet", created with defaults from the
    // project tables.
    void NewProject();
    // The static summary pass over the network from the root, twice.
    void Summarize();

    // The tab-separated parameter text of every component: the summary block and one block per
    // component kind, then the load cases.
    std::string ExportParameters() const;
    bool ExportParametersToFile(const std::filesystem::path& path, std::string& error) const;

protected:
    // Generated names pass the name check: the base is cut so that base + "." + n keeps to 31
    // characters, and names differing only in case count as taken.
    std::string FreeName(const std::string& name) const override;
    std::string PasteName(const std::string& name) const override;

private:
    bool Taken(std::string_view name) const;

    TDataModule1& tables_;
    TElementList elements_;
};

} // namespace quelmo
