/*
 * Drives a TOMA element by hand, both in timed steps and in the static summary. In steps, stored
 * water is drawn off through the throttle with the removal rates applied, while the clarifier and
 * tank overflows carry untreated water. In the summary, the upstream design flows and loads are
 * limited to the throttle and treated. Filter builds the parameter set. MeasureWithOutlets wires M
 * to three plain elements that catch its outlets, and each Step feeds one inflow, runs M, copies
 * and clears what reached the outlets, and then calls FinishStep. Export, copying and the
 * unconfigured case come last.
 */
#include "hand_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelmo {
namespace {

using testing::HandNetwork;

constexpr double kTolerance = 1e-9;
// TICFromPH(7, 3) = 3 · (10^(6.3 − 7) + 1), mmol/l: the inflow's carbon.
constexpr double kInflowTIC = 3.598578694490664;

// Removal of 80 % BSB5, 60 % NH4-N, 90 % AFS and 50 % CSB; pH and alkalinity are kept; the
// throttled water leaves at 50 % oxygen saturation.
TOMAValues Filter(double qd, int volume, double maxQKUE, bool bypass) {
    // Removal rates are given in percent; Set turns them into fractions (BSB 80 becomes Eta.BSB5
    // 0.8) and takes QD in l/s as Eta.Q.
    TOMAValues v;
    v.N = 0.5;
    v.Art = "Bodenfilter";
    v.BSB = 80;
    v.NH4 = 60;
    v.AFS = 90;
    v.CSB = 50;
    v.DO2 = 50;
    v.QD = qd;
    v.Volumen = volume;
    v.MaxQKUE = maxQKUE;
    v.Nebenschluss = bypass;
    v.DO2BUE = 10;
    // After Set, DO2KUE reappears as O2DefizitKUE.
    v.DO2KUE = 30;
    return v;
}

// M throttles to D, spills its clarifier overflow to K and its tank overflow to G; all three
// follow the root. Steps of 5 minutes: 10 l/s throttle 3 m³ per step.
class MeasureWithOutlets : public HandNetwork {
protected:
    // Members are initialised in declaration order, so sink, k and g exist before m is added with
    // sink as its follower; k and g are then bound as M's two overflow links.
    MeasureWithOutlets()
        : sink(Add("KEM", "D")), k(Add("KEM", "K")), g(Add("KEM", "G")),
          m(Add<TOMA>("OMA", "M", &sink)) {
        m.Shape()->SetKUE(k.Shape());
        m.Shape()->SetGEW(g.Shape());
        // With O2Sat at 10 mg/l, the 50 % effluent oxygen is 5 mg/l in the throttled water.
        run_.O2Sat = 10;
    }
    void Start(const TOMAValues& v) {
        m.Set(v);
        // ResetAll runs after the parameters and links are in place, so every element starts the
        // run from an empty state.
        ResetAll();
    }
    struct Outflows {
        TFrachten throttle, clarifier, tank;
    };
    Outflows Step(const TFrachten& in) {
        // The inflow is placed directly in M's current vector, as an upstream element would leave
        // it.
        m.State.Current = in;
        m.Step(run_);
        // The outlets are copied and then cleared, so each returned Outflows holds only this
        // step's water and not a sum across steps.
        Outflows o{sink.State.Current, k.State.Current, g.State.Current};
        for (TElement* e : {&sink, &k, &g})
            e->State.Current.Clear();
        m.FinishStep();
        return o;
    }

    TElement& sink;
    TElement& k;
    TElement& g;
    TOMA& m;
};

// Water(20) into an empty 100 m³ store: the throttle draws 3 m³ of stored water each step.
TEST_F(MeasureWithOutlets, ThrottleFromStorageIsTreatedAndWaterIsConserved) {
    // 10 l/s over a 300 s step is 3 m³. The volume is 100 m³, there is no clarifier capacity and
    // no bypass.
    Start(Filter(10, 100, 0, false));
    const Outflows first = Step(Water(20));
    const TFrachten& t = first.throttle;
    EXPECT_NEAR(t.Q, 3, kTolerance);
    // Each throttled load is the inflow concentration × 3 m³ × the fraction left, e.g. BSB5 3 ·
    // 200 · 0.2 = 120.
    EXPECT_NEAR(t.BSB5, 3 * 200 * 0.2, kTolerance);
    EXPECT_NEAR(t.NH4N, 3 * 20 * 0.4, kTolerance);
    EXPECT_NEAR(t.AFS, 3 * 300 * 0.1, kTolerance);
    EXPECT_NEAR(t.CSB, 3 * 400 * 0.5, kTolerance);
    // Alkalinity, carbon and pH pass unchanged because this filter removes none of them.
    EXPECT_NEAR(t.Alk, 3 * 3, kTolerance);
    EXPECT_NEAR(t.TIC, 3 * kInflowTIC, kTolerance);
    EXPECT_NEAR(t.PH(), 7, kTolerance);
    EXPECT_NEAR(t.O2, 3 * 10 * 0.5, kTolerance);
    EXPECT_NEAR(t.Inflow, 3, kTolerance);
    // 20 m³ in and 3 m³ out leave 17 m³ stored.
    EXPECT_NEAR(m.Storage.Current.Q, 17, kTolerance);

    // Six more steps drain the store; the last one empties it with 2 m³.
    TFrachten total = t;
    TFrachten last;
    // Seven dry steps: 17 = 5 · 3 + 2, so five full draws, one of 2 m³ and one of nothing. The
    // loop keeps the last draw that carried water.
    for (int step = 0; step < 7; ++step) {
        const Outflows o = Step(TFrachten());
        EXPECT_EQ(o.clarifier.Q + o.tank.Q, 0.0);
        o.throttle.AccumulateInto(total);
        if (o.throttle.Q > 0)
            last = o.throttle;
    }
    EXPECT_NEAR(last.Q, 2, kTolerance);
    EXPECT_NEAR(last.PH(), 7, kTolerance) << "emptying the store keeps the stored water's pH";
    EXPECT_NEAR(last.Alk, 2 * 3, kTolerance);
    EXPECT_NEAR(m.Storage.Current.Q, 0, kTolerance);
    // Summed over all steps, each load equals the whole 20 m³ treated exactly once.
    EXPECT_NEAR(total.Q, 20, kTolerance);
    EXPECT_NEAR(total.BSB5, 20 * 200 * 0.2, kTolerance);
    EXPECT_NEAR(total.NH4N, 20 * 20 * 0.4, kTolerance);
    EXPECT_NEAR(total.AFS, 20 * 300 * 0.1, kTolerance);
    EXPECT_NEAR(total.CSB, 20 * 400 * 0.5, kTolerance);
    EXPECT_NEAR(total.O2, 20 * 10 * 0.5, kTolerance);
}

TEST_F(MeasureWithOutlets, WithoutEffluentOxygenTheThrottledWaterKeepsItsOwn) {
    TOMAValues v = Filter(10, 100, 0, false);
    v.DO2 = 0;
    Start(v);
    const Outflows o = Step(Water(20)); // 1 mg/l of oxygen
    EXPECT_NEAR(o.throttle.Q, 3, kTolerance);
    // The oxygen stays at the inflow's 1 mg/l: 3 · 1.
    EXPECT_NEAR(o.throttle.O2, 3 * 1.0, kTolerance);
    EXPECT_NEAR(o.throttle.BSB5, 3 * 200 * 0.2, kTolerance) << "the rest is still treated";
}

TEST_F(MeasureWithOutlets, BypassThatNeverDrawsFromStorageHandsOnUntreatedWater) {
    // With the bypass set, inflows of 3 and 1.5 m³, both within the 3 m³ throttle, pass on
    // untreated, and the store stays empty.
    Start(Filter(10, 100, 0, true));
    for (double q : {3.0, 1.5}) {
        const Outflows o = Step(Water(q));
        EXPECT_NEAR(o.throttle.Q, q, kTolerance);
        EXPECT_NEAR(o.throttle.BSB5, 200 * q, kTolerance);
        EXPECT_NEAR(o.throttle.AFS, 300 * q, kTolerance);
        EXPECT_NEAR(o.throttle.CSB, 400 * q, kTolerance);
        EXPECT_NEAR(o.throttle.O2, q, kTolerance);
        EXPECT_EQ(m.Storage.Current.Q, 0.0);
    }
}

// 20 m³ into an empty 10 m³ store with 3 m³ throttle and 3 m³ clarifier capacity: 4 m³ spill
// over the tank overflow, 3 m³ over the clarifier overflow, 10 m³ stay.
TEST_F(MeasureWithOutlets, OverflowsCarryUntreatedWater) {
    // Throttle and clarifier capacity are both 10 l/s, i.e. 3 m³ per step; the volume is 10 m³.
    Start(Filter(10, 10, 10, false));
    const Outflows o = Step(Water(20));
    EXPECT_NEAR(o.tank.Q, 4, kTolerance);
    EXPECT_NEAR(o.tank.BSB5, 4 * 200, kTolerance);
    EXPECT_NEAR(o.tank.AFS, 4 * 300, kTolerance);
    EXPECT_NEAR(o.tank.O2, 4, kTolerance);
    EXPECT_NEAR(o.clarifier.Q, 3, kTolerance);
    EXPECT_NEAR(o.clarifier.BSB5, 3 * 200, kTolerance);
    EXPECT_NEAR(o.clarifier.CSB, 3 * 400, kTolerance);
    EXPECT_NEAR(o.clarifier.O2, 3, kTolerance);
    EXPECT_NEAR(o.throttle.Q, 3, kTolerance);
    // Only the throttled part is treated: BSB5 keeps 0.2 of 200 mg/l.
    EXPECT_NEAR(o.throttle.BSB5, 3 * 200 * 0.2, kTolerance);
    // The four parts together account for the whole 20 m³ inflow.
    EXPECT_NEAR(o.tank.Q + o.clarifier.Q + o.throttle.Q + m.Storage.Current.Q, 20, kTolerance);
}

// Upstream: QT = 12, QT24 = 7, QR15 = 20, QRTF = 10, QRTr = 3 l/s (QBem = 40); case 2 is 50 l/s
// at 100 mg/l BSB5, 10 NH4-N, 200 AFS, 300 CSB, pH 7, 3 mmol/l alkalinity and 2 mg/l O2.
void FillUpstream(TElement& acc) {
    // Fills both the summary values and design case 2 of an upstream element, as Summarize reads
    // them.
    acc.Summary.E = 100;
    acc.Summary.QH = 8;
    acc.Summary.QG = 2;
    acc.Summary.QF = 2;
    acc.Summary.QH24 = 4;
    acc.Summary.QG24 = 1;
    acc.Summary.QR15 = 20;
    acc.Summary.QRTF = 10;
    acc.Summary.QRTr = 3;
    acc.Summary.TF = 15;
    acc.Summary.LTF = 30;
    acc.Summary.QDr = 99;
    acc.Summary.SumV = 200;
    acc.Summary.AFS63R = 1000;
    acc.Summary.AFS63E = 50;
    // The loads are 50 l/s times the concentrations above, e.g. BSB5 5000 = 50 · 100, PHQ 350 = 50
    // · 7 and O2 100 = 50 · 2.
    acc.Cases.Item(2).Set(50, 5000, 500, 10000, 350, 150, 15000, 50 * kInflowTIC, 100);
}

// One row: the QD passed to Filter, the limit expected in Eta.Q, and the expected summary fields
// of the same names.
struct SummaryCase {
    const char* name;
    double qd;
    double limit; // l/s
    double qh, qh24, qrtr, qr15, qdr;
};

class MeasureSummary : public HandNetwork, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(MeasureSummary, ThrottlesUpToTheLimitWithTreatedLoads) {
    const SummaryCase c = GetParam();
    // With no follower given, M hangs directly below the root.
    TOMA& m = Add<TOMA>("OMA", "M");
    // With O2Sat0 at 9 mg/l, the treated case-2 water has 0.5 · 9 mg/l of oxygen.
    Net().O2Sat0 = 9;
    m.Set(Filter(c.qd, 300, 0, false));
    // Nonzero values are put into both overflow outputs first, so the last checks can see
    // Summarize clear them.
    m.KUEOut.Summary.E = 5;
    m.BUEOut.Cases.Item(2).Q = 1;
    TElement acc;
    FillUpstream(acc);
    m.Summarize(acc);

    const TSUM& s = m.Summary;
    EXPECT_NEAR(m.Eta.Q, c.limit, kTolerance);
    EXPECT_EQ(s.E, 100);
    EXPECT_NEAR(s.QH, c.qh, kTolerance);
    EXPECT_NEAR(s.QH24, c.qh24, kTolerance);
    EXPECT_NEAR(s.QRTr, c.qrtr, kTolerance);
    EXPECT_NEAR(s.QR15, c.qr15, kTolerance);
    EXPECT_NEAR(s.QDr, c.qdr, kTolerance);
    // Zeroing QRTF, the summary also sets TF to 0 and clears AFS63E; SumV grows from 200 by the
    // measure's 300 m³ to 500.
    EXPECT_EQ(s.QRTF, 0);
    EXPECT_EQ(s.TF, 0);
    EXPECT_EQ(s.LTF, 30);
    EXPECT_EQ(s.SumV, 500);
    EXPECT_EQ(s.AFS63E, 0);
    // AFS63R keeps the 10 % that the 90 % AFS removal leaves: 0.1 · 1000.
    EXPECT_NEAR(s.AFS63R, 0.1 * 1000, kTolerance);
    EXPECT_TRUE(m.Notes.empty());

    // Case 2 brings 50 l/s, so at most the limit passes: 40 l/s in the QD 0 row and 5 l/s in the
    // QD 5 row.
    const double h = std::min(50.0, c.limit);
    const TParameter& u = m.Cases.Item(2);
    EXPECT_NEAR(u.Q, h, kTolerance);
    EXPECT_NEAR(u.BSB5, h * 100 * 0.2, kTolerance);
    EXPECT_NEAR(u.NH4N, h * 10 * 0.4, kTolerance);
    EXPECT_NEAR(u.AFS, h * 200 * 0.1, kTolerance);
    EXPECT_NEAR(u.CSB, h * 300 * 0.5, kTolerance);
    // pH and alkalinity pass at their upstream values, weighted by the flow h that passes.
    EXPECT_NEAR(u.PHQ, h * 7, kTolerance);
    EXPECT_NEAR(u.Alk, h * 3, kTolerance);
    EXPECT_NEAR(u.TIC, h * kInflowTIC, kTolerance);
    EXPECT_NEAR(u.O2, h * 0.5 * 9, kTolerance);

    EXPECT_EQ(m.KUEOut.Summary.E, 0) << "no static split over the overflows";
    EXPECT_EQ(m.BUEOut.Cases.Item(2).Q, 0);
}

// The name lambda makes each row's name the test's suffix, so a failure names its row.
INSTANTIATE_TEST_SUITE_P(
    Limits, MeasureSummary,
    ::testing::Values(
        // QD = 0: the upstream design flow; all of it passes.
        SummaryCase{"QD0_UpstreamDesignFlow", 0, 40, 8, 4, 3, 30, 40},
        // QD = 5: 5/12 of the dry-weather flow, the rest of the 5 l/s separate-system rain.
        SummaryCase{"QD5_BelowTheDryWeatherFlow", 5, 5, 8 * 5.0 / 12, 4 * 5.0 / 12,
                    5 - 7 * 5.0 / 12, 0, 5}),
    [](const auto& row) { return std::string(row.param.name); });

class MeasureInNetwork : public HandNetwork {};

TEST_F(MeasureInNetwork, EffluentValuesSetPHAndAlkalinityAndZeroOxygenKeepsTheInflows) {
    // QD 0 again takes the 40 l/s upstream design flow as the limit.
    TOMA& m = Add<TOMA>("OMA", "M");
    TOMAValues v = Filter(0, 300, 0, false);
    v.PH = 7.5;
    v.ALK = 2;
    v.DO2 = 0;
    m.Set(v);
    TElement acc;
    FillUpstream(acc);
    m.Summarize(acc);
    const TParameter& u = m.Cases.Item(2);
    // The effluent pH 7.5 and alkalinity 2 replace the upstream values, and TIC is rebuilt from
    // them.
    EXPECT_NEAR(u.PHQ, 40 * 7.5, kTolerance);
    EXPECT_NEAR(u.Alk, 40 * 2, kTolerance);
    EXPECT_NEAR(u.TIC, 40 * 2.126191468896039, kTolerance); // 2 · (10^(6.3 − 7.5) + 1)
    // DO2 0 keeps the inflow's 2 mg/l: 40 · 2.
    EXPECT_NEAR(u.O2, 40 * 2, kTolerance);
}

TEST(Measure, WithoutThrottleOrUpstreamFlowIsNotConfigured) {
    TOMA m;
    m.Set(Filter(0, 0, 0, false));
    m.Summarize(TElement());
    // With no throttle and an empty upstream element, Eta.Q stays 0 and exactly one note is added.
    EXPECT_EQ(m.Eta.Q, 0);
    EXPECT_EQ(m.Notes, std::vector<std::string>{"nicht konfiguriert"});
}

TEST(Measure, ParametersRoundTripExportAndAssign) {
    TOMA a;
    const TOMAValues v = Filter(12.5, 350, 40, true);
    a.Set(v);
    EXPECT_NEAR(a.Eta.BSB5, 0.8, kTolerance);
    EXPECT_EQ(a.Eta.Q, 12.5);
    EXPECT_EQ(a.O2DefizitKUE, 30);
    const TOMAValues back = a.Values();
    EXPECT_NEAR(back.BSB, 80, kTolerance);
    EXPECT_NEAR(back.AFS, 90, kTolerance);
    EXPECT_EQ(back.Art, "Bodenfilter");
    EXPECT_EQ(back.Volumen, 350);
    EXPECT_EQ(back.DO2BUE, 10);

    // The header and the values use the given separator. Decimals print with a comma, eta pH and
    // eta ALK print 0 because this filter sets neither, and a true bypass flag is written as -1.
    EXPECT_EQ(a.ExportHeader("\t"), "ELEMENT\tART\tn\teta BSB5\teta NH4-N\teta AFS\teta CSB\teta "
                                    "pH\teta ALK\tQD\tmaxQKÜ\tVOLUMEN\tNebenschluss");
    EXPECT_EQ(a.ExportValues("\t"),
              "Bodenfilter\t0,5\t0,8\t0,6\t0,9\t0,5\t0\t0\t12,5\t40\t350\t-1");
    a.Nebenschluss = false;
    // Only the last two characters are compared, which shows a false flag written as 0.
    EXPECT_EQ(a.ExportValues(";").substr(a.ExportValues(";").size() - 2), ";0");

    TOMA b;
    // AssignFrom carries every parameter over, so the exported values compare equal.
    b.AssignFrom(a);
    EXPECT_EQ(b.Values(), a.Values());
}

} // namespace
} // namespace quelmo
