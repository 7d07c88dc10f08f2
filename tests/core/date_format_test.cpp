/*
 * Tests formatting and parsing of DateTime values given as day counts, with day 0 at 30 Dec 1899
 * and the fraction as the time of day. FormatDateTime is checked letter by letter, including
 * quoted text, the rule that tells minutes from months, and rounding to milliseconds before the
 * value is split into fields. DateTimeToStr, DateToStr and TimeToStr are checked in the German
 * default form and with InvariantFormat. ParseDate, ParseDateTime and ParseTime must accept only
 * whole, valid strings and return an empty optional otherwise.
 */
#include "core/date_format.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Day counts worked out by hand: 1 Jan 2024 is day 45292, so 5 Jan is 45296 and 12 Mar is
// 45292 + 31 + 29 + 11 = 45363.
constexpr double kDay = 86400.0; // seconds
// 14:05:09.007 on 12 Mar 2024.
constexpr double kTuesdayAfternoon = 45363 + (14 * 3600 + 5 * 60 + 9 + 0.007) / kDay;
// 08:03:04 on 5 Jan 2024.
constexpr double kFridayMorning = 45296 + (8 * 3600 + 3 * 60 + 4) / kDay;
constexpr double kTolerance = 1e-9; // days, about a tenth of a millisecond

struct PatternCase {
    const char* pattern;
    double t;
    const char* expected;
};

TEST(FormatDateTimeTest, PatternLetters) {
    // Single letters print without leading zeros; the slash prints as the date separator ".";
    // letters match in either case.
    const PatternCase cases[] = {
        {"dd.mm.yy hh:nn:ss", kTuesdayAfternoon, "12.03.24 14:05:09"},
        {"dd.mm.yyyy", kTuesdayAfternoon, "12.03.2024"},
        {"hh:nn", kTuesdayAfternoon, "14:05"},
        {"yyyy", kTuesdayAfternoon, "2024"},
        {"hh:nn:ss.zzz", kTuesdayAfternoon, "14:05:09.007"},
        {"d", kFridayMorning, "5"},
        {"m", kFridayMorning, "1"},
        {"h:n:s z", kFridayMorning, "8:3:4 0"},
        {"dd/mm/yy", kFridayMorning, "05.01.24"},
        {"YYYY-MM-DD", kFridayMorning, "2024-01-05"},
        {"'Tag' d", kFridayMorning, "Tag 5"},
        {"c", kFridayMorning, "05.01.2024 08:03:04"},
        {"t", kFridayMorning, "08:03"},
        // m directly after an h letter means minutes, any other letter in between a month.
        {"hh:mm", kFridayMorning, "08:03"},
        {"d.m.yyyy h:m", kFridayMorning, "5.1.2024 8:3"},
        {"hh dd mm", kFridayMorning, "08 05 01"},
        // Day 0 is 30 Dec 1899; 1900 has no 29 February.
        {"dd.mm.yyyy", 0.0, "30.12.1899"},
        {"dd.mm.yyyy", 60.0, "28.02.1900"},
        {"dd.mm.yyyy", 61.0, "01.03.1900"},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, c.t), c.expected) << c.pattern;
}

TEST(FormatDateTimeTest, RoundsToMillisecondsBeforeSplitting) {
    // 50759.9996 s rounds to 50760.000 s before splitting, so the clock shows 14:06:00, never
    // 14:05:60.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", 45363 + 50759.9996 / kDay), "14:06:00");
    // The last fraction of a day rounds into the next day, and an exact midnight prints as the
    // date alone.
    EXPECT_EQ(DateTimeToStr(45363 + 86399.9996 / kDay), "13.03.2024");
}

TEST(FormatDateTimeTest, LocaleForms) {
    EXPECT_EQ(DateTimeToStr(kTuesdayAfternoon), "12.03.2024 14:05:09");
    EXPECT_EQ(DateTimeToStr(45363), "12.03.2024");
    // One second past midnight is enough for the time to be printed.
    EXPECT_EQ(DateTimeToStr(45363 + 1 / kDay), "12.03.2024 00:00:01");
    EXPECT_EQ(DateToStr(kTuesdayAfternoon), "12.03.2024");
    EXPECT_EQ(TimeToStr(kTuesdayAfternoon), "14:05:09");
    EXPECT_EQ(DateTimeToStr(kTuesdayAfternoon, InvariantFormat()), "2024-03-12 14:05:09");
}

struct ParseCase {
    const char* text;
    std::optional<double> expected;
};

void ExpectParsed(std::optional<DateTime> (*parse)(std::string_view, const FormatSettings&),
                  const ParseCase& c) {
    // Every case parses with GermanFormat; presence must match first, then the value.
    const std::optional<DateTime> actual = parse(c.text, GermanFormat());
    ASSERT_EQ(actual.has_value(), c.expected.has_value()) << '"' << c.text << '"';
    if (actual) {
        EXPECT_NEAR(*actual, *c.expected, kTolerance) << c.text;
    }
}

TEST(ParseDateTest, DayMonthYear) {
    const ParseCase cases[] = {
        {"12.03.2024", 45363},
        {" 1.3.2024 ", 45352},
        {"12.03.24", 45363},
        {"01.01.50", 18264},
        {"31.12.49", 54788},
        {"29.02.2023", std::nullopt},
        {"12.13.2024", std::nullopt},
        {"12.03", std::nullopt},
        {"12-03-2024", std::nullopt},
        {"12.03.2024x", std::nullopt},
        {"12.03.12024", std::nullopt},
        {"12.03.2024 14:05", std::nullopt},
        {"", std::nullopt},
    };
    for (const ParseCase& c : cases)
        ExpectParsed(ParseDate, c);
    // The invariant form reads the year first.
    EXPECT_NEAR(ParseDate("2024-03-12", InvariantFormat()).value(), 45363, kTolerance);
}

TEST(ParseDateTimeTest, DateTimeOrTimeAlone) {
    const ParseCase cases[] = {
        {"12.03.2024 14:05:00", 45363 + 50700 / kDay},
        {"12.03.2024   8:03:04", 45363 + 28984 / kDay},
        {"12.03.2024", 45363},
        {"14:05", 50700 / kDay},
        {"12.03.2024 24:00", std::nullopt},
        {"12.03.2024 14:60", std::nullopt},
        {"12.03.2024 14:05:", std::nullopt},
        {"12.03.202414:05", std::nullopt},
        {"12.03.2024T14:05", std::nullopt},
    };
    for (const ParseCase& c : cases)
        ExpectParsed(ParseDateTime, c);
    EXPECT_NEAR(ParseTime("8:03:04").value(), 28984 / kDay, kTolerance);
    // A lone hour is not a time.
    EXPECT_FALSE(ParseTime("8"));
}

} // namespace
} // namespace quelmo
