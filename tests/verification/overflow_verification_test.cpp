/*
 * Checks the design calculations for overflow tanks, combined sewer overflows and clarifier tanks
 * against hand-computed values. Most tests fill a TElement's Summary and its first case with
 * upstream totals, hand them to one structure of a StructureNetwork through Summarize, and then
 * read that structure's Design, Notes, Summary, outlet summaries, design rows and export text.
 * Other tests call the free design and note functions directly on hand-filled inputs to probe
 * bounds, empty inputs and message order. Expected texts use a decimal comma and, in design rows,
 * a point every three digits, so two helpers split tab-separated export lines and read such
 * numbers back as doubles.
 */
#include "verification/overflow_verification.h"

#include "core/overflow_structures.h"
#include "tests/core/structure_test_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace quelmo {
namespace {

using Strings = std::vector<std::string>;

// Pairs the label printed on failure with the value a design field should hold, so a mismatch
// names the field that broke.
struct Expected {
    const char* name;
    double value;
};

// Compares hand-computed values relative to their size; they carry ten significant digits.
template <class Design>
void ExpectValues(const Design& d, std::initializer_list<std::pair<double Design::*, Expected>> v) {
    // Each pair holds a pointer to a double member of Design, read with .*. The tolerance is 1e-8
    // times the expected magnitude but never below 1e-8 absolute: for 332.76 it is about 3.3e-6,
    // and for an expected 0 it stays 1e-8, so zero fields are still compared tightly.
    for (const auto& [field, expected] : v)
        EXPECT_NEAR(d.*field, expected.value, 1e-8 * std::max(1.0, std::fabs(expected.value)))
            << expected.name;
}

// Cuts at every occurrence of sep and keeps empty pieces, so n separators always give n + 1 parts:
// "a\t\tb" gives a, an empty string and b, and an empty line gives one empty string. The export
// tests use this count to check the number of columns.
std::vector<std::string> SplitText(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each match takes the text between start and the separator, then moves start one past it; the
    // loop ends when no further separator follows.
    for (std::size_t pos; (pos = line.find(sep, start)) != std::string::npos; start = pos + 1)
        parts.push_back(line.substr(start, pos - start));
    // The rest after the last separator, or the whole line when there is none, is always appended.
    parts.push_back(line.substr(start));
    return parts;
}

// Replaces each decimal comma with a point so strtod can read export values such as "48,71705009".
// Only commas are touched, so the input must carry no thousands points; the export columns read
// with it have none.
double GermanNumber(std::string text) {
    for (char& c : text)
        if (c == ',')
            c = '.';
    // The end pointer is ignored, so text strtod cannot read yields 0 and the test fails on the
    // value instead of stopping.
    return std::strtod(text.c_str(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Overflow tank, the worked example: A_b,a 50 ha, SumAbaFD 40 ha, categories 20/20/10 ha,
// t_f 30 min, NG_m 2, Q_T,aM 20 l/s, Q_T 35 l/s, Q_R,Tr 0, C_T 600 mg/l, h_N,aM 800 mm,
// Q_M 100 l/s, dI 0, V_vor 0; default constants 107/70/150/15 mg/l.
//
// Hand computation:
//   o = 1 (20 + 15*50 > 0); Q_R,Dr = 100 - 20 - 0 = 80; q_R,Dr = 80/50 = 1.6; q_T,aM = 0.4
//   a_f = max(0.5 + 50/130, 0.885) = 0.885 (0.88462 < 0.885)
//   Q_R,e = (3*50*0.8 + 3.2*80) * 0.885 = 376 * 0.885 = 332.76; m = 332.76/20 = 16.638
//   m_erf = max(420/60, 7) = 7; a_C = max(1, 1) = 1; a_h = min(0.25, max(0, -0.25)) = 0
//   x_a = 24*20/35 = 13.71428571; dI = ((2-1)*2+1)*0.001 = 0.003
//   tau = 430 * (0.4/0.8)^0.45 * 0.003 = 430 * 0.7320428480 * 0.003 = 0.9443352739
//   a_a = (35/20)^2 * (2 - 0.9443352739) / 10 = 3.0625 * 0.1055664726 = 0.3232973224
//   C_b,CSB = 600 * 1.3232973224 = 793.9783934
//   b_R,AFS63 = (5600 + 10600 + 7600)/50 = 476; a_R = max(476/478, 1) = 1; C_R,a = 107
//   C_e,CSB = (107*16.638 + 793.9783934)/17.638 = 2574.244393/17.638 = 145.9487693
//   e_0 = 3700/(145.9487693 - 70) = 48.71705009
//   L = 1.6/0.8 = 2; H1 = 4050/2.551 = 1587.612701; H2 = 63.8/2.5 = 25.52
//   V_s = 1587.612701/54.71705009 - 25.52 = 3.494954172; V_ges = 0.8*50*V_s = 139.7981669
//   V_e = 56*e_0 = 2728.154805; V_R,K = 56*(100 - e_0) = 2871.845195
//   C_b,AFS63 = (0 + 1 + 0.3232973224)*150 = 198.4945984; C_R,AFS63 = 476/5.6 = 85
//   C_e,AFS63 = (85*16.638 + 198.4945984)/17.638 = 91.43466370
//   F_R,K,AFS63 = 15*2871.845195/1000 = 43.07767792; F_e,AFS63 = 2728.154805*91.4346637/1000
//   = 249.4479171; F_R,aus,AFS63 = 292.5255951
//   F_R,K,CSB = 2871.845195*70/1000 = 201.0291636; F_e,CSB = 2728.154805*(107*16.638 +
//   793.9783934)/17.638/1000 = 398.1708364; F_R,aus,CSB = 599.2
//   L_AFS = 23800 kg/a; AFS63E = 23800*0.4871705009 = 11594.65792; AFS63R = 12205.34208
// ---------------------------------------------------------------------------------------------

void SetWorkedExampleInflow(TElement& acc) {
    // Fills the upstream totals for the worked tank. Besides the inputs of the hand computation,
    // Aba, QT24Own and QDr feed Q_krit = 15*10 + 5 + 20, and AFS63E is the load already discharged
    // upstream.
    TSUM& s = acc.Summary;
    s.SumAba = 50.0;
    s.SumAbaFD = 40.0;
    s.SumAbaI = 20.0;
    s.SumAbaII = 20.0;
    s.SumAbaIII = 10.0;
    s.LTF = 30.0;
    // SumAE is the divisor of NGSum: 120 / 60 gives the mean NG_m of 2, as 90 / 30 gives 3 in the
    // own tank.
    s.SumAE = 60.0;
    s.NGSum = 120.0; // NG_m = 2
    s.QH24 = 15.0;
    s.QF = 5.0;  // Q_T,aM = 20
    s.QH = 30.0; // Q_T = 35, Q_S = 30
    s.QRTr = 0.0;
    // Upstream required volume becomes V_vor, so 0 here leaves V_erf equal to V_ges.
    s.VErf = 0.0;
    // Upstream storage; the tank's own summary is expected to add its V of 250 to it.
    s.SumV = 120;
    // Subtracted from the tank's own AFS63E to give its share: 11594.65792 - 1000 = 10594.65792
    // kg/a.
    s.AFS63E = 1000.0;
    s.Aba = 10.0;
    s.QT24Own = 5.0;
    s.QDr = 20.0;
    // C_T comes out as the seventh argument over the first, 12000 / 20 = 600, just as 7200 / 8 =
    // 900 in the own tank and 6600 / 10 = 660 in the combined overflow.
    acc.Cases.Item(0).Set(20.0, 0.0, 0.0, 0.0, 0.0, 0.0, 12000.0, 0.0, 0.0); // C_T = 600
}

// Builds an RUB structure with throttle Q_M 100, storage 250 and a clarifier overflow limit of 50,
// and summarizes the worked inflow once in SetUp, so every test starts from the finished design.
class WorkedExampleTank : public ::testing::Test {
protected:
    void SetUp() override {
        TBauwerk& s = net.Structure();
        s.QD = 100.0;
        s.V = 250;
        s.MaxQKUE = 50.0;
        TElement acc;
        SetWorkedExampleInflow(acc);
        // Summarize runs after QD, V and MaxQKUE are set, since the design is taken at this point;
        // a later parameter change needs Verify, as the test without clarifier overflow shows.
        s.Summarize(acc);
    }
    // The structure was created from the key "RUB", so this downcast to TRUB fits this fixture
    // only.
    TRUB& Tank() { return static_cast<TRUB&>(net.Structure()); }

    // Owns the structure under test and lives as long as each test, because it is a fixture
    // member.
    StructureNetwork net{"RUB"};
};

TEST_F(WorkedExampleTank, DesignValuesMatchTheHandComputation) {
    using D = OverflowTankDesign;
    // Checks every design field in the order of the hand computation; with the tight tolerance, a
    // changed constant or an added rounding step shows up here.
    ExpectValues<D>(Tank().Design, {{&D::Aba, {"A_b,a", 50.0}},
                                    {&D::fD, {"f_D", 0.8}},
                                    {&D::tf, {"t_f", 30.0}},
                                    {&D::NGm, {"NG_m", 2.0}},
                                    {&D::QTaM, {"Q_T,aM", 20.0}},
                                    {&D::QT, {"Q_T", 35.0}},
                                    {&D::QRTr, {"Q_R,Tr", 0.0}},
                                    {&D::CTaMCSB, {"C_T", 600.0}},
                                    {&D::AbaI, {"A_b,a,I", 20.0}},
                                    {&D::AbaII, {"A_b,a,II", 20.0}},
                                    {&D::AbaIII, {"A_b,a,III", 10.0}},
                                    {&D::hNaM, {"h_N,aM", 800.0}},
                                    {&D::QM, {"Q_M", 100.0}},
                                    {&D::o, {"o", 1.0}},
                                    {&D::QRDr, {"Q_R,Dr", 80.0}},
                                    {&D::qRDr, {"q_R,Dr", 1.6}},
                                    {&D::qTaM, {"q_T,aM", 0.4}},
                                    {&D::af, {"a_f", 0.885}},
                                    {&D::QRe, {"Q_R,e", 332.76}},
                                    {&D::m, {"m", 16.638}},
                                    {&D::mErf, {"m_erf", 7.0}},
                                    {&D::aC, {"a_C", 1.0}},
                                    {&D::ah, {"a_h", 0.0}},
                                    {&D::xa, {"x_a", 13.71428571}},
                                    {&D::dI, {"dI", 0.003}},
                                    {&D::tau, {"tau", 0.9443352739}},
                                    {&D::aa, {"a_a", 0.3232973224}},
                                    {&D::CbCSB, {"C_b,CSB", 793.9783934}},
                                    {&D::bRAFS63, {"b_R,AFS63", 476.0}},
                                    {&D::aRAFS63, {"a_R,AFS63", 1.0}},
                                    {&D::CRaCSB, {"C_R,a,CSB", 107.0}},
                                    {&D::CeCSB, {"C_e,CSB", 145.9487693}},
                                    {&D::e0CSB, {"e_0,CSB", 48.71705009}},
                                    {&D::L, {"L", 2.0}},
                                    {&D::H1, {"H1", 1587.612701}},
                                    {&D::H2, {"H2", 25.52}},
                                    {&D::Vs, {"V_s", 3.494954172}},
                                    {&D::Vges, {"V_ges", 139.7981669}},
                                    {&D::Vvor, {"V_vor", 0.0}},
                                    {&D::Verf, {"V_erf", 139.7981669}},
                                    {&D::Qkrit, {"Q_krit = 15*10 + 5 + 20", 175.0}},
                                    {&D::Ve, {"V_e", 2728.154805}},
                                    {&D::VRK, {"V_R,K", 2871.845195}},
                                    {&D::CbAFS63, {"C_b,AFS63", 198.4945984}},
                                    {&D::CRAFS63, {"C_R,AFS63", 85.0}},
                                    {&D::CeAFS63, {"C_e,AFS63", 91.4346637}},
                                    {&D::FRKAFS63, {"F_R,K,AFS63", 43.07767792}},
                                    {&D::FeAFS63, {"F_e,AFS63", 249.4479171}},
                                    {&D::FRausAFS63, {"F_R,aus,AFS63", 292.5255951}},
                                    {&D::FRKCSB, {"F_R,K,CSB", 201.0291636}},
                                    {&D::FeCSB, {"F_e,CSB", 398.1708364}},
                                    {&D::FRausCSB, {"F_R,aus,CSB", 599.2}},
                                    {&D::AFS63E, {"AFS63E", 11594.65792}},
                                    {&D::AFS63R, {"AFS63R", 12205.34208}},
                                    {&D::AFS63Share, {"share", 10594.65792}}});
    // No bound is broken in the worked example, so the tank records no notes; the own tank, with
    // q_R,Dr above 2, records one.
    EXPECT_TRUE(Tank().Notes.empty());
}

// Reads what the tank passes downstream: its required volume replaces the upstream value, storage
// adds up, and the throttle replaces the inflow's QDr.
TEST_F(WorkedExampleTank, OwnSummaryCarriesVolumesThrottleAndAFS63Loads) {
    const TRUB& t = Tank();
    // V_vor is 0 here, so the passed-on volume equals V_erf; in the own tank it is V_vor + V_erf.
    EXPECT_NEAR(t.Summary.VErf, 139.7981669, 1e-6);
    EXPECT_EQ(t.Summary.SumV, 120 + 250);
    // The tank's throttle of 100 replaces the inflow's QDr of 20.
    EXPECT_EQ(t.Summary.QDr, 100.0);
    EXPECT_NEAR(t.Summary.AFS63E, 11594.65792, 1e-4);
    EXPECT_NEAR(t.Summary.AFS63R, 12205.34208, 1e-4);
    // With a clarifier overflow it takes 90 % of the 10594.65792 kg/a discharged here.
    EXPECT_NEAR(t.KUEOut.Summary.AFS63R, 9535.192130, 1e-4);
    // The remaining 10 percent of the share, 1059.465792 kg/a, goes to the tank overflow.
    EXPECT_NEAR(t.BUEOut.Summary.AFS63R, 1059.465792, 1e-4);
}

TEST_F(WorkedExampleTank, WithoutClarifierOverflowTheTankOverflowTakesTheWholeShare) {
    TRUB& t = Tank();
    // Dropping the clarifier limit to 0 and recomputing with Verify routes the whole share to
    // BUEOut; without Verify the values from SetUp would still stand.
    t.MaxQKUE = 0.0;
    t.Verify();
    // Compared exactly, because no load at all is routed to the clarifier overflow.
    EXPECT_EQ(t.KUEOut.Summary.AFS63R, 0.0);
    EXPECT_NEAR(t.BUEOut.Summary.AFS63R, 10594.65792, 1e-4);
}

TEST_F(WorkedExampleTank, DesignListShowsTheResultsInGermanNumbers) {
    const std::vector<DesignRow> rows = DesignRows(Tank());
    // The row count pins the layout, so an added or removed row fails here before the index checks
    // below start to point at shifted rows.
    ASSERT_EQ(rows.size(), 59u);
    // Spot-checks 25 of the 59 rows. Most values carry two decimals and factors such as dI, tau
    // and a_a carry four. Row 24 shows the given dI of 0 among the inputs, while row 48 shows the
    // computed 0.003.
    const std::vector<std::pair<std::size_t, DesignRow>> expected = {
        {0, {"----- Ergebnisse -----", "", "", ""}},
        {1, {"zulässige Entlastungsrate", "e_0,CSB", "48,72", "%"}},
        {2, {"spezifisches Speichervolumen", "V_s", "3,49", "cbm/ha"}},
        {3, {"erforderliches Gesamtspeichervolumen", "V_ges", "139,80", "cbm"}},
        {5, {"erforderliches lokales Speichervolumen", "V_erf", "139,80", "cbm"}},
        {6, {"----- Frachtbilanz -----", "", "", ""}},
        {10, {"spez. Entlastungsvolumen", "V_e", "2.728,15", "cbm/ha"}},
        {14, {"gesamter spez. AFS63-Frachtaustrag", "F_R,aus,AFS63", "292,53", "kg/ha"}},
        {17, {"gesamter spez. CSB-Frachtaustrag", "F_R,aus,CSB", "599,20", "kg/ha"}},
        {18, {"----- Eingangsgrößen -----", "", "", ""}},
        {22, {"längste Ffließzeit im Gesamtgebiet", "t_f", "30,00", "min"}},
        {24, {"längengewichtetes Produkt dI", "dI", "0,0000", "-"}},
        {33, {"----- Konstanten -----", "", "", ""}},
        {34, {"CSB-Konzentration im Regenwasserabfluss", "C_R,CSB", "107,00", "mg/l"}},
        {38, {"----- Bemessung -----", "", "", ""}},
        {43, {"mittlerer Regenabfluss bei Entlastung", "Q_R,e", "332,76", "l/s"}},
        {46, {"Einflusswert Jahresniederschlag", "a_h", "0,0000", "-"}},
        {47, {"x_a-Wert für Kanalablagerungen", "x_a", "13,7143", "-"}},
        {48, {"dI-Wert für Kanalablagerungen", "dI", "0,0030", "m"}},
        {49, {"tau-Wert für Kanalablagerungen", "tau", "0,9443", "-"}},
        {50, {"Einflusswert Kanalablagerungen", "a_a", "0,3233", "-"}},
        {51, {"Bemessungskonzentration CSB", "C_b,CSB", "793,98", "mg/l"}},
        {56, {"rechnerische CSB-Entlastungskonzentration", "C_e,CSB", "145,95", "mg/l"}},
        {57, {"Hilfsgröße 1", "H1", "1.587,61", "-"}},
        {58, {"Hilfsgröße 2", "H2", "25,52", "-"}},
    };
    // Prints description and value of the row found, so a shifted layout is easy to see in the
    // failure text.
    for (const auto& [index, row] : expected)
        EXPECT_EQ(rows[index], row)
            << "row " << index << ": " << rows[index].Description << " " << rows[index].Value;
}

TEST_F(WorkedExampleTank, ExportWritesTheCheckedValues) {
    const TRUB& t = Tank();
    // The header has 27 names but the values only 26 columns: value i belongs to header name i +
    // 1, starting with QD 100 under QD and 175 under QKRIT.
    EXPECT_EQ(t.ExportHeader("\t"),
              "Element\tQD\tQKRIT\tmaxQKÜ\tVOLUMEN\tNEBENSCHLUSS\tE0\tct\tcb\tce\tac\tah\tn\tQr24"
              "\t_qr\t_qt\taf\tQRE\tQRMIN\tm\tm_erf\txa\tVS\tV\tQRKRIT\tRkrit\tVSMIN");
    // ASSERT stops the test when the column count differs, so the index loops below never read
    // past the end.
    const std::vector<std::string> v = SplitText(t.ExportValues("\t"), '\t');
    ASSERT_EQ(v.size(), 26u);
    // Columns compared as exact text are printed in shortest form with a comma: "1,6", not "1,60",
    // and whole numbers carry no decimals.
    const std::vector<std::pair<std::size_t, std::string>> texts = {
        {0, "100"}, {1, "175"}, {2, "50"},   {3, "250"},  {4, "0"},
        {6, "600"}, {9, "0"},   {10, "0"},   {13, "1,6"}, {14, "0,4"},
        {17, "0"},  {19, "7"},  {23, "150"}, {24, "0"},   {25, "0"}};
    for (const auto& [index, text] : texts)
        EXPECT_EQ(v[index], text) << "column " << index;
    // n = (Q_M - Q_F) / Q_S = 95 / 30.
    const std::vector<std::pair<std::size_t, double>> numbers = {
        {5, 48.71705009},  {7, 198.4945984},  {8, 91.4346637},  {11, 95.0 / 30.0},
        {12, 80.0},        {15, 0.885},       {16, 332.76},     {18, 16.638},
        {20, 13.71428571}, {21, 3.494954172}, {22, 139.7981669}};
    // Long values are read back and compared relative to their size, so the number of printed
    // digits is not pinned.
    for (const auto& [index, value] : numbers)
        EXPECT_NEAR(GermanNumber(v[index]), value, 1e-8 * value) << "column " << index;
}

// ---------------------------------------------------------------------------------------------
// Overflow tank of our own: A_b,a 20 ha, SumAbaFD 18 ha, categories 4/6/10 ha, t_f 45 min,
// NG_m 3, Q_T,aM 8 l/s, Q_T 14 l/s, Q_R,Tr 3 l/s, C_T 900 mg/l, h_N,aM 1000 mm, Q_M 60 l/s,
// dI given 0.005, V_vor 50 m³.
//   f_D = 0.9; Q_R,Dr = 60 - 8 - 3 = 49; q_R,Dr = 2.45 >= 2 -> a_f = 1; q_T,aM = 0.4
//   Q_R,e = 3*20*0.9 + 3.2*49 = 210.8; m = (210.8 + 3)/8 = 26.725
//   m_erf = (900 - 180)/60 = 12; a_C = 900/600 = 1.5; a_h = min(0.25, 1000/800 - 1) = 0.25
//   x_a = 24*8/14 = 13.71428571; dI = 0.005
//   tau = 430 * (0.4/0.9)^0.45 * 0.005 = 430 * 0.6942531627 * 0.005 = 1.492644300
//   a_a = (14/8)^2 * (2 - 1.4926443)/10 = 3.0625 * 0.05073557 = 0.1553776832
//   C_b,CSB = 600 * (1.5 + 0.25 + 0.1553776832) = 1143.22661
//   b_R = (1120 + 3180 + 7600)/20 = 595; a_R = 595/478 = 1.244769874; C_R,a = 133.1903766
//   C_e,CSB = (133.1903766*26.725 + 1143.22661)/27.725 = 169.620899
//   e_0 = 3700/99.620899 = 37.14080116
//   L = 2.45/0.9 = 2.722222222; H1 = 4068.055556/3.273222222 = 1242.829017
//   H2 = 73.55/3.222222222 = 22.82586207
//   V_s = 1242.829017/43.14080116 - 22.82586207 = 5.9828059; V_ges = 18*V_s = 107.6905062
//   V_erf = 107.6905062 - 50 = 57.6905062
//   V_e = 2079.884865; V_R,K = 3520.115135
//   C_b,AFS63 = (0.25 + 1 + 0.1553776832)*150 = 210.8066525; C_R,AFS63 = 595/5.6 = 106.25
//   C_e,AFS63 = (106.25*26.725 + 210.8066525)/27.725 = 110.0212048
//   F_R,K,AFS63 = 52.80172702; F_e,AFS63 = 228.8314387; F_R,aus,AFS63 = 281.6331657
//   F_R,K,CSB = 246.4080594; F_e,CSB = 300.2837326; F_R,aus,CSB = 546.691792
//   L_AFS = 11900; AFS63E = 4419.755338; AFS63R = 7480.244662
//   Notes: q_R,Dr > 2 only (e_0 within 25..75, V_s <= 40, m >= m_erf).
// ---------------------------------------------------------------------------------------------
TEST(OwnTank, DesignValuesMatchTheHandComputation) {
    // A fresh network per test; this structure is also an RUB.
    StructureNetwork net("RUB");
    // The network-wide HNA, not the summary, supplies h_N,aM; 1000 puts a_h at its upper cap of
    // 0.25.
    net.Net().HNA = 1000.0;
    auto& t = static_cast<TRUB&>(net.Structure());
    t.QD = 60.0;
    // A given xDI is used as dI in place of the value derived from NG_m, and appears in the design
    // as dIGiven.
    t.xDI = 0.005;
    // The tank's own storage; SumV comes out as 80 because the inflow's SumV is left at its
    // default.
    t.V = 80;
    // Without a clarifier overflow the whole share would go to the tank overflow.
    t.MaxQKUE = 0.0;
    TElement acc;
    TSUM& s = acc.Summary;
    s.SumAba = 20.0;
    s.SumAbaFD = 18.0;
    s.SumAbaI = 4.0;
    s.SumAbaII = 6.0;
    s.SumAbaIII = 10.0;
    s.LTF = 45.0;
    s.SumAE = 30.0;
    s.NGSum = 90.0;
    s.QH24 = 6.0;
    s.QF = 2.0;
    s.QH = 12.0;
    // Q_R,Tr is taken off the throttle, 60 - 8 - 3 = 49, and added back before m is formed.
    s.QRTr = 3.0;
    // Upstream VErf 50 becomes V_vor and lowers V_erf to 57.69, while the volume passed on is the
    // full 107.69.
    s.VErf = 50.0;
    // C_T = 7200 / 8 = 900 raises a_C to 1.5 and m_erf to 12.
    acc.Cases.Item(0).Set(8.0, 0.0, 0.0, 0.0, 0.0, 0.0, 7200.0, 0.0, 0.0);

    t.Summarize(acc);

    using D = OverflowTankDesign;
    // Inputs come first, then the derived chain; Q_krit is 0 because Aba, QT24Own and QDr stay at
    // their defaults in this inflow.
    ExpectValues<D>(t.Design, {{&D::hNaM, {"h_N,aM", 1000.0}},
                               {&D::QM, {"Q_M", 60.0}},
                               {&D::dIGiven, {"dI given", 0.005}},
                               {&D::Aba, {"A_b,a", 20.0}},
                               {&D::tf, {"t_f", 45.0}},
                               {&D::NGm, {"NG_m", 3.0}},
                               {&D::QTaM, {"Q_T,aM", 8.0}},
                               {&D::QT, {"Q_T", 14.0}},
                               {&D::QRTr, {"Q_R,Tr", 3.0}},
                               {&D::CTaMCSB, {"C_T", 900.0}},
                               {&D::AbaI, {"A_b,a,I", 4.0}},
                               {&D::AbaII, {"A_b,a,II", 6.0}},
                               {&D::AbaIII, {"A_b,a,III", 10.0}},
                               {&D::o, {"o", 1.0}},
                               {&D::qTaM, {"q_T,aM", 0.4}},
                               {&D::xa, {"x_a", 13.71428571}},
                               {&D::Qkrit, {"Q_krit, nothing connected directly", 0.0}},
                               {&D::AFS63R, {"AFS63R", 7480.244662}},
                               {&D::AFS63Share, {"share", 4419.755338}},
                               {&D::fD, {"f_D", 0.9}},
                               {&D::QRDr, {"Q_R,Dr", 49.0}},
                               {&D::qRDr, {"q_R,Dr", 2.45}},
                               {&D::af, {"a_f", 1.0}},
                               {&D::QRe, {"Q_R,e", 210.8}},
                               {&D::m, {"m", 26.725}},
                               {&D::mErf, {"m_erf", 12.0}},
                               {&D::aC, {"a_C", 1.5}},
                               {&D::ah, {"a_h", 0.25}},
                               {&D::dI, {"dI", 0.005}},
                               {&D::tau, {"tau", 1.4926443}},
                               {&D::aa, {"a_a", 0.1553776832}},
                               {&D::CbCSB, {"C_b,CSB", 1143.22661}},
                               {&D::bRAFS63, {"b_R,AFS63", 595.0}},
                               {&D::aRAFS63, {"a_R,AFS63", 1.244769874}},
                               {&D::CRaCSB, {"C_R,a,CSB", 133.1903766}},
                               {&D::CeCSB, {"C_e,CSB", 169.620899}},
                               {&D::e0CSB, {"e_0,CSB", 37.14080116}},
                               {&D::L, {"L", 2.722222222}},
                               {&D::H1, {"H1", 1242.829017}},
                               {&D::H2, {"H2", 22.82586207}},
                               {&D::Vs, {"V_s", 5.9828059}},
                               {&D::Vges, {"V_ges", 107.6905062}},
                               {&D::Vvor, {"V_vor", 50.0}},
                               {&D::Verf, {"V_erf", 57.6905062}},
                               {&D::Ve, {"V_e", 2079.884865}},
                               {&D::VRK, {"V_R,K", 3520.115135}},
                               {&D::CbAFS63, {"C_b,AFS63", 210.8066525}},
                               {&D::CRAFS63, {"C_R,AFS63", 106.25}},
                               {&D::CeAFS63, {"C_e,AFS63", 110.0212048}},
                               {&D::FRKAFS63, {"F_R,K,AFS63", 52.80172702}},
                               {&D::FeAFS63, {"F_e,AFS63", 228.8314387}},
                               {&D::FRausAFS63, {"F_R,aus,AFS63", 281.6331657}},
                               {&D::FRKCSB, {"F_R,K,CSB", 246.4080594}},
                               {&D::FeCSB, {"F_e,CSB", 300.2837326}},
                               {&D::FRausCSB, {"F_R,aus,CSB", 546.691792}},
                               {&D::AFS63E, {"AFS63E", 4419.755338}}});
    EXPECT_NEAR(t.Summary.VErf, 107.6905062, 1e-6); // V_vor + V_erf
    EXPECT_EQ(t.Summary.SumV, 80);
    // Only q_R,Dr = 2.45 breaks a bound, so exactly one note appears; its text uses a decimal
    // comma and the QD -- suffix.
    EXPECT_EQ(t.Notes, Strings{"qr > 2 l/(s*ha); QD --"});
}

// One bound case: throttle Q_M, flow time t_f and annual precipitation h_N,aM go in, and the
// expected a_f and a_h come out.
struct TankCase {
    const char* name;
    double qm, tf, hna;
    double af, ah;
};

// Q_T,aM 20 l/s on 50 ha with f_D 0.8: Q_M 120 gives q_R,Dr = 100/50 = 2 exactly.
const TankCase kTankCases[] = {
    {"q_R,Dr exactly 2", 120.0, 30.0, 800.0, 1.0, 0.0},
    {"t_f 0", 100.0, 0.0, 800.0, 1.0, 0.0},
    {"h_N,aM 1200 capped", 100.0, 30.0, 1200.0, 0.885, 0.25},
    {"h_N,aM 400 capped", 100.0, 30.0, 400.0, 0.885, -0.25},
};

// The two h_N,aM rows keep the worked t_f, so a_f stays at 0.885 while a_h is held at +0.25 for
// 1200 and at -0.25 for 400.
TEST(OverflowTankDesign, FlowTimeReductionAndPrecipitationInfluenceAreBounded) {
    TElement acc;
    SetWorkedExampleInflow(acc);
    for (const TankCase& c : kTankCases) {
        // LTF is the only summary field changed, and it is set again on every pass, so no case
        // depends on the one before.
        acc.Summary.LTF = c.tf;
        // Fresh default constants each pass, with only HNA replaced.
        DesignConstants constants;
        constants.HNA = c.hna;
        const OverflowTankDesign d =
            DesignOverflowTank(acc.Summary, acc.Cases.Item(0), c.qm, 0.0, constants);
        // Compared to within a few ulps, so the caps must return the bounds exactly.
        EXPECT_DOUBLE_EQ(d.af, c.af) << c.name;
        EXPECT_DOUBLE_EQ(d.ah, c.ah) << c.name;
    }
}

// Nothing upstream: every quotient is 0, o = 0 zeroes the volume and the AFS63 concentrations.
// C_b,CSB = 600 * (1 + 0 + 0) and e_0 = 3700 / (600 - 70) = 6.981132075.
TEST(OverflowTankDesign, EmptyInflowGivesZerosAndMessagesInsteadOfFaults) {
    // All-default inputs apart from Q_M 100. The expected zeros show that divisions by the empty
    // area give 0 rather than infinity or NaN, which would fail EXPECT_EQ against 0.
    const OverflowTankDesign d = DesignOverflowTank(TSUM(), TParameter(), 100.0, 0.0, {});
    for (double v : {d.o, d.fD, d.QRDr, d.qRDr, d.L, d.bRAFS63, d.Vs, d.Vges, d.CbAFS63, d.CeAFS63,
                     d.m, d.xa, d.aa})
        EXPECT_EQ(v, 0.0);
    // e_0 is the one nonzero value checked, because C_b,CSB still has its base term.
    EXPECT_NEAR(d.e0CSB, 6.981132075, 1e-8);
    // Three notes follow: q_R,Dr 0 lies under 0.2, e_0 6.98 lies under 25 and m 0 lies under
    // m_erf; V_s 0 raises no note.
    EXPECT_EQ(OverflowTankNotes(d),
              (Strings{"qr < 0,2 l/(s*ha); QD ++", "eo < 25 %", "m < m erf; QD ++"}));
}

// Only the five fields the notes read are set; the rest of the design keeps its defaults.
struct TankNotesCase {
    double qRDr, e0, vs, m, mErf;
    Strings notes;
};

// The first row breaks both lower bounds, V_s and m. The second breaks both upper bounds while V_s
// 40 and m = m_erf sit on their limits. The last two sit exactly on the q_R,Dr and e_0 bounds and
// expect nothing, so all these bounds are inclusive.
const TankNotesCase kTankNotesCases[] = {
    {0.1,
     20.0,
     50.0,
     5.0,
     7.0,
     {"qr < 0,2 l/(s*ha); QD ++", "eo < 25 %", "VS > 40 cbm", "m < m erf; QD ++"}},
    {2.5, 80.0, 40.0, 7.0, 7.0, {"qr > 2 l/(s*ha); QD --", "eo > 75 %"}},
    {0.2, 25.0, 10.0, 10.0, 7.0, {}},
    {2.0, 75.0, 10.0, 10.0, 7.0, {}},
};

TEST(OverflowTankDesign, NotesNameEveryViolatedBound) {
    for (const TankNotesCase& c : kTankNotesCases) {
        OverflowTankDesign d;
        d.qRDr = c.qRDr;
        d.e0CSB = c.e0;
        d.Vs = c.vs;
        d.m = c.m;
        d.mErf = c.mErf;
        // Notes come in a fixed order: q_R,Dr, then e_0, then V_s, then m.
        EXPECT_EQ(OverflowTankNotes(d), c.notes) << "q_R,Dr " << c.qRDr;
    }
}

// ---------------------------------------------------------------------------------------------
// Combined sewer overflow.
// ---------------------------------------------------------------------------------------------
TEST(CombinedOverflowDesign, CriticalRainSpendFollowsTheFlowTime) {
    // Each pair is the flow time and the expected r_krit: 1800 over t_f plus 120, held at no less
    // than 7.5.
    const std::pair<double, double> cases[] = {{0.0, 15.0},   // 1800 / 120
                                               {30.0, 12.0},  // 1800 / 150
                                               {240.0, 7.5}}; // 1800 / 360 = 5 is below the bound
    for (const auto& [tf, rkrit] : cases) {
        TSUM acc;
        // Only TF and Aba are set, so Q_r,krit is r_krit times the 2 ha.
        acc.TF = tf;
        acc.Aba = 2.0;
        const CombinedOverflowDesign d = DesignCombinedOverflow(acc, TParameter(), 10.0);
        EXPECT_DOUBLE_EQ(d.rkrit, rkrit) << "TF " << tf;
        EXPECT_DOUBLE_EQ(d.Qrkrit, 2.0 * rkrit) << "TF " << tf;
    }
}

// Q_T,aM 10 l/s (Q_H24 8 + Q_F 2), dry-weather CSB load 6600 -> C_T = 660 mg/l; TF 30 min,
// Aba 5 ha, QT24Own 3, QDr 7 l/s, categories 2/2/1 ha, 38 kg/a AFS63 discharged upstream.
//   r_krit = 1800/150 = 12; Q_r,krit = 60; Q_krit = 60 + 3 + 7 = 70
//   m = (47.5 - 10)/10 = 3.75; m_erf = (660 - 180)/60 = 8; QD_erf = max(70, 10*9) = 90
//   L_AFS = 560 + 1060 + 760 = 2380: AFS63E = 238, AFS63R = 2142, share 238 - 38 = 200
TEST(OwnCombinedOverflow, ChecksMixingRatioAndCriticalFlow) {
    // An RU structure whose throttle of 47.5 lies below both Q_krit 70 and QD_erf 90, so every one
    // of the three checks records a note.
    StructureNetwork net("RU");
    auto& ru = static_cast<TRU&>(net.Structure());
    ru.QD = 47.5;
    TElement acc;
    TSUM& s = acc.Summary;
    s.QH24 = 8.0;
    s.QF = 2.0;
    s.TF = 30.0;
    s.Aba = 5.0;
    s.QT24Own = 3.0;
    s.QDr = 7.0;
    s.SumAbaI = 2.0;
    s.SumAbaII = 2.0;
    s.SumAbaIII = 1.0;
    // Upstream AFS63 discharge; the overflow's share is its own 238 minus these 38.
    s.AFS63E = 38.0;
    s.VErf = 340.0; // tanks upstream
    s.SumV = 300;
    acc.Cases.Item(0).Set(10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 6600.0, 0.0, 0.0);

    ru.Summarize(acc);

    using D = CombinedOverflowDesign;
    ExpectValues<D>(ru.Design, {{&D::QM, {"Q_M", 47.5}},
                                {&D::AFS63E, {"AFS63E", 238.0}},
                                {&D::AFS63R, {"AFS63R", 2142.0}},
                                {&D::rkrit, {"r_krit", 12.0}},
                                {&D::Qrkrit, {"Q_r,krit", 60.0}},
                                {&D::Qkrit, {"Q_krit", 70.0}},
                                {&D::CT, {"C_T", 660.0}},
                                {&D::m, {"m", 3.75}},
                                {&D::mErf, {"m_erf", 8.0}},
                                {&D::QDErf, {"QD_erf", 90.0}},
                                {&D::AFS63Share, {"share", 200.0}}});
    // Notes print two decimals with a decimal comma, in the order m, Q_krit, QD_erf.
    EXPECT_EQ(ru.Notes, (Strings{"m = 3,75 < m erf = 8,00", "QD = 47,50 < QKRIT = 70,00",
                                 "QD = 47,50 < QD erf = 90,00"}));
    // The overflow's throttle of 47.5 replaces the inflow's QDr of 7.
    EXPECT_EQ(ru.Summary.QDr, 47.5);
    // The volumes of the tanks above pass through the overflow unchanged.
    EXPECT_EQ(ru.Summary.VErf, 340.0);
    EXPECT_EQ(ru.Summary.SumV, 300);
    EXPECT_NEAR(ru.Summary.AFS63E, 238.0, 1e-9);
    EXPECT_NEAR(ru.Summary.AFS63R, 2142.0, 1e-9);
    EXPECT_EQ(ru.KUEOut.Summary.AFS63R, 0.0); // the share stays on the overflow
    // This header starts with ELEMENT in capitals; as for the tank, the values start at QD, giving
    // 8 values for 9 names.
    EXPECT_EQ(ru.ExportHeader("\t"), "ELEMENT\tQD\tQKRIT\tct\tm\tm_erf\tQRKRIT\tRkrit\tQD_erf");
    // Shortest-form numbers: 47,5 and 3,75 keep their decimals, while whole numbers such as 70 and
    // 660 print without any.
    EXPECT_EQ(ru.ExportValues("\t"), "47,5\t70\t660\t3,75\t8\t60\t12\t90");
}

// Hand-set fields only. QD_erf 1000 lies below Q_M 1234.567, so no QD_erf note appears, while m
// -0.5 and Q_krit 2000 each raise one.
TEST(CombinedOverflowDesign, NotesFormatWithDecimalComma) {
    CombinedOverflowDesign d;
    d.QM = 1234.567;
    d.m = -0.5;
    d.mErf = 12.346;
    d.Qkrit = 2000.0;
    d.QDErf = 1000.0;
    // Values are rounded to two places, 12.346 to 12,35 and 1234.567 to 1234,57; a negative m
    // keeps its sign, and notes insert no thousands point.
    EXPECT_EQ(CombinedOverflowNotes(d),
              (Strings{"m = -0,50 < m erf = 12,35", "QD = 1234,57 < QKRIT = 2000,00"}));
}

// ---------------------------------------------------------------------------------------------
// Clarifier tank, the worked example: Q_M 100, Q_KÜ,max 100, Q_F 2 l/s, A_b,a 10 ha in
// category III.
//   Q_krit = 200; Q_r,krit = 198; r_krit = 19.8; b_AFS63,zu = 7600/10 = 760; b_BÜ = 76
//   ETA_ges = 1 - 204/684 = 0.7017543860; q_A,b = -8.333 ln(0.701754386) - 1.6629 = 1.288413724
//   Q_bem = 198 + 2 = 200; A_erf = 720/1.288413724 = 558.8267082; V_erf = 1117.653416
//   C_R,AFS63 = 760/560*100 = 135.7142857; ETA_sed = 0.667 exp(-0.1279*1.288413724)
//   = 0.5656649437; C_e,KÜ = 0.4343350563*135.7142857 = 58.94547193
//   e0 = (50 - 13.5 - 13.57142857)/(0.9*43.94547193)*100 = 57.97227646
//   b_e,K = 75.6*(1 - 0.5797227646) = 31.77295900; b_e,KÜ = 57.97227646*0.9*58.94547193*5.6/100
//   = 172.2270410; b_e,ges = 280; AFS63E = (172.2270410 + 76)*10 = 2482.270410
// ---------------------------------------------------------------------------------------------
void SetClarifierInflow(TElement& acc, double abaIII, double abaI, double aba, double qf) {
    acc.Summary.SumAbaIII = abaIII;
    acc.Summary.SumAbaI = abaI;
    acc.Summary.Aba = aba;
    acc.Summary.QF = qf;
}

TEST(ClarifierTankVerification, WorkedExample) {
    StructureNetwork net("RKB");
    auto& t = static_cast<TRKB&>(net.Structure());
    t.QD = 100.0;
    t.MaxQKUE = 100.0;
    TElement acc;
    // 10 ha, all in category III, with Q_F 2, as in the hand computation.
    SetClarifierInflow(acc, 10.0, 0.0, 10.0, 2.0);

    t.Summarize(acc);

    using D = ClarifierTankDesign;
    ExpectValues<D>(t.Design, {{&D::QM, {"Q_M", 100.0}},
                               {&D::MaxQKUE, {"Q_KÜ,max", 100.0}},
                               {&D::Aba, {"A_b,a", 10.0}},
                               {&D::QF, {"Q_F", 2.0}},
                               {&D::QS, {"Q_S", 0.0}},
                               {&D::Qkrit, {"Q_krit", 200.0}},
                               {&D::Qrkrit, {"Q_r,krit", 198.0}},
                               {&D::rkrit, {"r_krit", 19.8}},
                               {&D::aBUE, {"a_BÜ", 0.1}},
                               {&D::BAFS63zu, {"B_AFS63,zu", 7600.0}},
                               {&D::bAFS63zu, {"b_AFS63,zu", 760.0}},
                               {&D::bBUEAFS63, {"b_BÜ,AFS63", 76.0}},
                               {&D::ETAges, {"ETA_ges", 0.7017543860}},
                               {&D::qAb, {"q_A,b", 1.288413724}},
                               {&D::Qbem, {"Q_bem", 200.0}},
                               {&D::Aerf, {"A_erf", 558.8267082}},
                               {&D::Verf, {"V_erf", 1117.653416}},
                               {&D::CRAFS63, {"C_R,AFS63", 135.7142857}},
                               {&D::ETAsed, {"ETA_sed", 0.5656649437}},
                               {&D::CeKUE, {"C_e,KÜ", 58.94547193}},
                               {&D::e0, {"e0", 57.97227646}},
                               {&D::beK, {"b_e,K", 31.77295900}},
                               {&D::beKUE, {"b_e,KÜ", 172.2270410}},
                               {&D::beGes, {"b_e,ges", 280.0}},
                               {&D::AFS63E, {"AFS63E", 2482.270410}}});
    // b_AFS63,zu 760 lies above 280, so treatment is required and the sizing values are nonzero.
    EXPECT_TRUE(t.Design.TreatmentRequired);
    // r_krit is also kept on the structure itself, outside the design.
    EXPECT_NEAR(t.rkrit, 19.8, 1e-12);
    EXPECT_NEAR(t.Summary.VErf, 1117.653416, 1e-6);
    EXPECT_NEAR(t.Summary.AFS63E, 2482.270410, 1e-6);
    EXPECT_TRUE(t.Notes.empty());

    // Loads, area and volume are shown as whole numbers with a thousands point (558.83 gives 559,
    // 7600 gives 7.600). Ratios are shown as percentages with two decimals, so 0.7017543860 shows
    // as 70,18.
    const std::vector<DesignRow> expected = {
        {"AFS63-Zulauffracht", "B_AFS63,zu", "7.600", "kg/a"},
        {"spezifische AFS63-Zulauffracht", "b_AFS63,zu", "760", "kg/(ha*a)"},
        {"Abflussanteil Beckenüberlauf", "a_BÜ", "10,00", "%"},
        {"spez. AFS63-Ablauffracht Beckenüberlauf", "b_BÜ,AFS63", "76", "kg/(ha*a)"},
        {"erforderlicher Gesamtwirkungsgrad", "ETA_ges", "70,18", "%"},
        {"maximale Oberflächenbeschickung", "q_A,b", "1,29", "m/h"},
        {"Bemessungszufluss", "Q_bem", "200", "l/s"},
        {"erforderliche Beckenoberfläche", "A_erf", "559", "m2"},
        {"erforderliches Beckenvolumen (T=2,0 m)", "V_erf", "1.118", "m3"},
        {"kritischer Abfluss", "Q_krit", "200,00", "l/s"},
        {"kritischer Regenabfluss", "Q_r,krit", "198,00", "l/s"},
        {"kritische Regenspende", "r_krit", "19,80", "l/(s*ha)"},
        {"AFS63-Regenwasserkonzentration", "C_R,AFS63", "135,71", "mg/l"},
        {"AFS63-Sedimentationwirkungsgrad", "ETA_sed", "56,57", "%"},
        {"AFS63-Entlastungskonzentration KÜ", "C_e,KÜ", "58,95", "mg/l"},
        {"relative Entlastungsrate", "e0", "57,97", "%"},
        {"spez. AFS63-Entlastungsfracht Kläranlage", "b_e,K", "31,77", "kg/(ha*a)"},
        {"spez. AFS63-Entlastungsfracht Klärüberlauf", "b_e,KÜ", "172,23", "kg/(ha*a)"},
        {"spez. AFS-Einleitungsfracht gesamt", "b_e,ges", "280,00", "kg/(ha*a)"},
        {"AFS63-Entlastungsfracht", "B_AFS63,e", "2.482", "kg/a"},
    };
    // Comparing the whole vector pins the count, the order and every text of the rows.
    EXPECT_EQ(DesignRows(t), expected);
}

struct UntreatedCase {
    const char* name;
    double abaI, aba;
    double bzu; // L_AFS / A_b,a, kg/(ha·a)
};

// No efficiency is required at or below 280 kg/(ha·a): the check shows 0 for ETA_ges, q_A,b,
// A_erf and V_erf, credits no settling (C_e,KÜ = C_R,AFS63 = b/5.6) and counts all rain water
// as overflowing (e0 = 100 %), so b_e,KÜ = 0.9 b, b_e,K = 0 and b_e,ges = b.
const UntreatedCase kUntreatedCases[] = {
    {"category I only", 10.0, 10.0, 280.0},
    {"below 280", 5.0, 7.0, 200.0},
};

TEST(ClarifierTankVerification, NoTreatmentRequiredAtOrBelow280) {
    for (const UntreatedCase& c : kUntreatedCases) {
        // Names the case in every failure reported below.
        SCOPED_TRACE(c.name);
        StructureNetwork net("RKB");
        auto& t = static_cast<TRKB&>(net.Structure());
        t.QD = 100.0;
        t.MaxQKUE = 100.0;
        TElement acc;
        SetClarifierInflow(acc, 0.0, c.abaI, c.aba, 0.0);

        t.Summarize(acc);

        const ClarifierTankDesign& d = t.Design;
        EXPECT_FALSE(d.TreatmentRequired);
        EXPECT_NEAR(d.bAFS63zu, c.bzu, 1e-9);
        // The passed-on VErf is zero too, since no volume is required.
        for (double zero : {d.ETAges, d.qAb, d.Aerf, d.Verf, d.ETAsed, d.beK, t.Summary.VErf})
            EXPECT_EQ(zero, 0.0);
        EXPECT_NEAR(d.CeKUE, c.bzu / 5.6, 1e-9);
        EXPECT_DOUBLE_EQ(d.e0, 100.0);
        EXPECT_NEAR(d.beKUE, 0.9 * c.bzu, 1e-9);
        EXPECT_NEAR(d.beGes, c.bzu, 1e-9);
        // The passed-on AFS63E is b times A_b,a, for example 200 * 7 = 1400 kg/a.
        EXPECT_NEAR(t.Summary.AFS63E, c.bzu * c.aba, 1e-9);
        EXPECT_TRUE(t.Notes.empty());
        const std::vector<DesignRow> rows = DesignRows(t);
        // Row 15 is read below, so at least 16 rows must exist. The zeros show in two styles: two
        // decimals for ETA_ges and q_A,b, and whole numbers for area and volume.
        ASSERT_GE(rows.size(), 16u);
        EXPECT_EQ(rows[4].Value, "0,00");    // ETA_ges
        EXPECT_EQ(rows[5].Value, "0,00");    // q_A,b
        EXPECT_EQ(rows[7].Value, "0");       // A_erf
        EXPECT_EQ(rows[8].Value, "0");       // V_erf
        EXPECT_EQ(rows[15].Value, "100,00"); // e0
    }
}

// With Q_M = 0 and Q_KÜ,max 100 on the worked example's inflow (Q_F 2 l/s, 10 ha category III)
// the AFS63 balance is unchanged (AFS63E = 2482.270410 kg/a); the tank passes no flow, area or
// volume on.
TEST(ClarifierTankVerification, WithoutThrottleNothingButTheAFS63LoadsPassOn) {
    StructureNetwork net("RKB");
    auto& t = static_cast<TRKB&>(net.Structure());
    // A throttle of 0; the AFS63 balance is still expected to match the worked example.
    t.QD = 0.0;
    t.MaxQKUE = 100.0;
    // Location is set on the own summary before Summarize, and the test expects it to survive
    // while the flow fields are cleared.
    t.Summary.SetLocation(4500000.0, 5600000.0, 120.0, "Am Becken");
    TElement acc;
    SetClarifierInflow(acc, 10.0, 0.0, 10.0, 2.0);
    TSUM& s = acc.Summary;
    // Every nonzero inflow field from here on is expected to come out 0 in the tank's own summary.
    s.E = 500.0;
    s.QH = 4.0;
    s.QH24 = 2.0;
    s.QR15 = 30.0;
    s.QRTr = 3.0;
    s.SumAE = 12.0;
    s.SumAba = 10.0;
    s.SumAbaFD = 9.0;
    s.NGSum = 24.0;
    s.LTF = 20.0;
    s.TF = 15.0;
    s.VErf = 100.0;
    s.SumV = 300;

    t.Summarize(acc);

    const TSUM& own = t.Summary;
    for (double zero :
         {own.E, own.QH, own.QH24, own.QF, own.QR15, own.QRTr, own.QRTF, own.SumAE, own.SumAba,
          own.SumAbaIII, own.SumAbaFD, own.NGSum, own.LTF, own.TF, own.QDr, own.VErf})
        EXPECT_EQ(zero, 0.0);
    // Upstream storage of 300 is not passed on either.
    EXPECT_EQ(own.SumV, 0);
    EXPECT_NEAR(own.AFS63E, 2482.270410, 1e-6);
    EXPECT_EQ(own.RW, 4500000.0);
    EXPECT_EQ(own.Strasse, "Am Becken");
    // No throttle gives no required volume.
    EXPECT_EQ(t.Design.Verf, 0.0);
    // Q_r,krit = 100 - 2 = 98 on 10 ha and sewage in the inflow.
    EXPECT_EQ(t.Notes, (Strings{"Fehlanschlüsse!", "r_krit < 15 l/(s*ha)"}));
}

struct ClarifierNotesCase {
    double qs, rkrit, afs63e;
    Strings notes;
};

// A_b,a 10 ha: the last note compares AFS63E / A_b,a with 280.
const ClarifierNotesCase kClarifierNotesCases[] = {
    {0.5, 20.0, 2000.0, {"Fehlanschlüsse!"}},
    {0.0, 14.9, 2000.0, {"r_krit < 15 l/(s*ha)"}},
    {0.0, 15.0, 2800.1, {"b_e,ges > 280 kg/(ha*a)"}},
    {0.0, 15.0, 2800.0, {}},
};

// Each row breaks one rule: Q_S above 0, r_krit below 15, or 2800.1 kg/a over 2800 on 10 ha. The
// last row sits on both limits, so r_krit 15 and 280 kg/(ha·a) raise nothing.
TEST(ClarifierTankDesign, NotesNameSewageLowCriticalRainAndHighDischarge) {
    for (const ClarifierNotesCase& c : kClarifierNotesCases) {
        ClarifierTankDesign d;
        d.Aba = 10.0;
        d.QS = c.qs;
        d.rkrit = c.rkrit;
        d.AFS63E = c.afs63e;
        // A failure prints r_krit and AFS63E, which tell the rows apart.
        EXPECT_EQ(ClarifierTankNotes(d), c.notes) << c.rkrit << " " << c.afs63e;
    }
}

// Parameters for one export row: throttle, clarifier limit, volume and bypass flag, with the
// expected value line.
struct ClarifierExportCase {
    double qd, maxQKUE;
    int v;
    bool bypass;
    const char* values;
};

// Q_krit = Q_M + Q_KÜ,max in the shortest general form with decimal comma.
const ClarifierExportCase kClarifierExportCases[] = {
    {100.0, 100.0, 1200, false, "100\t200\t100\t1200\t0"},
    {12.5, 0.25, 0, true, "12,5\t12,75\t0,25\t0\t-1"},
    {0.00001, 1e15, 7, true, "0,00001\t1E15\t1E15\t7\t-1"},
    {1.5e-7, 2500.0, 3, false, "1,5E-7\t2500,00000015\t2500\t3\t0"},
};

// An empty inflow is summarized, so the exported line depends only on the four parameters.
TEST(ClarifierTankExport, WritesParametersAndCriticalFlow) {
    for (const ClarifierExportCase& c : kClarifierExportCases) {
        SCOPED_TRACE(c.values);
        StructureNetwork net("RKB");
        auto& t = static_cast<TRKB&>(net.Structure());
        t.QD = c.qd;
        t.MaxQKUE = c.maxQKUE;
        t.V = c.v;
        t.Nebenschluss = c.bypass;
        TElement acc;
        t.Summarize(acc);
        // Six names but five values; as for the other structures, the values start at QD.
        EXPECT_EQ(t.ExportHeader("\t"), "ELEMENT\tQD\tQkrit\tmaxQKÜ\tVOLUMEN\tNEBENSCHLUSS");
        // The bypass flag exports as -1 when set and 0 when not. Exponent form appears for very
        // large or very small numbers, as in 1E15 and 1,5E-7, while 2500.00000015 is printed in
        // full.
        EXPECT_EQ(t.ExportValues("\t"), c.values);
    }
}

} // namespace
} // namespace quelmo
