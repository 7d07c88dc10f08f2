/*
 * Tests the text helpers. DecodeWindows1252 turns bytes into UTF-8, and NextUtf8 reads one code
 * point from it. EncodeWindows1252 maps a code point back to a byte or to none. Utf8Length counts
 * code points or returns -1 for malformed text.
 */
#include "store/text_encoding.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

TEST(Windows1252, EveryByteSurvivesDecodeAndEncode) {
    // Every one of the 256 bytes must decode to exactly one code point that encodes back to the
    // same byte, so no two bytes share a code point.
    for (int b = 0; b < 256; ++b) {
        const std::string utf8 = DecodeWindows1252(std::string(1, char(b)));
        size_t pos = 0;
        char32_t cp = 0;
        ASSERT_TRUE(NextUtf8(utf8, pos, cp)) << b;
        EXPECT_EQ(pos, utf8.size()) << b;
        const auto back = EncodeWindows1252(cp);
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, b);
    }
}

TEST(Windows1252, KnownCharacters) {
    struct Case {
        unsigned char byte;
        char32_t codePoint;
    };
    // Some bytes decode to the code point of the same number and others to a different one; each
    // case pairs a byte with its expected code point.
    const Case cases[] = {{0x80, 0x20AC}, {0xE4, 0xE4},   {0xDF, 0xDF},   {0x9F, 0x0178},
                          {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
                          {0x9D, 0x009D}, {0x84, 0x201E}, {0x41, 0x41}};
    for (const Case& c : cases) {
        std::string expected;
        AppendUtf8(expected, c.codePoint);
        EXPECT_EQ(DecodeWindows1252(std::string(1, char(c.byte))), expected) << int(c.byte);
    }
    // Encoding is not the plain reverse for code points below 256: 0x80 is refused because byte
    // 0x80 decodes to U+20AC. Code points with no byte at all also give none.
    EXPECT_FALSE(EncodeWindows1252(0x80).has_value()); // C1 control whose byte holds the euro
    EXPECT_FALSE(EncodeWindows1252(0x2192).has_value());
    EXPECT_FALSE(EncodeWindows1252(0x1F600).has_value());
}

TEST(Utf8, LengthCountsCodePointsAndRejectsMalformedText) {
    struct Case {
        const char* text;
        long length;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA4\xC3\xB6\xC3\xBC", 3}, // äöü
        {"\xE2\x82\xAC", 1},             // €
        {"\xF0\x9F\x98\x80", 1},         // emoji
        {"\xC3", -1},                    // truncated
        {"\xC0\xAF", -1},                // overlong
        {"\xED\xA0\x80", -1},            // surrogate
        {"\xF4\x90\x80\x80", -1},        // beyond U+10FFFF
        {"a\x80z", -1},                  // stray continuation byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8Length(c.text), c.length) << c.text;
}

} // namespace
} // namespace quelmo
