#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quelmo {

// A temporary file beside a target file that replaces the target only on Commit, so the target
// is never seen half written. The temporary file is removed unless committed.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates an empty temporary file of a free name in the target's folder. False with a German
    // message naming the target.
    bool Reserve(const std::filesystem::path& target, std::string& error);
    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& Temporary() const { return temporary_; }

    // Writes bytes into the temporary file.
    bool Write(std::string_view bytes, std::string& error);
    // Renames the temporary file over the target.
    bool Commit(std::string& error);

private:
    std::string Failure(const std::string& why) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
};

} // namespace quelmo
