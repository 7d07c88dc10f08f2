// Bit-exact regression of long runs. The expected values in tests/data/regression are the
// engine's own output, recorded once before the speed work on the step code: unlike every other
// test here, recording the code's output is the point, because the guard is that an optimisation
// changes no bit of any total or event. A mismatch writes the new output next to the temporary
// directory and names it; replace the recorded file only for a deliberate change of behaviour.

#include "bench/scalable_network.h"
#include "core/simulation.h"
#include "plant_network.h"
#include "run_fixture.h"
#include "schematic/network_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {
namespace {

using testing::CatchmentParameters;
using testing::RecordingOutput;

using Field = double TFrachten::*;
struct NamedField {
    const char* name;
    Field field;
};
constexpr NamedField kFields[] = {
    {"Q", &TFrachten::Q},
    {"BSB5", &TFrachten::BSB5},
    {"NH4N", &TFrachten::NH4N},
    {"AFS", &TFrachten::AFS},
    {"CSB", &TFrachten::CSB},
    {"Alk", &TFrachten::Alk},
    {"PHQ", &TFrachten::PHQ},
    {"TIC", &TFrachten::TIC},
    {"O2", &TFrachten::O2},
    {"Stat1", &TFrachten::Stat1},
    {"Stat2", &TFrachten::Stat2},
    {"Stat3", &TFrachten::Stat3},
    {"Store", &TFrachten::Store},
    {"Stat5", &TFrachten::Stat5},
    {"Duration", &TFrachten::Duration},
    {"NaturalRunoff", &TFrachten::NaturalRunoff},
    {"Inflow", &TFrachten::Inflow},
    {"Stat9", &TFrachten::Stat9},
    {"StormVolume", &TFrachten::StormVolume},
    {"InfiltrationVolume", &TFrachten::InfiltrationVolume},
    {"SewageVolume", &TFrachten::SewageVolume},
};

// The tank, connector and plant network; the measure also sets the effluent's pH and oxygen.
void TankConnectorPlant(NetworkBuilder& net) {
    TOMAValues m = testing::TankConnectorPlantMeasure();
    m.PH = 7.5;
    m.DO2 = 80;
    testing::AddTankConnectorPlant(net, m);
}

// A combined, a sanitary and a storm catchment draining to the root.
void ThreeCatchments(NetworkBuilder& net) {
    TCadShape* gauge = net.Add("REG", "R");
    net.ElementOf<TREG>(gauge).FileName = testing::GoerlitzSeries();
    TCadShape* kem = net.Add("KEM", "MW");
    TCadShape* kes = net.Add("KES", "SW");
    TCadShape* ker = net.Add("KER", "RW");
    for (TCadShape* s : {kem, kes, ker})
        s->SetKUE(gauge);
    net.ElementOf<TKEZ>(kem).Set(CatchmentParameters(20.0, 45, 60.0, 0.05));
    TKEZParameters sanitary;
    sanitary.ED = 800;
    sanitary.QF = 1.0;
    sanitary.SWGL = 2;
    net.ElementOf<TKEZ>(kes).Set(sanitary);
    net.ElementOf<TKEZ>(ker).Set(CatchmentParameters(8.0, 70, 0.0, 0.0));
}

// Overflows in a chain and a parallel branch: two combined catchments -> overflow -> bypass
// tank (joined by a third catchment and a sanitary one) -> root; the overflow's spill and a storm
// catchment -> clarifier tank -> root; the tank's overflows go to the root.
void OverflowChain(NetworkBuilder& net) {
    TCadShape* gauge = net.Add("REG", "R");
    net.ElementOf<TREG>(gauge).FileName = testing::GoerlitzSeries();
    TCadShape* a = net.Add("KEM", "A");
    TCadShape* b = net.Add("KEM", "B");
    TCadShape* c = net.Add("KEM", "C");
    TCadShape* s = net.Add("KES", "S");
    TCadShape* d = net.Add("KER", "D");
    TCadShape* ru = net.Add("RU", "RU1");
    TCadShape* rub = net.Add("RUB", "RUB2");
    TCadShape* rkb = net.Add("RKB", "RKB3");
    for (TCadShape* x : {a, b, c, s, d})
        x->SetKUE(gauge);
    net.ElementOf<TKEZ>(a).Set(CatchmentParameters(12.0, 55, 80.0, 0.05));
    TKEZParameters steep = CatchmentParameters(9.0, 40, 50.0, 0.02);
    steep.NGM = 3.0;
    steep.TF = 6.0;
    steep.SWGL = 3;
    net.ElementOf<TKEZ>(b).Set(steep);
    net.ElementOf<TKEZ>(c).Set(CatchmentParameters(7.0, 60, 90.0, 0.1));
    TKEZParameters sanitary;
    sanitary.ED = 500;
    sanitary.QF = 0.5;
    sanitary.SWGL = 1;
    net.ElementOf<TKEZ>(s).Set(sanitary);
    net.ElementOf<TKEZ>(d).Set(CatchmentParameters(5.0, 85, 0.0, 0.0));
    a->SetParent(ru);
    b->SetParent(ru);
    ru->SetParent(rub);
    c->SetParent(rub);
    s->SetParent(rub);
    d->SetParent(rkb);
    ru->SetKUE(rkb);
    rub->SetKUE(net.Root());
    rub->SetGEW(net.Root());
    net.ElementOf<TBauwerk>(ru).QD = 35.0;
    auto& tank = net.ElementOf<TBauwerk>(rub);
    tank.QD = 50.0;
    tank.V = 400;
    tank.MaxQKUE = 150.0;
    tank.Nebenschluss = true;
    auto& clarifier = net.ElementOf<TBauwerk>(rkb);
    clarifier.QD = 10.0;
    clarifier.V = 200;
    clarifier.MaxQKUE = 250.0;
    clarifier.Ased = 90.0;
}

struct RegressionCase {
    const char* name;
    std::function<void(NetworkBuilder&)> build;
    int firstYear;
    int lastYear;
};

const RegressionCase kCases[] = {
    {"TankConnectorPlant", TankConnectorPlant, 2010, 2012},
    {"ThreeCatchments", ThreeCatchments, 2010, 2011},
    {"OverflowChain", OverflowChain, 2011, 2013},
};

std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string Moment(DateTime t) {
    const DateTimeParts p = DecodeDateTime(t);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return text;
}

// One recorded value: a key naming it and its text.
struct Entry {
    std::string key;
    std::string value;
    bool operator==(const Entry&) const = default;
};

void AddVector(std::vector<Entry>& out, const std::string& owner, const char* vector,
               const TFrachten& v) {
    // A vector of the step may end with its pH update deferred: its pH is the settled one.
    TFrachten settled = v;
    settled.SettlePH();
    for (const NamedField& f : kFields)
        out.push_back({owner + " " + vector + " " + f.name, Number(settled.*f.field)});
}

// Everything a run leaves that the speed work must not change.
std::vector<Entry> Outcome(const TSimulation& sim, const RecordingOutput& output) {
    std::vector<Entry> out;
    out.push_back({"Steps", std::to_string(sim.Steps)});
    out.push_back({"RestDepressions", Number(sim.RestDepressions)});
    out.push_back({"RestStorage", Number(sim.RestStorage)});
    out.push_back({"ExternalTransfer", Number(sim.ExternalTransfer)});
    out.push_back({"GrossRain", Number(sim.GrossRain())});
    for (const TREG* g : sim.Gauges)
        AddVector(out, g->Name(), "Total", g->State.Total);
    for (const TElement* e : sim.Elements) {
        const std::string name = e->Name();
        AddVector(out, name, "Total", e->State.Total);
        if (IsCatchmentKind(e->Kind()))
            AddVector(out, name, "Production", static_cast<const TKEZ*>(e)->Production.Total);
        if (IsStructureKind(e->Kind())) {
            const auto& b = static_cast<const TBauwerk&>(*e);
            AddVector(out, name, "Throttle", b.Throttle.Total);
            AddVector(out, name, "KUEOut", b.KUEOut.State.Total);
            AddVector(out, name, "BUEOut", b.BUEOut.State.Total);
            AddVector(out, name, "Storage", b.Storage.Current);
        }
    }
    out.push_back({"Events", std::to_string(output.events.size())});
    for (const auto& ev : output.events)
        out.push_back({"Event " + std::to_string(ev.number),
                       Moment(ev.begin) + " " + Moment(ev.end) + " " + (ev.overflow ? "1" : "0")});
    return out;
}

std::vector<Entry> ReadEntries(const std::filesystem::path& path) {
    std::vector<Entry> entries;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const auto tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return entries;
}

void WriteEntries(const std::filesystem::path& path, const RegressionCase& c,
                  const std::vector<Entry>& entries) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path);
    file << "# " << c.name << ", Görlitz rain " << c.firstYear << "-" << c.lastYear
         << ": totals (%.17g) and event rows of the run\n";
    for (const Entry& e : entries)
        file << e.key << '\t' << e.value << '\n';
}

// Numbers compare by their bits, so that -0 and 0 differ as well.
bool SameValue(const std::string& expected, const std::string& actual) {
    double a = 0.0, b = 0.0;
    const auto ra = std::from_chars(expected.data(), expected.data() + expected.size(), a);
    const auto rb = std::from_chars(actual.data(), actual.data() + actual.size(), b);
    const bool numbers = ra.ec == std::errc() && ra.ptr == expected.data() + expected.size() &&
                         rb.ec == std::errc() && rb.ptr == actual.data() + actual.size();
    if (!numbers)
        return expected == actual;
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

void PrintTo(const RegressionCase& c, std::ostream* os) {
    *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<RegressionCase>& info) {
    return info.param.name;
}

// A volume of the balance rows ("1.234,567890123 cbm") in m³.
double BalanceVolume(const RecordingOutput& output, std::string_view label) {
    const auto* row = output.FindReport(label);
    if (!row)
        return std::nan("");
    std::string plain;
    for (char c : row->s2.substr(0, row->s2.find(' ')))
        if (c != '.')
            plain += c == ',' ? '.' : c;
    return std::stod(plain);
}

class RegressionRun : public ::testing::TestWithParam<RegressionCase> {};

TEST_P(RegressionRun, TotalsAndEventsKeepEveryBit) {
    const RegressionCase& c = GetParam();
    TCadModel model;
    NetworkBuilder net{model};
    c.build(net);
    RecordingOutput output;
    TSimulation sim(net.Root(), output);
    ASSERT_EQ(sim.Run(ComposeDateTime(c.firstYear, 1, 1), 0.0,
                      ComposeDateTime(c.lastYear + 1, 1, 1), 0.0),
              TSimulation::Outcome::Finished);
    ASSERT_FALSE(output.events.empty());

    // Every drop of rain is accounted for up to rounding.
    const double gross = sim.GrossRain();
    EXPECT_LE(std::fabs(BalanceVolume(output, "Volumenfehler/Systeminhalt")), 1e-9 * gross);

    const std::vector<Entry> actual = Outcome(sim, output);
    const std::filesystem::path recorded =
        std::filesystem::path(QUELMO_TEST_DATA_DIR) / "regression" / (std::string(c.name) + ".txt");
    const std::vector<Entry> expected = ReadEntries(recorded);

    int mismatches = 0;
    const std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n && mismatches < 20; ++i) {
        const bool same =
            expected[i].key == actual[i].key && SameValue(expected[i].value, actual[i].value);
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << "recorded " << expected[i].key << " = " << expected[i].value
                          << ", now " << actual[i].key << " = " << actual[i].value;
        }
    }
    EXPECT_EQ(expected.size(), actual.size()) << "entries in " << recorded;
    if (mismatches > 0 || expected.size() != actual.size()) {
        const auto now = std::filesystem::temp_directory_path() / "quelmo_regression" /
                         (std::string(c.name) + ".txt");
        WriteEntries(now, c, actual);
        ADD_FAILURE() << "this run's values are in " << now;
    }
}

INSTANTIATE_TEST_SUITE_P(FixtureNetworks, RegressionRun, ::testing::ValuesIn(kCases), CaseName);

// Two districts of the benchmark's network: the first district's connector joins two overflows'
// throttles and a sanitary catchment in the second district's tank, so the tank gathers four
// hand-ons in dry weather, one of them out of a delay line; the second connector feeds the plant.
void TwoDistricts(NetworkBuilder& net) {
    bench::BuildScalableNetwork(net, 2, testing::GoerlitzSeries());
}

void AddToDigest(uint64_t& h, const TFrachten& v) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
    for (std::size_t i = 0; i < sizeof v; ++i)
        h = (h ^ bytes[i]) * 1099511628211u;
}

// Takes, after the last element of every step, a digest of every step vector of the network:
// the gathered inflows, throttles, overflows and stores, every bit of them; and for every
// structure's event row, one of its event sums.
class StepDigests : public RecordingOutput {
public:
    const TSimulation* sim = nullptr;
    std::vector<uint64_t> digests;
    std::vector<uint64_t> eventDigests;

    void StructureEvent(const TElement& e, int, const TEreignis&) override {
        if (!IsStructureKind(e.Kind()))
            return;
        const auto& b = static_cast<const TBauwerk&>(e);
        uint64_t h = 1469598103934665603u;
        for (const TState* s : {&b.State, &b.Throttle, &b.KUEOut.State, &b.BUEOut.State})
            AddToDigest(h, s->EventSum);
        eventDigests.push_back(h);
    }

    void Animation(DateTime, double, double, double, double, double, double) override {
        uint64_t h = 1469598103934665603u;
        auto add = [&h](const TFrachten& v) { AddToDigest(h, v); };
        for (const TElement* e : sim->Elements) {
            add(e->State.Current);
            if (IsStructureKind(e->Kind())) {
                const auto& b = static_cast<const TBauwerk&>(*e);
                add(b.Throttle.Current);
                add(b.KUEOut.State.Current);
                add(b.BUEOut.State.Current);
                add(b.Storage.Current);
            }
        }
        digests.push_back(h);
    }
};

struct KeptInflowCase {
    const char* name;
    std::function<void(NetworkBuilder&)> build;
};

const KeptInflowCase kKeptInflowCases[] = {
    {"TwoDistricts", TwoDistricts},
    {"OverflowChain", OverflowChain},
    {"TankConnectorPlant", TankConnectorPlant},
};

void PrintTo(const KeptInflowCase& c, std::ostream* os) {
    *os << c.name;
}

class KeptInflow : public ::testing::TestWithParam<KeptInflowCase> {};

// Structures and plants that keep the inflow they gathered over dry steps hold, after every
// step, the very bits of gathering it afresh; event and yearly sums that count repeated step
// vectors end every event and every year (here two) with the bits of adding every step, and so
// the run's totals.
TEST_P(KeptInflow, EveryStepHoldsTheBitsOfGatheringAfresh) {
    const KeptInflowCase& c = GetParam();
    struct Twin {
        TCadModel model;
        StepDigests output;
        std::vector<Entry> outcome;
    };
    auto run = [&c](Twin& t, bool shortcuts) {
        NetworkBuilder net{t.model};
        c.build(net);
        TSimulation sim(net.Root(), t.output);
        sim.SetKeepGatheredInflow(shortcuts);
        sim.SetCountRepeats(shortcuts);
        t.output.sim = &sim;
        // The root steps last: the digest sees every element after its step.
        ASSERT_EQ(sim.Run(ComposeDateTime(2011, 9, 1), 0.0, ComposeDateTime(2012, 1, 15), 0.0,
                          net.Root()->Element()),
                  TSimulation::Outcome::Finished);
        t.outcome = Outcome(sim, t.output);
    };
    Twin kept, afresh;
    run(kept, true);
    run(afresh, false);
    ASSERT_EQ(kept.output.digests.size(), afresh.output.digests.size());
    ASSERT_GT(kept.output.digests.size(), 0u);
    for (std::size_t i = 0; i < kept.output.digests.size(); ++i)
        ASSERT_EQ(kept.output.digests[i], afresh.output.digests[i]) << "step " << i + 1;
    ASSERT_GT(kept.output.eventDigests.size(), 0u);
    EXPECT_EQ(kept.output.eventDigests, afresh.output.eventDigests);
    ASSERT_EQ(kept.outcome.size(), afresh.outcome.size());
    for (std::size_t i = 0; i < kept.outcome.size(); ++i)
        EXPECT_TRUE(kept.outcome[i].key == afresh.outcome[i].key &&
                    SameValue(afresh.outcome[i].value, kept.outcome[i].value))
            << kept.outcome[i].key << ": " << kept.outcome[i].value << " kept and counted, "
            << afresh.outcome[i].value << " gathered and added afresh";
}

std::string KeptInflowCaseName(const ::testing::TestParamInfo<KeptInflowCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(FixtureNetworks, KeptInflow, ::testing::ValuesIn(kKeptInflowCases),
                         KeptInflowCaseName);

} // namespace
} // namespace quelmo
