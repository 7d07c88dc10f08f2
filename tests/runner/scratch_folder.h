/*
 * Gives each test its own empty folder under the system temp directory: SetUp builds the name from
 * process id, suite and test name, deletes any remains and creates it, and TearDown removes it.
 * Path joins a name onto the folder, Write stores text there, and ReadAll reads a whole file back.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace quelmo {

// A fresh folder per test; the process id keeps parallel checkouts apart.
class ScratchFolder : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Parameterized tests carry '/' in their names, so the folder can be nested;
        // create_directories makes every level.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quelmo_runner_" + std::to_string(::getpid()) + "_" +
                   std::string(info->test_suite_name()) + "_" + info->name());
        // Leftovers of an earlier run under the same name are removed first.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    std::string Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the path is returned.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

    // Static and binary, so files written by Write come back byte for byte.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
};

} // namespace quelmo
