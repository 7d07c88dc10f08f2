#include "core/load_vector.h"

#include "core/number_format.h"
#include "core/reciprocal.h"
#include "core/step_clones.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quelmo {

namespace {
constexpr double kPK = 6.3;
const double kTenPowMinusPK = std::pow(10.0, -kPK);

// a·r of the carbonate buffer; the state sets a pH when it is positive.
inline double CarbonateRatio(double q, double tic, double alk) {
    const double rq = Reciprocal(q);
    const double a = tic * rq - alk * rq;
    const double r = Reciprocal(alk * rq);
    return r * a;
}
} // namespace

void TParameter::Set(double q, double bsb5, double nh4n, double afs, double phq, double alk,
                     double csb, double tic, double o2) {
    Q = q;
    BSB5 = bsb5;
    NH4N = nh4n;
    AFS = afs;
    PHQ = phq;
    Alk = alk;
    CSB = csb;
    TIC = tic;
    O2 = o2;
    phPending_ = 0;
}

bool TParameter::SetsPH(double q, double tic, double alk) {
    // Volume and alkalinity well above Reciprocal's cut-off and TIC clearly above Alk: no
    // rounding can bring a·r to zero or below, and nothing overflows.
    if (q > 1e-11 && q < 1e280 && alk > 2e-11 * q && alk < 1e280 && tic > alk * (1.0 + 1e-13) &&
        tic < 1e280)
        return true;
    // Reciprocal makes a volume at or below its cut-off (or not a number) give a·r = 0 or NaN.
    if (!(std::fabs(q) > 1e-11))
        return false;
    return CarbonateRatio(q, tic, alk) > 0.0;
}

double TParameter::PendingPHQ() const {
    return CarbonatePHOr(Q, TIC, Alk, PHQ);
}

double TParameter::CarbonatePHTimesZero(double q, double tic, double alk, double phq, double zero) {
    // The pH × Q is -log10(x)·q: positive below x = 1, -0 at 1 and negative above, as long as
    // x is positive and finite and the product cannot overflow.
    const double x = CarbonateRatio(q, tic, alk) * kTenPowMinusPK;
    if (x > 0.0 && x <= std::numeric_limits<double>::max() && q > 0.0 && q < 1e300) {
        const double sign = x < 1.0 ? 1.0 : x == 1.0 ? -0.0 : -1.0;
        return sign * zero;
    }
    return CarbonatePHOr(q, tic, alk, phq) * zero;
}

double TParameter::CarbonatePHOr(double q, double tic, double alk, double phq) {
    const double ra = CarbonateRatio(q, tic, alk);
    return ra > 0.0 ? -std::log10(ra * kTenPowMinusPK) * q : phq;
}

void TParameter::SettlePendingPH() {
    PHQ = PendingPHQ();
    phPending_ = 0;
}

void TParameter::UpdatePH() {
    // A pending update is for this very state: the one below replaces it.
    phPending_ = 0;
    PHQ = CarbonatePHOr(Q, TIC, Alk, PHQ);
}

void TParameter::UpdatePHLater() {
    phPending_ = SetsPH(Q, TIC, Alk) ? 1 : 0;
}

void TParameter::MarkPHUnchanged() {
    // A pending state stays so; for a current one this is the update deferred.
    if (!phPending_)
        UpdatePHLater();
}

double TParameter::ConcBSB5() const {
    return BSB5 * Reciprocal(Q);
}
double TParameter::ConcNH4N() const {
    return NH4N * Reciprocal(Q);
}
double TParameter::ConcAFS() const {
    return AFS * Reciprocal(Q);
}
double TParameter::ConcCSB() const {
    return CSB * Reciprocal(Q);
}
double TParameter::ConcAlk() const {
    return Alk * Reciprocal(Q);
}
double TParameter::ConcTIC() const {
    return TIC * Reciprocal(Q);
}
double TParameter::ConcO2() const {
    return O2 * Reciprocal(Q);
}
double TParameter::PH() const {
    return CurrentPHQ() * Reciprocal(Q);
}

double TParameter::ConcNH3(double pKa) const {
    return ConcNH4N() * (1.0 / (std::pow(10.0, pKa - PH()) + 1.0));
}

double TParameter::NH3Load(double pKaRun) const {
    return NH4N / (std::pow(10.0, pKaRun - PH()) + 1.0);
}

void TParameter::AddWeightedBase(double w, const TParameter& v) {
    if (w <= 0.0)
        return;
    Q += w * v.Q;
    BSB5 += w * v.BSB5;
    NH4N += w * v.NH4N;
    AFS += w * v.AFS;
    Alk += w * v.Alk;
    CSB += w * v.CSB;
    TIC += w * v.TIC;
}

void TParameter::AddWeighted(double w, const TParameter& v) {
    if (w <= 0.0)
        return;
    // A state that sets no pH keeps the one before, so that one must be current.
    SettlePH();
    AddWeightedBase(w, v);
    UpdatePH();
    O2 += w * v.O2;
}

void TParameter::AddWeighted(std::span<const double> w, std::span<const TParameter* const> v) {
    for (std::size_t i = 0; i < w.size() && i < v.size(); ++i)
        AddWeighted(w[i], *v[i]);
}

void TParameter::AddTo(TParameter& dst) const {
    // AddWeighted leaves the pH up to date: the O2 it adds afterwards does not enter it.
    dst.TParameter::AddWeighted(1.0, *this);
}

void TParameter::ScaleSlots(double f) {
    Q *= f;
    BSB5 *= f;
    NH4N *= f;
    AFS *= f;
    CSB *= f;
    Alk *= f;
    PHQ *= f;
    TIC *= f;
    O2 *= f;
}

void TParameter::Scale(double f) {
    if (f == 1.0)
        return;
    SettlePH();
    ScaleSlots(f);
    UpdatePH();
}

void TParameter::SubtractWeighted(double w, const TParameter& v) {
    if (w <= 0.0)
        return;
    SettlePH();
    Q = std::max(0.0, Q - w * v.Q);
    BSB5 = std::max(0.0, BSB5 - w * v.BSB5);
    NH4N = std::max(0.0, NH4N - w * v.NH4N);
    AFS = std::max(0.0, AFS - w * v.AFS);
    CSB = std::max(0.0, CSB - w * v.CSB);
    Alk = std::max(0.0, Alk - w * v.Alk);
    TIC = std::max(0.0, TIC - w * v.TIC);
    UpdatePH();
    O2 = std::max(0.0, O2 - w * v.O2);
}

void TParameter::SubtractWeighted(std::span<const double> w, std::span<const TParameter* const> v) {
    for (std::size_t i = 0; i < w.size() && i < v.size(); ++i)
        SubtractWeighted(w[i], *v[i]);
}

std::string TParameter::AsLine(std::string_view sep) const {
    const double values[] = {Q,   BSB5,       NH4N,       AFS,       PH(),     ConcAlk(),
                             CSB, ConcBSB5(), ConcNH4N(), ConcAFS(), ConcCSB()};
    std::string line;
    for (double v : values) {
        if (!line.empty())
            line += sep;
        line += FormatGeneral(v);
    }
    return line;
}

std::string TParameter::HeaderLine(std::string_view sep) {
    static const char* const names[] = {"ELEMENT", "qrab",    "Q",           "BSB5", "NH4-N",
                                        "AFS",     "pH-WERT", "ALKALINITÄT", "CSB",  "c BSB5",
                                        "c NH4-N", "c AFS",   "c CSB"};
    std::string line;
    for (const char* name : names) {
        if (!line.empty())
            line += sep;
        line += name;
    }
    return line;
}

void TFrachten::AddWithVolumesTo(TFrachten& dst) const {
    AddTo(dst);
    dst.NaturalRunoff += NaturalRunoff;
    dst.Inflow += Inflow;
    dst.StormVolume += StormVolume;
    dst.Stat9 += Stat9;
}

void TFrachten::SubtractWeightedUnclamped(double w, const TFrachten& v) {
    SettlePH();
    Q -= w * v.Q;
    BSB5 -= w * v.BSB5;
    AFS -= w * v.AFS;
    NH4N -= w * v.NH4N;
    CSB -= w * v.CSB;
    TIC -= w * v.TIC;
    Alk -= w * v.Alk;
    PHQ -= w * v.CurrentPHQ();
    O2 -= w * v.O2;
    Inflow -= w * v.Inflow;
    UpdatePH();
}

void TFrachten::AccumulateInto(TFrachten& t) const {
    // As TParameter::AddTo; a weight of 1 adds every slot as it is.
    t.TParameter::AddWeighted(1.0, *this);
    t.AddStatistics(1.0, *this);
}

inline void TFrachten::AddStatistics(double w, const TFrachten& v) {
    Stat1 += w * v.Stat1;
    Stat2 += w * v.Stat2;
    Stat3 += w * v.Stat3;
    Store += w * v.Store;
    Stat5 += w * v.Stat5;
    Duration += w * v.Duration;
    NaturalRunoff += w * v.NaturalRunoff;
    Inflow += w * v.Inflow;
    Stat9 += w * v.Stat9;
    StormVolume += w * v.StormVolume;
    InfiltrationVolume += w * v.InfiltrationVolume;
    SewageVolume += w * v.SewageVolume;
}

inline void TFrachten::MixDeferringPH(double w, const TFrachten& v) {
    // Every slot first, in declaration order, so that they go four to an instruction (PHQ too,
    // then replaced); the pH after.
    const double oldQ = Q;
    const double oldTIC = TIC;
    const double oldAlk = Alk;
    const double oldPHQ = PHQ;
    Q += w * v.Q;
    BSB5 += w * v.BSB5;
    NH4N += w * v.NH4N;
    AFS += w * v.AFS;
    CSB += w * v.CSB;
    Alk += w * v.Alk;
    PHQ += w * v.PHQ;
    TIC += w * v.TIC;
    O2 += w * v.O2;
    AddStatistics(w, v);
    SettleAfterDeferredChange(oldQ, oldTIC, oldAlk, oldPHQ);
}

// The step's most frequent operations, built for AVX2 as well.

QUELMO_STEP_CLONES void TFrachten::AccumulateDeferringPH(TFrachten& t) const {
    // A weight of 1 adds every slot as it is.
    t.MixDeferringPH(1.0, *this);
}

QUELMO_STEP_CLONES void TFrachten::AccumulateRepeatedDeferringPH(TFrachten& t, uint32_t n) const {
    // The slots in four-wide registers, the carbonate state in one of them so that SetsPH's
    // quick test is a few vector instructions; every addition is the scalar one, so the bits
    // are MixDeferringPH's. PHQ is not added: MixDeferringPH keeps the target's unless it
    // settles a pending pH.
    typedef double V4 __attribute__((vector_size(32)));
    typedef int64_t M4 __attribute__((vector_size(32)));
    const V4 ac = {Q, Alk, TIC, O2}, al = {BSB5, NH4N, AFS, CSB};
    const V4 b0 = {Stat1, Stat2, Stat3, Store}, b1 = {Stat5, Duration, NaturalRunoff, Inflow},
             b2 = {Stat9, StormVolume, InfiltrationVolume, SewageVolume};
    V4 c = {t.Q, t.Alk, t.TIC, t.O2}, l = {t.BSB5, t.NH4N, t.AFS, t.CSB};
    V4 y0 = {t.Stat1, t.Stat2, t.Stat3, t.Store},
       y1 = {t.Stat5, t.Duration, t.NaturalRunoff, t.Inflow},
       y2 = {t.Stat9, t.StormVolume, t.InfiltrationVolume, t.SewageVolume};
    double phq = t.PHQ;
    uint64_t pending = t.phPending_;
    // SetsPH's quick test: q > 1e-11, alk > 2e-11·q, tic > alk·(1 + 1e-13), each below 1e280.
    const V4 scale = {0.0, 2e-11, 1.0 + 1e-13, 0.0};
    const M4 keep = {0, -1, -1, 0};
    const V4 floor = {1e-11, 0.0, 0.0, 0.0};
    const V4 ceiling = {1e280, 1e280, 1e280, 1e280};
    if (n > 0 && Q >= 0.0 && Alk >= 0.0 && TIC >= 0.0) {
        // The carbonate sums only grow, so each addition passes the quick test when the first
        // one's lower bounds clear the last one's factors and the last one stays below the
        // ceiling; then each sets a pending pH and nothing else but the additions happens.
        const V4 c1 = c + ac;
        V4 cn = c, ln = l, z0 = y0, z1 = y1, z2 = y2;
        for (uint32_t i = 0; i < n; ++i) {
            cn += ac;
            ln += al;
            z0 += b0;
            z1 += b1;
            z2 += b2;
        }
        if (c1[0] > 1e-11 && c1[1] > 2e-11 * cn[0] && c1[2] > cn[1] * (1.0 + 1e-13) &&
            cn[0] < 1e280 && cn[1] < 1e280 && cn[2] < 1e280) {
            c = cn;
            l = ln;
            y0 = z0;
            y1 = z1;
            y2 = z2;
            pending = 1;
            n = 0;
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const V4 before = c;
        c += ac;
        l += al;
        y0 += b0;
        y1 += b1;
        y2 += b2;
        const V4 shifted = __builtin_shuffle(c, M4{0, 0, 1, 3}); // q, q, alk, o2
        const V4 bound = (V4)(((M4)(shifted * scale) & keep) | (M4)floor);
        const M4 ok = (c > bound) & (c < ceiling);
        const bool sets = (ok[0] & ok[1] & ok[2]) != 0 || SetsPH(c[0], c[2], c[1]);
        if (sets) {
            pending = 1;
        } else {
            if (pending)
                phq = CarbonatePHOr(before[0], before[2], before[1], phq);
            pending = 0;
        }
    }
    t.Q = c[0];
    t.BSB5 = l[0];
    t.NH4N = l[1];
    t.AFS = l[2];
    t.CSB = l[3];
    t.Alk = c[1];
    t.PHQ = phq;
    t.TIC = c[2];
    t.O2 = c[3];
    t.phPending_ = pending;
    t.Stat1 = y0[0];
    t.Stat2 = y0[1];
    t.Stat3 = y0[2];
    t.Store = y0[3];
    t.Stat5 = y1[0];
    t.Duration = y1[1];
    t.NaturalRunoff = y1[2];
    t.Inflow = y1[3];
    t.Stat9 = y2[0];
    t.StormVolume = y2[1];
    t.InfiltrationVolume = y2[2];
    t.SewageVolume = y2[3];
}

QUELMO_STEP_CLONES void TFrachten::AccumulateIntoEmpty(TFrachten& t) const {
    // Adding to +0 turns -0 into +0 and keeps everything else; the cleared target's pH × Q of 0
    // is what a state that sets no pH keeps, and one that sets a pH has it pending.
    t.Q = Q + 0.0;
    t.BSB5 = BSB5 + 0.0;
    t.NH4N = NH4N + 0.0;
    t.AFS = AFS + 0.0;
    t.CSB = CSB + 0.0;
    t.Alk = Alk + 0.0;
    t.PHQ = 0.0;
    t.TIC = TIC + 0.0;
    t.O2 = O2 + 0.0;
    t.Stat1 = Stat1 + 0.0;
    t.Stat2 = Stat2 + 0.0;
    t.Stat3 = Stat3 + 0.0;
    t.Store = Store + 0.0;
    t.Stat5 = Stat5 + 0.0;
    t.Duration = Duration + 0.0;
    t.NaturalRunoff = NaturalRunoff + 0.0;
    t.Inflow = Inflow + 0.0;
    t.Stat9 = Stat9 + 0.0;
    t.StormVolume = StormVolume + 0.0;
    t.InfiltrationVolume = InfiltrationVolume + 0.0;
    t.SewageVolume = SewageVolume + 0.0;
    t.phPending_ = SetsPH(t.Q, t.TIC, t.Alk) ? 1 : 0;
}

QUELMO_STEP_CLONES void TFrachten::AddWeightedAllDeferringPH(double w, const TFrachten& v) {
    if (w <= 0.0) {
        MarkPHUnchanged();
        AddStatistics(w, v);
    } else {
        MixDeferringPH(w, v);
    }
}

void TFrachten::AccumulateInto(std::span<TFrachten* const> targets) const {
    for (TFrachten* t : targets)
        AccumulateInto(*t);
}

void TFrachten::AddWeightedAll(double w, const TFrachten& v) {
    // As AddWeighted.
    if (w <= 0.0)
        UpdatePH();
    else
        TParameter::AddWeighted(w, v);
    AddStatistics(w, v);
}

void TFrachten::SubtractWeightedAll(double w, const TFrachten& v) {
    SubtractWeightedUnclamped(w, v);
    Stat1 -= w * v.Stat1;
    Stat2 -= w * v.Stat2;
    Stat3 -= w * v.Stat3;
    Store -= w * v.Store;
    Stat5 -= w * v.Stat5;
    Duration -= w * v.Duration;
    SewageVolume -= w * v.SewageVolume;
    InfiltrationVolume -= w * v.InfiltrationVolume;
}

void TFrachten::ScaleStatistics(double f) {
    Stat1 *= f;
    Stat2 *= f;
    Stat3 *= f;
    Store *= f;
    Stat5 *= f;
    Duration *= f;
    NaturalRunoff *= f;
    Inflow *= f;
    Stat9 *= f;
    StormVolume *= f;
    InfiltrationVolume *= f;
    SewageVolume *= f;
}

void TFrachten::ScaleAll(double f) {
    Scale(f);
    ScaleStatistics(f);
    // Scale updates the pH unless it returned at once for f = 1.
    if (f == 1.0)
        UpdatePH();
}

void TFrachten::ScaleAllDeferringPH(double f) {
    if (f == 1.0) {
        MarkPHUnchanged();
        ScaleStatistics(f);
        return;
    }
    const double oldQ = Q;
    const double oldTIC = TIC;
    const double oldAlk = Alk;
    const double oldPHQ = PHQ;
    ScaleSlots(f);
    ScaleStatistics(f);
    if (f == 0.0 && phPending_) {
        // Emptied (tanks drawn dry do it every dry step): the empty state keeps the pH before
        // times zero, and for that only its sign and whether it is finite count.
        PHQ = CarbonatePHTimesZero(oldQ, oldTIC, oldAlk, oldPHQ, f);
        phPending_ = 0;
        return;
    }
    // A state that sets no pH keeps the one before, scaled as the eager update scales it.
    SettleAfterDeferredChange(oldQ, oldTIC, oldAlk, oldPHQ);
    if (!phPending_)
        PHQ *= f;
}

} // namespace quelmo
