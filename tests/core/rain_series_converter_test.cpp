/*
 * Tests ConvertDwdRainSeries, which turns a CSV of nonzero five-minute depths plus a CSV of
 * missing periods into an M-layout rain file and fills a RainConversionReport, or returns false
 * with a message naming the file and line. A fixture gives each test its own scratch folder
 * holding the inputs and the output. One test compares a small output byte for byte, a
 * parameterized test checks the message for each kind of bad line, and one converts the shared
 * station series and checks its yearly totals against an independent sum of the CSV, a read-back
 * through TRainSeriesFile and published figures.
 */
#include "core/rain_series_converter.h"
#include "core/rain_series_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace quelmo {
namespace {

constexpr double kMmTolerance = 1e-9;

// A scratch folder per test for the CSVs and the rain file.
class RainConversion : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of other checkouts on the same machine out of the folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quelmo_rainconv_" + std::to_string(::getpid()) + "_" +
                   std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::create_directories(folder_);
        // The output goes into the scratch folder so TearDown deletes it as well.
        input_.outputPath = Path("series.REG");
        input_.stationName = "Goerlitz";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    std::string Write(const std::string& name, const std::string& text) const {
        // Binary mode keeps CR LF as written on both sides, so the byte comparison sees the line
        // ends of the converter unchanged.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
    RainConversionInput input_;
};

// Each slot of an hour line takes five columns, so kZero is one empty slot and Zeros(n) writes n
// of them.
const std::string kZero = "    0";
std::string Zeros(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += kZero;
    return text;
}

TEST_F(RainConversion, HourLinesWithTwelveSlotsAndAnEndMarker) {
    // Depths are written in thousandths of a millimetre: 1.5 becomes 1500, 12.502 becomes 12502 in
    // slot 12 (00:55), and 0.010 becomes 10 in slot 3 (03:10).
    input_.nonzeroCsvPath = Write("nonzero.csv", "time_utc,depth_mm\n"
                                                 "2019-12-31 23:55,0.004\n"
                                                 "2020-01-01 00:00,1.5\n"
                                                 "2020-01-01 00:55,12.502\n"
                                                 "2020-01-01 03:10,0.010\n");
    // CR LF ends and a missing final newline are both accepted; 01:00 to 02:55 is two hours of
    // twelve steps, so 24.
    input_.missingCsvPath = Write("missing.csv", "first_missing_utc,last_missing_utc,steps\r\n"
                                                 "2020-01-01 01:00,2020-01-01 02:55,24");
    RainConversionReport report;
    std::string error;
    ASSERT_TRUE(ConvertDwdRainSeries(input_, report, error)) << error;

    // Only hours with rain get a line: the gap hours 01 and 02 and the dry hours are absent, and
    // an end marker line E follows the last data line.
    const std::string expected =
        "01684 0 0   0       Goerlitz                      \r\n"
        "01684                   5   -30101201900000031122020235500    1\r\n"
        "Quelle: Deutscher Wetterdienst, 5-Minuten-Werte, Zeit UTC = Intervallbeginn\r\n"
        "01684311220192300   " +
        Zeros(11) +
        "    4\r\n"
        "01684010120200000    1500" +
        Zeros(10) +
        "12502\r\n"
        "01684010120200300   " +
        Zeros(2) + "   10" + Zeros(9) +
        "\r\n"
        "01684010120210000  E\r\n";
    EXPECT_EQ(ReadAll(input_.outputPath), expected);

    // The series span is widened to whole calendar years, from the first moment of the first year
    // with data to the last five-minute step of the last year.
    EXPECT_EQ(report.seriesStart, ComposeDateTime(2019, 1, 1));
    EXPECT_EQ(report.seriesEnd, ComposeDateTime(2020, 12, 31, 23, 55));
    ASSERT_EQ(report.gaps.size(), 1u);
    EXPECT_EQ(report.gaps[0].first, ComposeDateTime(2020, 1, 1, 1));
    EXPECT_EQ(report.gaps[0].last, ComposeDateTime(2020, 1, 1, 2, 55));
    EXPECT_EQ(report.gaps[0].steps, 24);
    EXPECT_EQ(report.missingSteps, 24);
    // wetSteps counts the nonzero CSV rows and dataLines the hour lines written, without the end
    // marker.
    EXPECT_EQ(report.wetSteps, 4);
    EXPECT_EQ(report.dataLines, 3);
    ASSERT_EQ(report.yearTotals.size(), 2u);
    EXPECT_EQ(report.yearTotals[0].year, 2019);
    EXPECT_NEAR(report.yearTotals[0].depthMm, 0.004, kMmTolerance);
    EXPECT_EQ(report.yearTotals[1].year, 2020);
    EXPECT_NEAR(report.yearTotals[1].depthMm, 1.5 + 12.502 + 0.010, kMmTolerance);
}

// nonzeroLine3 follows the header and one good row; missingLine2 is the only gap row;
// inMissingFile says which of the two files and lines the message must name.
struct MalformedCase {
    const char* name;
    const char* nonzeroLine3;
    const char* missingLine2;
    bool inMissingFile;
    const char* what;
};
// Lets gtest print the case by its name instead of raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class RainConversionMalformed : public RainConversion,
                                public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(RainConversionMalformed, NamesFileAndLine) {
    const MalformedCase& c = GetParam();
    input_.nonzeroCsvPath =
        Write("nonzero.csv",
              std::string("time_utc,depth_mm\n2020-01-01 00:00,0.1\n") + c.nonzeroLine3 + "\n");
    input_.missingCsvPath =
        Write("missing.csv", std::string("first,last,steps\n") + c.missingLine2 + "\n");
    RainConversionReport report;
    std::string error;
    EXPECT_FALSE(ConvertDwdRainSeries(input_, report, error));
    // Messages have the form Datei <path>, Zeile <n>: <what>, with line numbers starting at 1 and
    // counting the header.
    const std::string where = c.inMissingFile ? input_.missingCsvPath + ", Zeile 2: "
                                              : input_.nonzeroCsvPath + ", Zeile 3: ";
    EXPECT_EQ(error, "Datei " + where + c.what);
}

// A valid gap, so the nonzero line alone is wrong except in the step-count case.
constexpr const char* kGoodGap = "2020-01-01 01:00,2020-01-01 02:55,24";

INSTANTIATE_TEST_SUITE_P(
    Lines, RainConversionMalformed,
    ::testing::Values(
        MalformedCase{"Month13", "2020-13-01 00:05,0.1", kGoodGap, false,
                      "Zeitangabe ungültig (erwartet JJJJ-MM-TT hh:mm)"},
        MalformedCase{"OffTheGrid", "2020-01-01 00:03,0.1", kGoodGap, false,
                      "Zeit nicht im 5-Minuten-Raster"},
        MalformedCase{"Semicolon", "2020-01-01 00:05;0.1", kGoodGap, false, "falsche Spaltenzahl"},
        MalformedCase{"ValueNotANumber", "2020-01-01 00:05,abc", kGoodGap, false, "Wert ungültig"},
        MalformedCase{"ValueNegative", "2020-01-01 00:05,-0.1", kGoodGap, false, "Wert ungültig"},
        MalformedCase{"FinerThanAThousandth", "2020-01-01 00:05,0.0005", kGoodGap, false,
                      "Wert feiner als 0,001 mm"},
        MalformedCase{"NotAscending", "2019-12-31 23:55,0.1", kGoodGap, false,
                      "Zeit nicht aufsteigend"},
        MalformedCase{"InsideAGap", "2020-01-01 01:10,0.1", kGoodGap, false,
                      "Wert in einer Fehlperiode"},
        MalformedCase{"GapStepCountWrong", "2020-01-01 00:05,0.1",
                      "2020-01-01 01:00,2020-01-01 02:55,23", true,
                      "Schrittzahl passt nicht zum Zeitraum"}),
    [](const auto& row) { return std::string(row.param.name); });

// Yearly sums of the source CSV, computed without the converter.
std::map<int, double> SourceYearSums(const std::string& path) {
    // The year is the first four characters of each row and the depth is parsed after the first
    // comma, independent of the converter's own parsing.
    std::map<int, double> sums;
    std::ifstream in(path);
    std::string line;
    // Skips the header row.
    std::getline(in, line);
    while (std::getline(in, line))
        sums[std::atoi(line.substr(0, 4).c_str())] +=
            std::strtod(line.c_str() + line.find(',') + 1, nullptr);
    return sums;
}

TEST_F(RainConversion, DwdGoerlitzSeriesReadsBackToTheSourceTotals) {
    // QUELMO_SHARED_DATA_DIR must be defined at compile time.
    const std::string dir = std::string(QUELMO_SHARED_DATA_DIR) + "/rain/";
    input_.nonzeroCsvPath = dir + "dwd_01684_goerlitz_5min_1991-2020_nonzero.csv";
    input_.missingCsvPath = dir + "dwd_01684_goerlitz_5min_1991-2020_missing.csv";
    RainConversionReport report;
    std::string error;
    ASSERT_TRUE(ConvertDwdRainSeries(input_, report, error)) << error;
    EXPECT_EQ(report.gaps.size(), 15u);
    EXPECT_EQ(report.missingSteps, 120999);
    EXPECT_EQ(report.wetSteps, 139751);

    TRainSeriesFile file;
    ASSERT_TRUE(file.ReadHeader(input_.outputPath, error)) << error;
    EXPECT_EQ(file.Layout(), 'M');
    EXPECT_EQ(file.Exponent(), -3);
    EXPECT_EQ(file.Interval(), 5);
    EXPECT_EQ(file.SeriesStart(), ComposeDateTime(1991, 1, 1));
    EXPECT_EQ(file.SeriesEnd(), ComposeDateTime(2020, 12, 31, 23, 55));

    // Moving the window one unit before the series start and past its end keeps the lines inside
    // it, so none is blanked for lying outside.
    const DateTime firstInterval = file.SeriesStart() - 1;
    const DateTime balanceEnd = file.SeriesEnd() + 1;
    std::map<int, double> readSums;
    int64_t lines = 0;
    while (!file.AtEnd()) {
        file.ReadNextLine(firstInterval, balanceEnd, firstInterval);
        ++lines;
        // Rain is summed by the year of each line's time.
        double& sum = readSums[DecodeDateTime(file.LineTime()).year];
        for (double mm : file.Values())
            sum += mm;
    }
    EXPECT_EQ(file.BadLineCount(), 0);
    // The extra read is the end marker, which yields a line without rain.
    EXPECT_EQ(lines, report.dataLines + 1);

    const std::map<int, double> sourceSums = SourceYearSums(input_.nonzeroCsvPath);
    ASSERT_EQ(report.yearTotals.size(), 30u);
    for (const YearTotal& total : report.yearTotals) {
        SCOPED_TRACE(total.year);
        // 0.0005 is half a thousandth of a millimetre, the resolution of the written file.
        EXPECT_NEAR(total.depthMm, sourceSums.at(total.year), 0.0005);
        EXPECT_NEAR(readSums[total.year], sourceSums.at(total.year), 0.0005);
    }

    // Check figures of the data set's README, given to 0.1 mm.
    const std::map<int, double> published = {
        {1991, 290.6}, {1992, 201.9}, {1993, 860.5}, {1994, 702.9}, {1995, 742.6}, {1996, 578.9},
        {1997, 740.4}, {1998, 638.4}, {1999, 503.1}, {2000, 669.1}, {2001, 772.9}, {2002, 737.2},
        {2003, 404.0}, {2004, 628.8}, {2005, 657.3}, {2006, 515.0}, {2007, 575.2}, {2008, 657.4},
        {2009, 676.1}, {2010, 922.5}, {2011, 616.2}, {2012, 800.7}, {2013, 697.5}, {2014, 671.1},
        {2015, 512.8}, {2016, 691.4}, {2017, 677.7}, {2018, 389.7}, {2019, 523.4}, {2020, 664.8}};
    double whole = 0;
    for (const auto& [year, mm] : published) {
        SCOPED_TRACE(year);
        // Published to 0.1 mm, so rounding allows 0.05, plus a little slack for floating sums.
        EXPECT_NEAR(readSums[year], mm, 0.05 + 1e-6);
        whole += readSums[year];
    }
    EXPECT_NEAR(whole, 18720.3, 0.05 + 1e-6);
}

} // namespace
} // namespace quelmo
