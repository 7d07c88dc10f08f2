#include "app/example_project.h"

#include "core/uKlassen.h"
#include "schematic/network_builder.h"
#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"

#include <initializer_list>
#include <utility>

#include <filesystem>

namespace quelmo {

namespace {

// Rows of the drawing, world units with y upwards: rain above the catchments, the river below.
constexpr double kGaugeRow = 760;
constexpr double kCatchmentRowHigh = 620;
constexpr double kCatchmentRowLow = 540;
constexpr double kFirstStructureRow = 400;
constexpr double kCollectorRow = 310;
constexpr double kCentralTankRow = 250;
constexpr double kPlantRow = 130;
constexpr double kRiverRow = 60;

constexpr int kDown = 6;
constexpr int kRight = 3;

// Sewage patterns of the built-in list.
constexpr int kVillagePattern = 1;
constexpr int kSmallTownPattern = 2;

TKEZParameters Combined(double inhabitantsPerHa, double commercialLsHa, double infiltrationLsHa,
                        double flowTimeMin, int slopeGroup, int sewagePattern, TAEs areas) {
    TKEZParameters p;
    p.ED = inhabitantsPerHa;
    p.WS = 120.0;
    p.QG = commercialLsHa;
    p.QF = infiltrationLsHa;
    p.TF = flowTimeMin;
    p.NGM = slopeGroup;
    p.SWGL = sewagePattern;
    p.Areas = std::move(areas);
    return p;
}

TKEZParameters Sanitary(double inhabitants, double infiltrationLs, int sewagePattern) {
    TKEZParameters p;
    p.ED = inhabitants;
    p.WS = 115.0;
    p.QF = infiltrationLs;
    p.SWGL = sewagePattern;
    return p;
}

TKEZParameters Storm(double flowTimeMin, int slopeGroup, TAEs areas) {
    TKEZParameters p;
    p.TF = flowTimeMin;
    p.NGM = slopeGroup;
    p.Areas = std::move(areas);
    return p;
}

// A small lowland river at one point: its catchment, low flow and the trapezoidal stretch below.
TESTValues River(double catchmentKm2, double distanceFromSourceM, double bedLevelUpM,
                 double bedWidthM, double bankHeightM, double topWidthM, double depthAtMnqM,
                 double velocityAtMnqMs) {
    TESTValues v;
    v.AE0 = catchmentKm2;
    v.MNq = 2.5;  // l/(s·km²), Upper Lusatian loess hills
    v.Hq1 = 70.0; // l/(s·km²)
    v.X = 0.1;
    v.LQUELL = distanceFromSourceM;
    v.SOLO = bedLevelUpM;
    v.LEN = 800.0;
    v.SOLU = bedLevelUpM - 0.8; // 1 ‰
    v.BSO = bedWidthM;
    v.HB = bankHeightM;
    v.BWSP = topWidthM;
    v.KST = 25.0;
    v.HMNQ = depthAtMnqM;
    v.VMNQ = velocityAtMnqMs;
    v.BSB = 3.0;
    v.NH4 = 0.15;
    v.AFS = 12.0;
    v.CSB = 15.0;
    v.PH = 7.6;
    v.ALK = 2.2;
    v.GUETE = "II";
    v.STRUKTUR = "4";
    v.LAGE = 0;
    return v;
}

void SetStructure(TBauwerk& s, double throttleLs, int volumeM3, double clarifierFlowLs) {
    s.QD = throttleLs;
    s.QDRun = throttleLs;
    s.V = volumeM3;
    s.MaxQKUE = clarifierFlowLs;
    s.O2DefizitKUE = 60.0;
    s.O2DefizitBUE = 60.0;
}

} // namespace

void BuildExampleNetwork(NetworkBuilder& net, const std::string& rainFile) {
    auto& settlement = net.ElementOf<TNET>(net.Root());
    settlement.ProjectName = "Beispielstadt am Weidenbach";
    settlement.HNA = 650.0;
    settlement.Elevation = 210.0;
    settlement.NAM = true; // the natural catchment runs its water balance
    settlement.UpdateDerived();

    TCadShape* gauge = net.Add("REG", "Regenschreiber Görlitz", 560, kGaugeRow);
    net.ElementOf<TREG>(gauge).FileName = rainFile;

    // Village on the left: combined sewers and one sanitary sewer to an interception tank; its
    // throttled flow reaches the town through a collector.
    TCadShape* brook = net.Add("AEO", "Seitental Kirchberg", 0, kCatchmentRowHigh);
    TCadShape* villageCentre = net.Add("KEM", "Kleinwalde Dorfkern", 150, kCatchmentRowLow);
    TCadShape* villageEstate = net.Add("KEM", "Kleinwalde Siedlung", 300, kCatchmentRowHigh);
    TCadShape* churchHill = net.Add("KES", "Am Kirchberg", 450, kCatchmentRowLow);
    TCadShape* villageTank = net.Add("RUB", "RÜB Kleinwalde", 290, kFirstStructureRow);
    TCadShape* collector =
        net.Add("CON", "Sammler Talstraße", 309, kCollectorRow); // under the tank

    // Town district on the right: a combined sewer overflow ahead of the central tank, separate
    // sewers in the new estate and in the business park.
    TCadShape* oldTown = net.Add("KEM", "Altstadt Mühlberg", 600, kCatchmentRowHigh);
    TCadShape* lindenhof = net.Add("KEM", "Wohngebiet Lindenhof", 750, kCatchmentRowLow);
    TCadShape* station = net.Add("KEM", "Gewerbe Am Bahnhof", 900, kCatchmentRowHigh);
    TCadShape* sunnySewage = net.Add("KES", "Sonnenhang SW", 1050, kCatchmentRowLow);
    TCadShape* sunnyStorm = net.Add("KER", "Sonnenhang RW", 1200, kCatchmentRowHigh);
    TCadShape* businessPark = net.Add("KER", "Gewerbegebiet Nord", 1350, kCatchmentRowLow);
    TCadShape* overflow = net.Add("RU", "RÜ Schillerstraße", 675, kFirstStructureRow);
    TCadShape* townTank = net.Add("RUB", "RÜB Mühlberg", 740, kCentralTankRow);
    TCadShape* clarifier = net.Add("RKB", "RKB Gewerbegebiet Nord", 1340, kFirstStructureRow);
    TCadShape* plant = net.Add("KLG", "Kläranlage Weidenbach", 760, kPlantRow);
    TCadShape* upperOutfall = net.Add("EST", "Weidenbach oberhalb", 200, kRiverRow);
    TCadShape* lowerOutfall = net.Add("EST", "Weidenbach unterhalb", 1150, kRiverRow);

    for (TCadShape* s :
         {villageCentre, villageEstate, churchHill, villageTank, oldTown, lindenhof, station,
          sunnySewage, sunnyStorm, businessPark, overflow, townTank, clarifier, plant, brook})
        s->SetDirection(kDown);
    for (TCadShape* s : {upperOutfall, lowerOutfall})
        s->SetDirection(kRight);
    // Its overflows leave on the left, towards the upper outfall and clear of the collector.
    villageTank->HGespiegelt = true;

    for (TCadShape* c : {brook, villageCentre, villageEstate, churchHill, oldTown, lindenhof,
                         station, sunnySewage, sunnyStorm, businessPark})
        c->SetKUE(gauge);

    // Catchments: areas in ha, paved share in %, runoff coefficient, pollution category.
    net.ElementOf<TKEZ>(villageCentre)
        .Set(Combined(45.0, 0.0, 0.08, 8.0, 2, kVillagePattern,
                      {TAE::Make("Höfe und Dächer", 7.0, 35, 0.9, 2),
                       TAE::Make("Dorfstraße", 2.0, 80, 0.9, 2)}));
    net.ElementOf<TKEZ>(villageEstate)
        .Set(Combined(40.0, 0.0, 0.06, 6.0, 2, kVillagePattern,
                      {TAE::Make("Einfamilienhäuser", 6.0, 30, 0.9, 1),
                       TAE::Make("Wohnstraßen", 1.0, 80, 0.9, 2)}));
    net.ElementOf<TKEZ>(churchHill).Set(Sanitary(220.0, 0.3, kVillagePattern));
    net.ElementOf<TKEZ>(oldTown).Set(Combined(90.0, 0.1, 0.08, 12.0, 2, kSmallTownPattern,
                                              {TAE::Make("Blockbebauung", 11.0, 65, 0.9, 2),
                                               TAE::Make("Straßen und Plätze", 5.0, 90, 0.9, 2)}));
    net.ElementOf<TKEZ>(lindenhof).Set(Combined(55.0, 0.0, 0.06, 15.0, 2, kSmallTownPattern,
                                                {TAE::Make("Mehrfamilienhäuser", 19.0, 40, 0.9, 2),
                                                 TAE::Make("Straßen", 5.0, 85, 0.9, 2)}));
    net.ElementOf<TKEZ>(station).Set(Combined(
        10.0, 0.4, 0.08, 10.0, 1, kSmallTownPattern,
        {TAE::Make("Hallen und Höfe", 7.0, 75, 0.9, 3), TAE::Make("Straßen", 3.0, 90, 0.9, 2)}));
    net.ElementOf<TKEZ>(sunnySewage).Set(Sanitary(860.0, 0.8, kSmallTownPattern));
    net.ElementOf<TKEZ>(sunnyStorm)
        .Set(Storm(10.0, 3,
                   {TAE::Make("Dächer und Einfahrten", 10.0, 40, 0.9, 1),
                    TAE::Make("Wohnstraßen", 3.0, 85, 0.9, 2)}));
    net.ElementOf<TKEZ>(businessPark)
        .Set(Storm(12.0, 1,
                   {TAE::Make("Hallendächer", 5.0, 90, 0.9, 2),
                    TAE::Make("Höfe und Ladezonen", 6.0, 60, 0.9, 3),
                    TAE::Make("Erschließungsstraßen", 4.0, 90, 0.9, 2)}));

    auto& side = net.ElementOf<TAEO>(brook);
    side.SetParameters(30.0, 4.0);
    side.AddUnit("Acker", 60.0, 75.0);
    side.AddUnit("Grünland", 25.0, 65.0);
    side.AddUnit("Wald", 35.0, 55.0);

    // Drainage: catchments follow the structure they drain to; combined and storm catchments are
    // assigned to the outfall their overflows reach.
    for (TCadShape* c : {villageCentre, villageEstate, churchHill})
        c->SetParent(villageTank);
    for (TCadShape* c : {villageCentre, villageEstate})
        c->SetGEW(upperOutfall);
    for (TCadShape* c : {oldTown, lindenhof})
        c->SetParent(overflow);
    station->SetParent(townTank);
    sunnySewage->SetParent(plant);
    sunnyStorm->SetParent(lowerOutfall);
    businessPark->SetParent(clarifier);
    for (TCadShape* c : {oldTown, lindenhof, station, sunnyStorm, businessPark})
        c->SetGEW(lowerOutfall);
    brook->SetParent(upperOutfall);

    villageTank->SetParent(collector);
    collector->SetParent(townTank);
    overflow->SetParent(townTank);
    townTank->SetParent(plant);
    clarifier->SetParent(plant); // emptied to the plant after the rain
    plant->SetParent(lowerOutfall);
    upperOutfall->SetParent(lowerOutfall);
    upperOutfall->SetKUE(lowerOutfall);

    // Overflows: clarifier overflow (second link) and tank overflow (third link) to the river.
    villageTank->SetKUE(upperOutfall);
    villageTank->SetGEW(upperOutfall);
    overflow->SetKUE(lowerOutfall);
    for (TCadShape* s : {townTank, clarifier}) {
        s->SetKUE(lowerOutfall);
        s->SetGEW(lowerOutfall);
    }

    // Structures: throttle flow l/s, volume m³, flow through the tank to the clarifier
    // overflow l/s. The village tank is an interception tank (no clarifier overflow).
    SetStructure(net.ElementOf<TBauwerk>(villageTank), 9.0, 150, 0.0);
    SetStructure(net.ElementOf<TBauwerk>(overflow), 330.0, 0, 999999.0);
    auto& centralTank = net.ElementOf<TBauwerk>(townTank);
    SetStructure(centralTank, 60.0, 760, 450.0);
    // Above four fifths full the tank hands more to the plant, which has the capacity at night.
    centralTank.Script = {"{ Drossel nach Füllstand }", "begin",
                          "  if INHALT(SELF) > 0.8 * VOLUMEN(SELF) then QD := 80 else QD := 60",
                          "end"};
    centralTank.ScriptActive = true;
    auto& rkb = net.ElementOf<TBauwerk>(clarifier);
    SetStructure(rkb, 6.0, 350, 170.0);
    rkb.Ased = 240.0;

    net.ElementOf<TCON>(collector).SetFlowTime(20.0);
    // Effluent: oxygen 70 % of saturation, alkalinity 2.5 mmol/l, pH 7.3, NH4-N 1.5 mg/l, BSB5
    // 8 mg/l.
    net.ElementOf<TKLG>(plant).Set(70.0, 2.5, 7.3, 1.5, 8.0);

    net.ElementOf<TEST>(upperOutfall).Set(River(24.0, 9500.0, 206.0, 2.5, 1.4, 6.0, 0.12, 0.18));
    net.ElementOf<TEST>(lowerOutfall).Set(River(42.0, 12800.0, 203.0, 4.0, 1.8, 9.0, 0.14, 0.2));
}

bool SaveExampleProject(const std::string& base, std::string& error) {
    TDataModule1 tables;
    TM3Model model(tables);
    NetworkBuilder net(model);
    BuildExampleNetwork(net, kExampleRainName);
    model.Name = base;
    // The series lies beside the project wherever it is written.
    std::error_code ec;
    model.FileFolder = std::filesystem::absolute(base, ec).parent_path().string();
    return SaveProjectFile(model, error);
}

} // namespace quelmo
