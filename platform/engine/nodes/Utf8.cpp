/*
 * Walks UTF-8 strings by code point. Every function steps with sequenceLength, which returns at
 * least 1, so the loops end and all of them agree on where a code point starts.
 */
#include "engine/nodes/Utf8.h"

namespace engine {
namespace utf8 {

std::size_t sequenceLength(const std::string& s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    // C2 to F4 can lead a sequence; a stray continuation byte, C0, C1 or anything above F4 keeps
    // length 1.
    if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    else if (c >= 0xE0)
        n = (c <= 0xEF) ? 3 : 1;
    else if (c >= 0xC2)
        n = 2;
    if (n == 1) return 1;
    // Tested before the loop below, which then never reads past the end of the string.
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

char32_t codePointAt(const std::string& s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(s[i + k])); };
    switch (sequenceLength(s, i)) {
        case 2:
            return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3:
            // For example E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is 0x20AC.
            return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        case 4:
            return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        default:
            return byte(0);
    }
}

std::size_t length(const std::string& s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += sequenceLength(s, i)) ++count;
    return count;
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = sequenceLength(s, i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string truncate(const std::string& s, std::size_t n) {
    std::size_t i = 0;
    // Stops at whichever comes first, so an n beyond the string's count returns all of it.
    for (std::size_t count = 0; i < s.size() && count < n; ++count) i += sequenceLength(s, i);
    return s.substr(0, i);
}

std::string dropLast(const std::string& s) {
    if (s.empty()) return s;
    std::size_t last = 0;
    // last trails i by one step: for the bytes 61 C3 A9 it ends at 1, leaving "a".
    for (std::size_t i = 0; i < s.size(); i += sequenceLength(s, i)) last = i;
    return s.substr(0, last);
}

}  // namespace utf8
}  // namespace engine
