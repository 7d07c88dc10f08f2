#pragma once

#include "script/script_value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

// One script variable.
class TbbVariable {
public:
    ScriptValue Value;
};

// Script variables by name, kept sorted; names are compared without regard to the case of the
// letters A-Z. A variable keeps its address until Clear, so compiled scripts may hold on to it
// as long as Generation() is unchanged.
class TbbVariables {
public:
    TbbVariables();
    ~TbbVariables();
    TbbVariables(const TbbVariables&) = delete;
    TbbVariables& operator=(const TbbVariables&) = delete;

    void Clear();
    // Stores the value, creating the variable when absent.
    void SetValue(std::string_view name, const ScriptValue& value);
    // The stored value; an absent variable is created with the integer 0.
    ScriptValue GetValue(std::string_view name);
    // The variable of that name, created with the integer 0 when absent.
    TbbVariable& Ensure(std::string_view name);
    const TbbVariable* Find(std::string_view name) const;

    int Count() const { return int(entries_.size()); }
    // Name and value of the i-th variable in sorted order; an empty name and the integer 0 for
    // an index outside the list.
    std::string NameAt(int i) const;
    ScriptValue ValueAt(int i) const;
    // Changes whenever variables are freed.
    uint64_t Generation() const { return generation_; }

private:
    struct Entry {
        std::string name;
        std::unique_ptr<TbbVariable> variable;
    };
    // First entry whose name is not less than `name`.
    std::vector<Entry>::const_iterator LowerBound(std::string_view name) const;

    std::vector<Entry> entries_;
    uint64_t generation_ = 0;
};

// Compares two names without regard to the case of A-Z: negative, 0 or positive.
int CompareNames(std::string_view a, std::string_view b);
// The name with a-z in upper case; other characters, umlauts included, stay.
std::string UpperName(std::string_view name);

} // namespace quelmo
