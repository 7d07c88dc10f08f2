#pragma once

#include <cstdint>

// Date-times are day counts since 30 Dec 1899 00:00 with the time of day as fraction.
namespace quelmo {

using DateTime = double;

inline constexpr double kTimeTolerance = 1e-8; // days; the run's comparison tolerance
inline constexpr double kMillisecondsPerDay = 86400000.0;

struct DateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Whole days of a calendar date (day 0 = 30 Dec 1899). Throws std::invalid_argument when a part
// is out of range.
int64_t EncodeDate(int year, int month, int day);
DateTime ComposeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);

// Decodes to the nearest millisecond.
DateTimeParts DecodeDateTime(DateTime t);

int64_t DateOf(DateTime t);                       // calendar day (floor)
int DayOfYear(DateTime t);                        // 1 .. 366
int64_t WholeDaysBetween(DateTime a, DateTime b); // whole days of |b - a|
DateTime AddMilliseconds(DateTime t, int64_t ms);

// Millisecond count since day 0, the exact form of the run's clock.
int64_t ToMilliseconds(DateTime t);
inline DateTime FromMilliseconds(int64_t ms) {
    return double(ms) / kMillisecondsPerDay;
}

// Nearest integer, halves to even.
int64_t RoundHalfEven(double x);

} // namespace quelmo
