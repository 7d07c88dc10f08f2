/*
 * Tests TRainSeriesFile, which reads rain files in two layouts: ReadHeader parses the header lines
 * and picks the L or M layout from line one, then each ReadNextLine yields the next usable hour
 * line as LineTime plus twelve five-minute slot depths in millimetres. ReadNextLine takes the
 * run's current time, the balance end and the first interval, and returns no rain for lines
 * outside that window. OpenForRun opens a file for a balance period, collects coverage warnings
 * and reads up to the first interval. Inputs come from sample files in the test data folder or
 * from strings written to a per-test scratch folder.
 */
#include "core/rain_series_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quelmo {
namespace {

constexpr double kMmTolerance = 1e-12;
// QUELMO_TEST_DATA_DIR must be defined at compile time; the sample files live in its rain folder.
const std::string kDataDir = std::string(QUELMO_TEST_DATA_DIR) + "/rain/";

// A scratch folder per test for rain files written from strings.
class RainFileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name keep the folders of different tests apart; TearDown removes each
        // folder with its files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quelmo_rain_" + std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (folder_ / name).string();
        // Binary mode keeps CR LF exactly as in the test string.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path folder_;
};

// Joins the scratch folder with a test parameter for the parameterized suites.
template <typename Param>
class RainFileFolderWithParam : public RainFileFolder,
                                public ::testing::WithParamInterface<Param> {};

std::vector<double> Slots(std::initializer_list<std::pair<int, double>> nonzero) {
    // Slot numbers are 1-based as in the file; slots not listed stay 0.0.
    std::vector<double> slots(TRainSeriesFile::kSlots, 0.0);
    for (const auto& [slot, mm] : nonzero)
        slots[slot - 1] = mm;
    return slots;
}

void ExpectValues(const TRainSeriesFile& file, const std::vector<double>& expected) {
    // Messages name slots 1-based to match Slots.
    for (int i = 0; i < TRainSeriesFile::kSlots; ++i)
        EXPECT_NEAR(file.Values()[i], expected[i], kMmTolerance) << "slot " << i + 1;
}

TEST(RainSeriesHeader, LLayoutFields) {
    TRainSeriesFile file;
    std::string error;
    ASSERT_TRUE(file.ReadHeader(kDataDir + "l_layout_one_morning.REG", error)) << error;
    EXPECT_EQ(file.Layout(), 'L');
    EXPECT_EQ(file.StationNumber(), "12345");
    EXPECT_EQ(file.StationName(), "Musterstadt Klaerwerk");
    EXPECT_EQ(file.Interval(), 5);
    EXPECT_EQ(file.SeriesStart(), ComposeDateTime(2023, 6, 1));
    EXPECT_EQ(file.SeriesEnd(), ComposeDateTime(2023, 6, 30));
    // LineTime is 0.0 until the first data line is read.
    EXPECT_EQ(file.LineTime(), 0.0);
}

TEST(RainSeriesHeader, MLayoutFieldsAndEditorText) {
    TRainSeriesFile file;
    std::string error;
    ASSERT_TRUE(file.ReadHeader(kDataDir + "m_layout_month_end.REG", error)) << error;
    EXPECT_EQ(file.Layout(), 'M');
    EXPECT_EQ(file.StationNumber(), "01684");
    EXPECT_EQ(file.StationName(), " Goerlitz" + std::string(21, ' ')); // columns 21-50 as they are
    EXPECT_EQ(file.Interval(), 5);
    EXPECT_EQ(file.Exponent(), -2);
    EXPECT_EQ(file.SeriesStart(), ComposeDateTime(2024, 1, 31));
    EXPECT_EQ(file.SeriesEnd(), ComposeDateTime(2024, 2, 1, 23, 55));
    // HeaderText lays the header out for display, with dates as day.month.year and the end time
    // with seconds.
    EXPECT_EQ(file.HeaderText(), "Nummer des Regenschreibers: 01684\n"
                                 "Name des Regenschreibers:    Goerlitz                     \n"
                                 "Intervallbreite:            5 min\n"
                                 "Anfangsdatum:               31.01.2024\n"
                                 "Enddatum:                   01.02.2024 23:55:00");
}

struct LayoutCase {
    const char* name;
    const char* text;
    char layout;
    int interval;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class RainSeriesLayout : public RainFileFolderWithParam<LayoutCase> {};

TEST_P(RainSeriesLayout, FollowsColumnsSixToThirteenOfLineOne) {
    TRainSeriesFile file;
    std::string error;
    ASSERT_TRUE(file.ReadHeader(Write("series.REG", GetParam().text), error)) << error;
    EXPECT_EQ(file.Layout(), GetParam().layout);
    EXPECT_EQ(file.Interval(), GetParam().interval);
}

// Line one decides the layout: the first case is meant as an L header, yet its columns 6 to 13
// match the M signature, so it reads as M; shifting the signature by one column gives L, with the
// interval 10 read from the L field.
INSTANTIATE_TEST_SUITE_P(
    FirstLines, RainSeriesLayout,
    ::testing::Values(
        LayoutCase{"LStationNameStartingWithTheMSignature",
                   "12345 0 0   0 Alte Station\n"
                   "12345                   5   -30106202300000030062023000000    0\n",
                   'M', 5},
        LayoutCase{"SignatureShiftedByOneColumn",
                   "12345 10 0   0 Alte Station\n"
                   "Zeitraum             1  6 202330  6 2023\n"
                   "\n",
                   'L', 10}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RainSeriesReading, LLayoutSkipsStaleAndBadLinesAndNeverUsesTheLastLine) {
    TRainSeriesFile file;
    std::string error;
    ASSERT_TRUE(file.ReadHeader(kDataDir + "l_layout_one_morning.REG", error)) << error;
    const DateTime firstInterval = ComposeDateTime(2023, 5, 31);
    const DateTime balanceEnd = ComposeDateTime(2023, 6, 2);
    // The first argument is the run's current time; here it stays at the first interval, so only
    // the lines themselves advance.
    const auto next = [&] { file.ReadNextLine(firstInterval, balanceEnd, firstInterval); };

    // In L files unreadable slot text such as abc gives 0, and both 2.5 and 1,5 are read as
    // thousandths.
    next();
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2023, 6, 1, 7));
    // 1234, blank, "abc", 2.5, "1,5" ... 10 in 1/1000 mm
    ExpectValues(file, Slots({{1, 1.234}, {4, 0.0025}, {5, 0.0015}, {12, 0.010}}));

    // 06:00 and 07:00 again do not advance, 31.06. is no date, 09:00 stops after slot 2.
    next();
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2023, 6, 1, 9));
    ExpectValues(file, Slots({{1, 0.1}, {2, 0.2}}));
    // Only the line with the impossible date counts as bad; repeated hours and the line cut after
    // slot 2 do not.
    EXPECT_EQ(file.BadLineCount(), 1);
    EXPECT_EQ(file.FirstBadLineNumber(), 7);
    EXPECT_FALSE(file.AtEnd());

    next();
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2023, 6, 1, 10));
    ExpectValues(file, Slots({}));
    // The 10:00 line is the last in the file, so AtEnd turns true and its slots are left at zero.
    EXPECT_TRUE(file.AtEnd());

    // Reading past the end keeps the last time and zeros.
    next();
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2023, 6, 1, 10));
    ExpectValues(file, Slots({}));
}

TEST(RainSeriesReading, MLayoutHour24AndEndMarker) {
    TRainSeriesFile file;
    std::string error;
    ASSERT_TRUE(file.ReadHeader(kDataDir + "m_layout_month_end.REG", error)) << error;
    const DateTime firstInterval = ComposeDateTime(2024, 1, 30);
    const DateTime balanceEnd = ComposeDateTime(2024, 3, 1);
    const auto next = [&] { file.ReadNextLine(firstInterval, balanceEnd, firstInterval); };

    next(); // 31.01.2024 24:00
    // Hour 24 is read as 00:00 of the next day, and with exponent -2 slot values are hundredths of
    // a millimetre.
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2024, 2, 1, 0));
    ExpectValues(file, Slots({{1, 12.34}}));

    next();
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2024, 2, 1, 1));
    ExpectValues(file, Slots({{1, 0.05}, {12, 1.0}}));

    // The marker ends the file: neither its slots nor the line after it count.
    next();
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2024, 2, 1, 2));
    ExpectValues(file, Slots({}));
    // AtEnd is set once the marker is read, and the marker line is not counted as bad.
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.BadLineCount(), 0);
}

TEST(RainSeriesReading, LinesBeforeTheFirstIntervalAndFromTheBalanceEndCarryNoRain) {
    TRainSeriesFile file;
    std::string error;
    ASSERT_TRUE(file.ReadHeader(kDataDir + "l_layout_one_morning.REG", error)) << error;
    // The window from 08:00 to 09:00 lies between the data lines at 07:00 and 09:00 of the sample
    // file.
    const DateTime firstInterval = ComposeDateTime(2023, 6, 1, 8);
    const DateTime balanceEnd = ComposeDateTime(2023, 6, 1, 9);

    file.ReadNextLine(firstInterval, balanceEnd, firstInterval); // 07:00, before the first interval
    ExpectValues(file, Slots({}));
    file.ReadNextLine(firstInterval, balanceEnd, firstInterval); // 09:00 = balance end
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2023, 6, 1, 9));
    ExpectValues(file, Slots({}));

    file.ReadNextLine(balanceEnd, balanceEnd, firstInterval); // the run has reached the end
    // Once the run time reaches the balance end no further line is read, so LineTime stays at
    // 09:00.
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2023, 6, 1, 9));
}

struct SlotUnitCase {
    const char* name;
    std::string text;
    double slotMm;
};
void PrintTo(const SlotUnitCase& c, std::ostream* os) {
    *os << c.name;
}

// The data line ends inside slot 1 ("1234" in columns 21-24), then CR LF.
const std::string kSlot1234 = "1234\r\n";
// Three header lines of the L layout; the third is blank, and the first data line follows.
const std::string kLHeader = "12345  5 Station\r\n"
                             "Zeitraum             1  6 202330  6 2023\r\n"
                             "\r\n";
// Cut before the slot columns so each case appends kSlot1234.
const std::string kLLine = "12345    01062023 07";
// A following line is needed because the last line of a file is never used.
const std::string kLLast = "12345    01062023 08\r\n";
// The exponent argument is the five-column field of line two; the rest of the header and both data
// lines are fixed.
std::string MFile(const char* exponent) {
    return std::string("12345 0 0   0       Station\r\n"
                       "12345                   5") +
           exponent + "0106202300000030062023000000    0\r\n" + "12345010620230700   " + kSlot1234 +
           "12345010620230800   \r\n";
}

class RainSeriesSlotUnit : public RainFileFolderWithParam<SlotUnitCase> {};

TEST_P(RainSeriesSlotUnit, DividesBy1000Or100) {
    TRainSeriesFile file;
    std::string error;
    ASSERT_TRUE(file.ReadHeader(Write("series.REG", GetParam().text), error)) << error;
    // Run time and first interval 0 keep the 07:00 line inside the window, and the balance end
    // lies after it.
    file.ReadNextLine(0, ComposeDateTime(2024, 1, 1), 0);
    EXPECT_EQ(file.LineTime(), ComposeDateTime(2023, 6, 1, 7));
    ExpectValues(file, Slots({{1, GetParam().slotMm}}));
}

// The L case reads thousandths; in the M layout exponent -3 gives thousandths while -2 and 0 both
// give hundredths.
INSTANTIATE_TEST_SUITE_P(Layouts, RainSeriesSlotUnit,
                         ::testing::Values(SlotUnitCase{"L", kLHeader + kLLine + kSlot1234 + kLLast,
                                                        1.234},
                                           SlotUnitCase{"MExponentMinus3", MFile("   -3"), 1.234},
                                           SlotUnitCase{"MExponentMinus2", MFile("   -2"), 12.34},
                                           SlotUnitCase{"MExponent0", MFile("    0"), 12.34}),
                         [](const auto& row) { return std::string(row.param.name); });

struct HeaderErrorCase {
    const char* name;
    const char* text;
    const char* expected; // after "Regendatei <path>"
};
void PrintTo(const HeaderErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class RainSeriesHeaderError : public RainFileFolderWithParam<HeaderErrorCase> {};

// Header errors read Regendatei <path>, Zeile <n>: <reason>, and a failed header leaves the file
// at its end.
TEST_P(RainSeriesHeaderError, NamesFileAndLine) {
    TRainSeriesFile file;
    std::string error;
    const std::string path = Write("bad.REG", GetParam().text);
    EXPECT_FALSE(file.ReadHeader(path, error));
    EXPECT_EQ(error, "Regendatei " + path + GetParam().expected);
    EXPECT_TRUE(file.AtEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Headers, RainSeriesHeaderError,
    ::testing::Values(
        HeaderErrorCase{"EmptyFile", "", ", Zeile 1: Kopfzeile fehlt"},
        HeaderErrorCase{"LIntervalNotANumber", "12345  x Station\n",
                        ", Zeile 1: Kopfzeile nicht lesbar (Intervallbreite)"},
        HeaderErrorCase{"LStartOn31February",
                        "12345  5 Station\n"
                        "Zeitraum            31  2 202330  6 2023\n",
                        ", Zeile 2: Kopfzeile nicht lesbar (Anfangsdatum)"},
        HeaderErrorCase{"LThirdLineMissing",
                        "12345  5 Station\n"
                        "Zeitraum             1  6 202330  6 2023\n",
                        ", Zeile 3: Kopfzeile fehlt"},
        HeaderErrorCase{"MExponentBlank",
                        "12345 0 0   0       Station\n"
                        "12345                   5     0106202300000030062023000000    0\n",
                        ", Zeile 2: Kopfzeile nicht lesbar (Exponent)"},
        HeaderErrorCase{"MEndHour25",
                        "12345 0 0   0       Station\n"
                        "12345                   5   -30106202300000030062023250000    0\n",
                        ", Zeile 2: Kopfzeile nicht lesbar (Enddatum)"},
        HeaderErrorCase{"MFurtherLinesMissing",
                        "12345 0 0   0       Station\n"
                        "12345                   5   -30106202300000030062023000000    2\n"
                        "Kommentar\n",
                        ", Zeile 4: Kopfzeile fehlt"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RainSeriesHeaderError, MissingFileCannotBeOpened) {
    TRainSeriesFile file;
    std::string error;
    const std::string path = kDataDir + "does_not_exist.REG";
    EXPECT_FALSE(file.ReadHeader(path, error));
    // A file that cannot be opened gives a message without a line number.
    EXPECT_EQ(error, "Regendatei " + path + " kann nicht geöffnet werden");
}

// Each case gives the balance window and first interval, the warnings expected in order, and the
// line time and slot 1 depth where OpenForRun stops.
struct OpeningCase {
    const char* name;
    DateTime balanceStart;
    DateTime balanceEnd;
    DateTime firstInterval;
    std::vector<std::string> warnings;
    DateTime lineTime;
    double slot1Mm;
};
void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

// Series 01.06.-30.06.2023 with lines at 07:00, 09:00 and 10:00 of 1 June.
const std::string kJuneMorning = "12345  5 Station\n"
                                 "Zeitraum             1  6 202330  6 2023\n"
                                 "\n"
                                 "12345    01062023 07 1000\n"
                                 "12345    01062023 09 2000\n"
                                 "12345    01062023 10 3000\n";

class RainSeriesOpening : public RainFileFolderWithParam<OpeningCase> {};

// OpenForRun reads the header, warns where the series does not cover the balance period, and reads
// on to the first line not before the first interval; in kJuneMorning slot 1 holds 1000, which is
// 1.0 mm.
TEST_P(RainSeriesOpening, WarnsAboutCoverageAndSkipsToTheFirstInterval) {
    const OpeningCase& c = GetParam();
    TRainSeriesFile file;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(file.OpenForRun(Write("june.REG", kJuneMorning), c.balanceStart, c.balanceEnd,
                                c.firstInterval, warnings, error))
        << error;
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(file.LineTime(), c.lineTime);
    // Only slot 1 holds rain in kJuneMorning, so it alone is checked.
    EXPECT_NEAR(file.Values()[0], c.slot1Mm, kMmTolerance);
}

// June(1, 7) is 07:00 on the first day of the sample month.
DateTime June(int day, int hour = 0) {
    return ComposeDateTime(2023, 6, day, hour);
}

// Warnings naming only a day come from comparing the header's series dates with the balance
// period; a warning with a full line time is added when every line precedes the first interval,
// where reading stops at the 10:00 line with no rain, or when the first line lies after the
// balance end, whose rain is then dropped.
INSTANTIATE_TEST_SUITE_P(
    BalancePeriods, RainSeriesOpening,
    ::testing::Values(
        OpeningCase{"Covered", June(2), June(3), June(1), {}, June(1, 7), 1.0},
        OpeningCase{"EndsMoreThanADayEarly",
                    June(1),
                    ComposeDateTime(2023, 7, 15),
                    ComposeDateTime(2023, 5, 31),
                    {"Regenreihe endet 30.06.2023"},
                    June(1, 7),
                    1.0},
        OpeningCase{"BeginsLate",
                    ComposeDateTime(2023, 5, 31),
                    June(10),
                    ComposeDateTime(2023, 5, 30),
                    {"Regenreihe beginnt 01.06.2023"},
                    June(1, 7),
                    1.0},
        OpeningCase{"LinesEndBeforeTheFirstInterval",
                    June(10),
                    June(20),
                    June(9),
                    {"Regenreihe endet bereits 01.06.2023 10:00:00"},
                    June(1, 10),
                    0.0},
        OpeningCase{"FirstLineAfterTheBalanceEnd",
                    ComposeDateTime(2023, 5, 1),
                    June(1, 3),
                    ComposeDateTime(2023, 4, 30),
                    {"Regenreihe beginnt 01.06.2023", "Regenreihe beginnt 01.06.2023 07:00:00"},
                    June(1, 7),
                    0.0},
        OpeningCase{"SeriesOverBeforeTheBalanceStart",
                    ComposeDateTime(2023, 8, 1),
                    ComposeDateTime(2023, 9, 1),
                    ComposeDateTime(2023, 7, 31),
                    {"Regenreihe endet 30.06.2023", "Regenreihe endet bereits 01.06.2023 10:00:00"},
                    June(1, 10),
                    0.0}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace quelmo
