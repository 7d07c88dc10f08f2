#pragma once

#include "core/events.h"
#include "core/parameter_array.h"
#include "core/profile.h"
#include "core/runoff_cascade.h"
#include "core/structure.h"
#include "water/parameter_row.h"
#include "water/recolonisation.h"
#include "water/stretch_routing.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

// The editable values of a discharge point in the order the editor and the project tables hand
// them over; concentrations in mg/l (alkalinity mmol/l) as entered, the pH without the raise of
// eutrophication.
struct TESTValues {
    double BSB = 5.0;
    double NH4 = 0.3;
    double AFS = 15.0;
    double PH = 7.0;
    double ALK = 2.0;
    double SOLO = 0.0; // bed level upstream, m a.s.l.
    double SOLU = 0.0; // bed level downstream, m a.s.l.
    double LEN = 0.0;  // length of the stretch, m
    double BSO = 0.0;  // bed width, m
    double HB = 0.0;   // bank height, m
    double BWSP = 0.0; // water-surface width at bank height, m
    double KST = 25.0; // Strickler coefficient
    double HMNQ = 0.0; // observed depth at MNQ, m
    double VMNQ = 0.0; // observed velocity at MNQ, m/s
    double AE0 = 0.0;  // natural catchment, km²
    double MNq = 0.0;  // l/(s·km²)
    double Hq1 = 0.0;  // l/(s·km²)
    double LQUELL = 0.0;
    bool TEMPORAER = false;
    bool ORGANISCH = false;
    bool STAU = false;
    std::string EUTROPH = "0";
    std::string GUETE = "?";
    std::string STRUKTUR = "?";
    double CSB = 10.0;
    int LAGE = 0;
    bool WBP1ZuflussO = false;
    bool WBP1ZuflussU = false;
    int WBP1StrukturO = 0;
    int WBP1StrukturU = 0;
    int WBP1AufUndAb = 0;
    int WBP1Aufwander = 0;
    double X = 0.1;
    bool Abflussdrosselung = false;
    double QD = 0.0; // l/s
    int Volumen = 0; // m³
    bool Salmoniden = false;
    bool QUELLLAUF = false;
    bool QUELLE = false;

    bool operator==(const TESTValues&) const = default;
};

// A discharge point: where the drainage system meets a small river. It holds its inflow in an
// optional throttled basin, mixes it with the river, routes the mixture down the stretch below
// and follows the river's hydraulic load, oxygen, un-ionised ammonia and suspended solids; it
// records receiving-water events and extremes, and checks ten stationary load cases.
//
// Inside the river model the O2 field of a vector holds the oxygen deficit (saturation minus
// content, as a load): Background, the base flow in BUEOut, the basin, River, Reach, RiverOut
// and RiverCases. Everything that enters from upstream carries oxygen content and is turned
// into a deficit on entry; what leaves downstream (the stretch's outflow and the own load
// cases) is turned back into content with the same saturation.
class TEST : public TBauwerk {
public:
    using Row = ParameterRow;

    // Note and pre-run warning of a point whose natural flood exceeds the bank-full flow.
    static constexpr std::string_view kFloodAboveBankFull = "Qvoll < HQ1pnat";

    // Columns of the discharge-point table in table order.
    static std::vector<std::string_view> RowColumns();

    TEST();
    std::string_view TypeCode() const override { return "EST"; }

    // Parameters.
    TProfil Profile;       // stretch below the point; Aux1, Aux2: depth and velocity at MNQ
    TParameter Background; // river water at MNQ, loads per second; O2 holds the deficit
    TRecolonisation Recolonisation;
    double MNq = 0.0;       // specific mean low flow, l/(s·km²)
    double Hq1 = 0.0;       // specific one-year flood of the natural state, l/(s·km²)
    double AEo = 0.0;       // natural catchment at the point, km²
    double HMNQ = 0.0;      // observed depth at MNQ, m
    double VMNQ = 0.0;      // observed velocity at MNQ, m/s
    double LQuell = 0.0;    // distance from the source, m
    bool Throttled = false; // the point has a throttled basin of volume V
    bool Quelle = false;
    bool Quellauf = false;
    bool Temporaer = false;
    bool Organisch = false;
    bool Stau = false;
    bool Salmoniden = false;
    std::string Guete = "?";    // "?", "I", "I-II", "II", "II-III", "III", "III-IV", "IV"
    std::string Struktur = "?"; // "?", "1" ... "7"
    std::string Eutroph = "0";  // "0" ... "3"
    int Lage = 0;               // 1: uplands ("Mittelgebirge"), otherwise lowlands
    double X = 0.1;             // permissible relative increase of the one-year flood

    // Results of the static summary.
    TAbflussArray Flows;
    TParameterArray RiverCases; // O2 holds the largest deficit over the stretch
    double AFS63Zul = 0.0;      // kg/a
    double AFS63Vorh = 0.0;     // kg/a
    double AFS63EZul = 0.0;     // kg/a

    // Run state.
    TAbflussParameter Hydraulics; // the river at the point in the latest step
    std::optional<TGewaesserereignis> RiverEvent;
    double RiverEventDischarge = 0.0; // largest discharge of RiverEvent, l/s
    // Year: extremes of the running year; Total: of the whole period. Slots: Q the largest
    // discharge (l/s), BSB5 the lowest oxygen, NH4N the highest NH3-N, AFS the highest AFS63
    // (mg/l). ExtremeEvents holds in the same slots the numbers of the system events.
    TState Extremes;
    TState ExtremeEvents;
    TFrachten River;    // the water at the point in the step: river water plus discharge
    TFrachten RiverOut; // the water leaving the stretch in the step
    TFrachten Reach;    // the water held in the stretch
    TSpeiKa RoutingMNQ;
    TSpeiKa RoutingHQ1;
    // Parameters of the stretch at MNQ, at HQ1Rest and at 1 l/s, from the latest PrepareRun.
    TStretchRouting RoutingAtMNQ, RoutingAtHQ1Rest, RoutingAtOneLitre;
    double O2Load = 0.0;          // oxygen content load of River
    double NH3Load = 0.0;         // un-ionised ammonia load of River
    double HydVolume = 0.0;       // hydraulic content of the basin, m³
    double DischargeVolume = 0.0; // discharge of the step, m³

    // Takes the editor's values and applies the loading rule (background at MNQ, pH raised by
    // eutrophication).
    void Set(const TESTValues& values);
    TESTValues Values() const;
    // Takes back the values of a discharge-point row; unknown columns are ignored, null cells
    // and missing columns keep the current value.
    void LoadFromRecord(const Row& row);
    // The discharge-point row; id is the key of the owning component record.
    Row ToRow(int id) const;

    double MNQ() const;     // l/s
    double HQ1pnat() const; // l/s
    // The one-year flood of the part of the natural catchment that the sewers do not drain, l/s.
    double HQ1Rest() const;
    double QE1zul() const; // permissible discharge, l/s
    // The natural one-year flood exceeds the bank-full flow of the stretch.
    bool FloodAboveBankFull() const { return HQ1pnat() > Profile.QFull; }
    double D0() const; // initial oxygen deficit of the river, mg/l
    // Background AFS63 term of the unpaved natural catchment; divided by MNQ the river's
    // AFS background ("AFS_Vorbelastung").
    double AFSBackgroundTerm() const;
    double AFSVorbelastung() const;

    void Summarize(const TElement& acc) override;
    void Step(RunContext& run) override;
    std::string ExportHeader(std::string_view sep) const override;
    std::string ExportValues(std::string_view sep) const override;
    void AssignFrom(const TElement& src) override;
    void ResetForRun() override;

    // Routing parameters of the stretch and the two cascades for a step of dtMinutes.
    void PrepareRun(double dtMinutes);
    // Empties the river, the stretch and the basin and sets the base flow of one step.
    void StartRun(const RunContext& run);
    // Oxygen sag over the stretch for the river flow q (l/s) with BSB5 l0 and deficit d0 (mg/l)
    // at temperature T and saturation cs; fills rec and returns its lowest oxygen.
    double OxygenSag(TAbflussParameter& rec, double q, double l0, double d0, double temperatureC,
                     double cs);
    // Opens a receiving-water event at t, or extends the open one.
    void OpenEvent(DateTime t);
    // The open event has been over for six hours at time t, and may be written and discarded.
    bool RiverEventDue(DateTime t) const;
    // Moves the year's extremes into the whole period's and starts a new year.
    void CloseExtremesYear();
    // Storm water held by the point: in the basin and in the stretch, m³.
    double StoredStormVolume() const;

private:
    void UpdateExtremes(const RunContext& run);
    void RecordStep(const RunContext& run, double spill);

    double hq1Rest_ = 0.0;           // cached by Summarize for the steps
    bool naturalCatchments_ = false; // the settlement area's natural-catchment model, per run
    // The background as entered, the pH without the raise: the load vector at MNQ gives the
    // concentrations back only to rounding, and files and tables must get back exactly what
    // they stored, or every save would move them.
    struct EnteredBackground {
        double BSB, NH4, AFS, PH, ALK, CSB;
    };
    EnteredBackground entered_{};
};

} // namespace quelmo
