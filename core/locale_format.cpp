/*
 * Hands out two format settings, each built once on first use: the defaults and an invariant set.
 */
#include "core/locale_format.h"

namespace quelmo {

const FormatSettings& GermanFormat() {
    static const FormatSettings settings;
    return settings;
}

const FormatSettings& InvariantFormat() {
    static const FormatSettings settings{'.', '\0', '-', ':', "yyyy/mm/dd", "hh:nn", "hh:nn:ss"};
    return settings;
}

} // namespace quelmo
