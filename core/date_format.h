#pragma once

#include "core/date_time.h"
#include "core/locale_format.h"

#include <optional>
#include <string>
#include <string_view>

// Date-time texts in the forms of the reproduced product. Times are decoded to the nearest
// millisecond first, so a value a hair below a full minute never shows 60 seconds.
namespace quelmo {

// Pattern letters (any case): d, dd day; m, mm month, or minutes when the letter before was an
// h; yy, yyyy year; h, hh hour; n, nn minute; s, ss second; z, zzz millisecond; t short time;
// tt long time; c short date, then long time unless the time is 00:00:00. '/' and ':' write the
// settings' separators, quoted text and other characters are copied. Longer runs of d or m are
// written like two letters.
std::string FormatDateTime(std::string_view pattern, DateTime t,
                           const FormatSettings& settings = GermanFormat());

// "dd.mm.yyyy hh:nn:ss" in German, the time left out at exactly midnight.
std::string DateTimeToStr(DateTime t, const FormatSettings& settings = GermanFormat());
std::string DateToStr(DateTime t, const FormatSettings& settings = GermanFormat());
std::string TimeToStr(DateTime t, const FormatSettings& settings = GermanFormat());

// Reads day, month and year, one to four digits each, in the order of the short date format,
// separated by the date separator ("1.3.2024", "01.03.24"). Two-digit years 00-49 fall into
// 2000-2049, 50-99 into 1950-1999. Surrounding blanks are allowed; nullopt for anything else.
std::optional<DateTime> ParseDate(std::string_view text,
                                  const FormatSettings& settings = GermanFormat());
// Reads "h:n" or "h:n:s" as the fraction of a day.
std::optional<DateTime> ParseTime(std::string_view text,
                                  const FormatSettings& settings = GermanFormat());
// Reads a date, a date followed by blanks and a time, or a time alone.
std::optional<DateTime> ParseDateTime(std::string_view text,
                                      const FormatSettings& settings = GermanFormat());

} // namespace quelmo
