#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quelmo {

inline constexpr int kMaxComponentNameLength = 31; // characters

// Whether a name is taken in the project (compared without regard to case).
using NameTaken = std::function<bool(std::string_view name)>;

// The error text for a name a user gives a component, after trimming blanks at both ends, or
// nothing when the name may be used.
std::optional<std::string> CheckComponentName(std::string_view name, const NameTaken& taken);

// A name made by the program from base (pasting, splitting a link, proposing a name for a new
// component): base + "." + j for the smallest j >= 1 whose name passes CheckComponentName, the
// base cut to leave room for the suffix. A base that is itself free and valid is returned as
// it is when keepFreeBase is set.
std::string ProposeComponentName(std::string_view base, const NameTaken& taken,
                                 bool keepFreeBase = false);

// The first characters of a UTF-8 text.
std::string FirstCharacters(std::string_view text, size_t count);

} // namespace quelmo
