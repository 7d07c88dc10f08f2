/*
 * Tallies one shape into a TShapeCounter by matching its kind code against a fixed table that
 * pairs codes with counter fields.
 */
#include "schematic/shape_counter.h"

#include "schematic/shape.h"

#include <string_view>
#include <utility>

namespace quelmo {

void TShapeCounter::Add(const TCadShape& shape) {
    // Total rises for every shape, so a code that is not in the table counts only here.
    ++Total;
    // Member pointers name the field to raise; Arc, Cho and PIE share LIN, so arcs count as lines.
    static constexpr std::pair<std::string_view, int TShapeCounter::*> kinds[] = {
        {"KES", &TShapeCounter::KES}, {"KER", &TShapeCounter::KER}, {"KEM", &TShapeCounter::KEM},
        {"RU", &TShapeCounter::RU},   {"RKB", &TShapeCounter::RKB}, {"RUB", &TShapeCounter::RUB},
        {"KLG", &TShapeCounter::KLG}, {"OMA", &TShapeCounter::OMA}, {"EST", &TShapeCounter::EST},
        {"CON", &TShapeCounter::CON}, {"REG", &TShapeCounter::REG}, {"LIN", &TShapeCounter::LIN},
        {"Arc", &TShapeCounter::LIN}, {"Cho", &TShapeCounter::LIN}, {"PIE", &TShapeCounter::LIN},
        {"BMP", &TShapeCounter::BMP}, {"RRE", &TShapeCounter::RRE}, {"CIR", &TShapeCounter::CIR},
        {"DOT", &TShapeCounter::DOT}, {"IMP", &TShapeCounter::IMP}, {"TEX", &TShapeCounter::TEX},
        {"Dim", &TShapeCounter::Dim}, {"RAU", &TShapeCounter::RAU}, {"YON", &TShapeCounter::YON},
        {"REC", &TShapeCounter::REC}, {"POG", &TShapeCounter::POG}, {"POL", &TShapeCounter::POL},
        {"AEO", &TShapeCounter::AEO}, {"AEK", &TShapeCounter::AEK}, {"VFL", &TShapeCounter::VFL},
        {"VBE", &TShapeCounter::VBE}, {"VMU", &TShapeCounter::VMU}, {"VRI", &TShapeCounter::VRI},
        {"VSC", &TShapeCounter::VSC}};
    // The scan compares codes case-sensitively and stops at the first match, and each code appears
    // once, so a shape raises at most one kind field.
    for (const auto& [code, counter] : kinds)
        if (shape.KindCode() == code) {
            ++(this->*counter);
            return;
        }
}

} // namespace quelmo
