#pragma once

#include "core/uKlassen.h"
#include "run_fixture.h"
#include "schematic/network_builder.h"

#include <array>

namespace quelmo::testing {

// The shapes of the tank, connector and plant network.
struct TankConnectorPlantShapes {
    TCadShape* gauge;
    std::array<TCadShape*, 3> catchments; // two combined ones, then the storm catchment
    TCadShape* tank;
    TCadShape* plant;
    TCadShape* measure;
};

// The measure of that network: 150 m³, 8 l/s throttled, half the BSB5, 80 % of the AFS and 40 %
// of the CSB removed.
inline TOMAValues TankConnectorPlantMeasure() {
    TOMAValues m;
    m.QD = 8.0;
    m.Volumen = 150;
    m.MaxQKUE = 50.0;
    m.BSB = 50;
    m.AFS = 80;
    m.CSB = 40;
    return m;
}

// Two combined catchments -> overflow tank -> connector -> plant -> root, and a storm catchment
// -> measure -> root, on the Görlitz series; the overflows are left unset.
inline TankConnectorPlantShapes
AddTankConnectorPlant(NetworkBuilder& net,
                      const TOMAValues& measure = TankConnectorPlantMeasure()) {
    TankConnectorPlantShapes s;
    s.gauge = net.Add("REG", "R");
    net.ElementOf<TREG>(s.gauge).FileName = GoerlitzSeries();
    TCadShape* a = net.Add("KEM", "A");
    TCadShape* b = net.Add("KEM", "B");
    TCadShape* storm = net.Add("KER", "C");
    s.catchments = {a, b, storm};
    s.tank = net.Add("RUB", "Becken");
    TCadShape* con = net.Add("CON", "Kanal");
    s.plant = net.Add("KLG", "KA");
    s.measure = net.Add("OMA", "Filter");
    for (TCadShape* c : s.catchments)
        c->SetKUE(s.gauge);
    net.ElementOf<TKEZ>(a).Set(CatchmentParameters(15.0, 50, 70.0, 0.05));
    net.ElementOf<TKEZ>(b).Set(CatchmentParameters(10.0, 35, 40.0, 0.05));
    net.ElementOf<TKEZ>(storm).Set(CatchmentParameters(6.0, 80, 0.0, 0.0));
    a->SetParent(s.tank);
    b->SetParent(s.tank);
    s.tank->SetParent(con);
    con->SetParent(s.plant);
    storm->SetParent(s.measure);
    auto& rub = net.ElementOf<TBauwerk>(s.tank);
    rub.QD = 60.0;
    rub.V = 500;
    rub.MaxQKUE = 200.0;
    net.ElementOf<TCON>(con).SetFlowTime(12.0);
    net.ElementOf<TKLG>(s.plant).Set(100.0, 2.0, 7.2, 1.0, 10.0);
    net.ElementOf<TOMA>(s.measure).Set(measure);
    return s;
}

} // namespace quelmo::testing
