#pragma once

#include <span>
#include <string>

namespace quelmo {

// A volume (m³ per step during the run, l/s in static summaries) with the loads that travel with
// it. Concentrations are never stored: they are always load / volume. The operations are not
// virtual; the derived vector hides them with its own forms, and callers name the form they mean.
class TParameter {
public:
    double Q = 0.0;    // volume or flow
    double BSB5 = 0.0; // load
    double NH4N = 0.0;
    double AFS = 0.0; // AFS63
    double CSB = 0.0;
    double Alk = 0.0; // alkalinity load (mmol/l × volume)
    double PHQ = 0.0; // pH × Q
    double TIC = 0.0; // inorganic carbon load (mmol/l × volume)
    double O2 = 0.0;

    void Set(double q, double bsb5, double nh4n, double afs, double phq, double alk, double csb,
             double tic, double o2);

    // Un-ionised ammonia concentration for the given pKa.
    double ConcNH3(double pKa) const;
    double NH3Load(double pKaRun) const;

    void AssignTo(TParameter& dst) const { static_cast<TParameter&>(dst) = *this; }
    void AddTo(TParameter& dst) const;
    void Scale(double f);
    void AddWeighted(double w, const TParameter& v);
    void AddWeighted(std::span<const double> w, std::span<const TParameter* const> v);
    // Clamps every field at 0.
    void SubtractWeighted(double w, const TParameter& v);
    void SubtractWeighted(std::span<const double> w, std::span<const TParameter* const> v);
    void Clear() { static_cast<TParameter&>(*this) = TParameter(); }

    double ConcBSB5() const;
    double ConcNH4N() const;
    double ConcAFS() const;
    double ConcCSB() const;
    double ConcAlk() const;
    double ConcTIC() const;
    double ConcO2() const;
    double PH() const;

    // Recomputes PHQ from the carbonate buffer (pK 6.3); keeps it when TIC does not exceed Alk.
    void UpdatePH();

    // Q, loads, pH, alkalinity concentration, CSB and four concentrations in the general form.
    std::string AsLine(std::string_view sep) const;
    static std::string HeaderLine(std::string_view sep);

protected:
    void AddWeightedBase(double w, const TParameter& v);
};

// Load vector with twelve volume and statistic slots.
class TFrachten : public TParameter {
public:
    double Stat1 = 0.0;
    double Stat2 = 0.0;
    double Stat3 = 0.0;
    double Store = 0.0; // latest cascade output of a catchment (mm·ha per step)
    double Stat5 = 0.0;
    double Duration = 0.0; // hours
    double NaturalRunoff = 0.0;
    double Inflow = 0.0;
    double Stat9 = 0.0;
    double StormVolume = 0.0;
    double InfiltrationVolume = 0.0;
    double SewageVolume = 0.0;

    double ConcNH3(double pKaRun) const;
    void AssignTo(TFrachten& dst) const { dst = *this; }
    // Base AddTo plus NaturalRunoff, Inflow, StormVolume and Stat9.
    void AddTo(TFrachten& dst) const;
    void AddWeighted(double w, const TParameter& v);
    // No weight test and no clamping; takes Inflow off as well.
    void SubtractWeighted(double w, const TFrachten& v);
    void Clear() { *this = TFrachten(); }

    // Adds everything, every slot exactly once: passing flows downstream and accumulating.
    void AccumulateInto(TFrachten& target) const;
    void AccumulateInto(std::span<TFrachten* const> targets) const;
    void AddWeightedAll(double w, const TFrachten& v);
    void SubtractWeightedAll(double w, const TFrachten& v);
    void ScaleAll(double f);
    double DryPart() const { return SewageVolume + InfiltrationVolume; }
};

} // namespace quelmo
