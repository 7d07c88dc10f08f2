/*
 * Creates a new element for a type code by exact, case-sensitive comparison in sequence. Older
 * codes map to the same class as their current counterpart. The caller owns the result and must
 * check for nullptr, which any unmatched code returns.
 */
#include "core/element_factory.h"

#include "core/catchment.h"
#include "core/connector.h"
#include "core/measure.h"
#include "core/overflow_structures.h"
#include "core/rain_gauge.h"
#include "core/settlement_area.h"
#include "core/treatment_plant.h"
#include "water/area_list.h"
#include "water/discharge_point.h"
#include "water/infiltration.h"
#include "water/natural_catchment.h"

namespace quelmo {

std::unique_ptr<TElement> CreateElement(std::string_view code) {
    if (code == "NET")
        return std::make_unique<TNET>();
    // "KEZ" is accepted as an older spelling and builds the same class as "KEM".
    if (code == "KEM" || code == "KEZ")
        return std::make_unique<TKEM>();
    if (code == "KES")
        return std::make_unique<TKES>();
    if (code == "KER")
        return std::make_unique<TKER>();
    // "EBW" builds the same class as "RUB".
    if (code == "RUB" || code == "EBW")
        return std::make_unique<TRUB>();
    // "RU" and "RUE" both build the overflow class.
    if (code == "RU" || code == "RUE")
        return std::make_unique<TRU>();
    if (code == "RKB")
        return std::make_unique<TRKB>();
    if (code == "OMA")
        return std::make_unique<TOMA>();
    if (code == "KLG")
        return std::make_unique<TKLG>();
    if (code == "EST")
        return std::make_unique<TEST>();
    if (code == "CON")
        return std::make_unique<TCON>();
    if (code == "REG")
        return std::make_unique<TREG>();
    if (code == "AEO")
        return std::make_unique<TAEO>();
    if (code == "AEK")
        return std::make_unique<TAEK>();
    if (code == "VFL")
        return std::make_unique<TVFL>();
    if (code == "VBE")
        return std::make_unique<TVBE>();
    if (code == "VSC")
        return std::make_unique<TVSC>();
    if (code == "VMU")
        return std::make_unique<TVMU>();
    if (code == "VRI")
        return std::make_unique<TVRI>();
    // Lower-case codes such as "net" match nothing and land here too.
    return nullptr;
}

} // namespace quelmo
