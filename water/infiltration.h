#pragma once

#include "core/element.h"
#include "core/rain_intensity.h"
#include "water/parameter_row.h"

#include <array>
#include <string>
#include <vector>

namespace quelmo {

inline constexpr const char* kDefaultInfiltrationRainSet = "Reinhold (n=0,1)";

// The program's built-in rain-intensity series, where a facility looks up its design rain when
// it is given no other list.
const TKostraList& BuiltInRainSeries();

// One line of a facility's result list: caption, symbol, formatted value and unit. A warning
// line has the caption "Warnung" and its text as value.
struct TSizingRow {
    std::string Caption;
    std::string Symbol;
    std::string Value;
    std::string Unit;
    bool operator==(const TSizingRow&) const = default;
};

// One line of a facility's rain list: duration, spend of the design rain and required rate.
struct TRainRow {
    int DurationMin = 0;
    double Spend = 0.0;        // l/(s·ha)
    double RequiredRate = 0.0; // l/s
};

// Parameters of the kinds, in their table's order; defaults are those of a new table row.
// Where the table gives no default, the facility's own initial value stands.
struct TVFLParameters {
    double KF = 1e-5; // m/s
    double N = 0.1;   // 1/a
    double R = 100.0; // l/(s·ha)
    int D = 10;       // min
    bool operator==(const TVFLParameters&) const = default;
};

struct TVBEParameters {
    std::string Regen = kDefaultInfiltrationRainSet;
    double FZ = 1.2;
    double FA = 1.0;   // reduction factor, kept with the record only
    double LS = 0.0;   // bottom length, m
    double BS = 0.0;   // bottom width, m
    double M = 0.0;    // side slope 1:m
    double Z = 1.0;    // maximum impoundment depth, m
    double KFS = 1e-4; // kf of the bottom, m/s
    double KFB = 1e-4; // kf of the sides, m/s
    bool Vorreinigung = false;
    bool operator==(const TVBEParameters&) const = default;
};

struct TVMUParameters {
    std::string Reihe = kDefaultInfiltrationRainSet;
    double FZ = 1.2;
    double KF = 0.01; // m/s
    double L = 0.0;   // bottom length, m
    double B = 0.0;   // bottom width, m
    double Z = 0.0;   // maximum impoundment depth, m
    double M = 0.0;   // side slope 1:m
    bool operator==(const TVMUParameters&) const = default;
};

struct TVRIParameters {
    std::string Regen = kDefaultInfiltrationRainSet;
    double FZ = 1.2;
    double KF = 8e-5;  // m/s; a default of 0 would lie outside the field's range
    double LR = 0.0;   // length, m
    double BR = 0.0;   // width, m
    double HR = 0.0;   // height, m
    double SR = 0.35;  // pore fraction
    double DI = 0.0;   // inner pipe diameter, m
    double DA = 0.0;   // outer pipe diameter, m
    double AAUS = 0.0; // water outlet area, dm²/m
    int A = 0;         // number of pipes
    bool operator==(const TVRIParameters&) const = default;
};

struct TVSCParameters {
    std::string Regen = kDefaultInfiltrationRainSet; // the table gives none
    double FZ = 1.2;
    double KF = 5e-5;    // kf of the soil, m/s; 0 would lie outside the field's range
    double KFF = 3.5e-4; // kf of the filter layer, m/s; likewise
    double HR = 0.0;     // water column above the filter, m
    double DI = 1.0;     // inner shaft diameter, m (the table gives none)
    double DA = 0.0;     // outer shaft diameter, m
    double HF = 0.0;     // filter thickness, m
    double HS = 0.0;     // sand or fine-gravel layer, m
    bool operator==(const TVSCParameters&) const = default;
};

// An infiltration facility: sizes a stormwater infiltration measure for the paved area that
// drains to it. In the run it behaves as a plain element.
class TVersickerung : public TElement {
public:
    std::string RainSet = kDefaultInfiltrationRainSet;
    double Permeability = 0.0;                              // kf, m/s
    double SafetyFactor = 1.2;                              // fz
    double InfiltrationArea = 0.0;                          // m²
    double Volume = 0.0;                                    // m³
    double RequiredRate = 0.0;                              // l/s, the largest of RequiredRates
    double Rate = 0.0;                                      // l/s
    std::array<double, kRainDurationCount> RequiredRates{}; // l/s per duration
    std::vector<std::string> Warnings;                      // of the last sizing

    // Copies the accumulator's summary and sizes the facility for its effective area.
    void Summarize(const TElement& acc) override;
    // Annual frequency of the design rain series.
    double RainFrequency() const { return series_.T; }
    const TSpenden& RainSeries() const { return series_; }
    // The editor's result list, warnings last.
    std::vector<TSizingRow> ResultRows() const;
    // The editor's rain list: the 18 durations with spend and required rate.
    std::vector<TRainRow> RainRows() const;
    // The kind's table row (after the key "ID") and its reading back.
    virtual ParameterRow TableRow(int id) const = 0;
    virtual void AssignFromRow(const ParameterRow& row) = 0;
    // Sizes for an effective paved area in ha; Summarize calls it with AuOwn.
    virtual void Size(double auHa) = 0;

protected:
    TVersickerung() : TElement(ElementKind::Infiltration) {
        UseRainSet(RainSet, BuiltInRainSeries());
    }
    virtual std::vector<TSizingRow> KindRows() const = 0;
    // Takes the named series from the list; a missing one leaves the facility without rain.
    void UseRainSet(const std::string& name, const TKostraList& list);
    // RequiredRates and RequiredRate for the area A in ha.
    void ComputeRequiredRates(double areaHa);
    void BeginSizing();
    void Warn(const char* text);
    void CopySizingFrom(const TVersickerung& src);

private:
    TSpenden series_;
    bool seriesFound_ = false;
};

// Surface infiltration area.
class TVFL : public TVersickerung {
public:
    TVFL() { SetParameters({}); }
    std::string_view TypeCode() const override { return "VFL"; }
    TVFLParameters Parameters;
    void SetParameters(const TVFLParameters& p);
    void Size(double auHa) override;
    ParameterRow TableRow(int id) const override;
    void AssignFromRow(const ParameterRow& row) override;
    void AssignFrom(const TElement& src) override;

protected:
    std::vector<TSizingRow> KindRows() const override;
};

// Infiltration basin.
class TVBE : public TVersickerung {
public:
    TVBE() { SetParameters({}); }
    std::string_view TypeCode() const override { return "VBE"; }
    TVBEParameters Parameters;
    double Au = 0.0;                     // ha
    double Lo = 0.0, Bo = 0.0;           // top length and width, m
    double As = 0.0, Ao = 0.0, Ab = 0.0; // bottom, top and side areas, m²
    double QsMin = 0.0, QsMax = 0.0;     // l/s
    void SetParameters(const TVBEParameters& p, const TKostraList& list = BuiltInRainSeries());
    void Size(double auHa) override;
    ParameterRow TableRow(int id) const override;
    void AssignFromRow(const ParameterRow& row) override;
    void AssignFrom(const TElement& src) override;

protected:
    std::vector<TSizingRow> KindRows() const override;
};

// Swale.
class TVMU : public TVersickerung {
public:
    TVMU() { SetParameters({}); }
    std::string_view TypeCode() const override { return "VMU"; }
    TVMUParameters Parameters;
    double Au = 0.0;
    double Lo = 0.0, Bo = 0.0;
    double BottomArea = 0.0, TopArea = 0.0; // m²
    double EmptyingHours = 0.0;             // TE
    void SetParameters(const TVMUParameters& p, const TKostraList& list = BuiltInRainSeries());
    void Size(double auHa) override;
    ParameterRow TableRow(int id) const override;
    void AssignFromRow(const ParameterRow& row) override;
    void AssignFrom(const TElement& src) override;

protected:
    std::vector<TSizingRow> KindRows() const override;
};

// Gravel trench.
class TVRI : public TVersickerung {
public:
    TVRI() { SetParameters({}); }
    std::string_view TypeCode() const override { return "VRI"; }
    TVRIParameters Parameters;
    double StorageCoefficient = 0.0; // s_RR
    double EffectiveWidth = 0.0;     // BRs, m
    double OutletArea = 0.0;         // a · aA · LR, dm²
    void SetParameters(const TVRIParameters& p, const TKostraList& list = BuiltInRainSeries());
    void Size(double auHa) override;
    ParameterRow TableRow(int id) const override;
    void AssignFromRow(const ParameterRow& row) override;
    void AssignFrom(const TElement& src) override;

protected:
    std::vector<TSizingRow> KindRows() const override;
};

// Infiltration shaft.
class TVSC : public TVersickerung {
public:
    TVSC() { SetParameters({}); }
    std::string_view TypeCode() const override { return "VSC"; }
    TVSCParameters Parameters;
    double FilterPermeability = 0.0;  // required kfF, m/s
    double DepthTypeA = 0.0;          // hS(A), m
    double DepthTypeB = 0.0;          // hS(B), m
    double GroundwaterDistance = 0.0; // hF, m
    void SetParameters(const TVSCParameters& p, const TKostraList& list = BuiltInRainSeries());
    void Size(double auHa) override;
    ParameterRow TableRow(int id) const override;
    void AssignFromRow(const ParameterRow& row) override;
    void AssignFrom(const TElement& src) override;

protected:
    std::vector<TSizingRow> KindRows() const override;
};

} // namespace quelmo
