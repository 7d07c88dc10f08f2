#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelmo {

// SHA-256 of a byte stream fed in pieces; identifies the project and rain files a result set
// was computed from.
class Sha256 {
public:
    Sha256();
    void Add(const void* data, std::size_t size);
    void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
    // Ends the stream; the object must not be fed afterwards.
    std::array<uint8_t, 32> Finish();
    // Finish as 64 lower-case hex digits.
    std::string FinishHex();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

// The hex digest of a whole file; false with a German error naming the file when it cannot be
// read.
bool Sha256OfFile(const std::string& path, std::string& hex, std::string& error);

} // namespace quelmo
