/*
 * Keeps script variables in one vector sorted by case-folded name and finds them by binary search.
 * Each variable is a heap object owned by its entry, so inserting new entries moves only the
 * owning pointers, and the references Ensure returns stay valid until Clear. Clear frees them all
 * and raises the generation, which holders compare before reusing a reference.
 */
#include "script/script_variables.h"

#include <algorithm>

namespace quelmo {

namespace {
char Upper(char c) {
    // Only ASCII a-z change; the bytes of UTF-8 characters stay as they are.
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
} // namespace

int CompareNames(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes compare as unsigned after folding, so bytes of UTF-8 characters sort after all
        // ASCII.
        const auto x = static_cast<unsigned char>(Upper(a[i]));
        const auto y = static_cast<unsigned char>(Upper(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal common parts the shorter name sorts first: "ab" before "ABC", while "aB" and "Ab"
    // compare equal.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string UpperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        c = Upper(c);
    return upper;
}

TbbVariables::TbbVariables() = default;
TbbVariables::~TbbVariables() = default;

void TbbVariables::Clear() {
    entries_.clear();
    // The new generation tells compiled scripts that every TbbVariable reference they hold has
    // been freed.
    ++generation_;
}

std::vector<TbbVariables::Entry>::const_iterator
TbbVariables::LowerBound(std::string_view name) const {
    // The comparison is the one Ensure inserts by, so the binary search stays valid.
    return std::lower_bound(
        entries_.begin(), entries_.end(), name,
        [](const Entry& e, std::string_view n) { return CompareNames(e.name, n) < 0; });
}

const TbbVariable* TbbVariables::Find(std::string_view name) const {
    const auto it = LowerBound(name);
    return it != entries_.end() && CompareNames(it->name, name) == 0 ? it->variable.get() : nullptr;
}

TbbVariable& TbbVariables::Ensure(std::string_view name) {
    const auto it = LowerBound(name);
    if (it != entries_.end() && CompareNames(it->name, name) == 0)
        return *it->variable;
    auto variable = std::make_unique<TbbVariable>();
    variable->Value = ScriptValue::Integer(0.0);
    // The reference is taken before the owning pointer moves into the entry; the heap object
    // itself, and so the reference, does not move.
    TbbVariable& created = *variable;
    // Inserting at the lower bound keeps entries_ sorted; a name equal but for case was found
    // above, so no name is stored twice.
    entries_.insert(entries_.begin() + (it - entries_.begin()),
                    Entry{std::string(name), std::move(variable)});
    return created;
}

void TbbVariables::SetValue(std::string_view name, const ScriptValue& value) {
    Ensure(name).Value.Assign(value);
}

ScriptValue TbbVariables::GetValue(std::string_view name) {
    // Returns a copy; reading an unknown name creates the variable, which Find does not.
    return Ensure(name).Value;
}

std::string TbbVariables::NameAt(int i) const {
    // An index outside 0 to Count()-1 gives the empty name instead of reading past the vector.
    return i >= 0 && i < Count() ? entries_[std::size_t(i)].name : std::string();
}

ScriptValue TbbVariables::ValueAt(int i) const {
    return i >= 0 && i < Count() ? entries_[std::size_t(i)].variable->Value
                                 : ScriptValue::Integer(0.0);
}

} // namespace quelmo
