#include "engine/nodes/LineBreaks.h"

#include <thai/thbrk.h>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

namespace engine {

namespace {
bool isThai(char32_t c) {
    return c >= 0x0E01 && c <= 0x0E5B;
}

// TIS-620, libthai's encoding, holds the Thai block at 0xA1.. in Unicode's order.
thchar_t toTis620(char32_t c) {
    return thchar_t(c - 0x0E00 + 0xA0);
}

// Letters written with the one before them: Thai following vowels and marks above and below (SARA A,
// MAI HAN-AKAT, SARA AA ... PHINTHU, LAKKHANGYAO, MAITAIKHU ... YAMAKKAN), and combining accents.
bool joinsPrevious(char32_t c) {
    return c == 0x0E30 || (c >= 0x0E31 && c <= 0x0E3A) || c == 0x0E45 || (c >= 0x0E47 && c <= 0x0E4E) ||
           (c >= 0x0300 && c <= 0x036F);
}
// Thai leading vowels (SARA E ... SARA AI MAIMALAI): written before the consonant they follow in speech.
bool joinsNext(char32_t c) {
    return c >= 0x0E40 && c <= 0x0E44;
}
}  // namespace

bool keepsTogether(char32_t before, char32_t after) {
    return joinsPrevious(after) || joinsNext(before);
}

ThaiWordBreaker::ThaiWordBreaker(const std::string& dictionaryPath) {
    breaker_ = th_brk_new(dictionaryPath.empty() ? nullptr : dictionaryPath.c_str());
    if (!breaker_)
        log("Text: cannot load the Thai word dictionary%s%s; Thai wraps between letters only",
            dictionaryPath.empty() ? "" : " ", dictionaryPath.c_str());
}

ThaiWordBreaker::~ThaiWordBreaker() {
    if (breaker_) th_brk_delete(breaker_);
}

const ThaiWordBreaker& ThaiWordBreaker::shared() {
    static const ThaiWordBreaker breaker;
    return breaker;
}

std::vector<std::size_t> ThaiWordBreaker::wordBoundaries(const std::string& utf8) const {
    std::vector<std::size_t> boundaries;
    if (!breaker_) return boundaries;
    std::vector<thchar_t> run;         // one Thai run in TIS-620, NUL-terminated when handed over
    std::vector<std::size_t> offsets;  // the byte offset of each letter of the run
    std::vector<char32_t> letters;
    std::vector<int> found;
    auto flush = [&]() {
        if (run.size() > 1) {
            run.push_back(0);
            found.assign(run.size(), 0);
            int count;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                count = th_brk_find_breaks(breaker_, run.data(), found.data(), found.size());
            }
            for (int k = 0; k < count; ++k) {
                // Only positions strictly inside the run; libthai's dictionary should never split a letter
                // from its marks, but a break there would draw a mark on its own, so it is refused here.
                const int at = found[std::size_t(k)];
                if (at <= 0 || std::size_t(at) >= letters.size()) continue;
                if (keepsTogether(letters[std::size_t(at) - 1], letters[std::size_t(at)])) continue;
                if (!boundaries.empty() && boundaries.back() >= offsets[std::size_t(at)]) continue;
                boundaries.push_back(offsets[std::size_t(at)]);
            }
        }
        run.clear();
        offsets.clear();
        letters.clear();
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = utf8::sequenceLength(utf8, i);
        const char32_t c = utf8::codePointAt(utf8, i);
        if (isThai(c)) {
            run.push_back(toTis620(c));
            offsets.push_back(i);
            letters.push_back(c);
        } else {
            flush();
        }
        i += n;
    }
    flush();
    return boundaries;
}

std::vector<std::size_t> lineBreakOpportunities(const std::string& utf8, const ThaiWordBreaker& thai) {
    std::vector<std::size_t> spaceEdges;
    for (std::size_t i = 1; i < utf8.size(); ++i) {
        if ((utf8[i] == ' ') != (utf8[i - 1] == ' ')) spaceEdges.push_back(i);
    }
    const std::vector<std::size_t> words = thai.wordBoundaries(utf8);
    // Both lists are ascending and a Thai boundary is never at a space, so a merge keeps them unique.
    std::vector<std::size_t> all;
    all.reserve(spaceEdges.size() + words.size());
    std::size_t a = 0, b = 0;
    while (a < spaceEdges.size() || b < words.size()) {
        if (b == words.size() || (a < spaceEdges.size() && spaceEdges[a] < words[b]))
            all.push_back(spaceEdges[a++]);
        else
            all.push_back(words[b++]);
    }
    return all;
}

}  // namespace engine
