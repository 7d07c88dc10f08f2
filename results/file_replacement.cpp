/*
 * Replaces a file through a temporary sibling: Reserve creates an empty temporary file under a
 * free name, Write fills it and Commit renames it over the target, in that order, since Write and
 * Commit use the path Reserve chose. Until Commit succeeds the object owns the temporary file and
 * its destructor deletes it; an empty temporary_ means nothing is owned.
 */
#include "results/file_replacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quelmo {

FileReplacement::~FileReplacement() {
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)) {
    // Cleared so the moved-from object's destructor leaves the file alone.
    other.temporary_.clear();
}

std::string FileReplacement::Failure(const std::string& why) const {
    return "Die Datei '" + target_.string() + "' kann nicht geschrieben werden: " + why + ".";
}

bool FileReplacement::Reserve(const std::filesystem::path& target, std::string& error) {
    target_ = target;
    // Tries target.~tmp0 through target.~tmp99; only EEXIST moves on to the next number.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = target;
        candidate += ".~tmp" + std::to_string(attempt);
        // "x": fails when the name exists, so two writers never share a temporary file.
        if (std::FILE* file = std::fopen(candidate.string().c_str(), "wbx")) {
            std::fclose(file);
            temporary_ = candidate;
            return true;
        }
        if (errno != EEXIST) {
            error = Failure(std::strerror(errno));
            return false;
        }
    }
    error = Failure("keine temporäre Datei frei");
    return false;
}

bool FileReplacement::Write(std::string_view bytes, std::string& error) {
    // Mode "wb" truncates, so a second Write replaces the content rather than appending.
    std::FILE* file = std::fopen(temporary_.string().c_str(), "wb");
    if (!file) {
        error = Failure(std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        error = Failure("Schreibfehler");
        return false;
    }
    return true;
}

bool FileReplacement::Commit(std::string& error) {
    std::error_code ec;
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        error = Failure(ec.message());
        return false;
    }
    temporary_.clear();
    return true;
}

} // namespace quelmo
