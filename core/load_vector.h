#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quelmo {

// A volume (m³ per step during the run, l/s in static summaries) with the loads that travel with
// it. A load is volume × concentration: g during the run (m³ × mg/l), mg/s in the summaries
// (l/s × mg/l); alkalinity and inorganic carbon count in mmol/l × volume. Concentrations are
// never stored: they are always load / volume. The operations are not virtual, and the derived
// vector adds none under a base name that would behave differently, so the type a caller holds
// never changes a result.
//
// The pH (PHQ) follows the carbonate state (Q, TIC, Alk): every mixing recomputes it, and a state
// that sets none keeps the one before. The time step's forms ("DeferringPH") only mark the pH
// pending, since the logarithm is rarely needed before the next mixing; PH() computes a pending
// pH, and every other operation settles it first, so no result changes by a bit. A vector whose
// carbonate slots or PHQ are written directly must not be pending at that moment (Set and Clear
// reset the mark; UpdatePHLater marks after direct writes).
class TParameter {
public:
    double Q = 0.0;    // volume (m³ per step) or flow (l/s)
    double BSB5 = 0.0; // load, g or mg/s
    double NH4N = 0.0; // load, g or mg/s
    double AFS = 0.0;  // AFS63 load, g or mg/s
    double CSB = 0.0;  // load, g or mg/s
    double Alk = 0.0;  // alkalinity load (mmol/l × volume)
    double PHQ = 0.0;  // pH × Q
    double TIC = 0.0;  // inorganic carbon load (mmol/l × volume)
    double O2 = 0.0;   // dissolved oxygen load, g or mg/s

    void Set(double q, double bsb5, double nh4n, double afs, double phq, double alk, double csb,
             double tic, double o2);

    // Un-ionised ammonia concentration for the given pKa.
    double ConcNH3(double pKa) const;
    double NH3Load(double pKaRun) const;

    void AssignTo(TParameter& dst) const { static_cast<TParameter&>(dst) = *this; }
    void AddTo(TParameter& dst) const;
    // Q, loads and PHQ × f, then a pH update; f = 1 changes nothing, not even a stale pH.
    void Scale(double f);
    // Weights of 0 or less add nothing.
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
    // Current even while the pH update is deferred.
    double PH() const;
    double CurrentPHQ() const { return phPending_ ? PendingPHQ() : PHQ; }

    // Recomputes PHQ from the carbonate buffer (pK 6.3); keeps it when TIC does not exceed Alk.
    void UpdatePH();
    // UpdatePH deferred until the pH is read or kept, for a vector whose carbonate slots were
    // just written directly while its pH was current (cleared or Set).
    void UpdatePHLater();
    // Writes the pH × Q, replacing a pending update.
    void SetPHQ(double phq) {
        PHQ = phq;
        phPending_ = 0;
    }
    // Makes PHQ current after deferred updates; a no-op otherwise.
    void SettlePH() {
        if (phPending_)
            SettlePendingPH();
    }
    bool PHPending() const { return phPending_ != 0; }

    // Q, loads, pH, alkalinity concentration, CSB and four concentrations in the general form.
    std::string AsLine(std::string_view sep) const;
    static std::string HeaderLine(std::string_view sep);

protected:
    // PHQ lags behind, and the carbonate state now held sets a pH (it always does while this is
    // set). A full word, so the vector has no padding and is cleared and copied with plain
    // vector stores.
    uint64_t phPending_ = 0;

    void AddWeightedBase(double w, const TParameter& v);
    // Q, the loads and PHQ times f, without a pH update.
    void ScaleSlots(double f);
    // The pending mark for a step that keeps the carbonate state as it is.
    void MarkPHUnchanged();
    // After the carbonate state changed from (q, tic, alk) with pH × Q phq, the pH update
    // deferred: a state that sets no pH keeps the one before, settled from the old state if it
    // was pending.
    void SettleAfterDeferredChange(double q, double tic, double alk, double phq) {
        if (SetsPH(Q, TIC, Alk)) {
            PHQ = phq;
            phPending_ = 1;
        } else {
            PHQ = phPending_ ? CarbonatePHOr(q, tic, alk, phq) : phq;
            phPending_ = 0;
        }
    }

    // Whether the carbonate state sets a pH; decided without dividing in the common case.
    static bool SetsPH(double q, double tic, double alk);
    // The PHQ the carbonate state (q, tic, alk) sets, or phq when it sets none.
    [[gnu::noinline]] static double CarbonatePHOr(double q, double tic, double alk, double phq);
    // CarbonatePHOr(q, tic, alk, phq) × zero (+0 or -0), mostly without the logarithm.
    static double CarbonatePHTimesZero(double q, double tic, double alk, double phq, double zero);

private:
    double PendingPHQ() const;
    [[gnu::noinline]] void SettlePendingPH();
};

// Load vector with twelve volume and statistic slots. Volumes are m³ like Q. Stat1 … Stat9 mean
// what the element holding them makes them mean; a slot no element writes stays 0.
class TFrachten : public TParameter {
public:
    double Stat1 = 0.0; // written by no element
    // A catchment's Production: the rain lost to wetting and depression storage, mm·ha.
    // A treatment plant's yearly and total sums: the tank and clarifier overflow of the
    // structures upstream, m³.
    double Stat2 = 0.0;
    // Yearly and total sums of every element below an overflow, overflow tank or clarifier tank,
    // and of a plant below a measure: the rain water (inflow less its dry part) that reached
    // those structures, m³.
    double Stat3 = 0.0;
    double Store = 0.0; // latest cascade output of a catchment (mm·ha per step); summed likewise
    // A structure's yearly and total inflow sums: the number of its overflow events.
    double Stat5 = 0.0;
    double Duration = 0.0; // hours
    double NaturalRunoff = 0.0;
    double Inflow = 0.0;
    double Stat9 = 0.0; // written by no element
    double StormVolume = 0.0;
    double InfiltrationVolume = 0.0;
    double SewageVolume = 0.0;

    void AssignTo(TFrachten& dst) const { dst = *this; }
    // AddTo, plus NaturalRunoff, Inflow, StormVolume and Stat9; no other slot.
    void AddWithVolumesTo(TFrachten& dst) const;
    // Unlike SubtractWeighted: no weight test and no clamping, so fields may turn negative;
    // takes Inflow and PHQ off as well.
    void SubtractWeightedUnclamped(double w, const TFrachten& v);
    void Clear() { *this = TFrachten(); }

    // Adds everything, every slot exactly once: passing flows downstream and accumulating.
    void AccumulateInto(TFrachten& target) const;
    void AccumulateInto(std::span<TFrachten* const> targets) const;
    void AddWeightedAll(double w, const TFrachten& v);
    void SubtractWeightedAll(double w, const TFrachten& v);
    // Scale and every slot × f, then a pH update even for f = 1 (where Scale keeps the stored
    // pH): a vector whose carbonate slots were written directly gets its pH.
    void ScaleAll(double f);

    // The same operations for the time step, with the target's pH update deferred.
    void AccumulateDeferringPH(TFrachten& target) const;
    // AccumulateDeferringPH(target) n times over, the same bits, with the target in registers
    // between the additions.
    void AccumulateRepeatedDeferringPH(TFrachten& target, uint32_t n) const;
    // AccumulateDeferringPH into a cleared target, which it only writes: the same bits.
    void AccumulateIntoEmpty(TFrachten& target) const;
    void AddWeightedAllDeferringPH(double w, const TFrachten& v);
    void ScaleAllDeferringPH(double f);
    double DryPart() const { return SewageVolume + InfiltrationVolume; }

private:
    // The deferring mixing for a positive weight.
    void MixDeferringPH(double w, const TFrachten& v);
    void AddStatistics(double w, const TFrachten& v);
    void ScaleStatistics(double f);
};

// Whether two vectors hold the same bits, every slot and the pH mark. Read as words without a
// branch per word, so that vector instructions take several.
inline bool SameBits(const TFrachten& a, const TFrachten& b) {
    typedef uint64_t Word __attribute__((may_alias));
    constexpr std::size_t kWords = sizeof(TFrachten) / sizeof(Word);
    static_assert(kWords * sizeof(Word) == sizeof(TFrachten), "no padding");
    const Word* x = reinterpret_cast<const Word*>(&a);
    const Word* y = reinterpret_cast<const Word*>(&b);
    Word differ = 0;
    for (std::size_t i = 0; i < kWords; ++i)
        differ |= x[i] ^ y[i];
    return differ == 0;
}

} // namespace quelmo
