#pragma once

#include "core/locale_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number texts in the forms of the reproduced product's format routines. Every rounding works
// on the exact decimal expansion of the binary value and takes halves away from zero, so 0.125
// gives "0,13" at two decimals while 2.675 (really 2.67499999...) gives "2,67". A value that
// rounds to zero is written without a minus sign. NaN and infinities are written "NAN", "INF"
// and "-INF".
namespace quelmo {

// Mask formatting: '0' is a digit that is always written, '#' a digit written only when
// significant, the first '.' marks the decimal separator, a ',' anywhere switches thousands
// grouping on; text in quotes and any other character is copied. Integer digits beyond the
// mask's places are all written; after the point the mask fixes the most decimals (all places)
// and the fewest (up to the last '0'), so "####.#0" always shows two. An empty mask gives
// FormatGeneral. Sections separated by ';' and exponent forms are not supported.
std::string FormatFloat(std::string_view mask, double value,
                        const FormatSettings& settings = GermanFormat());

// Fixed decimals, no grouping: FormatFixed(-1234.5, 2) = "-1234,50".
std::string FormatFixed(double value, int decimals,
                        const FormatSettings& settings = GermanFormat());
// Fixed decimals with thousands grouping: FormatNumber(-1234.5, 2) = "-1.234,50".
std::string FormatNumber(double value, int decimals,
                         const FormatSettings& settings = GermanFormat());

// Printf-like forms "%[-][width][.precision]f|n" with surrounding text, "%%" for a percent
// sign. 'f' is fixed without grouping (6 decimals unless given), 'n' with thousands grouping
// (2 decimals unless given); the width pads with blanks on the left, or on the right after
// '-'. A conversion other than f or n is copied unchanged.
std::string FormatPrintf(std::string_view pattern, double value,
                         const FormatSettings& settings = GermanFormat());

// The shortest general form: 15 significant digits without trailing zeros, scientific
// ("1,5E-7", "1E20") when the decimal exponent is below -5 or at least 15.
std::string FormatGeneral(double value, const FormatSettings& settings = GermanFormat());

// Reads a number with the settings' decimal separator, an optional sign, an optional exponent
// and surrounding blanks. Thousands separators are accepted in the integer part only where
// they group whole threes ("1.234,5" but not "1.5" in German). nullopt when the text is not
// such a number or out of the double range.
std::optional<double> ParseFloat(std::string_view text,
                                 const FormatSettings& settings = GermanFormat());
// A whole number of the 32-bit range, same sign, grouping and blank rules.
std::optional<int32_t> ParseInteger(std::string_view text,
                                    const FormatSettings& settings = GermanFormat());

} // namespace quelmo
