/*
 * Tests how networks are written to and read from .Q21 data packets through FormatProjectFile,
 * SaveProjectFile, OpenProjectFile and ReadProjectPacket. Two networks are built in code: a small
 * one matching the hand-written test file, and a rich one with every component kind, all link
 * kinds and every graphic kind. Tests compare them by per-element summary lines or by the exact
 * bytes of a save, open and save cycle. Other tests edit the saved text to make older-form, broken
 * or looping files, and then check the load messages or the error, which names the file.
 * TempFolder gives each test an empty folder, EditablePacket makes packets editable with literal
 * names, and FirstDifference shows where two texts diverge. A refused or failed save must keep
 * both the old file and the model's ChangeCount.
 */
#include "store/project_file.h"

#include "core/catchment.h"
#include "core/connector.h"
#include "core/measure.h"
#include "core/overflow_structures.h"
#include "core/rain_gauge.h"
#include "core/settlement_area.h"
#include "core/treatment_plant.h"
#include "schematic/box_shapes.h"
#include "schematic/dimension_shape.h"
#include "schematic/line_shapes.h"
#include "schematic/poly_shapes.h"
#include "schematic/shape.h"
#include "store/data_table.h"
#include "store/project_model.h"
#include "store/project_tables.h"
#include "store/text_encoding.h"
#include "store/xml_data_packet.h"
#include "verification/summary_export.h"
#include "water/area_list.h"
#include "water/discharge_point.h"
#include "water/infiltration.h"
#include "water/natural_catchment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace quelmo {
namespace {

const std::filesystem::path kProjects = std::filesystem::path(QUELMO_TEST_DATA_DIR) / "projects";

// Each instance owns a fresh, empty folder. The destructor deletes it and ignores any error.
class TempFolder {
public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("quelmo_project_" + std::to_string(::getpid()) + "_" + std::to_string(next_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    // Project names are paths without the .Q21 ending. ProjectFilePath turns such a base into the
    // file's path, as the error checks for "….Q21" show.
    std::string Base(const std::string& name) const { return (path_ / name).string(); }

private:
    static inline int next_ = 0;
    std::filesystem::path path_;
};

// Reads the whole file in binary, so byte comparisons also cover line endings.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Packet bytes as UTF-8 text with a byte-order mark, which the reader takes as UTF-8, so that
// tests can edit them with the names they know.
std::string EditablePacket(const std::string& bytes) {
    return "\xEF\xBB\xBF" + DecodeWindows1252(bytes);
}

// Where two texts first differ, for a short failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    // Advances to the first index where the texts differ or one of them ends. Texts that end
    // together are equal and give "gleich", the string the tests expect.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "gleich";
    // Shows up to 160 characters of each text, starting 80 before the difference. A difference at
    // byte 500 shows bytes 420 to 579, and one at byte 30 shows from byte 0.
    const size_t from = i > 80 ? i - 80 : 0;
    return "ab Byte " + std::to_string(i) + ":\n" + a.substr(from, 160) + "\n---\n" +
           b.substr(from, 160);
}

void ReplaceOnce(std::string& text, std::string_view from, std::string_view to) {
    const size_t at = text.find(from);
    // A fatal assertion inside a void helper only returns from the helper. The test is still
    // marked failed, but the caller keeps running.
    ASSERT_NE(at, std::string::npos) << from;
    // Only the first occurrence is replaced, so a pattern that occurs more than once needs its own
    // loop.
    text.replace(at, from.size(), to);
}

// Each element's summary line by name: the network summary without the order of its lines.
std::map<std::string, std::string> SummaryByName(TM3Model& model) {
    // Summarize runs first, so the lines reflect the current values. Keying by shape name makes
    // the comparison ignore shape order, and shapes without an element give no line.
    model.Summarize();
    std::map<std::string, std::string> lines;
    for (const auto& shape : model.Shapes())
        if (const TElement* e = shape->Element())
            lines[shape->Name] = SummaryLine(*e);
    return lines;
}

template <class T> T& ElementOf(TCadShape* shape) {
    // The static_cast is unchecked, so the caller must pass a shape whose element really is a T.
    return *static_cast<T*>(shape->Element());
}

TSpenden HandSeries() {
    // Must equal, value for value, the first series stored in hand_written.Q21, which the opened
    // root's Spenden is compared against.
    return {
        "Handreihe", 0.0, {200, 150, 120, 100, 80, 60, 50, 40, 30, 25, 20, 15, 12, 10, 8, 6, 4, 3}};
}

// The network of tests/data/projects/hand_written.Q21, built in code.
void BuildHandNetwork(TM3Model& m) {
    // All components are created before any link is set, because the links at the end refer to
    // shapes by pointer.
    TCadShape* root = m.CreateComponent("NET", kRootName, 0, 0);
    TCadShape* gauge = m.CreateComponent("REG", "Regen Nord", -120, 100);
    TCadShape* east = m.CreateComponent("KEM", "Netz Ost", 0, 100);
    TCadShape* south = m.CreateComponent("KES", "Netz Süd", 0, 200);
    TCadShape* tank = m.CreateComponent("RUB", "RÜB Mitte", 100, 150);
    TCadShape* plant = m.CreateComponent("KLG", "Kläranlage", 250, 150);
    TCadShape* river = m.CreateComponent("EST", "Einleitung Bach", 400, 150);

    TNET& net = ElementOf<TNET>(root);
    net.HNA = 700;
    net.PSIA = 0.65;
    net.WaterTemp0 = 20;
    net.Spenden = HandSeries();
    // Called after the height, factor, temperature and series are set, so the values derived from
    // them match the file's.
    net.UpdateDerived();
    ElementOf<TREG>(gauge).FileName = "nord.REG";

    TKEZParameters p;
    p.NGM = 2;
    p.WS = 150;
    p.ED = 60;
    p.X = 14;
    p.QG = 0.2;
    p.QF = 0.05;
    p.TF = 10;
    p.SWGL = 1;
    p.Household.BSB5 = 400;
    p.Household.NH4N = 70;
    p.Household.CSB = 800;
    p.Commercial = DefaultSewage(600);
    p.Areas = {TAE::Make("Dach", 4, 80, 0.9, 1), TAE::Make("Straße", 6, 50, 0.8, 2)};
    ElementOf<TKEZ>(east).Set(p);
    // The street is the fourth argument and comes back as Summary.Strasse after opening.
    east->Element()->Summary.SetLocation(5500100, 5670200, 210.5, "Lindenweg");
    TKEZParameters s;
    s.NGM = 1;
    s.ED = 500;
    s.QG = 1.5;
    s.AG = 10;
    s.BG = 250;
    s.QF = 0.4;
    s.PQRT24 = 5;
    s.TF = 5;
    ElementOf<TKEZ>(south).Set(s);

    TRUB& rub = ElementOf<TRUB>(tank);
    rub.QD = 50;
    rub.V = 800;
    rub.MaxQKUE = 999999;
    rub.O2DefizitBUE = 10;
    rub.O2DefizitKUE = 10;
    rub.rkrit = 15;
    ElementOf<TKLG>(plant).Set(80, 2.8, 7.4, 10, 5);
    TEST& est = ElementOf<TEST>(river);
    est.O2DefizitBUE = 10;
    est.O2DefizitKUE = 10;
    est.rkrit = 15;
    TESTValues r;
    r.BSO = 2;
    r.BWSP = 4;
    r.HB = 1;
    r.HMNQ = 0.2;
    r.VMNQ = 0.3;
    r.AE0 = 12;
    r.MNq = 5;
    r.Hq1 = 100;
    r.LQUELL = 3000;
    r.GUETE = "II";
    r.STRUKTUR = "3";
    r.SOLO = 200;
    r.SOLU = 199;
    r.LEN = 500;
    r.WBP1StrukturO = 3;
    r.WBP1StrukturU = 3;
    r.BSB = 3;
    r.NH4 = 0.1;
    r.AFS = 10;
    r.CSB = 8;
    r.PH = 7.2;
    est.Set(r);

    // These set the three link kinds: the parent, the KUE link and the GEW link. The hand-written
    // test checks the east catchment's KUE and the tank's GEW after opening.
    east->SetParent(tank);
    east->SetKUE(gauge);
    south->SetParent(tank);
    tank->SetParent(plant);
    tank->SetGEW(river);
    plant->SetParent(river);
}

class ProjectFiles : public ::testing::Test {
protected:
    TDataModule1 dm;
    TempFolder folder;
};

// A file written by hand in the documented packet form, without any of the optional fields.
TEST_F(ProjectFiles, HandWrittenFileOpensToTheNetworkBuiltInCode) {
    std::string error;
    const std::string base = (kProjects / "hand_written").string();
    // The returned pointer is empty on failure, with error set. A model that opens has the base as
    // its name and a change count of 0.
    auto opened = OpenProjectFile(dm, base, error);
    ASSERT_TRUE(opened) << error;
    EXPECT_TRUE(opened->LoadMessages.empty());
    EXPECT_EQ(opened->Name, base);
    EXPECT_EQ(opened->ChangeCount, 0);

    TM3Model built(dm);
    BuildHandNetwork(built);
    const auto openedLines = SummaryByName(*opened);
    const auto builtLines = SummaryByName(built);
    ASSERT_EQ(openedLines.size(), builtLines.size());
    // The built network supplies the names, and at() would throw if the opened file lacked one.
    for (const auto& [name, line] : builtLines) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FirstDifference(openedLines.at(name), line), "gleich");
    }

    // The eight shapes are the seven components built in code plus the line "Linie 1", which has
    // no parent and is not hydrological.
    ASSERT_EQ(opened->Shapes().size(), 8u);
    EXPECT_EQ(opened->Root()->Name, kRootName);
    TCadShape* line = opened->Find("Linie 1");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsHydrological());
    EXPECT_EQ(line->Parent(), nullptr);
    EXPECT_EQ(opened->Find("Netz Ost")->KUE(), opened->Find("Regen Nord"));
    EXPECT_EQ(opened->Find("RÜB Mitte")->GEW(), opened->Find("Einleitung Bach"));

    const TNET& net = ElementOf<TNET>(opened->Root());
    EXPECT_EQ(net.ProjectName, "Handprojekt Görlitz");
    EXPECT_EQ(net.Spenden, HandSeries()); // the first series of the file's list
    // The rain water's oxygen is stored as a concentration: 1.81618 mg/l of 9.0809 mg/l.
    EXPECT_NEAR(net.CrDO2, 20.0, 1e-3);
    EXPECT_EQ(net.RunoffLoad.BSB5, 10);
    // The file's own lists are read: it holds two rain series and two sewage patterns, and index 1
    // is the second of each.
    ASSERT_EQ(opened->RainSeries.Count(), 2);
    EXPECT_EQ(opened->RainSeries[1].Name, "Zweite Reihe");
    ASSERT_EQ(opened->SewagePatterns.Count(), 2);
    EXPECT_EQ(opened->SewagePatterns[1].Name, "Tagesgang Hand");
    EXPECT_EQ(opened->SewagePatterns[1].Factors[7], 1.5);
    const TKEZ& east = ElementOf<TKEZ>(opened->Find("Netz Ost"));
    EXPECT_EQ(east.Household.PHQ, 7.4);
    EXPECT_EQ(east.Household.BSB5, 400);
    EXPECT_EQ(east.Memo, (std::vector<std::string>{"Ostteil", "mit Gewerbe"}));
    EXPECT_EQ(east.Summary.Strasse, "Lindenweg");
    EXPECT_DOUBLE_EQ(east.Au(), 6.2);
    const TElement& tank = *opened->Find("RÜB Mitte")->Element();
    EXPECT_EQ(tank.Script, (std::vector<std::string>{"IF QD < 40 THEN", "  QD := 40"}));
    EXPECT_TRUE(tank.ScriptActive);
    EXPECT_EQ(opened->ElementList().Count(), 8); // every shape, the line too
    EXPECT_EQ(opened->CurrentShape(), opened->Root());
}

// One shape of every graphic kind, each with attributes away from its defaults.
void AddEveryGraphic(TM3Model& m) {
    TCadShape* line = m.CreateComponent("LIN", "Grenze", 10, 20);
    line->X2 = 250.5;
    line->Y2 = -30.25;
    line->Val = "Gemarkung Süd";
    line->Pen.Style = TPenStyle::DashDot;
    line->Pen.Width = 3;
    line->Pen.Color = clMaroon;
    line->LinkArrow = false;
    // The three codes create TCadArc shapes, and each keeps its own code, as KindCode shows after
    // reopening.
    for (const char* code : {"Arc", "Cho", "PIE"}) {
        auto* arc =
            static_cast<TCadArc*>(m.CreateComponent(code, std::string("Bogen ") + code, 5, 5));
        arc->StartX = 12.5;
        arc->StartY = -3;
        arc->EndX = 40.125;
        arc->EndY = 60;
        arc->HGespiegelt = true;
    }
    for (const char* code : {"REC", "RAU", "YON", "CIR"}) {
        TCadShape* box = m.CreateComponent(code, std::string("Kasten ") + code, 100, 100);
        // Umlaut, ampersand and angle brackets must survive the packet's escaping and text
        // encoding.
        box->Val = std::string("Text in ") + code + " mit Ümlaut & <Zeichen>";
        box->Brush = {clAqua, TBrushStyle::Cross};
        box->Font.Style = fsBold | fsItalic;
        box->Font.Name = "Courier New";
        box->Font.SetSize(12);
        box->Ausrichtung = 3;
        box->TextPos = 6;
    }
    m.CreateComponent("RRE", "Rund", 0, 0)->Solid = true;
    m.CreateComponent("IMP", "Schriftfeld", 300, -200)->Val =
        "Planer#Weg 1#02826#Görlitz#03581#-#p@x.de#7#Projekt#A#Stadt#01.03.2024#";
    auto* picture = static_cast<TCadBMP*>(m.CreateComponent("BMP", "Bild", 0, 0));
    picture->Val = "luftbild.bmp";
    picture->Stretch = false;
    picture->Centered = true;
    auto* polyline = static_cast<TCadPOL*>(m.CreateComponent("POL", "Bachlauf", 0, 0));
    // Forty points with fractional coordinates. Point 39 has X = 39 × 12.5 − 100 = 387.5 exactly,
    // but 1/3 has no exact binary form, so the Y check uses a tolerance.
    for (int i = 0; i < 40; ++i)
        polyline->Points.push_back({i * 12.5 - 100.0, (i % 7) * 3.125 + 1.0 / 3.0});
    auto* polygon = static_cast<TCadPOG*>(m.CreateComponent("POG", "Teich", 0, 0));
    polygon->Points = {{0, 0}, {10, 0}, {10, 5.5}, {0, 7.25}};
    TCadShape* text = m.CreateComponent("TEX", "Titel", 50, 400);
    text->Val = "Entwässerung Süd";
    text->Format = "%20s";
    text->Alignment = "CTA_00000000";
    text->VGespiegelt = true;
    auto* dim = static_cast<TCadDim*>(m.CreateComponent("Dim", "Maß", 0, 0));
    dim->X2 = 120;
    dim->DimKind = 'h';
    dim->DimOffset = 25;
    dim->DimFormat = "%.2f m";
    TCadShape* dot = m.CreateComponent("DOT", "Punkt", 33, 44);
    dot->Val = "*";
    dot->Visible = false;
    // Flowchart boxes link to each other; one of them stays selected.
    m.FindByName("Kasten REC")->SetParent(m.FindByName("Kasten CIR"));
    m.FindByName("Kasten RAU")->SetKUE(dot);
    m.Select(m.FindByName("Kasten YON"));
    m.Font.Name = "Times New Roman";
    // Origin, zoom and display switches are stored with the project and checked after reopening.
    m.Settings().SetOriginAndZoom(-150.5, 75.25, 1.75);
    m.Settings().ShowGEW = true;
    m.Settings().ShowGrid = false;
    m.AutoOeffnen = true;
}

// A eutrophic river with a throttled basin, every class given and concentrations that the
// load vector at MNQ gives back only to rounding.
TESTValues EutrophicRiver() {
    // Values() read back must equal this struct field by field. With EUTROPH "2", the stored pH
    // stays 7.4 while the background pH read back is 7.9.
    TESTValues r;
    r.BSB = 4.5;
    r.NH4 = 0.25;
    r.PH = 7.4;
    r.ALK = 2.5;
    r.EUTROPH = "2";
    r.GUETE = "II-III";
    r.STRUKTUR = "5";
    r.LAGE = 1;
    r.WBP1StrukturO = 4;
    r.WBP1StrukturU = 2;
    r.WBP1AufUndAb = 1;
    r.WBP1Aufwander = 3;
    r.WBP1ZuflussU = true;
    r.AE0 = 25.5;
    r.MNq = 4.5;
    r.Hq1 = 120;
    r.BSO = 3;
    r.HB = 1.25;
    r.BWSP = 6;
    r.LEN = 800;
    r.SOLO = 180.5;
    r.SOLU = 178;
    r.Abflussdrosselung = true;
    r.QD = 30;
    r.Volumen = 450;
    r.Salmoniden = true;
    return r;
}

// Every component kind, links of all three kinds, scripts, umlauts, a long remark.
void BuildRichProject(TM3Model& m) {
    TCadShape* root = m.CreateComponent("NET", kRootName, 0, 0);
    TNET& net = ElementOf<TNET>(root);
    net.ProjectName = "Überflutungsschutz Süd";
    net.Nummer = "2024/07";
    net.cS = 0.55;
    net.RainWater.BSB5 = 18.5;
    net.RunoffLoad.NH4N = 2.25;
    net.CrDO2 = 12.5;
    net.WaterTemp0 = 17.25;
    net.Elevation = 212;
    // The series starts with an empty value list, which the loop fills with 300 / (k + 1.5): 200
    // for k = 0 and 120 for k = 1. It is never added to RainSeries, so the file must carry it with
    // the settlement area.
    net.Spenden = TSpenden{"Eigene Reihe (n=0,3)", 0.3, {}};
    for (int k = 0; k < kRainDurationCount; ++k)
        net.Spenden.Spends[size_t(k)] = 300.0 / (k + 1.5);
    // Runs after every input it derives from has been set.
    net.UpdateDerived();
    std::string remark;
    // Thirty repetitions with ampersand, angle brackets, quotes and umlauts test escaping and show
    // that long text is not cut short.
    for (int i = 0; i < 30; ++i)
        remark += "Bemerkung Nr. " + std::to_string(i) + " über Größe & <Maß> \"Zähler\" ";
    net.Memo = {remark, "", "Ende"};

    TCadShape* gauge = m.CreateComponent("REG", "Regenschreiber Süd", 0, 0);
    // A gauge file name with slashes, spaces and an umlaut.
    ElementOf<TREG>(gauge).FileName = "/daten/regen/Görlitz 2010-2019.REG";
    TCadShape* kem = m.CreateComponent("KEM", "Mischgebiet Äußere Str.", 0, 0);
    TCadShape* kes = m.CreateComponent("KES", "SW Weiß", 0, 0);
    TCadShape* ker = m.CreateComponent("KER", "RW Öl", 0, 0);
    // One parameter set serves all three catchment kinds. Its Q1 is read back from "SW Weiß".
    TKEZParameters p;
    p.ED = 45.5;
    p.Q1 = 3.75;
    p.SWGL = 4;
    p.N = -1;
    p.BV = -0.5;
    p.Household.PHQ = 7.1;
    p.Areas = {TAE::Make("Dächer", 3.5, 90, 0.95, 1), TAE::Make("Höfe", 2.25, 40, 0.7, 3)};
    ElementOf<TKEZ>(kem).Set(p);
    ElementOf<TKEZ>(kes).Set(p);
    ElementOf<TKEZ>(ker).Set(p);
    kem->Element()->Summary.SetLocation(5500000.25, 5600000.5, 199.75, "Äußere Straße");

    TCadShape* rub = m.CreateComponent("RUB", "RÜB 1", 0, 0);
    TCadShape* ru = m.CreateComponent("RU", "RÜ 2", 0, 0);
    TCadShape* rkb = m.CreateComponent("RKB", "RKB 3", 0, 0);
    TCadShape* oma = m.CreateComponent("OMA", "Bodenfilter", 0, 0);
    TCadShape* klg = m.CreateComponent("KLG", "KA Süd", 0, 0);
    TCadShape* est = m.CreateComponent("EST", "Einleitung Neiße", 0, 0);
    TCadShape* con = m.CreateComponent("CON", "C1", 0, 0);
    TAEO& wood = ElementOf<TAEO>(m.CreateComponent("AEO", "Wald", 0, 0));
    // The second argument comes back as kD, and the units' names and CN values come back in order.
    wood.SetParameters(2.5, 12.75);
    wood.AddUnit("Nadelwald", 30.5, 55);
    wood.AddUnit("Acker", 12, 78.5);
    ElementOf<TAEK>(m.CreateComponent("AEK", "Flächen", 0, 0)).Areas = {
        TAE::Make("Parkplatz", 0.75, 100, 0.9, 3), TAE::Make("Gründach", 0.25, 100, 0.3, 1)};
    // All five infiltration kinds are created. VMU and VSC keep their defaults.
    for (const char* code : {"VFL", "VBE", "VMU", "VRI", "VSC"})
        m.CreateComponent(code, std::string("Versickerung ") + code, 0, 0);
    ElementOf<TVFL>(m.Find("Versickerung VFL")).SetParameters({3e-4, 0.5, 150.0, 15});
    TVBEParameters basin;
    basin.Regen = "Muster A138 (n=0,2)";
    basin.LS = 12;
    basin.KFS = 3e-5;
    basin.Vorreinigung = true;
    // VBE and VRI are given the model's rain series list. After reopening, the VBE reports a
    // RainFrequency of 0.2.
    ElementOf<TVBE>(m.Find("Versickerung VBE")).SetParameters(basin, m.RainSeries);
    TVRIParameters trench;
    trench.LR = 35.5;
    trench.BR = 2.5;
    trench.A = 2;
    ElementOf<TVRI>(m.Find("Versickerung VRI")).SetParameters(trench, m.RainSeries);

    TRUB& tank = ElementOf<TRUB>(rub);
    tank.QD = 45.5;
    tank.V = 1200;
    tank.Ased = 33.25;
    tank.xDI = 0.35;
    tank.Script = {"IF QD > 10 THEN", "  QD := QD - 1", "END"};
    tank.ScriptActive = true;
    ElementOf<TRU>(ru).QD = 12;
    ElementOf<TRKB>(rkb).Nebenschluss = true;
    TOMAValues v;
    v.N = 0.2;
    v.Art = "Retentionsbodenfilter";
    v.BSB = 85;
    v.NH4 = 55.5;
    v.QD = 8;
    v.Volumen = 640;
    v.DO2 = 30;
    ElementOf<TOMA>(oma).Set(v);
    ElementOf<TKLG>(klg).Set(75, 2.5, 7.3, 4, 6);
    ElementOf<TCON>(con).TF = 7.5;
    ElementOf<TEST>(est).Set(EutrophicRiver());
    ElementOf<TEST>(est).MaxQKUE = 75;

    // The links use all three kinds. "RÜB 1" has a parent, a KUE and a GEW, and "RÜ 2" sends its
    // KUE straight to the river.
    kem->SetParent(rub);
    kem->SetKUE(gauge);
    kem->SetGEW(est);
    kes->SetParent(rub);
    ker->SetParent(con);
    con->SetParent(est);
    rub->SetParent(ru);
    rub->SetKUE(rkb);
    rub->SetGEW(est);
    ru->SetParent(oma);
    ru->SetKUE(est);
    rkb->SetParent(est);
    oma->SetParent(klg);
    klg->SetParent(est);
    m.Texts = {"Zeile eins", "Zeile zwei"};
    AddEveryGraphic(m);
}

TEST_F(ProjectFiles, SaveOpenSaveGivesTheSameFile) {
    TM3Model model(dm);
    BuildRichProject(model);
    model.Name = folder.Base("Projekt Süd");
    // A change count above zero shows that a successful save resets it.
    model.ChangeCount = 5;
    std::string error;
    ASSERT_TRUE(SaveProjectFile(model, error)) << error;
    EXPECT_EQ(model.ChangeCount, 0);
    const std::string first = Bytes(ProjectFilePath(model.Name));

    auto opened = OpenProjectFile(dm, model.Name, error);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(opened->Texts, model.Texts);
    // Renaming before the second save keeps the first file intact. The bytes must still match, so
    // the file's content does not depend on the model's name.
    opened->Name = folder.Base("wieder");
    ASSERT_TRUE(SaveProjectFile(*opened, error)) << error;
    EXPECT_EQ(FirstDifference(Bytes(ProjectFilePath(opened->Name)), first), "gleich");
    EXPECT_EQ(SummaryByName(*opened), SummaryByName(model));

    const TNET& net = ElementOf<TNET>(opened->Root());
    EXPECT_EQ(net.Memo, ElementOf<TNET>(model.Root()).Memo);
    EXPECT_EQ(opened->Find("Mischgebiet Äußere Str.")->GEW(), opened->Find("Einleitung Neiße"));
    EXPECT_EQ(opened->Find("RÜB 1")->KUE(), opened->Find("RKB 3"));
    EXPECT_EQ(ElementOf<TKEZ>(opened->Find("SW Weiß")).Q1, 3.75);
    EXPECT_EQ(ElementOf<TRUB>(opened->Find("RÜB 1")).xDI, 0.35);
    // The raise of a eutrophic water's pH is applied on reading, never stored.
    const TEST& river = ElementOf<TEST>(opened->Find("Einleitung Neiße"));
    EXPECT_EQ(river.Values(), EutrophicRiver());
    EXPECT_EQ(river.Values().PH, 7.4);
    EXPECT_EQ(river.MaxQKUE, 75);
    EXPECT_NEAR(river.Background.PH(), 7.9, 1e-9);
    // An overflow takes every clarifier overflow flow.
    EXPECT_EQ(ElementOf<TRU>(opened->Find("RÜ 2")).MaxQKUE, 999999);
    const TAEO& wood = ElementOf<TAEO>(opened->Find("Wald"));
    EXPECT_EQ(wood.kD, 12.75);
    ASSERT_EQ(wood.Units.size(), 2u);
    EXPECT_EQ(wood.Units[1].Bezeichnung, "Acker");
    EXPECT_EQ(wood.Units[1].CN, 78.5);
    EXPECT_EQ(ElementOf<TAEK>(opened->Find("Flächen")).Areas,
              ElementOf<TAEK>(model.Find("Flächen")).Areas);
    for (const char* name : {"Versickerung VFL", "Versickerung VBE", "Versickerung VRI"}) {
        SCOPED_TRACE(name);
        // Row 0 of each infiltration element's table stands for its parameters.
        EXPECT_EQ(ElementOf<TVersickerung>(opened->Find(name)).TableRow(0),
                  ElementOf<TVersickerung>(model.Find(name)).TableRow(0));
    }
    EXPECT_EQ(ElementOf<TVBE>(opened->Find("Versickerung VBE")).RainFrequency(), 0.2);

    const auto* polyline = static_cast<const TCadPOL*>(opened->Find("Bachlauf"));
    ASSERT_EQ(polyline->Points.size(), 40u);
    EXPECT_EQ(polyline->Points[39].X, 387.5);
    EXPECT_NEAR(polyline->Points[1].Y, 3.125 + 1.0 / 3.0, 1e-6);
    const TCadShape* line = opened->Find("Grenze");
    EXPECT_FALSE(line->LinkArrow);
    EXPECT_EQ(line->Pen.Style, TPenStyle::DashDot);
    EXPECT_EQ(line->Pen.Width, 3);
    EXPECT_EQ(line->Y2, -30.25);
    const auto* chord = static_cast<const TCadArc*>(opened->Find("Bogen Cho"));
    EXPECT_EQ(chord->KindCode(), "Cho");
    EXPECT_EQ(chord->EndX, 40.125);
    const auto* dim = static_cast<const TCadDim*>(opened->Find("Maß"));
    EXPECT_EQ(dim->DimKind, 'h');
    EXPECT_EQ(dim->DimOffset, 25);
    EXPECT_EQ(dim->DimFormat, "%.2f m");
    const auto* picture = static_cast<const TCadBMP*>(opened->Find("Bild"));
    EXPECT_FALSE(picture->Stretch);
    EXPECT_TRUE(picture->Centered);
    const TCadShape* box = opened->Find("Kasten RAU");
    EXPECT_EQ(box->Font.Style, unsigned(fsBold | fsItalic));
    EXPECT_EQ(box->Font.Size(), 12);
    EXPECT_EQ(box->Brush.Style, TBrushStyle::Cross);
    EXPECT_EQ(box->KUE(), opened->Find("Punkt"));
    EXPECT_FALSE(opened->Find("Punkt")->Visible);
    EXPECT_EQ(opened->Find("Titel")->Format, "%20s");
    EXPECT_EQ(opened->Find("Titel")->Alignment, "CTA_00000000");
    // The shape selected before saving comes back last and selected.
    EXPECT_EQ(opened->Shapes().back()->Name, "Kasten YON");
    EXPECT_TRUE(opened->Shapes().back()->Selected);
    EXPECT_FALSE(opened->Root()->Visible);
    EXPECT_EQ(opened->Settings().Zoom, 1.75);
    EXPECT_TRUE(opened->Settings().ShowGEW);
    EXPECT_TRUE(opened->AutoOeffnen);
    EXPECT_EQ(opened->Font.Name, "Times New Roman");
}

// The settlement area keeps its rain water, runoff, oxygen, temperature, elevation and its own
// rain series, which need not be in the list.
TEST_F(ProjectFiles, SettlementAreaKeepsEverything) {
    TM3Model model(dm);
    BuildRichProject(model);
    model.Name = folder.Base("netz");
    std::string error;
    ASSERT_TRUE(SaveProjectFile(model, error)) << error;
    auto opened = OpenProjectFile(dm, model.Name, error);
    ASSERT_TRUE(opened) << error;
    const TNET& a = ElementOf<TNET>(model.Root());
    const TNET& b = ElementOf<TNET>(opened->Root());
    EXPECT_EQ(b.ProjectName, a.ProjectName);
    EXPECT_EQ(b.cS, 0.55);
    EXPECT_EQ(b.RainWater.BSB5, 18.5);
    EXPECT_EQ(b.RunoffLoad.NH4N, 2.25);
    EXPECT_EQ(b.CrDO2, 12.5);
    EXPECT_EQ(b.WaterTemp0, 17.25);
    EXPECT_EQ(b.Elevation, 212);
    EXPECT_EQ(b.Spenden, a.Spenden);
    // The series is not in the opened list, yet Spenden equals the original, so it was read from
    // the settlement area's own fields.
    EXPECT_EQ(opened->RainSeries.IndexOf(a.Spenden.Name), -1);
    // The derived saturation and rain-water oxygen match too, since the elevation and temperature
    // they come from were kept.
    EXPECT_EQ(b.O2Sat0, a.O2Sat0);
    EXPECT_EQ(b.RainWater.O2, a.RainWater.O2);
}

// Without the optional fields, the substance rows give the rain water; the oxygen there is a
// concentration at the row's temperature.
TEST_F(ProjectFiles, SettlementAreaOfAnOlderFileComesFromItsSubstanceRows) {
    TM3Model model(dm);
    BuildRichProject(model);
    std::string error;
    // FormatProjectFile returns the packet bytes without writing any file.
    auto bytes = FormatProjectFile(model, error);
    ASSERT_TRUE(bytes) << error;
    std::string text = EditablePacket(*bytes);
    // Renaming each optional field's declaration, and its row attribute where one exists, with an
    // "alt" prefix makes the reader see a file without these fields. The read still succeeds.
    for (const char* field : {"CrBSB", "CRNH4", "CRPH", "CRALK", "dnBSB", "dnNH4", "crDO2", "crT",
                              "mNN", "Regenreihe", "Spenden"}) {
        const std::string attr = std::string("<FIELD attrname=\"") + field + "\"";
        const size_t at = text.find(attr);
        ASSERT_NE(at, std::string::npos) << field;
        ReplaceOnce(text, attr, std::string("<FIELD attrname=\"alt") + field + "\"");
        const std::string row = std::string(" ") + field + "=\"";
        if (text.find(row) != std::string::npos)
            ReplaceOnce(text, row, std::string(" alt") + field + "=\"");
    }
    // Spenden is nested, so its element tags and row tag must be renamed as well.
    ReplaceOnce(text, "<Spenden>", "<altSpenden>");
    ReplaceOnce(text, "<ROWSpenden", "<ROWaltSpenden");
    ReplaceOnce(text, "</Spenden>", "</altSpenden>");
    TM3Model older(dm);
    ASSERT_TRUE(ReadProjectPacket(text, "alt.Q21", older, error)) << error;
    const TNET& n = ElementOf<TNET>(older.Root());
    EXPECT_EQ(n.RainWater.BSB5, 18.5);
    EXPECT_EQ(n.RunoffLoad.NH4N, 2.25);
    EXPECT_EQ(n.WaterTemp0, 17.25);
    // The elevation is not in the substance rows: the saturation is taken at sea level.
    EXPECT_NE(n.CrDO2, 12.5);
    // Read back, CrDO2 is 12.5 × O2Sat0 of the saved model at 212 m divided by the saturation read
    // back here, so it differs from 12.5 by the ratio of the two saturations.
    EXPECT_NEAR(n.CrDO2, 12.5 * ElementOf<TNET>(model.Root()).O2Sat0 / n.O2Sat0, 1e-9);
    // Nothing names its series: the first of the list.
    EXPECT_EQ(n.Spenden, older.RainSeries[0]);
}

TEST_F(ProjectFiles, SubstanceRowsHoldConcentrationsAndPH) {
    TM3Model model(dm);
    BuildRichProject(model);
    std::string error;
    const auto bytes = FormatProjectFile(model, error);
    ASSERT_TRUE(bytes) << error;
    // Shows that the formatted bytes parse as a data packet.
    auto packet = ParseDataPacket(*bytes, "x", error);
    ASSERT_TRUE(packet) << error;
    // The first catchment's household row: the parameter's pH, not pH × Q of a Q = 0 vector.
    const std::string text = EditablePacket(*bytes);
    EXPECT_NE(text.find("Art=\"CH\" BSB=\"500\" NH4=\"90\" AFS=\"150\" CSB=\"1000\" PH=\"7.1\""),
              std::string::npos);
    // The rain-water row carries the settlement area's BSB5 of 18.5.
    EXPECT_NE(text.find("Art=\"CR\" BSB=\"18.5\""), std::string::npos);
    EXPECT_NE(text.find("Art=\"ETA\" Q=\"8\" BSB=\"0.85\""), std::string::npos);
    // PH 7.3, ALK 2.5, NH4 4 and BSB 6 are among the numbers given to the plant "KA Süd".
    EXPECT_NE(
        text.find("Art=\"ETA\" BSB=\"6\" NH4=\"4\" AFS=\"0\" CSB=\"0\" PH=\"7.3\" ALK=\"2.5\""),
        std::string::npos);
}

// spoil changes an already saved model, and reason is a part the error text must contain.
struct Refusal {
    const char* name;
    void (*spoil)(TM3Model&);
    const char* reason; // part of the message
};

TEST_F(ProjectFiles, SavingRefusesWhatWouldComeBackWrong) {
    const Refusal cases[] = {
        {"name of 32 characters", [](TM3Model& m) { m.Find("C1")->Name = std::string(32, 'n'); },
         "länger als 31"},
        {"names equal but for case", [](TM3Model& m) { m.Find("C1")->Name = "kA süd"; },
         "Groß- und Kleinschreibung"},
        {"street too long",
         [](TM3Model& m) { m.Find("C1")->Element()->Summary.Strasse = std::string(33, 's'); },
         "Element \"C1\", Feld \"STRASSE\""},
        {"gauge file name too long",
         [](TM3Model& m) {
             ElementOf<TREG>(m.Find("Regenschreiber Süd")).FileName = std::string(257, 'f');
         },
         "Feld \"FileName\""},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        TM3Model model(dm);
        BuildRichProject(model);
        model.Name = folder.Base("alt");
        std::string error;
        // A good save first leaves an old file whose bytes the refused save must not touch.
        ASSERT_TRUE(SaveProjectFile(model, error)) << error;
        const std::string before = Bytes(ProjectFilePath(model.Name));
        c.spoil(model);
        // The count must stay 3, because a refused save does not count as saved.
        model.ChangeCount = 3;
        EXPECT_FALSE(SaveProjectFile(model, error));
        // The error carries the file's full path.
        EXPECT_NE(error.find(ProjectFilePath(model.Name).string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(model.ChangeCount, 3);
        EXPECT_EQ(Bytes(ProjectFilePath(model.Name)), before);
    }
}

// Names up to their width are kept whole: a built-in pattern name of 34 characters, a series
// name of 40, a polyline's or remark's text of any length.
TEST_F(ProjectFiles, LongNamesAndTextsAreKeptWhole) {
    TM3Model model(dm);
    BuildRichProject(model);
    ASSERT_EQ(model.SewagePatterns[4].Name, "größere Stadt,  50.000 - 250.000 E");
    model.EditLists([](TSWGanglinien&, TFWGanglinien&, TKostraList& series) {
        series.Add(TSpenden{std::string(40, 'R'), 0.5, {}});
    });
    ElementOf<TNET>(model.Root()).Memo = {std::string(3000, 'x')};
    model.Name = folder.Base("lang");
    std::string error;
    ASSERT_TRUE(SaveProjectFile(model, error)) << error;
    auto opened = OpenProjectFile(dm, model.Name, error);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(opened->SewagePatterns[4].Name, "größere Stadt,  50.000 - 250.000 E");
    EXPECT_EQ(opened->RainSeries.IndexOf(std::string(40, 'R')), opened->RainSeries.Count() - 1);
    EXPECT_EQ(ElementOf<TNET>(opened->Root()).Memo[0].size(), 3000u);
}

TEST_F(ProjectFiles, AFailedWriteKeepsTheOldFileAndTheChangeCount) {
    TM3Model model(dm);
    BuildRichProject(model);
    // A folder stands where the file should go: the new file cannot replace it.
    model.Name = folder.Base("besetzt");
    // A folder with content stands at the file's path, so the new file cannot take its place. The
    // folder must still be there afterwards.
    std::filesystem::create_directories(ProjectFilePath(model.Name) / "inhalt");
    model.ChangeCount = 2;
    std::string error;
    EXPECT_FALSE(SaveProjectFile(model, error));
    EXPECT_NE(error.find("besetzt.Q21"), std::string::npos) << error;
    EXPECT_EQ(model.ChangeCount, 2);
    EXPECT_TRUE(std::filesystem::is_directory(ProjectFilePath(model.Name)));
    size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        leftovers += entry.path().filename().string().find("~tmp") != std::string::npos;
    EXPECT_EQ(leftovers, 0u);
}

// from is replaced once by to in the editable text. reason must appear in the error.
struct Unreadable {
    const char* name;
    const char* from;
    const char* to;
    const char* reason;
};

TEST_F(ProjectFiles, UnreadableFilesLeaveNoModel) {
    TM3Model model(dm);
    BuildRichProject(model);
    std::string error;
    const auto bytes = FormatProjectFile(model, error);
    ASSERT_TRUE(bytes) << error;
    const Unreadable cases[] = {
        {"no root", "Name=\"geschlossenes Siedlungsgebiet\"", "Name=\"Wurzel\"", "Siedlungsgebiet"},
        {"unknown kind", "Name=\"C1\" Typ=\"CON\"", "Name=\"C1\" Typ=\"XYZ\"", "XYZ"},
        {"link to a missing shape", "Name=\"C1\" Typ=\"CON\" Parent=\"Einleitung Neiße\"",
         "Name=\"C1\" Typ=\"CON\" Parent=\"Niemand\"", "Niemand"},
        {"two shapes of one name", "Name=\"C1\"", "Name=\"KA Süd\"", "KA Süd"},
        {"required field missing", " WS=\"", " WX=\"", "\"WS\""},
        {"value of the wrong kind", "TF=\"7.5\"", "TF=\"viel\"", "viel"},
        {"eutrophication no whole number", "EUTROPH=\"2\"", "EUTROPH=\"x\"", "EUTROPH"},
        {"two model rows", "</ROWDATA>", "<ROW ProgVersion=\"4.0\"/></ROWDATA>", "Modellzeile"},
    };
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = EditablePacket(*bytes);
        ReplaceOnce(text, c.from, c.to);
        // ReplaceOnce changes only one spot, so this case renames the declaration and then every
        // row's WS attribute. A leftover WS would otherwise still satisfy the reader.
        if (std::string_view(c.name) == "required field missing") {
            ReplaceOnce(text, "<FIELD attrname=\"WS\"", "<FIELD attrname=\"WX\"");
            // Five characters: a space, W, S, equals sign and a quote.
            for (size_t at; (at = text.find(" WS=\"")) != std::string::npos;)
                text.replace(at, 5, " WX=\"");
        }
        const std::string base = folder.Base(c.name);
        // The broken text goes straight to the project file's path, and opening uses the base
        // name.
        WriteBytes(ProjectFilePath(base), text);
        auto opened = OpenProjectFile(dm, base, error);
        EXPECT_FALSE(opened);
        EXPECT_NE(error.find(ProjectFilePath(base).string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Without any file, the error names the base with the .Q21 ending.
    EXPECT_FALSE(OpenProjectFile(dm, folder.Base("gibt es nicht"), error));
    EXPECT_NE(error.find("gibt es nicht.Q21"), std::string::npos);
}

// Stored links go through the drawing's rules: a link to the shape itself or one that closes a
// loop stays empty (the follower is the root) and is reported; opening always ends.
TEST_F(ProjectFiles, RefusedLinksBecomeLoadMessages) {
    TM3Model model(dm);
    BuildRichProject(model);
    std::string error;
    auto bytes = FormatProjectFile(model, error);
    ASSERT_TRUE(bytes) << error;
    std::string text = EditablePacket(*bytes);
    // The plant follows the discharge point; the discharge point now follows the tank upstream
    // of the plant, and the connector names itself as its overflow target.
    ReplaceOnce(text,
                "Name=\"Einleitung Neiße\" Typ=\"EST\" Parent=\"geschlossenes Siedlungsgebiet\"",
                "Name=\"Einleitung Neiße\" Typ=\"EST\" Parent=\"RÜB 1\"");
    // C1 now names itself as its KUE target.
    ReplaceOnce(text, "Name=\"C1\" Typ=\"CON\" Parent=\"Einleitung Neiße\"",
                "Name=\"C1\" Typ=\"CON\" Parent=\"Einleitung Neiße\" KUE=\"C1\"");
    const std::string base = folder.Base("kreis");
    WriteBytes(ProjectFilePath(base), text);
    // With the data module's message list created before opening, the load messages are copied
    // into it, and the two are compared. When the list is not created, it stays null, as the
    // open-projects test shows.
    dm.CreateMessages();
    auto opened = OpenProjectFile(dm, base, error);
    ASSERT_TRUE(opened) << error;
    ASSERT_EQ(opened->LoadMessages.size(), 2u);
    // Each message begins with a tab and names the shape whose link was refused.
    EXPECT_EQ(opened->LoadMessages[0],
              "\tEinleitung Neiße: Verbindung zu \"RÜB 1\" würde einen Kreis schließen und wird "
              "nicht hergestellt");
    EXPECT_EQ(opened->LoadMessages[1], "\tC1: Verbindung auf sich selbst wird nicht hergestellt");
    EXPECT_EQ(*dm.Messages(), opened->LoadMessages);
    dm.FreeMessages();
    // A refused parent falls back to the root, and a refused KUE stays empty.
    EXPECT_EQ(opened->Find("Einleitung Neiße")->Parent(), opened->Root());
    EXPECT_EQ(opened->Find("C1")->KUE(), nullptr);
}

TEST_F(ProjectFiles, SaveAsAsksAboutOlderFilesItLeavesInPlace) {
    const std::string base = folder.Base("Projekt");
    // No question arises with no files at all, or with only the project file.
    EXPECT_FALSE(OlderGenerationQuestion(base));
    WriteBytes(ProjectFilePath(base), "");
    EXPECT_FALSE(OlderGenerationQuestion(base)); // a project file alone is overwritten silently
    // Each side file is removed before the next one is written, so each is shown to cause the
    // question on its own.
    for (const char* side : {".MOD", "_SHP.xml", "_KEZ.xml"}) {
        SCOPED_TRACE(side);
        WriteBytes(base + side, "");
        EXPECT_EQ(OlderGenerationQuestion(base),
                  "Die älteren Projektdateien bleiben erhalten. Trotzdem speichern?");
        std::filesystem::remove(base + side);
    }
    // The first path's folder "/opt/Quelmo" matches "/OPT/quelmo/" if case and the trailing slash
    // are ignored, so it is refused. The second lies in a subfolder, so it is not.
    EXPECT_TRUE(ProgramFolderRefusal("/opt/Quelmo/neu", "/OPT/quelmo/"));
    EXPECT_FALSE(ProgramFolderRefusal("/opt/Quelmo/Projekte/neu", "/opt/Quelmo"));
}

} // namespace
} // namespace quelmo

namespace quelmo {
namespace {

// A project's own lists are kept; library patterns join them only under names they lack
// (without regard to case), at the end, so stored pattern numbers keep their meaning.
TEST_F(ProjectFiles, PatternLibrariesOnlyAddPatternsOfNewNames) {
    TM3Model model(dm);
    BuildRichProject(model);
    model.EditLists([](TSWGanglinien& sewage, TFWGanglinien&, TKostraList&) {
        // "Eigene" has all 24 factors at 2.0 and joins the end of the list at index 6, giving 7
        // patterns.
        TSWGanglinie own{"Eigene", {}};
        own.Factors.fill(2.0);
        sewage.Add(own);
    });
    // Pattern number 9 is not in the list, which gives the single load message after opening.
    ElementOf<TKEZ>(model.Find("SW Weiß")).SWGL = 9;
    model.Name = folder.Base("muster");
    std::string error;
    ASSERT_TRUE(SaveProjectFile(model, error)) << error;

    // The project's library: one name the list has in other letters, one new name.
    TDataTable library("Bibliothek");
    // The schema is number, name (width 40) and 24 hourly factors. "EIGENE" matches "Eigene"
    // except for case, and "Nacht" is new. Each row has 3.0 for the first six hours and 0.25 for
    // the rest.
    library.Schema().AddInteger("NR");
    library.Schema().AddString("NAME", 40);
    for (int h = 0; h < 24; ++h)
        library.Schema().AddFloat("H" + std::to_string(h));
    library.CreateDataSet();
    for (const char* name : {"EIGENE", "Nacht"}) {
        std::vector<TableValue> values{int32_t(0), TableValue(name)};
        for (int h = 0; h < 24; ++h)
            values.emplace_back(h < 6 ? 3.0 : 0.25);
        library.AppendRecord(values);
    }
    // The library is written beside the project under the base name plus "_TWGanglinien.XML", the
    // name opening looks for.
    ASSERT_TRUE(WriteDataPacket(library, model.Name + "_TWGanglinien.XML", error)) << error;
    // The program folder's infiltration library is used where the project has none.
    dm.CDSFWGanglinie.AppendRecord(
        {int32_t(0), "Winter", 2.0, 2.0, 1.5, 1.0, 0.5, 0.5, 0.5, 0.5, 0.5, 1.0, 1.5, 1.5});
    dm.CDSFWGanglinie.AppendRecord({int32_t(1), "ausgeglichen", 0.0});

    auto opened = OpenProjectFile(dm, model.Name, error);
    ASSERT_TRUE(opened) << error;
    // The 7 saved patterns plus "Nacht" make 8. "EIGENE" adds nothing, and index 6 keeps the
    // project's own factors.
    ASSERT_EQ(opened->SewagePatterns.Count(), 8);
    EXPECT_EQ(opened->SewagePatterns[6], model.SewagePatterns[6]); // "Eigene", kept
    EXPECT_EQ(opened->SewagePatterns[7].Name, "Nacht");
    EXPECT_EQ(opened->SewagePatterns[7].Factors[0], 3.0);
    ASSERT_EQ(opened->InfiltrationPatterns.Count(), 2);
    EXPECT_EQ(opened->InfiltrationPatterns[0].Factors[0], 1.0);
    EXPECT_EQ(opened->InfiltrationPatterns[1].Name, "Winter");
    EXPECT_EQ(
        opened->LoadMessages,
        std::vector<std::string>{"\tSW Weiß: Schmutzwasser-Ganglinie Nr. 9 ist nicht vorhanden"});
    // Opening one project leaves another one's lists alone.
    EXPECT_EQ(model.SewagePatterns.Count(), 7);
}

TEST_F(ProjectFiles, SideFilesGiveDefaultsAndTheTextList) {
    TM3Model model(dm);
    BuildRichProject(model);
    model.Texts.clear();
    model.Name = folder.Base("seiten");
    std::string error;
    ASSERT_TRUE(SaveProjectFile(model, error)) << error;
    // With an empty text list, saving writes no .PRL file.
    EXPECT_FALSE(std::filesystem::exists(model.Name + ".PRL"));
    // A default with a decimal comma and CRLF ending. It is applied to new component records, so a
    // KEM added after opening gets ED 33.5.
    WriteBytes(model.Name + ".DEF", "ED=33,5\r\n");
    // Lines are split at CRLF, and the non-ASCII byte comes back as the UTF-8 text the expectation
    // shows.
    WriteBytes(model.Name + ".PRL", "erste\r\nzweite\xE4\r\n");
    auto opened = OpenProjectFile(dm, model.Name, error);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(opened->Texts, (std::vector<std::string>{"erste", "zweiteä"}));
    dm.AddComponentRecords("Neu", "KEM");
    EXPECT_EQ(dm.CDSKEZ.FieldByName("ED").AsFloat(), 33.5);
}

// A file of the documented form that leaves out the view fields, and one without the optional
// shape fields, opens with the defaults.
TEST_F(ProjectFiles, ViewAndShapeFieldsAreOptional) {
    // One model row whose nested SHP rows declare only Name, Typ, Parent and X1. Every other view
    // and shape field must take its default.
    const std::string minimal =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ProgVersion\" fieldtype=\"string\" WIDTH=\"255\"/>"
        "<FIELD attrname=\"SHP\" fieldtype=\"nested\"><FIELDS>"
        "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"32\"/>"
        "<FIELD attrname=\"Typ\" fieldtype=\"string\" WIDTH=\"3\"/>"
        "<FIELD attrname=\"Parent\" fieldtype=\"string\" WIDTH=\"32\"/>"
        "<FIELD attrname=\"X1\" fieldtype=\"r8\"/>"
        "</FIELDS><PARAMS/></FIELD></FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW ProgVersion=\"4.0\"><SHP>"
        "<ROWSHP Name=\"geschlossenes Siedlungsgebiet\" Typ=\"NET\"/>"
        "<ROWSHP Name=\"L\" Typ=\"LIN\" X1=\"7\"/>"
        "<ROWSHP Name=\"K\" Typ=\"KEM\" Parent=\"geschlossenes Siedlungsgebiet\"/>"
        "<ROWSHP Name=\"W\" Typ=\"AEO\"/><ROWSHP Name=\"S\" Typ=\"VSC\"/>"
        "<ROWSHP Name=\"E\" Typ=\"EST\"/>"
        "</SHP></ROW></ROWDATA></DATAPACKET>\n";
    TM3Model model(dm);
    std::string error;
    ASSERT_TRUE(ReadProjectPacket(minimal, "minimal.Q21", model, error)) << error;
    const TCadView fresh;
    EXPECT_EQ(model.Settings().Zoom, fresh.Zoom);
    EXPECT_EQ(model.Settings().ShowParent, fresh.ShowParent);
    const TCadShape* line = model.FindByName("L");
    EXPECT_EQ(line->X1, 7);
    EXPECT_TRUE(line->LinkArrow);
    EXPECT_EQ(line->Pen.Style, TPenStyle::InsideFrame);
    // K's stored parent is the root. W, S and E have no Parent attribute at all.
    EXPECT_EQ(model.FindByName("K")->Parent(), model.Root());
    EXPECT_EQ(ElementOf<TAEO>(model.FindByName("W")).kB, TAEOParameters().kB);
    EXPECT_EQ(ElementOf<TVSC>(model.FindByName("S")).Parameters, TVSCParameters());
    EXPECT_EQ(ElementOf<TEST>(model.FindByName("E")).Values(), TESTValues());
    const TNET& net = ElementOf<TNET>(model.Root());
    EXPECT_EQ(net.Spenden, model.RainSeries[0]); // nothing stored: the first of the list
    // With no lists stored, the rain series list is exactly the built-in one.
    EXPECT_EQ(model.RainSeries.Count(), TKostraList::WithBuiltIns().Count());
}

} // namespace
} // namespace quelmo
