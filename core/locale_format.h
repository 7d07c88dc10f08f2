#pragma once

#include <string>

namespace quelmo {

// The separators and date-time forms with which numbers and dates are written and read.
struct FormatSettings {
    char decimalSeparator = ',';
    char thousandSeparator = '.'; // '\0' writes and accepts no grouping
    char dateSeparator = '.';     // stands for '/' in date-time patterns
    char timeSeparator = ':';     // stands for ':' in date-time patterns
    // Date-time patterns; the order of d, m and y in the short date also fixes how dates are read.
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string shortTimeFormat = "hh:nn";
    std::string longTimeFormat = "hh:nn:ss";
};

// The user's locale of the reproduced product: decimal comma, thousands point, "dd.mm.yyyy".
const FormatSettings& GermanFormat();
// Decimal point, no grouping, ISO dates "yyyy-mm-dd"; for texts that machines read back.
const FormatSettings& InvariantFormat();

} // namespace quelmo
