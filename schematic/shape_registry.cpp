/*
 * Keeps an ordered list of pairs of class name and prototype, and makes new shapes by asking the
 * matching prototype for a fresh shape of its kind.
 */
#include "schematic/shape_registry.h"

#include "schematic/shape.h"

#include <algorithm>

namespace quelmo {

namespace {
bool EqualNoCase(std::string_view a, std::string_view b) {
    // The case folding covers ASCII letters only; strings of different length never match.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}
} // namespace

TShapeRegistry::TShapeRegistry() = default;
TShapeRegistry::~TShapeRegistry() = default;

void TShapeRegistry::Register(std::string className, std::unique_ptr<TCadShape> prototype) {
    // Duplicates are found by class name alone; a refused prototype is destroyed when the
    // parameter goes out of scope.
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return EqualNoCase(e.ClassName, className);
    });
    if (!known)
        entries_.push_back({std::move(className), std::move(prototype)});
}

const TCadShape* TShapeRegistry::Find(std::string_view key) const {
    // Entries are tried in registration order, kind code before class name, so the first entry
    // that matches either one wins.
    for (const Entry& e : entries_)
        if (EqualNoCase(e.Prototype->KindCode(), key) || EqualNoCase(e.ClassName, key))
            return e.Prototype.get();
    return nullptr;
}

std::unique_ptr<TCadShape> TShapeRegistry::Create(std::string_view key) const {
    const TCadShape* prototype = Find(key);
    return prototype ? prototype->CreateNew() : nullptr;
}

std::vector<std::string> TShapeRegistry::Codes() const {
    std::vector<std::string> codes;
    for (const Entry& e : entries_)
        codes.push_back(e.Prototype->KindCode());
    return codes;
}

} // namespace quelmo
