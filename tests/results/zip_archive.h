/*
 * UnpackZip finds the end record, then walks the central directory entry by entry. It uses each
 * entry's local header only to find where the data begins, hands deflated data to an Inflater, and
 * checks each result against the size the directory records. Inflater reads its input as a bit
 * stream and decodes stored, fixed-Huffman and dynamic-Huffman blocks in turn into one output
 * string, stopping after the block flagged last. Malformed input caught by the checks raises
 * std::runtime_error, and reads past the archive's end raise std::out_of_range from at().
 */
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Reads the entries of a zip archive (stored or deflated) for tests that check written
// workbooks: the central directory names the entries, and a small inflater after RFC 1951
// unpacks them.
namespace quelmo::testing {

// Decodes one raw deflate stream. The input is held by reference, so it must outlive the Inflater;
// position and output are members, so a second Run would continue from where the first stopped.
class Inflater {
public:
    explicit Inflater(const std::string& in) : in_(in) {}

    std::string Run() {
        bool last = false;
        while (!last) {
            // Each block header is one last-block bit followed by a two-bit type; type 3 is
            // rejected.
            last = Bits(1) == 1;
            switch (Bits(2)) {
            case 0:
                Stored();
                break;
            case 1:
                Fixed();
                break;
            case 2:
                Dynamic();
                break;
            default:
                throw std::runtime_error("inflate: invalid block type");
            }
        }
        return out_;
    }

private:
    // Deflate codes are at most 15 bits long.
    static constexpr int kMaxBits = 15;
    // Canonical Huffman table: count[len] is how many symbols have a code of that length, and
    // symbol lists the symbols sorted by code length, then by value.
    struct Huffman {
        std::array<int, kMaxBits + 1> count{};
        std::vector<int> symbol;
    };

    // Takes bits from each byte lowest first and places the first bit read in the value's lowest
    // position, so bits 1 then 0 with need 2 give 1.
    int Bits(int need) {
        int value = 0;
        for (int i = 0; i < need; ++i) {
            if (pos_ >= in_.size())
                throw std::runtime_error("inflate: input ends early");
            const int bit = (static_cast<unsigned char>(in_[pos_]) >> bit_) & 1;
            value |= bit << i;
            if (++bit_ == 8) {
                bit_ = 0;
                ++pos_;
            }
        }
        return value;
    }

    // Symbols of length 0 are counted in count[0] but get no slot, since offsets start at length
    // 1. Example: lengths {2, 1, 3, 3} give count[1..3] = 1, 1, 2, offsets 0, 1, 2 and symbol
    // order 1, 0, 2, 3.
    static Huffman Build(const int* lengths, int n) {
        Huffman h;
        h.symbol.assign(std::size_t(n), 0);
        for (int s = 0; s < n; ++s)
            ++h.count[std::size_t(lengths[s])];
        std::array<int, kMaxBits + 1> offset{};
        for (int len = 1; len < kMaxBits; ++len)
            offset[std::size_t(len + 1)] = offset[std::size_t(len)] + h.count[std::size_t(len)];
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0)
                h.symbol[std::size_t(offset[std::size_t(lengths[s])]++)] = s;
        return h;
    }

    // Huffman codes are read most significant bit first. code grows one bit per length, first is
    // the smallest code of that length, and index counts the symbols of shorter lengths. With the
    // table above, bits 1, 0 give code 2 at length 2, where first is 2, so the result is
    // symbol[1], which is 0.
    int Decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= Bits(1);
            const int count = h.count[std::size_t(len)];
            if (code - count < first)
                return h.symbol[std::size_t(index + (code - first))];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        throw std::runtime_error("inflate: invalid code");
    }

    void Stored() {
        // A stored block starts on a byte boundary, so the rest of the current byte is dropped.
        if (bit_ != 0) {
            bit_ = 0;
            ++pos_;
        }
        if (pos_ + 4 > in_.size())
            throw std::runtime_error("inflate: stored block ends early");
        const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(in_[i]); };
        // Two little-endian length bytes come first, then two bytes the code passes over, then the
        // raw data.
        const unsigned length = byte(pos_) | (byte(pos_ + 1) << 8);
        pos_ += 4;
        if (pos_ + length > in_.size())
            throw std::runtime_error("inflate: stored block ends early");
        out_.append(in_, pos_, length);
        pos_ += length;
    }

    // Decodes literal/length symbols until the end symbol 256. Symbols 257 to 285 map to a base
    // length plus extra bits and are followed by a distance code. For example, 265 gives 11 plus
    // one extra bit, so 11 or 12.
    void Codes(const Huffman& lengths, const Huffman& distances) {
        static constexpr int kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                              15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                              67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr int kDistanceBase[] = {
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr int kDistanceExtra[] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                 4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int symbol = Decode(lengths);
            if (symbol < 256) {
                out_ += char(symbol);
                continue;
            }
            if (symbol == 256)
                return;
            symbol -= 257;
            if (symbol >= 29)
                throw std::runtime_error("inflate: invalid length");
            const int length = kLengthBase[symbol] + Bits(kLengthExtra[symbol]);
            const int d = Decode(distances);
            if (d >= 30)
                throw std::runtime_error("inflate: invalid distance");
            const std::size_t distance = std::size_t(kDistanceBase[d] + Bits(kDistanceExtra[d]));
            if (distance > out_.size())
                throw std::runtime_error("inflate: distance too far back");
            // Copying one byte at a time lets a copy overlap its own output: distance 1 and length
            // 4 after an a append aaaa.
            for (int i = 0; i < length; ++i)
                out_ += out_[out_.size() - distance];
        }
    }

    // The fixed code: literal/length symbols 0-143 have 8-bit codes, 144-255 9-bit, 256-279 7-bit
    // and 280-287 8-bit; all 30 distance symbols have 5-bit codes.
    void Fixed() {
        int lengths[288 + 30];
        for (int s = 0; s < 288; ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        for (int s = 0; s < 30; ++s)
            lengths[288 + s] = 5;
        Codes(Build(lengths, 288), Build(lengths + 288, 30));
    }

    void Dynamic() {
        static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
        // The header gives 257 to 288 literal/length lengths, 1 to 32 distance lengths and 4 to 19
        // code-length lengths. The last are stored in kOrder sequence, and entries not read stay 0
        // from the array's initialisation.
        const int nLengths = Bits(5) + 257;
        const int nDistances = Bits(5) + 1;
        const int nCodes = Bits(4) + 4;
        // 320 entries hold the largest 288 + 32 lengths. The first 19 also hold the code-length
        // lengths, which are overwritten only after codeLengths is built from them.
        int lengths[320] = {};
        for (int i = 0; i < nCodes; ++i)
            lengths[kOrder[i]] = Bits(3);
        const Huffman codeLengths = Build(lengths, 19);
        int index = 0;
        while (index < nLengths + nDistances) {
            const int symbol = Decode(codeLengths);
            if (symbol < 16) {
                lengths[index++] = symbol;
                continue;
            }
            // Symbol 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18
            // writes 11 to 138 zeros; value stays 0 for the zero runs.
            int value = 0, repeat = 0;
            if (symbol == 16) {
                if (index == 0)
                    throw std::runtime_error("inflate: repeat without length");
                value = lengths[index - 1];
                repeat = 3 + Bits(2);
            } else if (symbol == 17) {
                repeat = 3 + Bits(3);
            } else {
                repeat = 11 + Bits(7);
            }
            if (index + repeat > nLengths + nDistances)
                throw std::runtime_error("inflate: too many lengths");
            while (repeat-- > 0)
                lengths[index++] = value;
        }
        // Literal/length and distance lengths form one sequence, so the distance table starts at
        // index nLengths.
        Codes(Build(lengths, nLengths), Build(lengths + nLengths, nDistances));
    }

    const std::string& in_;
    std::size_t pos_ = 0;
    int bit_ = 0;
    std::string out_;
};

// The entries of an archive, by name, unpacked.
inline std::map<std::string, std::string> UnpackZip(const std::string& zip) {
    // Little-endian reads; at() throws std::out_of_range for an offset past the archive's end.
    const auto u16 = [&zip](std::size_t at) {
        return unsigned(static_cast<unsigned char>(zip.at(at))) |
               unsigned(static_cast<unsigned char>(zip.at(at + 1))) << 8;
    };
    const auto u32 = [&u16](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The end record is the last thing in the file, before a comment of at most 64 KiB.
    std::size_t end = std::string::npos;
    // The search starts 22 bytes before the end, the size of an end record without a comment. It
    // stops at the start of the file or once a full-length comment would lie behind it.
    for (std::size_t at = zip.size() >= 22 ? zip.size() - 22 : 0;; --at) {
        if (zip.compare(at, 4, "PK\x05\x06") == 0) {
            end = at;
            break;
        }
        if (at == 0 || zip.size() - at > 22 + 65535)
            break;
    }
    if (end == std::string::npos)
        throw std::runtime_error("zip: no end of central directory");
    std::map<std::string, std::string> entries;
    // The end record gives the central directory's offset at 16 and its entry count at 10.
    std::size_t at = u32(end + 16);
    for (unsigned i = 0, n = u16(end + 10); i < n; ++i) {
        if (zip.compare(at, 4, "PK\x01\x02") != 0)
            throw std::runtime_error("zip: bad central directory entry");
        // Central directory fields used: method at 10, packed and unpacked size at 20 and 24, name
        // length at 28, local header offset at 42, and the name from 46.
        const unsigned method = u16(at + 10);
        const std::size_t packed = u32(at + 20);
        const std::size_t size = u32(at + 24);
        const std::size_t nameLength = u16(at + 28);
        const std::string name = zip.substr(at + 46, nameLength);
        const std::size_t local = u32(at + 42);
        if (zip.compare(local, 4, "PK\x03\x04") != 0)
            throw std::runtime_error("zip: bad local header of " + name);
        // The local header's own name and extra-field lengths at 26 and 28 decide where the data
        // starts; the packed size comes from the central entry.
        const std::string data = zip.substr(local + 30 + u16(local + 26) + u16(local + 28), packed);
        std::string content;
        // Method 0 is stored and method 8 deflated; any other method throws.
        if (method == 0)
            content = data;
        else if (method == 8)
            content = Inflater(data).Run();
        else
            throw std::runtime_error("zip: unknown method for " + name);
        if (content.size() != size)
            throw std::runtime_error("zip: wrong size of " + name);
        entries[name] = std::move(content);
        // The next central entry follows this one's name, extra field and comment, whose lengths
        // sit at 28, 30 and 32.
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return entries;
}

} // namespace quelmo::testing
