#pragma once

#include "core/date_time.h"
#include "core/element.h"
#include "core/peak_runoff_coefficient.h"
#include "core/rain_intensity.h"
#include "script/script_variables.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quelmo {

// The editable values of the settlement area in the order the editor hands them over.
struct TNETValues {
    std::string Nummer;
    std::string ProjectName;
    std::string Variante;
    std::string Auftraggeber;
    DateTime Datum = 0.0;
    double PSIA = 0.0;
    double HNA = 0.0; // mm/a
    int ZEBEV = 0;
    bool NAM = false;
    double cS = 0.0;
    double cI = 0.0;
    double cM = 0.0;
    double CrBSB = 0.0; // rain water, mg/l
    double CrNH4 = 0.0; // rain water, mg/l
    double CrPH = 0.0;  // rain water pH
    double CrAlk = 0.0; // rain water, mmol/l
    double DnBSB = 0.0; // storm runoff, mg/l
    double DnNH4 = 0.0; // storm runoff, mg/l
    double CrDO2 = 0.0; // rain-water oxygen, % of saturation
    double CrT = 0.0;   // reference water temperature, °C
    double MNN = 0.0;   // elevation, m above sea level
};

// The settlement area: root of the network and carrier of the project's identification, climate,
// rain-water quality and design-rain constants that every other element reads.
class TNET : public TElement {
public:
    // One cell of a table row; the monostate is a null cell.
    using RowValue = std::variant<std::monostate, int, double, bool, std::string>;
    // One table row as (column name, value) pairs in column order.
    using Row = std::vector<std::pair<std::string_view, RowValue>>;

    TNET();
    std::string_view TypeCode() const override { return "NET"; }

    std::string Nummer;
    std::string ProjectName;
    std::string Variante;
    std::string Auftraggeber;
    DateTime Datum = 0.0; // today's date for a new settlement area
    double PSIA = 0.7;    // annual runoff coefficient
    double HNA = 800.0;   // annual precipitation, mm/a
    int ZEBEV = 0;        // 1: catchments derive their reduced area from their given rain flow
    bool NAM = false;     // natural-catchment model
    double cS = 0.7;      // the table default; every new settlement area starts with it
    double cI = 0.05;
    double cM = 2.47;
    double CrDO2 = 10.0;      // rain-water oxygen, % of saturation
    TParameter RainWater;     // rain-water concentrations (Q = 0)
    TParameter RunoffLoad;    // storm-runoff concentrations of the catchments (Q = 0)
    double WaterTemp0 = 20.0; // °C
    double Elevation = 0.0;   // m above sea level
    double O2Sat0 = 0.0;      // mg/l, derived
    double PKa0 = 0.0;        // derived
    TSpenden Spenden;         // rain-intensity series of the summary
    TPeakRunoffTable PeakTable;
    int CSBRain = 107; // mg/l, CSB of storm runoff
    int CSBOut = 70;   // mg/l, CSB of treated water and clarified overflow
    int AFSDry = 150;  // mg/l, AFS of dry-weather flow
    int AFSOut = 15;   // mg/l, AFS of treated water
    // The global ("_") variables of all management scripts; cleared at run start.
    TbbVariables Variables;

    // Takes the editor's values and keeps its own copy of series; without a series the first of
    // list is used (the current one stays when the list is empty).
    void Set(const TNETValues& values, const TSpenden* series, const TKostraList& list);
    // Recomputes the oxygen saturation, the rain-water oxygen, pKa and the peak table.
    void UpdateDerived();

    // The root takes over the whole network's summary and load cases.
    void Summarize(const TElement& acc) override;
    void Step(RunContext& run) override;
    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    // Copies every parameter of another settlement area.
    void AssignFrom(const TElement& src) override;
    void ResetForRun() override;
    // Empties the global variables of the management scripts; called at run start.
    void ClearScriptVariables();

    // Columns of the settlement-area row and of its rain-intensity row, in table order.
    static std::vector<std::string_view> RowColumns();
    static std::vector<std::string_view> IntensityRowColumns();
    // The settlement-area row; id is the key of the owning component record.
    Row ToRow(int id) const;
    // The rain-intensity row of Spenden.
    Row ToIntensityRow(int id) const;
    // Takes back the values of a settlement-area row; unknown columns are ignored, null cells
    // and missing columns keep the current value. "Regenreihe" names Spenden, whose values come
    // with the intensity row.
    void AssignFromRow(const Row& row);
    void AssignFromIntensityRow(const Row& row);
};

// The settlement area at the root of e's drawing, or nullptr.
TNET* SettlementAreaOf(const TElement& e);

} // namespace quelmo
