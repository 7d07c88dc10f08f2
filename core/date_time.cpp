/*
 * Converts between calendar dates and day counts whose zero is 1899-12-30. It splits a DateTime, a
 * count of days with the time as its fraction, into parts via a rounded millisecond count. All
 * decoding goes through ToMilliseconds, so every part derived from one value agrees on the
 * rounding.
 */
#include "core/date_time.h"

#include <cmath>
#include <stdexcept>

namespace quelmo {

namespace {
// Days from 0001-01-01 (proleptic Gregorian) to a date, then shifted so 1899-12-30 is 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of a year, so January and February
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // This is the day within the March-based year: March 1 is 0, and January 1 is (153 * 10 + 2) /
    // 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years always have 146097 days; 719468 moves the zero from 0000-03-01 to
    // 1970-01-01.
    return era * 146097 + int64_t(doe) - 719468; // days since 1970-01-01
}
constexpr int64_t kEpoch1899 = -25569; // 1899-12-30 relative to 1970-01-01

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    // This inverts DaysFromCivil with the same March-based eras; mp 10 and 11 map back to January
    // and February of the following year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}
} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    // The month is checked first, so DaysInMonth only reads its table with months 1 to 12.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

int64_t EncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day))
        throw std::invalid_argument("ungültiges Datum");
    return DaysFromCivil(year, unsigned(month), unsigned(day)) - kEpoch1899;
}

DateTime ComposeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        throw std::invalid_argument("ungültige Uhrzeit");
    const int64_t ms = EncodeDate(year, month, day) * 86400000LL +
                       ((int64_t(hour) * 60 + minute) * 60 + second) * 1000LL + millisecond;
    return FromMilliseconds(ms);
}

int64_t ToMilliseconds(DateTime t) {
    // nearbyint uses the current rounding mode, which by default rounds to the nearest millisecond
    // with ties to even.
    return int64_t(std::nearbyint(t * kMillisecondsPerDay));
}

DateTimeParts DecodeDateTime(DateTime t) {
    const int64_t ms = ToMilliseconds(t);
    int64_t day = ms / 86400000LL;
    int64_t rest = ms % 86400000LL;
    // Integer division truncates toward zero; this step turns it into a floor, so -1 ms becomes
    // day -1 at 23:59:59.999.
    if (rest < 0) {
        rest += 86400000LL;
        --day;
    }
    DateTimeParts p;
    CivilFromDays(day + kEpoch1899, p.year, p.month, p.day);
    p.millisecond = int(rest % 1000);
    rest /= 1000;
    p.second = int(rest % 60);
    rest /= 60;
    p.minute = int(rest % 60);
    p.hour = int(rest / 60);
    return p;
}

int64_t DateOf(DateTime t) {
    // This is the same floor division: -1 ms gives -((1 + 86399999) / 86400000) = -1.
    return ToMilliseconds(t) >= 0 ? ToMilliseconds(t) / 86400000LL
                                  : -((-ToMilliseconds(t) + 86399999LL) / 86400000LL);
}

int DayOfYear(DateTime t) {
    const DateTimeParts p = DecodeDateTime(t);
    return int(DateOf(t) - EncodeDate(p.year, 1, 1)) + 1;
}

int64_t WholeDaysBetween(DateTime a, DateTime b) {
    // The difference is absolute, so argument order does not matter, and partial days are dropped.
    const int64_t diff = std::llabs(ToMilliseconds(b) - ToMilliseconds(a));
    return diff / 86400000LL;
}

DateTime AddMilliseconds(DateTime t, int64_t ms) {
    return FromMilliseconds(ToMilliseconds(t) + ms);
}

// Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
int64_t RoundHalfEven(double x) {
    return int64_t(std::nearbyint(x));
}

} // namespace quelmo
