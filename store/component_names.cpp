/*
 * Checks names that users give components and builds names the program makes. The program's names
 * are a cleaned base plus ".j", tried for j = 1, 2, ... until one passes the same check users
 * face. The base is cut by UTF-8 characters, not bytes, so that the suffix fits in
 * kMaxComponentNameLength.
 */
#include "store/component_names.h"

#include "core/text_utils.h"
#include "store/text_encoding.h"

namespace quelmo {

std::optional<std::string> CheckComponentName(std::string_view name, const NameTaken& taken) {
    const std::string trimmed = Trim(name);
    if (trimmed.empty())
        return "Sie müssen eine Elementbezeichnung eingeben!";
    const long length = Utf8Length(trimmed);
    // A negative length from Utf8Length is rejected with the same length message as an overlong
    // name.
    if (length < 0 || length > kMaxComponentNameLength)
        return "Die Länge des Element-Namens ist auf 31 Zeichen begrenzt!";
    if (trimmed.front() == '~')
        return "Der Element-Name darf nicht mit dem Zeichen \"~\" beginnen!";
    if (taken && taken(trimmed))
        return "Ein Element mit diesem Namen existiert bereits!";
    return std::nullopt;
}

std::string FirstCharacters(std::string_view text, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n) {
        char32_t c = 0;
        // A byte that NextUtf8 cannot decode still counts as one character and advances pos by
        // one, so the loop always moves forward.
        if (!NextUtf8(text, pos, c))
            ++pos;
    }
    return std::string(text.substr(0, pos));
}

std::string ProposeComponentName(std::string_view base, const NameTaken& taken, bool keepFreeBase) {
    std::string stem = Trim(base);
    // Leading tildes are stripped so that the stem can pass the "~" rule in CheckComponentName.
    while (!stem.empty() && stem.front() == '~')
        stem.erase(0, 1);
    if (Utf8Length(stem) < 0)
        stem.clear();
    if (keepFreeBase && !CheckComponentName(stem, taken))
        return stem;
    if (stem.empty())
        stem = "Element";
    for (long j = 1;; ++j) {
        const std::string suffix = "." + std::to_string(j);
        // Example: suffix ".12" has 3 characters, so the stem is cut to 28. The cut part is
        // trimmed again so that no blank is left before the dot. The loop ends only when taken
        // rejects a candidate.
        const std::string candidate =
            Trim(FirstCharacters(stem, size_t(kMaxComponentNameLength) - suffix.size())) + suffix;
        if (!CheckComponentName(candidate, taken))
            return candidate;
    }
}

} // namespace quelmo
