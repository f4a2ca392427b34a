/*
 * Checks UTF-8 validation, repair and the code point helpers used on text. Well-formed sequences
 * at the edges of each length must pass unchanged, and ill-formed ones must be replaced in a fixed
 * number of pieces. The helpers that count, split and shorten text treat the same bad input
 * differently: they keep its bytes and count each as one code point.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string R = engine::utf8::kReplacement;

// Taking unsigned char lets the tables write bytes above 0x7F without a narrowing error where char
// is signed.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

}  // namespace

TEST(Utf8, BoundaryCodePointsAreWellFormed) {
    const struct {
        const char* name;
        std::string text;
        std::size_t length;  // of the first sequence
    } cases[] = {
        {"U+0000", std::string(1, '\0'), 1},
        {"U+007F", bytes({0x7F}), 1},
        {"U+0080", bytes({0xC2, 0x80}), 2},
        {"U+07FF", bytes({0xDF, 0xBF}), 2},
        {"U+0800", bytes({0xE0, 0xA0, 0x80}), 3},
        {"U+D7FF (before the surrogates)", bytes({0xED, 0x9F, 0xBF}), 3},
        {"U+E000 (after the surrogates)", bytes({0xEE, 0x80, 0x80}), 3},
        {"U+FFFF", bytes({0xEF, 0xBF, 0xBF}), 3},
        {"U+10000", bytes({0xF0, 0x90, 0x80, 0x80}), 4},
        {"U+10FFFF", bytes({0xF4, 0x8F, 0xBF, 0xBF}), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::utf8::wellFormedLength(c.text, 0), c.length);
        // Repeating the text after an "a" checks that decoding resumes at the right byte once a
        // sequence ends.
        EXPECT_TRUE(engine::utf8::isValid(c.text + "a" + c.text));
        // Starting from 99 shows that the count is written even when nothing is replaced.
        std::size_t replaced = 99;
        EXPECT_EQ(engine::utf8::sanitized(c.text, &replaced), c.text);
        EXPECT_EQ(replaced, 0u);
        EXPECT_EQ(engine::utf8::length(c.text), 1u);
    }
}

TEST(Utf8, EachIllFormedClassIsRefusedAndReplacedByMaximalSubpart) {
    const struct {
        const char* name;
        std::string text;
        std::string sanitized;
        std::size_t replaced;
    } cases[] = {
        {"stray continuation byte", bytes({'a', 0x80, 'b'}), "a" + R + "b", 1},
        {"two stray continuation bytes", bytes({0xBF, 0xBF}), R + R, 2},
        {"overlong two-byte form", bytes({0xC0, 0xAF}), R + R, 2},
        {"overlong two-byte form of U+007F", bytes({0xC1, 0xBF}), R + R, 2},
        {"overlong three-byte form", bytes({0xE0, 0x80, 0xAF}), R + R + R, 3},
        {"overlong three-byte form of U+07FF", bytes({0xE0, 0x9F, 0xBF}), R + R + R, 3},
        {"overlong four-byte form", bytes({0xF0, 0x80, 0x80, 0xAF}), R + R + R + R, 4},
        {"overlong four-byte form of U+FFFF", bytes({0xF0, 0x8F, 0xBF, 0xBF}), R + R + R + R, 4},
        {"first surrogate U+D800", bytes({0xED, 0xA0, 0x80}), R + R + R, 3},
        {"last surrogate U+DFFF", bytes({0xED, 0xBF, 0xBF}), R + R + R, 3},
        {"U+110000", bytes({0xF4, 0x90, 0x80, 0x80}), R + R + R + R, 4},
        {"lead byte F5", bytes({0xF5, 0x80, 0x80, 0x80}), R + R + R + R, 4},
        {"byte FF", bytes({0xFF, 'x'}), R + "x", 1},
        {"truncated at the end", bytes({'a', 0xE2, 0x82}), "a" + R, 1},
        {"truncated four-byte form before ASCII", bytes({0xF0, 0x9F, 0x98, 'A'}), R + "A", 1},
        {"two-byte lead before ASCII", bytes({0xC3, 'A'}), R + "A", 1},
        {"lead byte after lead byte", bytes({0xE2, 0xC3, 0xA9}), R + "\xC3\xA9", 1},
    };
    // A cut-off sequence that could still have become valid counts as one piece: E2 82 gives one
    // replacement. ED A0 80 gives three, because A0 may not follow ED, so each byte is bad by
    // itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(engine::utf8::isValid(c.text));
        std::size_t replaced = 0;
        const std::string clean = engine::utf8::sanitized(c.text, &replaced);
        EXPECT_EQ(clean, c.sanitized);
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_TRUE(engine::utf8::isValid(clean));
    }
}

TEST(Utf8, TextNodeHelpersCountEachIllFormedByteAsOneCodePoint) {
    const std::string surrogate = bytes({0xED, 0xA0, 0x80});
    EXPECT_EQ(engine::utf8::length(surrogate), 3u);
    EXPECT_EQ(engine::utf8::codePointAt(surrogate, 0), char32_t(0xED));
    // C3 A9 is one code point and the three surrogate bytes are one each, which makes four pieces.
    EXPECT_EQ(engine::utf8::split("\xC3\xA9" + surrogate).size(), 4u);
    // Only the final byte 80 goes, since the ill-formed bytes do not form one unit.
    EXPECT_EQ(engine::utf8::dropLast("a" + surrogate), "a" + bytes({0xED, 0xA0}));
    EXPECT_EQ(engine::utf8::codePointAt(bytes({0xF4, 0x8F, 0xBF, 0xBF}), 0), char32_t(0x10FFFF));
}

TEST(Utf8, SanitizedAlsoReplacesCodePointsTheCallerRefuses) {
    const auto noControls = [](char32_t c) { return c >= 0x20; };
    std::size_t replaced = 0;
    // The explicit length 4 keeps the NUL inside the string; without it the literal would end
    // after "a". Both control characters are well-formed UTF-8, so it is the predicate alone that
    // gets them replaced.
    EXPECT_EQ(engine::utf8::sanitized(std::string("a\0b\x01", 4) + "\xC3\xA9", &replaced, noControls),
              "a" + R + "b" + R + "\xC3\xA9");
    EXPECT_EQ(replaced, 2u);
}
