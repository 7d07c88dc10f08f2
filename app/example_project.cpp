#include "app/example_project.h"

#include "core/uKlassen.h"
#include "schematic/network_builder.h"

namespace quelmo {

void BuildExampleNetwork(NetworkBuilder& net, const std::string& rainFile) {
    TCadShape* gauge = net.Add("REG", "Regenschreiber Görlitz");
    net.ElementOf<TREG>(gauge).FileName = rainFile;

    TCadShape* oldTown = net.Add("KEM", "Altstadt");
    TCadShape* north = net.Add("KEM", "Nordviertel");
    TCadShape* village = net.Add("KES", "Ortsteil Süd");
    TCadShape* business = net.Add("KER", "Gewerbegebiet");
    TCadShape* tank = net.Add("RUB", "RÜB Mühlgraben");
    TCadShape* clarifier = net.Add("RKB", "RKB Gewerbe");
    TCadShape* plant = net.Add("KLG", "Kläranlage");
    for (TCadShape* c : {oldTown, north, village, business})
        c->SetKUE(gauge);

    auto combined = [](double areaHa, int paved, double inhabitantsPerHa) {
        TKEZParameters p;
        p.Areas = {TAE::Make("Wohnen", areaHa * 0.7, paved, 0.9, 2),
                   TAE::Make("Straßen", areaHa * 0.3, 90, 0.9, 3)};
        p.ED = inhabitantsPerHa;
        p.QF = 0.05;
        p.TF = 12.0;
        p.SWGL = 2;
        return p;
    };
    net.ElementOf<TKEZ>(oldTown).Set(combined(24.0, 55, 80.0));
    net.ElementOf<TKEZ>(north).Set(combined(18.0, 40, 55.0));
    TKEZParameters sanitary;
    sanitary.ED = 1200;
    sanitary.QF = 1.5;
    sanitary.SWGL = 1;
    net.ElementOf<TKEZ>(village).Set(sanitary);
    TKEZParameters storm;
    storm.Areas = {TAE::Make("Hallen und Höfe", 12.0, 75, 0.9, 3)};
    storm.TF = 8.0;
    net.ElementOf<TKEZ>(business).Set(storm);

    oldTown->SetParent(tank);
    north->SetParent(tank);
    village->SetParent(plant);
    business->SetParent(clarifier);
    tank->SetParent(plant);

    auto& rub = net.ElementOf<TBauwerk>(tank);
    rub.QD = 120.0;
    rub.V = 900;
    rub.MaxQKUE = 400.0;
    auto& rkb = net.ElementOf<TBauwerk>(clarifier);
    rkb.QD = 15.0;
    rkb.V = 250;
    rkb.MaxQKUE = 300.0;
    rkb.Ased = 120.0;
}

} // namespace quelmo
