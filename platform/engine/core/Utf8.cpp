#include "engine/core/Utf8.h"

namespace engine {
namespace utf8 {

namespace {

unsigned char byteAt(const std::string& s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// The range that the second byte of a sequence led by `lead` must fall in; the later bytes are always
// 0x80..0xBF. These ranges are what exclude overlong forms (E0, F0), surrogates (ED) and code points above
// U+10FFFF (F4). False for a byte that cannot lead a multi-byte sequence.
bool secondByteRange(unsigned char lead, unsigned char& low, unsigned char& high, std::size_t& length) {
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return false;
    }
    return true;
}

// How many bytes from s[i] on belong to one sequence as far as they go: the full length when the sequence
// is well-formed, else the length of its maximal ill-formed subpart (at least 1).
std::size_t scan(const std::string& s, std::size_t i, bool& wellFormed) {
    wellFormed = false;
    const unsigned char lead = byteAt(s, i);
    if (lead < 0x80) {
        wellFormed = true;
        return 1;
    }
    unsigned char low, high;
    std::size_t length;
    if (!secondByteRange(lead, low, high, length)) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) return k;
        const unsigned char b = byteAt(s, i + k);
        if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return k;
    }
    wellFormed = true;
    return length;
}

char32_t decodeWellFormed(const std::string& s, std::size_t i, std::size_t n) {
    const auto byte = [&](std::size_t k) { return char32_t(byteAt(s, i + k)); };
    switch (n) {
        case 2:
            return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3:
            return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        case 4:
            return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        default:
            return byte(0);
    }
}

}  // namespace

std::size_t wellFormedLength(const std::string& s, std::size_t i) {
    bool wellFormed;
    const std::size_t n = scan(s, i, wellFormed);
    return wellFormed ? n : 0;
}

bool isValid(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = wellFormedLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string sanitized(const std::string& s, std::size_t* replaced, bool (*allowed)(char32_t)) {
    std::string out;
    std::size_t count = 0;
    std::size_t runStart = 0;  // the start of the bytes that are copied unchanged
    for (std::size_t i = 0; i < s.size();) {
        bool wellFormed;
        const std::size_t n = scan(s, i, wellFormed);
        if (!wellFormed || (allowed && !allowed(decodeWellFormed(s, i, n)))) {
            if (count == 0) out.reserve(s.size() + 2);
            out.append(s, runStart, i - runStart);
            out += kReplacement;
            ++count;
            runStart = i + n;
        }
        i += n;
    }
    if (replaced) *replaced = count;
    if (count == 0) return s;
    out.append(s, runStart, std::string::npos);
    return out;
}

std::size_t sequenceLength(const std::string& s, std::size_t i) {
    const std::size_t n = wellFormedLength(s, i);
    return n == 0 ? 1 : n;
}

char32_t codePointAt(const std::string& s, std::size_t i) {
    return decodeWellFormed(s, i, sequenceLength(s, i));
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
    for (std::size_t count = 0; i < s.size() && count < n; ++count) i += sequenceLength(s, i);
    return s.substr(0, i);
}

std::string dropLast(const std::string& s) {
    if (s.empty()) return s;
    std::size_t last = 0;
    for (std::size_t i = 0; i < s.size(); i += sequenceLength(s, i)) last = i;
    return s.substr(0, last);
}

}  // namespace utf8
}  // namespace engine
