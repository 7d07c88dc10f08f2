#pragma once

#include "../core/plant_network.h"
#include "../core/run_fixture.h"
#include "core/simulation.h"
#include "core/uKlassen.h"
#include "results/result_tables.h"
#include "schematic/network_builder.h"
#include "water/discharge_point.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quelmo::testing {

// One element of every kind on a gauge with three short storms a year:
//
//   KEM "Mischgebiet", KES "Schmutzgebiet" -> RU "Überlauf" -> RUB "Becken" -> CON "Kanal"
//       -> KLG "Klärwerk" -> root
//   KER "Trenngebiet" -> RKB "Klärbecken" -> OMA "Filter" -> EST "Einleitung" -> root
//   AEO "Wald" -> EST; AEK (kLongName), VFL "Mulde" -> root
//
// Every overflow link leads to the discharge point, which is also the water body of the
// catchments, so that the checks leave only the notes on elements that end at the root.
class EveryKindNetwork {
public:
    static constexpr int kFirstYear = 2015;
    static constexpr int kYears = 3;
    // Storms on the 10th of March, June and September at 08:00, in 1/1000 mm per 5 minutes.
    static inline const std::vector<int> kStorm = {3000, 5000, 2000, 1000};
    static constexpr std::array<int, 3> kStormMonths = {3, 6, 9};
    // A name longer than the name columns of the result tables.
    static constexpr const char* kLongName = "Flächenliste des nördlichen Gewerbegebiets Ost";

    explicit EveryKindNetwork(const std::string& dirName) {
        dir = std::filesystem::temp_directory_path() / (dirName + std::to_string(::getpid()));
        std::vector<std::string> lines;
        for (int y = kFirstYear; y < kFirstYear + kYears; ++y)
            for (int m : kStormMonths)
                lines.push_back(MLine(10, m, y, 8, kStorm));
        gauge = net.Add("REG", "Regenschreiber");
        net.ElementOf<TREG>(gauge).FileName =
            WriteMSeries(dir, "r.REG", kFirstYear, kFirstYear + kYears - 1, lines);

        combined = net.Add("KEM", "Mischgebiet");
        sanitary = net.Add("KES", "Schmutzgebiet");
        storm = net.Add("KER", "Trenngebiet");
        overflow = net.Add("RU", "Überlauf");
        tank = net.Add("RUB", "Becken");
        TCadShape* connector = net.Add("CON", "Kanal");
        plant = net.Add("KLG", "Klärwerk");
        clarifier = net.Add("RKB", "Klärbecken");
        measure = net.Add("OMA", "Filter");
        point = net.Add("EST", "Einleitung");
        TCadShape* forest = net.Add("AEO", "Wald");
        net.Add("AEK", kLongName);
        net.Add("VFL", "Mulde");

        net.ElementOf<TKEZ>(combined).Set(CatchmentParameters(10.0, 50, 60.0, 0.05));
        TKEZParameters s = CatchmentParameters(4.0, 0, 300.0, 0.2);
        s.QG = 0.5;
        net.ElementOf<TKEZ>(sanitary).Set(s);
        net.ElementOf<TKEZ>(storm).Set(CatchmentParameters(5.0, 80, 0.0, 0.0));
        for (TCadShape* c : {combined, sanitary, storm}) {
            c->SetKUE(gauge);
            c->SetGEW(point);
        }
        combined->SetParent(overflow);
        sanitary->SetParent(overflow);
        overflow->SetParent(tank);
        tank->SetParent(connector);
        connector->SetParent(plant);
        storm->SetParent(clarifier);
        clarifier->SetParent(measure);
        measure->SetParent(point);
        forest->SetParent(point);
        for (TCadShape* b : {overflow, tank, clarifier, measure}) {
            b->SetKUE(point);
            b->SetGEW(point);
        }

        auto& ru = net.ElementOf<TBauwerk>(overflow);
        ru.QD = 40.0;
        ru.MaxQKUE = 100.0;
        auto& rub = net.ElementOf<TBauwerk>(tank);
        rub.QD = 8.0;
        rub.V = 50;
        rub.MaxQKUE = 60.0;
        auto& rkb = net.ElementOf<TBauwerk>(clarifier);
        rkb.QD = 5.0;
        rkb.V = 80;
        rkb.MaxQKUE = 40.0;
        rkb.Ased = 50.0;
        net.ElementOf<TCON>(connector).SetFlowTime(10.0);
        net.ElementOf<TKLG>(plant).Set(100.0, 2.0, 7.2, 1.0, 10.0);
        net.ElementOf<TOMA>(measure).Set(TankConnectorPlantMeasure());
        auto& aeo = net.ElementOf<TAEO>(forest);
        aeo.SetParameters(2.0, 5.0);
        aeo.AddUnit("Laubwald", 12.0, 60.0);
        aeo.AddUnit("Wiese", 3.5, 70.0);
        // An inactive script: listed with the scripts, never checked or run.
        TElement& b = *tank->Element();
        b.Script = {"BEGIN", "  QD := 10", "END"};
        b.ScriptActive = false;
    }
    ~EveryKindNetwork() { std::filesystem::remove_all(dir); }

    // Runs whole years from kFirstYear; the gauge is the animation element unless told.
    TSimulation::Outcome Run(RunOutput& output, int years = kYears, bool animate = true) {
        sim = std::make_unique<TSimulation>(net.Root(), output);
        return sim->Run(ComposeDateTime(kFirstYear, 1, 1), 0.0,
                        ComposeDateTime(kFirstYear + years, 1, 1), 0.0,
                        animate ? gauge->Element() : nullptr);
    }

    std::filesystem::path dir;
    TCadModel model;
    NetworkBuilder net{model};
    TCadShape *gauge, *combined, *sanitary, *storm, *overflow, *tank, *plant, *clarifier, *measure,
        *point;
    std::unique_ptr<TSimulation> sim;
};

} // namespace quelmo::testing
