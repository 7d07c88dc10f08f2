/*
 * Checks the Sha256 class against fixed expected digests. Each message is hashed whole and again
 * fed in pieces of changing size, and both must give the same hex digest. Sha256OfFile is checked
 * on a missing file, whose error must name the path, and on a shared data file with a known
 * digest.
 */
#include "core/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace quelmo {
namespace {

// Published FIPS 180-2 example digests.
struct DigestCase {
    const char* name;
    std::string message;
    const char* hex;
};

// The million-byte message spans many blocks, and the second message fills more than one block.
const DigestCase kDigestCases[] = {
    {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"MillionA", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

class Sha256Digest : public testing::TestWithParam<DigestCase> {};

TEST_P(Sha256Digest, WholeAndInUnevenPiecesGiveThePublishedDigest) {
    const DigestCase& c = GetParam();
    Sha256 whole;
    whole.Add(c.message);
    EXPECT_EQ(whole.FinishHex(), c.hex);

    // Pieces of 1, 63, 65, ... bytes cross every block boundary differently.
    Sha256 pieces;
    std::size_t at = 0;
    // The piece sizes run 1, 63, 125, 187, 119, 181, 113 and so on: each size below 130 grows by
    // 62, while 130 or more wraps through the modulo.
    for (std::size_t piece = 1; at < c.message.size(); piece = piece % 130 + 62) {
        // The last piece is cut to the bytes that are left.
        const std::size_t take = std::min(piece, c.message.size() - at);
        pieces.Add(c.message.data() + at, take);
        at += take;
    }
    EXPECT_EQ(pieces.FinishHex(), c.hex);
}

INSTANTIATE_TEST_SUITE_P(Fips, Sha256Digest, testing::ValuesIn(kDigestCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Sha256File, MissingFileIsAnErrorNamingIt) {
    std::string hex, error;
    EXPECT_FALSE(Sha256OfFile("/nonexistent/projekt.Q21", hex, error));
    EXPECT_NE(error.find("/nonexistent/projekt.Q21"), std::string::npos);
}

TEST(Sha256File, DigestOfTheSharedRainGapsFileMatchesItsPublishedValue) {
    std::string hex, error;
    ASSERT_TRUE(Sha256OfFile(
        QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_missing.csv", hex, error))
        << error;
    // The value the data's README gives.
    EXPECT_EQ(hex, "0e04cce889b5182dcf30bc43da6902d9149bdf39c82cca42362ef8f3b655a7d9");
}

} // namespace
} // namespace quelmo
