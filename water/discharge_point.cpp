/*
 * Models a discharge point in a river. Its inputs (TESTValues) pass through a column table to and
 * from a parameter row, and Set turns the entered concentrations into background loads at MNQ.
 * Summarize gives the stationary assessment: for each load case it checks the oxygen sag and NH3,
 * and it also checks flood, AFS and the rules for a discharge ban, writing its results as notes.
 * The run part needs PrepareRun before StartRun before Step. Step reads the routing cascades and
 * hq1Rest_ that PrepareRun sets and the base flow that StartRun writes. RecordStep and
 * UpdateExtremes keep the river events and the yearly extremes, and CloseExtremesYear folds a year
 * into the whole period.
 */
#include "water/discharge_point.h"

#include "core/number_format.h"
#include "core/reciprocal.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/text_utils.h"
#include "core/water_chemistry.h"
#include "water/oxygen_sag.h"
#include "water/parameter_row.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quelmo {

namespace {

using RowValue = ParameterValue;

// The BSB5 slot of Extremes holds the lowest O2 concentration, so it starts at this value and any
// lower one replaces it.
constexpr double kNoRiverEventYet = 9.1; // mg/l: the lowest oxygen before any discharge
// 6 × 3600 × 1000 = 21,600,000 ms. A river event is due once this much time has passed since its
// last storm step.
constexpr int64_t kRiverEventGapMs = 6 * 3600 * 1000;
// A source closer than this sets the "Einleitungsverbot" note.
constexpr double kEinleitungsverbotDistance = 150.0; // m from the source
constexpr double kNH3Limit = 0.1;                    // mg/l
constexpr double kO2Limit = 5.0;                     // mg/l

// The settlement-area values the discharge point reads, or those of a new settlement area.
const TNET& SettlementOf(const TElement& e) {
    if (const TNET* net = SettlementAreaOf(e))
        return *net;
    static const TNET defaults;
    return defaults;
}

// Eutrophication code 0 ... 3; anything else counts as none.
int EutrophLevel(const std::string& code) {
    // Example: "2" gives level 2, while "2.5", "4" or "x" give 0.
    const double level = ToFloat(code, 0.0);
    return level == 1.0 || level == 2.0 || level == 3.0 ? int(level) : 0;
}

// The pH raise and the share of saturation missing in a water of the eutrophication level.
double EutrophPHRaise(int level) {
    // Example: level 3 raises the pH by 1.0 and sets a 40 % deficit. Levels 1 and 2 give 0.5 and
    // 20 %.
    return level == 3 ? 1.0 : level >= 1 ? 0.5 : 0.0;
}
double EutrophDeficitShare(int level) {
    return level == 3 ? 0.4 : level >= 1 ? 0.2 : 0.0;
}

// Adds the inflow, whose O2 is oxygen content, into a river vector that holds the deficit.
void AccumulateAsDeficit(const TFrachten& in, TFrachten& river, double cs) {
    in.AccumulateDeferringPH(river);
    // The correction takes in.O2 off again and adds the inflow's deficit max(Q·cs − O2, 0).
    // Example: Q 2, cs 9 and O2 10 give a deficit of 8, so the added term is 8 − 10 = −2.
    river.O2 += std::max(in.Q * cs - in.O2, 0.0) - in.O2;
}

// Turns the deficit in O2 back into oxygen content, between none and saturation.
double ContentFromDeficit(double q, double deficit, double cs) {
    // A deficit beyond saturation gives 0, and a negative deficit gives saturation. Example: q 2,
    // cs 9 and deficit 5 give 13 of 18.
    return std::clamp(q * cs - deficit, 0.0, std::max(q * cs, 0.0));
}

// Takes off what a subtraction drove below zero: no field of water can be negative.
void ClampToPhysical(TFrachten& v) {
    // The carbonate fields are handled apart from the others: clamping them means the pH must be
    // worked out again. With no flow left, the pH load is set to zero.
    v.SettlePH();
    bool carbonate = false;
    for (double* x : {&v.Q, &v.BSB5, &v.NH4N, &v.AFS, &v.CSB, &v.O2})
        *x = std::max(*x, 0.0);
    for (double* x : {&v.Alk, &v.TIC})
        if (*x < 0.0) {
            *x = 0.0;
            carbonate = true;
        }
    if (v.Q == 0.0)
        v.SetPHQ(0.0);
    else if (carbonate)
        v.UpdatePH();
}

// Texts that are no number ("?") read as 0.
int AsInt(const RowValue& v, int current) {
    // An int is taken as it is. A double is rounded half to even (2.5 → 2, 3.5 → 4), and a text is
    // parsed with 0 as its fallback. Any other alternative keeps the current value.
    if (const auto* i = std::get_if<int>(&v))
        return *i;
    if (const auto* d = std::get_if<double>(&v))
        return int(RoundHalfEven(*d));
    if (const auto* s = std::get_if<std::string>(&v))
        return int(RoundHalfEven(ToFloat(*s, 0.0)));
    return current;
}

// A class given as a number, "?" when it is not given.
std::string ClassText(int value) {
    // Zero or a negative value means not given.
    return value > 0 ? std::to_string(value) : "?";
}

// One column of the discharge-point row with the value it holds.
struct Column {
    // Columns with a null setter (the key, T and the detailed-method columns) are written to rows
    // but never read back.
    std::string_view name;
    // nullptr: the owning record's key
    RowValue (*get)(const TESTValues&, const TNET& net);
    void (*set)(TESTValues&, const RowValue&); // nullptr: written only
};

// Each macro builds a column entry whose getter returns the field. Its setter converts the cell,
// falling back to the field's current value.
#define EST_FLOAT(column, field)                                                                   \
    {                                                                                              \
        column, [](const TESTValues& v, const TNET&) -> RowValue { return v.field; },              \
            [](TESTValues& v, const RowValue& x) { v.field = CellAsFloat(x, v.field); }            \
    }
#define EST_BOOL(column, field)                                                                    \
    {                                                                                              \
        column, [](const TESTValues& v, const TNET&) -> RowValue { return v.field; },              \
            [](TESTValues& v, const RowValue& x) { v.field = CellAsBool(x, v.field); }             \
    }
#define EST_TEXT(column, field)                                                                    \
    {                                                                                              \
        column, [](const TESTValues& v, const TNET&) -> RowValue { return v.field; },              \
            [](TESTValues& v, const RowValue& x) { v.field = CellAsText(x, v.field); }             \
    }
// Written as text and read back through AsInt, so a text cell also loads.
#define EST_CODE(column, field)                                                                    \
    {                                                                                              \
        column,                                                                                    \
            [](const TESTValues& v, const TNET&) -> RowValue { return std::to_string(v.field); },  \
            [](TESTValues& v, const RowValue& x) { v.field = AsInt(x, v.field); }                  \
    }
// Like EST_CODE, but a value of 0 or less is written as "?", which AsInt reads back as 0.
#define EST_CLASS(column, field)                                                                   \
    {                                                                                              \
        column, [](const TESTValues& v, const TNET&) -> RowValue { return ClassText(v.field); },   \
            [](TESTValues& v, const RowValue& x) { v.field = AsInt(x, v.field); }                  \
    }
// The columns of the detailed recolonisation method, which the point does not use.
#define EST_UNUSED(column, value)                                                                  \
    {                                                                                              \
        column, [](const TESTValues&, const TNET&) -> RowValue { return value; }, nullptr          \
    }

// The order of this table is the column order of ToRow and RowColumns. LoadFromRecord goes through
// it too, but the order of the row it reads does not matter.
const Column kColumns[] = {
    {"ID", nullptr, nullptr},
    EST_FLOAT("KST", KST),
    EST_FLOAT("BSO", BSO),
    EST_FLOAT("BWSP", BWSP),
    EST_FLOAT("HB", HB),
    EST_FLOAT("HMNQ", HMNQ),
    EST_FLOAT("VMNQ", VMNQ),
    EST_FLOAT("AE0", AE0),
    EST_FLOAT("_MNQ", MNq),
    EST_FLOAT("_HQ1", Hq1),
    EST_FLOAT("LQUELL", LQUELL),
    EST_BOOL("QUELLE", QUELLE),
    EST_BOOL("QUELLLAUF", QUELLLAUF),
    EST_BOOL("TEMPORAER", TEMPORAER),
    EST_BOOL("ORGANISCH", ORGANISCH),
    EST_BOOL("STAU", STAU),
    // The river's temperature is the settlement area's.
    {"T", [](const TESTValues&, const TNET& net) -> RowValue { return net.WaterTemp0; }, nullptr},
    EST_TEXT("GUETE", GUETE),
    EST_TEXT("STRUKTUR", STRUKTUR),
    EST_TEXT("EUTROPH", EUTROPH),
    EST_FLOAT("SOLO", SOLO),
    EST_FLOAT("SOLU", SOLU),
    EST_FLOAT("LEN", LEN),
    EST_FLOAT("BSB", BSB),
    EST_FLOAT("NH4", NH4),
    EST_FLOAT("AFS", AFS),
    EST_FLOAT("CSB", CSB),
    EST_FLOAT("PH", PH),
    EST_FLOAT("ALK", ALK),
    EST_UNUSED("SO", 0),
    EST_UNUSED("SU", 0),
    EST_UNUSED("LO", 0),
    EST_UNUSED("DIVERSITAETO", std::string("0")),
    EST_UNUSED("DIVERSITAETU", std::string("0")),
    EST_UNUSED("STRUKTURENO", std::string("0")),
    EST_UNUSED("STRUKTURENU", std::string("0")),
    EST_UNUSED("MAKROPHYTENO", std::string("0")),
    EST_UNUSED("MAKROPHYTENU", std::string("0")),
    EST_UNUSED("AUFUNDABO", std::string("0")),
    EST_UNUSED("AUFUNDABU", std::string("0")),
    EST_UNUSED("AUFWANDER", std::string("0")),
    EST_UNUSED("SOEH", 0),
    EST_UNUSED("SUEH", 0),
    EST_UNUSED("SUEH2", 0),
    EST_UNUSED("ZUSAMMENFLUESSEO", std::string("0")),
    EST_UNUSED("ZUSAMMENFLUESSEU", std::string("0")),
    EST_UNUSED("N", 0.0),
    EST_UNUSED("SUBSTRATO", std::string("0")),
    EST_UNUSED("SUBSTRATU", std::string("0")),
    EST_UNUSED("WBP_ERHOBEN", std::string("1")),
    EST_CODE("LAGE", LAGE),
    EST_CLASS("WBP1StrukturO", WBP1StrukturO),
    EST_CLASS("WBP1StrukturU", WBP1StrukturU),
    EST_BOOL("WBP1ZuflussO", WBP1ZuflussO),
    EST_BOOL("WBP1ZuflussU", WBP1ZuflussU),
    EST_CODE("WBP1AufUndAb", WBP1AufUndAb),
    EST_CODE("WBP1Aufwander", WBP1Aufwander),
    EST_FLOAT("X", X),
    EST_BOOL("Abflussdrosselung", Abflussdrosselung),
    EST_FLOAT("QD", QD),
    {"Volumen", [](const TESTValues& v, const TNET&) -> RowValue { return v.Volumen; },
     [](TESTValues& v, const RowValue& x) { v.Volumen = AsInt(x, v.Volumen); }},
    EST_BOOL("Salmoniden", Salmoniden),
};

#undef EST_FLOAT
#undef EST_BOOL
#undef EST_TEXT
#undef EST_CODE
#undef EST_CLASS
#undef EST_UNUSED

// Adds the step to the flow duration of a state's year and, while an event gathers, its event.
void AddDuration(TState& s, double hours, bool gather) {
    s.Year.Duration += hours;
    if (gather)
        s.EventSum.Duration += hours;
}

std::string ExportNumber(double x) {
    return FormatGeneral(x);
}
// Flags are written as "-1" for true and "0" for false.
std::string ExportFlag(bool b) {
    return b ? "-1" : "0";
}
// The recolonisation inflow flags are written as "True" and "False" instead.
std::string ExportTruth(bool b) {
    return b ? "True" : "False";
}

} // namespace

// Gives every column name, including the key and the columns that are written only.
std::vector<std::string_view> TEST::RowColumns() {
    std::vector<std::string_view> names;
    for (const Column& c : kColumns)
        names.push_back(c.name);
    return names;
}

// Set with defaults makes sure the profile and the background exist before any values are loaded.
TEST::TEST() : TBauwerk(ElementKind::DischargePoint) {
    Set(TESTValues());
    Extremes.Year.BSB5 = Extremes.Total.BSB5 = kNoRiverEventYet;
}

void TEST::Set(const TESTValues& v) {
    // Init takes the lower level (SOLU) before the upper one (SOLO). Values reads them back from
    // ZDown and ZUp.
    Profile.Init(TProfil::kOpenChannel, v.KST, v.BSO, v.LEN, v.SOLU, v.SOLO);
    Profile.Depth = v.HB;
    Profile.TopWidth = v.BWSP;
    // Seeded with the observed depth and velocity. Summarize overwrites both with the values
    // computed at MNQ.
    Profile.Aux1 = v.HMNQ;
    Profile.Aux2 = v.VMNQ;
    HMNQ = v.HMNQ;
    VMNQ = v.VMNQ;
    AEo = v.AE0;
    MNq = v.MNq;
    Hq1 = v.Hq1;
    LQuell = v.LQUELL;
    Temporaer = v.TEMPORAER;
    Organisch = v.ORGANISCH;
    Stau = v.STAU;
    Eutroph = v.EUTROPH;
    Guete = v.GUETE;
    Struktur = v.STRUKTUR;
    Lage = v.LAGE;
    Recolonisation.ZuflussO = v.WBP1ZuflussO;
    Recolonisation.ZuflussU = v.WBP1ZuflussU;
    Recolonisation.StrukturO = v.WBP1StrukturO;
    Recolonisation.StrukturU = v.WBP1StrukturU;
    Recolonisation.AufUndAb = v.WBP1AufUndAb;
    Recolonisation.Aufwander = v.WBP1Aufwander;
    X = v.X;
    Throttled = v.Abflussdrosselung;
    // QDRun starts as QD. Scripts may change it during a run, while QD keeps the entered value.
    QD = QDRun = v.QD;
    V = v.Volumen;
    Salmoniden = v.Salmoniden;
    Quellauf = v.QUELLLAUF;
    Quelle = v.QUELLE;

    // c is the mean low flow MNq × AEo, floored at 1e-6, so the background keeps a flow without a
    // catchment. Example: MNq 5 and AEo 2 give c 10, and BSB 2 gives a load of 20.
    const int level = EutrophLevel(Eutroph);
    const double c = std::max(1e-6, MNq * AEo);
    // The unadjusted inputs are kept, so Values returns the entered pH and not the one raised for
    // eutrophication.
    entered_ = {v.BSB, v.NH4, v.AFS, v.PH, v.ALK, v.CSB};
    // The last value Set receives is the deficit load. Example: level 2 with O2Sat0 10 gives 2 per
    // unit of flow.
    const double ph = v.PH + EutrophPHRaise(level);
    const double deficit = EutrophDeficitShare(level) * SettlementOf(*this).O2Sat0;
    Background.Set(c, c * v.BSB, c * v.NH4, c * v.AFS, c * ph, c * v.ALK, c * v.CSB,
                   c * TICFromPH(ph, v.ALK), c * deficit);
    Background.UpdatePH();
}

TESTValues TEST::Values() const {
    TESTValues v;
    v.BSB = entered_.BSB;
    v.NH4 = entered_.NH4;
    v.AFS = entered_.AFS;
    v.PH = entered_.PH;
    v.ALK = entered_.ALK;
    v.CSB = entered_.CSB;
    v.SOLO = Profile.ZUp;
    v.SOLU = Profile.ZDown;
    v.LEN = Profile.Length;
    v.BSO = Profile.Width;
    v.HB = Profile.Depth;
    v.BWSP = Profile.TopWidth;
    v.KST = Profile.Roughness;
    v.HMNQ = HMNQ;
    v.VMNQ = VMNQ;
    v.AE0 = AEo;
    v.MNq = MNq;
    v.Hq1 = Hq1;
    v.LQUELL = LQuell;
    v.TEMPORAER = Temporaer;
    v.ORGANISCH = Organisch;
    v.STAU = Stau;
    v.EUTROPH = Eutroph;
    v.GUETE = Guete;
    v.STRUKTUR = Struktur;
    v.LAGE = Lage;
    v.WBP1ZuflussO = Recolonisation.ZuflussO;
    v.WBP1ZuflussU = Recolonisation.ZuflussU;
    v.WBP1StrukturO = Recolonisation.StrukturO;
    v.WBP1StrukturU = Recolonisation.StrukturU;
    v.WBP1AufUndAb = Recolonisation.AufUndAb;
    v.WBP1Aufwander = Recolonisation.Aufwander;
    v.X = X;
    v.Abflussdrosselung = Throttled;
    v.QD = QD;
    v.Volumen = V;
    v.Salmoniden = Salmoniden;
    v.QUELLLAUF = Quellauf;
    v.QUELLE = Quelle;
    return v;
}

// Starting from the current values lets a row without some columns keep them. Set then recomputes
// the profile and the background.
void TEST::LoadFromRecord(const Row& row) {
    TESTValues v = Values();
    for (const Column& c : kColumns)
        if (c.set)
            if (const RowValue* cell = FindParameter(row, c.name))
                c.set(v, *cell);
    Set(v);
}

TEST::Row TEST::ToRow(int id) const {
    const TESTValues v = Values();
    const TNET& net = SettlementOf(*this);
    Row row;
    for (const Column& c : kColumns)
        row.emplace_back(c.name, c.get ? c.get(v, net) : RowValue(id));
    return row;
}

// Example: AEo 10 and MNq 5 give 50.
double TEST::MNQ() const {
    return AEo * MNq;
}

double TEST::HQ1pnat() const {
    return AEo * Hq1;
}

double TEST::HQ1Rest() const {
    // Example: AEo 10 and Hq1 100 give 1000. SumAuM3 200 takes off 100 × 200 / 100 = 200, leaving
    // 800.
    return std::max(HQ1pnat() - Hq1 * Summary.SumAuM3 / 100.0, 0.0);
}

double TEST::QE1zul() const {
    // Example: with the numbers above and X 0.1, the result is 1000 × 0.1 + 200 = 300.
    return HQ1pnat() * X + Hq1 * Summary.SumAuM3 / 100.0;
}

double TEST::D0() const {
    // The same deficit share that Set gives the background, here per unit of flow.
    return EutrophDeficitShare(EutrophLevel(Eutroph)) * SettlementOf(*this).O2Sat0;
}

// Example: AEo 10 and SumAuM3 200 leave 8 to multiply by the constant rate.
double TEST::AFSBackgroundTerm() const {
    // The unpaved part of the natural catchment; more paved area than catchment leaves none.
    return std::max(AEo - Summary.SumAuM3 / 100.0, 0.0) * 320000.0 / 365.0 / 86400.0 * 1000.0;
}

double TEST::AFSVorbelastung() const {
    return AFSBackgroundTerm() * Reciprocal(MNQ());
}

double TEST::OxygenSag(TAbflussParameter& rec, double q, double l0, double d0, double temperatureC,
                       double cs) {
    // Depth and velocity come from the profile at the flow q. The flow time t is Length / velocity
    // / 86400; for example, 8640 and 0.1 give t = 1.
    const TDepthResult d = Profile.DepthForFlow(q);
    rec.Depth = d.Depth;
    rec.Velocity = d.Velocity;
    rec.SurfaceWidth = d.SurfaceWidth;
    rec.MeanDepth = d.MeanDepth;
    const double t = Profile.Length * Reciprocal(d.Velocity) / 86400.0;
    rec.FlowTime = t;
    rec.K2 = ReaerationRate(d.MeanDepth, d.Velocity, Profile.Roughness, temperatureC);
    const TSagCurve sag(l0, d0, kBSB5Decay, rec.K2);
    // The largest deficit over the stretch: at its maximum if that lies within the flow time,
    // else at the end. A maximum that never comes (no reaeration) lies beyond any flow time.
    const double critical = sag.CriticalTime();
    rec.TCrit = std::isinf(critical) ? t : critical;
    rec.DCrit = sag.Deficit(rec.TCrit);
    rec.DEnd = sag.Deficit(t);
    // The critical deficit counts only when it is reached within the stretch.
    rec.DMax = rec.TCrit < t ? rec.DCrit : rec.DEnd;
    rec.O2Min = std::max(cs - rec.DMax, 0.0);
    // The BSB5 left at the end of the stretch after decaying for the flow time.
    rec.BSB5End = std::max(l0, 0.0) * std::exp(-kBSB5Decay * t);
    return rec.O2Min;
}

void TEST::Summarize(const TElement& acc) {
    Notes.clear();
    const TNET& net = SettlementOf(*this);
    const double cs = net.O2Sat0;

    // Runs first, so the flood check and Profile.QFull below see the current profile.
    Profile.Capacity();
    if (FloodAboveBankFull())
        Notes.emplace_back(kFloodAboveBankFull);
    const bool protectedWater =
        LQuell < kEinleitungsverbotDistance || Quelle || Quellauf || Temporaer || Organisch || Stau;
    // Pristine means structure unknown or 1, and quality unknown, "I", or "I-II" unless Lage is 1.
    const bool pristine = (Struktur == "?" || Struktur == "1") &&
                          (Guete == "?" || Guete == "I" || (Guete == "I-II" && Lage != 1));
    if (protectedWater || pristine)
        Notes.emplace_back("Einleitungsverbot");

    const TSUM& a = acc.Summary;
    // CopyFrom keeps the target's own Au, SumAEM3 and SumAuM3, so the sums are copied from the
    // inflow explicitly. The point adds no area of its own.
    Summary.CopyFrom(a);
    Summary.AE = Summary.Aba = Summary.Au = Summary.AuOwn = 0.0;
    Summary.SumAEM3 = a.SumAEM3;
    Summary.SumAuM3 = a.SumAuM3;
    Summary.SumAba = a.SumAba;
    Summary.QR15 = a.QR15;
    // Cached, and also read by Step.
    hq1Rest_ = HQ1Rest();
    // Example: QD 500, hq1Rest 300, QT24 50 and QRTr 0 leave 150. Upstream rain flows of 400 cap
    // nothing, so QR15 becomes 150.
    if (Throttled && a.QBem() > QD) {
        // The basin passes only the throttle: its rain flow is what QD leaves of the river.
        Summary.QR15 =
            std::max(0.0, std::min(QD - hq1Rest_ - Summary.QT24() - Summary.QRTr, a.QR15 + a.QRTF));
        Summary.TF = Summary.QRTF = Summary.Au = 0.0;
    } else {
        const TDepthResult d = Profile.DepthForFlow(hq1Rest_ + a.QBem());
        // The stretch's flow time in minutes is added to the flow time. Example: length 600 and
        // velocity 1 add 10. The rain series then gives the spend for that time.
        Summary.TF += Profile.Length * Reciprocal(d.Velocity) / 60.0;
        Summary.Au = a.Au;
        Summary.QRTF = net.Spenden.SpendFor(Summary.TF) * Summary.Au;
    }
    // Compared after the throttle branch has changed QR15 or QRTF.
    if (hq1Rest_ + Summary.QBem() > Profile.QFull)
        Notes.emplace_back("Q_voll < Q");
    Recolonisation.AssessRecolonisation();

    const double mnq = MNQ();
    const TDepthResult atMNQ = Profile.DepthForFlow(mnq + Summary.QT24());
    Profile.Aux1 = atMNQ.Depth;
    Profile.Aux2 = atMNQ.Velocity;
    // Tolerance of ±10 %: an observed depth of 0.5 lets the computed one lie between 0.45 and
    // 0.55.
    if (atMNQ.Depth > 1.1 * HMNQ)
        Notes.emplace_back("hMNQ(ber.) > hMNQ(beob.)");
    else if (atMNQ.Depth < 0.9 * HMNQ)
        Notes.emplace_back("hMNQ(ber.) < hMNQ(beob.)");
    if (std::fabs(atMNQ.Velocity - VMNQ) > 0.1 * VMNQ)
        Notes.emplace_back("vMNQ(ber.) <> vMNQ(beob.)");

    // The start value 10 sits above the 5 mg/l limit, so a case only matters if it goes lower.
    double lowestO2 = 10.0;
    double highestNH3 = 0.0;
    for (std::size_t i = 0; i < kLoadCases; ++i) {
        const TParameter& upstream = acc.Cases.Item(i);
        TParameter& own = Cases.Item(i);
        own = upstream;
        if (Throttled) {
            // The throttle passes what the river leaves of QD, never a negative flow.
            const double d = std::max(0.0, std::min(upstream.Q, QD - mnq));
            own.Scale(d * Reciprocal(upstream.Q));
            own.Q = d;
        }
        TParameter& river = RiverCases.Item(i);
        river = own;
        // The case's O2 content becomes a deficit before the background is added, since the
        // background's O2 holds a deficit.
        river.O2 = std::max(own.Q * cs - own.O2, 0.0);
        river.AddWeighted(1.0, Background);
        // The river below a throttle again carries at most QD.
        if (Throttled)
            river.Scale(std::max(std::min(river.Q, QD), 0.0) * Reciprocal(river.Q));

        TAbflussParameter& flow = Flows.Item(i);
        const double q = river.Q;
        const double o2Min =
            OxygenSag(flow, q, river.ConcBSB5(), river.ConcO2(), net.WaterTemp0, cs);
        // From here on, river.O2 is the deficit load at the minimum of the sag.
        river.O2 = (cs - o2Min) * q;
        // Only the flow above MNQ counts as discharge. Its BSB5 and O2 are taken at the end of the
        // stretch.
        const double discharge = std::max(q - mnq, 0.0);
        own.BSB5 = discharge * flow.BSB5End;
        own.O2 = ContentFromDeficit(discharge, discharge * flow.DEnd, cs);
        river.UpdatePH();
        const double nh3 = river.ConcNH3(net.PKa0);
        // A non-finite NH3 concentration is recorded as 0.
        flow.NH3 = std::isfinite(nh3) ? nh3 : 0.0;
        lowestO2 = std::min(lowestO2, o2Min);
        highestNH3 = std::max(highestNH3, flow.NH3);
    }

    // Example: AEo 10 with Salmoniden gives AFS63Zul 64000. AFS63EZul is then 16000 plus 4800 ×
    // SumAuM3 / 100.
    const double reference = Salmoniden ? 6400.0 : 9600.0;
    AFS63Zul = reference * AEo;
    AFS63Vorh = 4800.0 * AEo + a.AFS63R;
    AFS63EZul = (reference - 4800.0) * AEo + 4800.0 * a.SumAuM3 / 100.0;

    // Aux1 holds the depth just computed at MNQ. A value that is zero or NaN replaces all notes
    // with this single note and skips the checks below.
    if (!(Profile.Aux1 > 0.0)) {
        Notes.assign({"nicht konfiguriert"});
        return;
    }
    if (Throttled && mnq > QD)
        Notes.emplace_back("QD < MNQ");
    if (highestNH3 > kNH3Limit)
        Notes.emplace_back("NH3-N > 0.1 mg/l");
    if (lowestO2 < kO2Limit)
        Notes.emplace_back("O2-Gehalt < 5 mg/l");
    // Compared without dividing by HQ1pnat, which is 0 without a natural catchment.
    const double riverFlood = HQ1pnat() + Summary.QBem() - Hq1 * Summary.SumAuM3 / 100.0;
    // Example: HQ1pnat 1000 and X 0.1 allow up to 1100.
    if (riverFlood > (1.0 + X) * HQ1pnat())
        Notes.emplace_back("Q Gew > (1 + x) * HQ1 pnat");
}

void TEST::ResetForRun() {
    TBauwerk::ResetForRun();
    River.Clear();
    RiverOut.Clear();
    Reach.Clear();
    HydVolume = 0.0;
    DischargeVolume = 0.0;
    O2Load = NH3Load = 0.0;
    RiverEvent.reset();
    RiverEventDischarge = 0.0;
    Extremes.ClearAll();
    ExtremeEvents.ClearAll();
    // Reseeds the lowest-O2 slots, which ClearAll would otherwise leave at zero.
    Extremes.Year.BSB5 = Extremes.Total.BSB5 = kNoRiverEventYet;
}

// Builds the stretch routing at MNQ and at the remaining natural flood. The two cascades that Step
// uses are configured from those and set up for the step length.
void TEST::PrepareRun(double dtMinutes) {
    Profile.Capacity();
    hq1Rest_ = HQ1Rest();
    RoutingAtMNQ = StretchRouting(Profile, MNQ());
    RoutingAtHQ1Rest = StretchRouting(Profile, hq1Rest_);
    RoutingAtOneLitre = StretchRouting(Profile, 1.0);
    RoutingMNQ.Configure(RoutingAtMNQ.N, RoutingAtMNQ.K);
    RoutingMNQ.Init(dtMinutes);
    RoutingHQ1.Configure(RoutingAtHQ1Rest.N, RoutingAtHQ1Rest.K);
    RoutingHQ1.Init(dtMinutes);
}

void TEST::StartRun(const RunContext& run) {
    River.Clear();
    RiverOut.Clear();
    Reach.Clear();
    Storage.ClearAll();
    HydVolume = 0.0;
    DischargeVolume = 0.0;
    State.Current.Clear();
    const double dts = run.StepVolume;
    const TParameter& b = Background;
    // Everything here is a volume per step: the flow times the step volume, with TIC derived from
    // the background's pH and alkalinity.
    const double q = MNQ() * dts;
    // The river keeps its base flow for the whole run; its deficit enters at a hundredth.
    TFrachten& base = BUEOut.State.Current;
    base.Clear();
    base.Set(q, b.BSB5 * dts, b.NH4N * dts, b.AFS * dts, b.PHQ * dts, b.Alk * dts, b.CSB * dts,
             TICFromPH(b.PH(), b.ConcAlk()) * q, b.O2 * dts / 100.0);
    base.UpdatePH();
    // Decides in RecordStep whether the river's base flow counts as inflow.
    naturalCatchments_ = SettlementOf(*this).NAM;
}

void TEST::OpenEvent(DateTime t) {
    // Only the first storm step sets Start. Every later call moves End, from which RiverEventDue
    // measures the gap.
    if (!RiverEvent) {
        RiverEvent.emplace();
        RiverEvent->Start = t;
        RiverEventDischarge = 0.0;
    }
    RiverEvent->End = t;
}

bool TEST::RiverEventDue(DateTime t) const {
    // Example: an event whose End is 10:00 is due from 16:00 on. Without an open event, the result
    // is false.
    return RiverEvent && ToMilliseconds(t) - ToMilliseconds(RiverEvent->End) >= kRiverEventGapMs;
}

void TEST::CloseExtremesYear() {
    TFrachten& year = Extremes.Year;
    TFrachten& period = Extremes.Total;
    TFrachten& yearEvents = ExtremeEvents.Year;
    TFrachten& periodEvents = ExtremeEvents.Total;
    // Q, NH4N and AFS keep the period's highest value, while BSB5, which holds the lowest O2,
    // keeps the lowest. Each record carries its event number along.
    if (year.Q > period.Q) {
        period.Q = year.Q;
        periodEvents.Q = yearEvents.Q;
    }
    if (year.BSB5 < period.BSB5) {
        period.BSB5 = year.BSB5;
        periodEvents.BSB5 = yearEvents.BSB5;
    }
    if (year.NH4N > period.NH4N) {
        period.NH4N = year.NH4N;
        periodEvents.NH4N = yearEvents.NH4N;
    }
    if (year.AFS > period.AFS) {
        period.AFS = year.AFS;
        periodEvents.AFS = yearEvents.AFS;
    }
    year.Clear();
    yearEvents.Clear();
    // The year restarts from the high seed so its first O2 reading counts.
    year.BSB5 = kNoRiverEventYet;
}

double TEST::StoredStormVolume() const {
    // The storm volume still held in the basin and in the stretch.
    return Storage.Current.StormVolume + Reach.StormVolume;
}

void TEST::Step(RunContext& run) {
    const double dts = run.StepVolume;
    const double theta = run.ZeroThreshold;
    const double cs = run.O2Sat;
    // Scripts run only for a throttled point with an active, non-empty prepared script and a
    // script runner in the run.
    const bool scripted = Throttled && ScriptActive && !PreparedScript.empty() && run.Scripts;
    TFrachten& in = State.Current;
    TFrachten& basin = Storage.Current;
    TFrachten& throttled = Throttle.Current;
    TFrachten& spilled = KUEOut.State.Current;
    const TFrachten& base = BUEOut.State.Current;
    // A point without a basin keeps nothing, whatever volume its hidden basin data hold.
    const double volume = Throttled ? double(V) : 0.0;
    double throttleVolume = QDRun * dts;
    const double flood = hq1Rest_ * dts;
    // A second target, when set, takes the discharge in place of the follower.
    TElement* target = secondTarget_ ? secondTarget_ : followerTarget_;

    River.Clear();
    RiverOut.Clear();
    throttled.Clear();
    spilled.Clear();

    // Hydraulic balance of the basin with the natural flood: the discharge the river takes.
    HydVolume += in.Inflow + flood;
    double hydraulicThrottle = throttleVolume;
    // The script sees the hydraulic fill in basin.Q, which is restored afterwards. The throttle is
    // then read from QDRun again.
    if (scripted) {
        basin.SettlePH();
        const double saved = basin.Q;
        basin.Q = HydVolume;
        run.Scripts->RunScript(*this);
        basin.Q = saved;
        hydraulicThrottle = QDRun * dts;
    }
    // Example: HydVolume 100, throttle 30 and V 50 give out 30. The 70 left keeps 50 and sends 20
    // over.
    const double out =
        Throttled ? std::min(HydVolume, std::max(hydraulicThrottle, 0.0)) : HydVolume;
    HydVolume = std::max(HydVolume - out, 0.0);
    const double over = std::max(HydVolume - volume, 0.0);
    HydVolume = std::max(HydVolume - over, 0.0);
    // Less than the flood leaves a throttled basin while it fills: no discharge then.
    DischargeVolume = in.Inflow > theta ? std::max(out + over - flood, 0.0) : 0.0;
    // Routed through the cascade at the remaining flood, and passed on as the target's inflow.
    const double routedDischarge = RoutingHQ1.Step(1.0, DischargeVolume);

    // Loads: the inflow and the river's base flow pass through the basin.
    if (in.Q > 0.0)
        AccumulateAsDeficit(in, basin, cs);
    if (base.Q > 0.0)
        base.AccumulateDeferringPH(basin);
    if (scripted) {
        run.Scripts->RunScript(*this);
        // A second script run on the loaded basin. The throttle becomes the mean of the new and
        // the earlier volume; for example, 50 and 30 give 40.
        throttleVolume = (QDRun * dts + throttleVolume) / 2.0;
    }
    const double rs = Reciprocal(basin.Q);
    const double drawn = std::min(basin.Q, std::max(throttleVolume, 0.0));
    const double fo = drawn * rs;
    if (fo > 0.0) {
        throttled.AddWeightedAllDeferringPH(fo, basin);
        throttled.AccumulateDeferringPH(River);
    }
    // Fractions of the basin: drawn 30 and V 50 out of 100 spill 20, so fo is 0.3, fu is 0.2 and
    // 0.5 stays.
    const double spill = std::max(basin.Q - drawn - volume, 0.0);
    const double fu = spill * rs;
    if (fu > 0.0) {
        // Storm water goes with it: it is what opens the river's events.
        spilled.AddWeightedAllDeferringPH(fu, basin);
        spilled.AccumulateDeferringPH(River);
    }
    const double keep = std::max(1.0 - (fu + fo), 0.0);
    if (keep < 1.0)
        basin.ScaleAllDeferringPH(keep);

    // Down the stretch: the cascade at MNQ lets the discharge leave, the base flow passes.
    River.AccumulateDeferringPH(Reach);
    // Only the part above the base flow goes through the cascade at MNQ. The base flow leaves in
    // the same step, and fw is the share of the stretch that leaves, at most all of it.
    const double leaving = RoutingMNQ.Step(1.0, std::max(River.Q - base.Q, 0.0)) + base.Q;
    const double fw = std::clamp(leaving * Reciprocal(Reach.Q), 0.0, 1.0);
    if (fw > 0.0) {
        RiverOut.AddWeightedAllDeferringPH(fw, Reach);
        Reach.ScaleAllDeferringPH(1.0 - fw);
    }
    // The sag is computed at the per-second flow Q / dts. RiverOut then takes the BSB5 and the
    // deficit at the end of the stretch.
    OxygenSag(Hydraulics, RiverOut.Q / dts, RiverOut.ConcBSB5(), RiverOut.ConcO2(), run.WaterTemp,
              cs);
    RiverOut.BSB5 = RiverOut.Q * Hydraulics.BSB5End;
    RiverOut.O2 = RiverOut.Q * Hydraulics.DEnd;
    // Taking the base flow off leaves only the discharge's share for the target. Clamping removes
    // what the subtraction drove below zero, before the deficit is turned back into content.
    RiverOut.SubtractWeightedAll(1.0, base);
    ClampToPhysical(RiverOut);
    RiverOut.O2 = ContentFromDeficit(RiverOut.Q, RiverOut.O2, cs);
    RiverOut.Inflow = routedDischarge;
    // Nothing is passed on in steps without flow.
    if (target && RiverOut.Q > 0.0)
        target->Receive(RiverOut, false);

    // The river at the point.
    OxygenSag(Hydraulics, River.Q / dts, River.ConcBSB5(), River.ConcO2(), run.WaterTemp, cs);
    O2Load = River.Q * Hydraulics.O2Min;
    River.SettlePH();
    NH3Load = River.NH3Load(run.PKa);

    if (run.Recording)
        RecordStep(run, spill);
}

void TEST::RecordStep(const RunContext& run, double spill) {
    // Event sums gather only in wet or event steps, and only while the run gathers them.
    const bool active = run.WetFlag || run.EventWet;
    const bool gather = active && run.EventSumsGather;
    const TFrachten& in = State.Current;
    if (in.Q > 0.0) {
        in.AccumulateDeferringPH(State.Year);
        if (gather)
            in.AccumulateDeferringPH(State.EventSum);
    }
    if (!naturalCatchments_) {
        // Without the natural-catchment model the river's own water counts as inflow.
        const TFrachten& base = BUEOut.State.Current;
        base.AccumulateDeferringPH(State.Year);
        if (gather)
            base.AccumulateDeferringPH(State.EventSum);
    }
    if (active)
        UpdateExtremes(run);
    // A storm step after the balance start opens an event or extends the open one.
    if (River.StormVolume > run.ZeroThreshold && run.Time > run.BalanceStart + kTimeTolerance)
        OpenEvent(run.Time);
    if (RiverEvent) {
        RiverEvent->Update(run.Time, River.StormVolume, River.AFS, NH3Load, O2Load, River.Q,
                           run.ZeroThreshold);
        // Keeps the event's highest discharge per step volume.
        RiverEventDischarge = std::max(DischargeVolume / run.StepVolume, RiverEventDischarge);
    }

    const TFrachten& throttled = Throttle.Current;
    if (throttled.Q > 0.0) {
        throttled.AccumulateDeferringPH(Throttle.Year);
        if (gather)
            throttled.AccumulateDeferringPH(Throttle.EventSum);
    }
    const TFrachten& spilled = KUEOut.State.Current;
    // Spill statistics and spill duration count only in steps that spilled.
    if (spill > 0.0) {
        spilled.AccumulateDeferringPH(KUEOut.State.Year);
        if (gather)
            spilled.AccumulateDeferringPH(KUEOut.State.EventSum);
        if (active)
            AddDuration(KUEOut.State, run.StepHours, gather);
    }
    if (active && throttled.StormVolume > run.ZeroThreshold)
        AddDuration(Throttle, run.StepHours, gather);
    if (active && in.StormVolume > run.ZeroThreshold)
        AddDuration(State, run.StepHours, gather);
}

void TEST::UpdateExtremes(const RunContext& run) {
    // The running event is numbered one past the events recorded so far.
    const double event = run.RecordedEvents + 1;
    TFrachten& year = Extremes.Year;
    TFrachten& events = ExtremeEvents.Year;
    // Year.Q holds the peak discharge rate, BSB5 the lowest O2, NH4N the highest NH3 and AFS the
    // highest AFS concentration. ExtremeEvents.Year holds the numbers of the events that set them.
    const double discharge = DischargeVolume / run.StepVolume;
    if (discharge > year.Q) {
        year.Q = discharge;
        events.Q = event;
    }
    // A dry river has no concentrations to speak of.
    if (!(River.Q > run.ZeroThreshold))
        return;
    const double perVolume = Reciprocal(River.Q);
    const double o2 = O2Load * perVolume;
    if (o2 < year.BSB5) {
        year.BSB5 = o2;
        events.BSB5 = event;
    }
    const double nh3 = NH3Load * perVolume;
    if (nh3 > year.NH4N) {
        year.NH4N = nh3;
        events.NH4N = event;
    }
    const double afs = River.AFS * perVolume;
    if (afs > year.AFS) {
        year.AFS = afs;
        events.AFS = event;
    }
}

std::string TEST::ExportHeader(std::string_view sep) const {
    static constexpr std::string_view kNames[] = {"ELEMENT",
                                                  "cv BSB5",
                                                  "cv NH4-N",
                                                  "cv AFS",
                                                  "cv CSB",
                                                  "cv pH",
                                                  "cv ALK",
                                                  "MNq",
                                                  "Hq1",
                                                  "x",
                                                  "AE0",
                                                  "H MNQ",
                                                  "V MNQ",
                                                  "LQUELL",
                                                  "QUELLE",
                                                  "QUELLLAUF",
                                                  "TEMPORAER",
                                                  "ORGANISCH",
                                                  "STAU",
                                                  "SALMONIDEN",
                                                  "GUETE",
                                                  "STRUKTURGUETE",
                                                  "EUTROPH",
                                                  "WBP_ERHOBEN",
                                                  "LAGE",
                                                  "D0",
                                                  "MNQ",
                                                  "HQ1",
                                                  "WBP1: Struktur O",
                                                  "WBP1: Struktur U",
                                                  "WBP1: Aufwander",
                                                  "WBP1: AufUndAb",
                                                  "WBP1: Aktuell O",
                                                  "WBP1: Zufluss U",
                                                  "WBP1: Punkte",
                                                  "WBP1: N",
                                                  "QD",
                                                  "maxQKUE",
                                                  "Volumen"};
    std::string line;
    for (std::string_view name : kNames) {
        // The separator goes only between names.
        if (!line.empty())
            line += sep;
        line += name;
    }
    return line;
}

std::string TEST::ExportValues(std::string_view sep) const {
    const TParameter& b = Background;
    // The values follow the header from "cv BSB5" on. No element name is written here, and
    // WBP_ERHOBEN is always "0".
    const std::string values[] = {ExportNumber(b.BSB5),
                                  ExportNumber(b.NH4N),
                                  ExportNumber(b.AFS),
                                  ExportNumber(b.CSB),
                                  ExportNumber(b.CurrentPHQ()),
                                  ExportNumber(b.Alk),
                                  ExportNumber(MNq),
                                  ExportNumber(Hq1),
                                  ExportNumber(X),
                                  ExportNumber(AEo),
                                  ExportNumber(HMNQ),
                                  ExportNumber(VMNQ),
                                  ExportNumber(LQuell),
                                  ExportFlag(Quelle),
                                  ExportFlag(Quellauf),
                                  ExportFlag(Temporaer),
                                  ExportFlag(Organisch),
                                  ExportFlag(Stau),
                                  ExportFlag(Salmoniden),
                                  Guete,
                                  Struktur,
                                  Eutroph,
                                  "0",
                                  std::to_string(Lage),
                                  ExportNumber(D0()),
                                  ExportNumber(MNQ()),
                                  ExportNumber(HQ1pnat()),
                                  std::to_string(Recolonisation.StrukturO),
                                  std::to_string(Recolonisation.StrukturU),
                                  std::to_string(Recolonisation.Aufwander),
                                  std::to_string(Recolonisation.AufUndAb),
                                  ExportTruth(Recolonisation.ZuflussO),
                                  ExportTruth(Recolonisation.ZuflussU),
                                  ExportNumber(Recolonisation.Punkte),
                                  ExportNumber(Recolonisation.N),
                                  ExportNumber(QD),
                                  ExportNumber(MaxQKUE),
                                  std::to_string(V)};
    std::string line = values[0];
    for (std::size_t i = 1; i < std::size(values); ++i) {
        line += sep;
        line += values[i];
    }
    return line;
}

void TEST::AssignFrom(const TElement& src) {
    TBauwerk::AssignFrom(src);
    // A self-assignment or a source of another kind stops after the base copy.
    if (&src == this || src.Kind() != ElementKind::DischargePoint)
        return;
    const TEST& s = static_cast<const TEST&>(src);
    // The profile is rebuilt from the source's geometry with the same argument order as in Set.
    // Depth, width and the Aux values are then copied over it.
    Profile.Init(TProfil::kOpenChannel, s.Profile.Roughness, s.Profile.Width, s.Profile.Length,
                 s.Profile.ZDown, s.Profile.ZUp);
    Profile.Depth = s.Profile.Depth;
    Profile.TopWidth = s.Profile.TopWidth;
    Profile.Aux1 = s.Profile.Aux1;
    Profile.Aux2 = s.Profile.Aux2;
    // The background and the entered concentrations are copied as they are, without going through
    // Set.
    Background = s.Background;
    entered_ = s.entered_;
    const TRecolonisation& r = s.Recolonisation;
    Recolonisation.StrukturO = r.StrukturO;
    Recolonisation.StrukturU = r.StrukturU;
    Recolonisation.Aufwander = r.Aufwander;
    Recolonisation.AufUndAb = r.AufUndAb;
    Recolonisation.ZuflussO = r.ZuflussO;
    Recolonisation.ZuflussU = r.ZuflussU;
    MNq = s.MNq;
    Hq1 = s.Hq1;
    AEo = s.AEo;
    HMNQ = s.HMNQ;
    VMNQ = s.VMNQ;
    LQuell = s.LQuell;
    Throttled = s.Throttled;
    Quelle = s.Quelle;
    Quellauf = s.Quellauf;
    Temporaer = s.Temporaer;
    Organisch = s.Organisch;
    Stau = s.Stau;
    Salmoniden = s.Salmoniden;
    Guete = s.Guete;
    Struktur = s.Struktur;
    Eutroph = s.Eutroph;
    Lage = s.Lage;
    X = s.X;
}

} // namespace quelmo
