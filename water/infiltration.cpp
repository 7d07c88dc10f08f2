/*
 * Sizes five kinds of stormwater infiltration facility for the paved area that drains to each. The
 * shared base resolves a named rain-intensity series and clears results and warnings at the start
 * of every sizing. It then turns the series' spends, the facility's volume and the safety factor
 * fz into a required rate for each rain duration. Each kind's Size derives its geometry, volume
 * and mean infiltration rate from its parameters before calling that shared computation, and
 * ResultRows and RainRows present the outcome. Parameters travel as named table rows and are
 * re-applied through SetParameters, which keeps the shared fields in step.
 */
#include "water/infiltration.h"

#include "core/number_format.h"
#include "core/reciprocal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quelmo {

namespace {
constexpr double kPi = std::numbers::pi;

constexpr const char* kWarning = "Warnung";
constexpr const char* kNoRainSeries =
    "Regenreihe nicht gefunden: keine erforderliche Sickerleistung";
constexpr const char* kNoSafetyFactor = "Sicherheitsfaktor fz = 0: Speicher nicht angerechnet";
constexpr const char* kAreaUnbounded =
    "kf zu klein für die Regenspende: keine Versickerungsfläche reicht aus";
constexpr const char* kSwaleNeverEmpties = "kf = 0: die Mulde entleert sich nicht";
constexpr const char* kTrenchNoStorage =
    "Rohre verdrängen mehr Porenraum als sie fassen: Volumen 0";
constexpr const char* kShaftNoDiameter = "Innendurchmesser DI = 0: kfF nicht bestimmbar";

// Values print with "%8.2f" unless a caller passes another format. The shaft's kfF passes one
// because a value such as 3.5e-4 would otherwise show as 0.00.
TSizingRow Row(const char* caption, const char* symbol, double value, const char* unit,
               const char* format = "%8.2f") {
    return {caption, symbol, FormatPrintf(format, value), unit};
}
} // namespace

// The list is a function-local static, built on the first call and shared by every facility
// afterwards. The returned reference stays valid for the rest of the program.
const TKostraList& BuiltInRainSeries() {
    static const TKostraList list = TKostraList::WithBuiltIns();
    return list;
}

// --- shared sizing ---

void TVersickerung::Summarize(const TElement& acc) {
    // The base copies the accumulator's summary first, so Size reads this step's AuOwn. Notes then
    // receives the warnings that this sizing left.
    TElement::Summarize(acc);
    Size(Summary.AuOwn);
    Notes = Warnings;
}

void TVersickerung::UseRainSet(const std::string& name, const TKostraList& list) {
    // RainSet keeps the requested name even when the list lacks it, so the table row writes back
    // what was chosen.
    RainSet = name;
    if (const TSpenden* s = list.Find(name)) {
        series_ = *s;
        seriesFound_ = true;
    } else {
        // A missing series is replaced by a default one that carries the name. With seriesFound_
        // false, the next sizing warns.
        series_ = TSpenden();
        series_.Name = name;
        seriesFound_ = false;
    }
}

void TVersickerung::BeginSizing() {
    // Each Size starts here so that warnings and results of an earlier sizing never accumulate.
    // Kind-specific fields are overwritten by the kind's own Size instead.
    Warnings.clear();
    InfiltrationArea = Volume = RequiredRate = Rate = 0.0;
    RequiredRates.fill(0.0);
}

void TVersickerung::Warn(const char* text) {
    Warnings.emplace_back(text);
}

// This must run after the kind has set Volume, because the storage term reads it.
void TVersickerung::ComputeRequiredRates(double areaHa) {
    if (!seriesFound_)
        Warn(kNoRainSeries);
    // Without a safety factor the storage cannot be credited: the rates stay on the safe side.
    if (!(SafetyFactor > 0.0))
        Warn(kNoSafetyFactor);
    RequiredRate = 0.0;
    for (int i = 0; i < kRainDurationCount; ++i) {
        // Storage relief in m³/s: the volume emptied over the rain duration in seconds, reduced by
        // fz.
        const double storage = Volume * Reciprocal(60.0 * kRainDurationsMin[i] * SafetyFactor);
        // Inflow in m³/s is area × spend / 1000; the relief is subtracted and the result converted
        // to l/s. Example: 0.5 ha, 100 l/(s·ha), 10 min, V = 30 m³ and fz = 1.2 give 0.05 − 30/720
        // = 0.00833 m³/s, so 8.33 l/s.
        const double rate = 1000.0 * (areaHa * series_.Spends[i] / 1000.0 - storage);
        // Where storage exceeds inflow, the rate would be negative and is clamped to zero.
        // RequiredRate keeps the largest value over all durations.
        RequiredRates[i] = std::max(rate, 0.0);
        RequiredRate = std::max(RequiredRate, RequiredRates[i]);
    }
}

void TVersickerung::CopySizingFrom(const TVersickerung& src) {
    // Copies the resolved series itself rather than looking the name up again, so the copy keeps a
    // series that came from another list.
    RainSet = src.RainSet;
    Permeability = src.Permeability;
    SafetyFactor = src.SafetyFactor;
    series_ = src.series_;
    seriesFound_ = src.seriesFound_;
}

std::vector<TSizingRow> TVersickerung::ResultRows() const {
    // Kind lines come first. Each warning follows with the caption "Warnung", its text as the
    // value, and an empty symbol and unit.
    std::vector<TSizingRow> rows = KindRows();
    for (const std::string& w : Warnings)
        rows.push_back({kWarning, "", w, ""});
    return rows;
}

std::vector<TRainRow> TVersickerung::RainRows() const {
    std::vector<TRainRow> rows;
    // Index i pairs the duration, the series' spend and the required rate computed for it.
    for (int i = 0; i < kRainDurationCount; ++i)
        rows.push_back({kRainDurationsMin[i], series_.Spends[i], RequiredRates[i]});
    return rows;
}

// --- surface infiltration area ---

void TVFL::SetParameters(const TVFLParameters& p) {
    Parameters = p;
    // Mirrors KF into the shared Permeability. This kind sets no rain series or fz because its
    // Size never computes required rates, so RequiredRate stays 0 after BeginSizing.
    Permeability = p.KF;
}

void TVFL::Size(double auHa) {
    BeginSizing();
    const double r = Parameters.R;
    // As = 10⁴·Au / (10⁷·kf / (2r) − 1), written without dividing by r. A divisor at or below
    // zero means no area can take the rain that falls on it and on the paved area.
    const double divisor = 1e7 * Permeability - 2.0 * r;
    // The threshold treats a divisor that is practically zero like a negative one. Example: kf =
    // 1e-4 m/s, r = 100 l/(s·ha) and Au = 1 ha give 1000 − 200 = 800, so As = 1e4 · 200 / 800 =
    // 2500 m². With the default kf = 1e-5 the divisor is −100 and the area stays 0.
    if (divisor > 1e-11)
        InfiltrationArea = 1e4 * auHa * 2.0 * r / divisor;
    else if (auHa > 0.0 && r > 0.0)
        Warn(kAreaUnbounded);
}

std::vector<TSizingRow> TVFL::KindRows() const {
    return {Row("Versickerungsfläche", "As", InfiltrationArea, "m2")};
}

ParameterRow TVFL::TableRow(int id) const {
    const TVFLParameters& p = Parameters;
    // The keys written here are the same ones AssignFromRow reads back.
    return {{"ID", id}, {"KF", p.KF}, {"N", p.N}, {"R", p.R}, {"D", p.D}};
}

void TVFL::AssignFromRow(const ParameterRow& row) {
    // Starts from the current parameters so the readings overwrite them field by field.
    // SetParameters then re-derives the shared fields.
    TVFLParameters p = Parameters;
    ReadNumber(row, "KF", p.KF);
    ReadNumber(row, "N", p.N);
    ReadNumber(row, "R", p.R);
    ReadInteger(row, "D", p.D);
    SetParameters(p);
}

void TVFL::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    // The type-code check guards the static_cast; a different kind copies only the base element's
    // data.
    if (src.TypeCode() == TypeCode())
        SetParameters(static_cast<const TVFL&>(src).Parameters);
}

// --- infiltration basin ---

void TVBE::SetParameters(const TVBEParameters& p, const TKostraList& list) {
    // UseRainSet runs last and resolves Regen against the given list, which is the built-in one by
    // default.
    Parameters = p;
    SafetyFactor = p.FZ;
    Permeability = p.KFS;
    UseRainSet(p.Regen, list);
}

void TVBE::Size(double auHa) {
    BeginSizing();
    const TVBEParameters& p = Parameters;
    Au = auHa;
    // Without pre-treatment the bottom clogs: a fifth of its permeability is counted.
    const double kfBottom = p.Vorreinigung ? p.KFS : p.KFS / 5.0;
    // Each top dimension grows by the slope run M·Z on both sides. Example: LS = 10, BS = 5, M = 2
    // and Z = 1 give Lo = 14, Bo = 9, As = 50, Ao = 126 and Ab = 76 m².
    Lo = p.LS + 2.0 * p.M * p.Z;
    Bo = p.BS + 2.0 * p.M * p.Z;
    As = p.LS * p.BS;
    Ao = Lo * Bo;
    Ab = Ao - As;
    // Frustum volume from the bottom and water-surface areas. For the example above this is (126 +
    // 50 + √6300) / 3 ≈ 85.1 m³.
    Volume = (Ao + As + std::sqrt(Ao * As)) * p.Z / 3.0;
    // kf · area / 2 gives m³/s, and × 1000 converts to l/s. The minimum counts only the bottom,
    // the maximum adds the sides, and Rate is their mean.
    QsMin = As * kfBottom / 2.0 * 1000.0;
    QsMax = Ab * p.KFB / 2.0 * 1000.0 + QsMin;
    Rate = (QsMin + QsMax) / 2.0;
    ComputeRequiredRates(auHa);
}

std::vector<TSizingRow> TVBE::KindRows() const {
    return {Row("undurchlässige Fläche", "Au", Au, "ha"),
            Row("Länge oben", "Lo", Lo, "m"),
            Row("Breite oben", "Bo", Bo, "m"),
            Row("Fläche Sohle", "As", As, "m2"),
            Row("Fäche oben (WSp)", "Ao", Ao, "m2"),
            Row("Fläche Böschung", "Ab", Ab, "m2"),
            Row("Volumen", "V", Volume, "m3"),
            Row("minimale Sickerleistung", "Qs,min", QsMin, "l/s"),
            Row("maximale Sickerleistung", "Qs,max", QsMax, "l/s"),
            Row("mittlere Sickerleistung", "Qs,m", Rate, "l/s"),
            Row("erforderliche Sickerleistung", "Qs,erf", RequiredRate, "l/s")};
}

ParameterRow TVBE::TableRow(int id) const {
    const TVBEParameters& p = Parameters;
    return {{"ID", id},
            {"Regen", p.Regen},
            {"FZ", p.FZ},
            {"FA", p.FA},
            {"LS", p.LS},
            {"BS", p.BS},
            {"M", p.M},
            {"Z", p.Z},
            {"KFS", p.KFS},
            {"KFB", p.KFB},
            {"Vorreinigung", p.Vorreinigung}};
}

void TVBE::AssignFromRow(const ParameterRow& row) {
    TVBEParameters p = Parameters;
    ReadText(row, "Regen", p.Regen);
    ReadNumber(row, "FZ", p.FZ);
    ReadNumber(row, "FA", p.FA);
    ReadNumber(row, "LS", p.LS);
    ReadNumber(row, "BS", p.BS);
    ReadNumber(row, "M", p.M);
    ReadNumber(row, "Z", p.Z);
    ReadNumber(row, "KFS", p.KFS);
    ReadNumber(row, "KFB", p.KFB);
    ReadFlag(row, "Vorreinigung", p.Vorreinigung);
    SetParameters(p);
}

void TVBE::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    if (src.TypeCode() != TypeCode())
        return;
    const auto& other = static_cast<const TVBE&>(src);
    // Takes the source's parameters and resolved series directly instead of calling SetParameters,
    // which would look the series up in the built-in list.
    Parameters = other.Parameters;
    CopySizingFrom(other);
}

// --- swale ---

void TVMU::SetParameters(const TVMUParameters& p, const TKostraList& list) {
    Parameters = p;
    SafetyFactor = p.FZ;
    Permeability = p.KF;
    UseRainSet(p.Reihe, list);
}

void TVMU::Size(double auHa) {
    BeginSizing();
    const TVMUParameters& p = Parameters;
    Au = auHa;
    Lo = p.L;
    // Only the width widens with the side slope; the length stays L.
    Bo = p.B + 2.0 * p.M * p.Z;
    BottomArea = p.B * p.L;
    TopArea = p.L * Bo;
    // The infiltrating area is the mean of the bottom and top areas, and the volume is that mean
    // times the depth.
    InfiltrationArea = (BottomArea + TopArea) / 2.0;
    Volume = p.Z * InfiltrationArea;
    Rate = InfiltrationArea * Permeability / 2.0 * 1000.0;
    // The swale receives the rain that falls on it as well.
    ComputeRequiredRates(auHa + InfiltrationArea / 10000.0);
    // The time to drain twice the depth at kf, in hours. Example: Z = 0.3 m and kf = 1e-5 m/s give
    // 60000 s, about 16.7 h.
    EmptyingHours = 2.0 * p.Z * Reciprocal(Permeability) / 3600.0;
    // The negated comparison also catches a NaN kf. A swale with Z = 0 holds nothing and needs no
    // warning.
    if (!(Permeability > 0.0) && p.Z > 0.0)
        Warn(kSwaleNeverEmpties);
}

std::vector<TSizingRow> TVMU::KindRows() const {
    return {Row("undurchlässige Fläche", "Au", Au, "ha"),
            Row("Länge oben", "Lo", Lo, "m"),
            Row("Breite oben", "Bo", Bo, "m"),
            Row("Fläche unten", "Au", BottomArea, "m2"),
            Row("Fläche oben", "Ao", TopArea, "m2"),
            Row("Sickerfläche", "ASi", InfiltrationArea, "m2"),
            Row("Volumen", "V", Volume, "cbm"),
            Row("mittlere Sickerleistung", "QSm", Rate, "l/s"),
            Row("erforderliche Sickerleistung", "QS", RequiredRate, "l/s"),
            Row("Entleerungszeit", "TE", EmptyingHours, "h")};
}

ParameterRow TVMU::TableRow(int id) const {
    const TVMUParameters& p = Parameters;
    return {{"ID", id}, {"Reihe", p.Reihe}, {"FZ", p.FZ}, {"KF", p.KF},
            {"L", p.L}, {"B", p.B},         {"Z", p.Z},   {"M", p.M}};
}

void TVMU::AssignFromRow(const ParameterRow& row) {
    TVMUParameters p = Parameters;
    ReadText(row, "Reihe", p.Reihe);
    ReadNumber(row, "FZ", p.FZ);
    ReadNumber(row, "KF", p.KF);
    ReadNumber(row, "L", p.L);
    ReadNumber(row, "B", p.B);
    ReadNumber(row, "Z", p.Z);
    ReadNumber(row, "M", p.M);
    SetParameters(p);
}

void TVMU::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    if (src.TypeCode() != TypeCode())
        return;
    const auto& other = static_cast<const TVMU&>(src);
    Parameters = other.Parameters;
    CopySizingFrom(other);
}

// --- gravel trench ---

void TVRI::SetParameters(const TVRIParameters& p, const TKostraList& list) {
    Parameters = p;
    SafetyFactor = p.FZ;
    Permeability = p.KF;
    UseRainSet(p.Regen, list);
}

void TVRI::Size(double auHa) {
    BeginSizing();
    const TVRIParameters& p = Parameters;
    const double section = p.BR * p.HR;
    // Pore volume of the gravel plus the pipes' bore less the gravel their walls displace, per
    // metre; the form without dividing by SR, so a pipe-only trench (SR = 0) sizes too.
    double perMetre = section * p.SR;
    // Without an inner diameter, the pipe term is skipped even when A counts pipes.
    if (p.DI != 0.0)
        perMetre += p.A * kPi / 4.0 * (p.DI * p.DI - p.SR * p.DA * p.DA);
    if (perMetre < 0.0) {
        perMetre = 0.0;
        Warn(kTrenchNoStorage);
    }
    // With no pipes, perMetre equals section · SR, so SR is taken directly. This keeps the
    // coefficient defined when the section is 0.
    StorageCoefficient = p.DI == 0.0 ? p.SR : perMetre * Reciprocal(section);
    // Half the height is added to the width through which the trench infiltrates.
    EffectiveWidth = p.BR + p.HR / 2.0;
    InfiltrationArea = p.LR * EffectiveWidth;
    Volume = p.LR * perMetre;
    Rate = InfiltrationArea * Permeability / 2.0 * 1000.0;
    ComputeRequiredRates(auHa);
    // Outlet area over all pipes and the full length, in dm².
    OutletArea = p.A * p.AAUS * p.LR;
}

std::vector<TSizingRow> TVRI::KindRows() const {
    return {Row("versickerungswirksame Breite", "BRs", EffectiveWidth, "m"),
            Row("Vesickerungsfläche", "As", InfiltrationArea, "m2"),
            Row("Speichervolumen", "V", Volume, "cbm"),
            Row("mittlere Sickerleistung", "QSm", Rate, "l/s"),
            Row("erforderliche Sickerleistung", "QS", RequiredRate, "l/s")};
}

ParameterRow TVRI::TableRow(int id) const {
    const TVRIParameters& p = Parameters;
    return {{"ID", id},   {"Regen", p.Regen}, {"FZ", p.FZ},     {"KF", p.KF},
            {"LR", p.LR}, {"BR", p.BR},       {"HR", p.HR},     {"SR", p.SR},
            {"DI", p.DI}, {"DA", p.DA},       {"AAUS", p.AAUS}, {"A", p.A}};
}

void TVRI::AssignFromRow(const ParameterRow& row) {
    TVRIParameters p = Parameters;
    ReadText(row, "Regen", p.Regen);
    ReadNumber(row, "FZ", p.FZ);
    ReadNumber(row, "KF", p.KF);
    ReadNumber(row, "LR", p.LR);
    ReadNumber(row, "BR", p.BR);
    ReadNumber(row, "HR", p.HR);
    ReadNumber(row, "SR", p.SR);
    ReadNumber(row, "DI", p.DI);
    ReadNumber(row, "DA", p.DA);
    ReadNumber(row, "AAUS", p.AAUS);
    ReadInteger(row, "A", p.A);
    SetParameters(p);
}

void TVRI::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    if (src.TypeCode() != TypeCode())
        return;
    const auto& other = static_cast<const TVRI&>(src);
    Parameters = other.Parameters;
    CopySizingFrom(other);
}

// --- infiltration shaft ---

void TVSC::SetParameters(const TVSCParameters& p, const TKostraList& list) {
    Parameters = p;
    SafetyFactor = p.FZ;
    Permeability = p.KF;
    UseRainSet(p.Regen, list);
}

void TVSC::Size(double auHa) {
    BeginSizing();
    const TVSCParameters& p = Parameters;
    // The outer bottom disk plus half of the outer mantle π·DA·HR.
    InfiltrationArea = kPi * p.DA * p.DA / 4.0 + kPi * p.DA * p.HR / 2.0;
    // Storage is the inner cross-section times the water column.
    Volume = p.HR * kPi * p.DI * p.DI / 4.0;
    Rate = InfiltrationArea * Permeability / 2.0 * 1000.0;
    ComputeRequiredRates(auHa);
    // kfF = kf · As / inner cross-section, since As = π/4 · (DA² + 2·DA·HR) and the inner area is
    // π/4 · DI².
    FilterPermeability = (p.DA * p.DA + 2.0 * p.DA * p.HR) * Reciprocal(p.DI * p.DI) * Permeability;
    if (p.DI == 0.0)
        Warn(kShaftNoDiameter);
    // Both depths and the groundwater distance are fixed offsets on HR. Example: HR = 2 m gives
    // 3.5, 4.0 and 4.5 m.
    DepthTypeA = p.HR + 1.5;
    DepthTypeB = DepthTypeA + 0.5;
    GroundwaterDistance = p.HR + 2.5;
}

std::vector<TSizingRow> TVSC::KindRows() const {
    return {Row("Versickerungsfläche", "AS", InfiltrationArea, "m2"),
            Row("Volumen", "V", Volume, "m3"),
            Row("mittlere Versickerungsleistung", "QSm", Rate, "l/s"),
            Row("erforderliche Sickerleistung", "QS", RequiredRate, "l/s"),
            Row("erf. Durchlässigkeit Filterschicht", "kfF", FilterPermeability, "m/s", "%9.6f"),
            Row("erforderliche Schachttiefe Typ A", "hS(A)", DepthTypeA, "m"),
            Row("erforderliche Schachttiefe Typ B", "hS(B)", DepthTypeB, "m"),
            Row("erforderlicher Flurabstand", "hF", GroundwaterDistance, "m")};
}

ParameterRow TVSC::TableRow(int id) const {
    const TVSCParameters& p = Parameters;
    return {{"ID", id},   {"Regen", p.Regen}, {"FZ", p.FZ}, {"KF", p.KF}, {"KFF", p.KFF},
            {"HR", p.HR}, {"DI", p.DI},       {"DA", p.DA}, {"HF", p.HF}, {"HS", p.HS}};
}

void TVSC::AssignFromRow(const ParameterRow& row) {
    TVSCParameters p = Parameters;
    ReadText(row, "Regen", p.Regen);
    ReadNumber(row, "FZ", p.FZ);
    ReadNumber(row, "KF", p.KF);
    ReadNumber(row, "KFF", p.KFF);
    ReadNumber(row, "HR", p.HR);
    ReadNumber(row, "DI", p.DI);
    ReadNumber(row, "DA", p.DA);
    ReadNumber(row, "HF", p.HF);
    ReadNumber(row, "HS", p.HS);
    SetParameters(p);
}

void TVSC::AssignFrom(const TElement& src) {
    TElement::AssignFrom(src);
    if (src.TypeCode() != TypeCode())
        return;
    const auto& other = static_cast<const TVSC&>(src);
    Parameters = other.Parameters;
    CopySizingFrom(other);
}

} // namespace quelmo
