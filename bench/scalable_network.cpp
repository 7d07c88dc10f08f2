/*
 * Builds a test network with a given number of districts on one gauge and one treatment plant, and
 * supplies a ten-line tank script and a way to attach it. Each district adds ten shapes: five
 * catchments, two RU structures, an RUB and an RKB tank, and a CON connector. Spread varies their
 * parameters by district index, so districts differ while every build of the same size is
 * identical. Districts are chained in trunks of five. AddTankScripts works on the model the
 * builder has filled.
 */
#include "bench/scalable_network.h"

#include "core/uKlassen.h"

#include <vector>

namespace quelmo::bench {

namespace {

constexpr int kDistrictsPerTrunk = 5;

// A fixed spread in [0, 1) from a district index and a salt, so that districts differ.
double Spread(int district, int salt) {
    // Unsigned arithmetic wraps, so large indices are fine; the bits above the lowest eight, taken
    // modulo 1000, give steps of 0.001 from 0 to 0.999.
    const unsigned h = unsigned(district) * 2654435761u + unsigned(salt) * 40503u;
    return double((h >> 8) % 1000u) / 1000.0;
}

TKEZParameters Combined(int d, int salt) {
    // Area runs from 6 to just under 20 and is split 75/25 between the two area entries; the paved
    // share runs from 30 to 69.
    const double area = 6.0 + 14.0 * Spread(d, salt);
    const int paved = 30 + int(40.0 * Spread(d, salt + 1));
    TKEZParameters p;
    p.Areas = {TAE::Make("Wohnen", area * 0.75, paved, 0.9, 2),
               TAE::Make("Straßen", area * 0.25, 90, 0.9, 3)};
    p.ED = 40.0 + 50.0 * Spread(d, salt + 2);
    p.QF = 0.05;
    p.TF = 10.0 + 15.0 * Spread(d, salt + 3);
    // int() truncates, so NGM takes 1 to 4 and SWGL 1 to 5.
    p.NGM = 1.0 + int(4.0 * Spread(d, salt + 4));
    p.SWGL = 1 + int(5.0 * Spread(d, salt + 5));
    return p;
}

TKEZParameters Sanitary(int d) {
    TKEZParameters p;
    p.ED = 300.0 + 900.0 * Spread(d, 31);
    p.QF = 0.5 + Spread(d, 32);
    p.SWGL = 1 + int(5.0 * Spread(d, 33));
    return p;
}

TKEZParameters Storm(int d) {
    TKEZParameters p;
    p.Areas = {TAE::Make("Gewerbe", 4.0 + 8.0 * Spread(d, 41), 70, 0.9, 3)};
    p.TF = 10.0 + 10.0 * Spread(d, 42);
    p.NGM = 1.0 + int(4.0 * Spread(d, 43));
    return p;
}

} // namespace

void BuildScalableNetwork(NetworkBuilder& net, int districts, const std::string& rainFile) {
    TCadShape* root = net.Root();
    TCadShape* gauge = net.Add("REG", "Regenschreiber");
    net.ElementOf<TREG>(gauge).FileName = rainFile;
    TCadShape* plant = net.Add("KLG", "Kläranlage");
    net.ElementOf<TKLG>(plant).Set(80.0, 2.0, 7.2, 1.0, 8.0);

    // Inside a trunk, each district's connector feeds the next district's tank.
    TCadShape* previousConnector = nullptr;
    for (int d = 0; d < districts; ++d) {
        const std::string n = std::to_string(d + 1);
        TCadShape* a = net.Add("KEM", "A" + n);
        TCadShape* b = net.Add("KEM", "B" + n);
        TCadShape* c = net.Add("KEM", "C" + n);
        TCadShape* s = net.Add("KES", "S" + n);
        TCadShape* r = net.Add("KER", "R" + n);
        TCadShape* ru1 = net.Add("RU", "RU1-" + n);
        TCadShape* ru2 = net.Add("RU", "RU2-" + n);
        TCadShape* rub = net.Add("RUB", "RUB" + n);
        TCadShape* rkb = net.Add("RKB", "RKB" + n);
        TCadShape* con = net.Add("CON", "Sammler" + n);
        // Every catchment takes the gauge as KUE and the root as GEW.
        for (TCadShape* x : {a, b, c, s, r}) {
            x->SetKUE(gauge);
            x->SetGEW(root);
        }
        net.ElementOf<TKEZ>(a).Set(Combined(d, 1));
        net.ElementOf<TKEZ>(b).Set(Combined(d, 11));
        net.ElementOf<TKEZ>(c).Set(Combined(d, 21));
        net.ElementOf<TKEZ>(s).Set(Sanitary(d));
        net.ElementOf<TKEZ>(r).Set(Storm(d));

        a->SetParent(ru1);
        b->SetParent(ru1);
        c->SetParent(ru2);
        ru1->SetParent(rub);
        ru2->SetParent(rub);
        s->SetParent(rub);
        r->SetParent(rkb);
        ru1->SetKUE(rkb);
        ru2->SetKUE(root);
        rub->SetParent(con);
        rub->SetKUE(root);
        rub->SetGEW(root);
        rkb->SetKUE(root);
        rkb->SetGEW(root);
        rkb->SetParent(root);

        // With 12 districts, d 0-4 and 5-9 form trunks and d 10-11 a third; the first tank of each
        // trunk takes no connector, and the last connector of each trunk stays on the plant.
        const int position = d % kDistrictsPerTrunk; // tanks upstream of this one in its trunk
        if (previousConnector && position > 0)
            previousConnector->SetParent(rub);
        // Every connector is first hung on the plant; when the next district continues the trunk,
        // that connector is then given that district's tank as parent.
        con->SetParent(plant);
        previousConnector = con;

        net.ElementOf<TBauwerk>(ru1).QD = 50.0 + 30.0 * Spread(d, 51);
        net.ElementOf<TBauwerk>(ru2).QD = 25.0 + 20.0 * Spread(d, 52);
        auto& tank = net.ElementOf<TBauwerk>(rub);
        // Tanks further down a trunk get a larger QD: 40, 80, 120, 160 and 200 for positions 0 to
        // 4.
        tank.QD = 40.0 * (position + 1);
        tank.V = 300 + int(300.0 * Spread(d, 53));
        tank.MaxQKUE = 150.0 + 100.0 * Spread(d, 54);
        // Districts 0, 3, 6 and so on get Nebenschluss.
        tank.Nebenschluss = d % 3 == 0;
        auto& clarifier = net.ElementOf<TBauwerk>(rkb);
        clarifier.QD = 10.0 + 10.0 * Spread(d, 55);
        clarifier.V = 150 + int(150.0 * Spread(d, 56));
        clarifier.MaxQKUE = 300.0;
        clarifier.Ased = 80.0 + 60.0 * Spread(d, 57);
        net.ElementOf<TCON>(con).SetFlowTime(5.0 + 10.0 * Spread(d, 58));
    }
    plant->SetParent(root);
}

const std::vector<std::string>& TankScript() {
    // Built once and shared; AddTankScripts copies it into each element.
    static const std::vector<std::string> script = {
        "begin",
        "  { Drossel anheben, solange das Becken sich fuellt }",
        "  fuellung := INHALT(SELF) / VOLUMEN(SELF);",
        "  if fuellung > 0.5 then",
        "    QD := DROSSEL(SELF) * 1.5",
        "  else if ZUFLUSS(SELF) > 2 * DROSSEL(SELF) then",
        "    QD := DROSSEL(SELF) * 1.2",
        "  else",
        "    QD := DROSSEL(SELF);",
        "  _zufluss := _zufluss + ZUFLUSS(SELF) * DT * 0.06",
        "end"};
    return script;
}

int AddTankScripts(TCadModel& model) {
    int count = 0;
    for (const auto& shape : model.Shapes()) {
        // Only RUB and RKB shapes are scripted, and the count returned is their number.
        if (shape->KindCode() != "RUB" && shape->KindCode() != "RKB")
            continue;
        TElement* e = shape->Element();
        e->Script = TankScript();
        e->ScriptActive = true;
        ++count;
    }
    return count;
}

} // namespace quelmo::bench
