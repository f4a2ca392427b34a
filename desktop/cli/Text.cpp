#include "desktop/cli/Text.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace desktop {

namespace {

// The first kQuotedBytes bytes, backed up over UTF-8 continuation bytes so no character is cut in two.
std::string prefixOf(const std::string& text) {
    std::size_t cut = kQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// The decimal form, checked before the C library reads it: strtod and strtoll also take leading blanks,
// hexadecimal, "inf" and "nan", none of which a script or a command line means.
bool isDecimal(const std::string& text, bool allowFraction) {
    std::size_t i = 0, n = text.size();
    auto digit = [&](std::size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (digit(i)) ++i, ++digits;
    if (allowFraction && i < n && text[i] == '.') {
        ++i;
        while (digit(i)) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (allowFraction && i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    return i == n;
}

}  // namespace

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trimBlanks(const std::string& text) {
    std::size_t first = 0, end = text.size();
    while (first < end && isBlank(text[first])) ++first;
    while (end > first && isBlank(text[end - 1])) --end;
    return text.substr(first, end - first);
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string textAfterWords(const std::string& text, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n; ++k) {
        while (i < text.size() && isBlank(text[i])) ++i;
        while (i < text.size() && !isBlank(text[i])) ++i;
    }
    while (i < text.size() && isBlank(text[i])) ++i;
    return text.substr(i);
}

bool parseFiniteNumber(const std::string& text, double* out) {
    if (!isDecimal(text, true)) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // `end` must reach the true end: a NUL inside the text would otherwise end the parse early unseen.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

bool parseFiniteFloat(const std::string& text, float* out) {
    double value = 0;
    if (!parseFiniteNumber(text, &value) || std::fabs(value) > double(FLT_MAX)) return false;
    *out = float(value);
    return true;
}

bool parseInteger(const std::string& text, long long* out) {
    if (!isDecimal(text, false)) return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    *out = value;
    return true;
}

std::string shortened(const std::string& text) {
    if (text.size() <= kQuotedBytes) return text;
    return prefixOf(text) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string quoted(const std::string& text) {
    if (text.size() <= kQuotedBytes) return "\"" + text + "\"";
    return "\"" + prefixOf(text) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace desktop
