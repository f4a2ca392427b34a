// LineBreaks: where a line of text may be broken when it is wrapped.
//
// A break may come at either end of a run of spaces and, inside a run of Thai letters (which is written
// without spaces between words), at the word boundaries of libthai's dictionary. It does not measure text
// or choose which opportunity to take (layoutLines in FontMetrics does that), and it never offers a break
// that would part a Thai consonant from its vowels and marks. Offsets are UTF-8 byte offsets.
//
// When libthai's dictionary cannot be loaded, Thai runs get no word breaks (one log line says so) and a
// long Thai phrase wraps only between letters, as a word wider than its box always does.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

struct _ThBrk;

namespace engine {

// Finds Thai word boundaries with libthai's dictionary-based breaker.
class ThaiWordBreaker {
  public:
    // Loads the dictionary at dictionaryPath, or the system's one for an empty path.
    explicit ThaiWordBreaker(const std::string& dictionaryPath = "");
    ~ThaiWordBreaker();
    ThaiWordBreaker(const ThaiWordBreaker&) = delete;
    ThaiWordBreaker& operator=(const ThaiWordBreaker&) = delete;

    // False when the dictionary could not be loaded; wordBoundaries then returns nothing.
    bool available() const { return breaker_ != nullptr; }
    // Byte offsets strictly inside runs of Thai letters (U+0E01..U+0E5B) where one word ends and the
    // next begins, ascending. Never between a letter and its vowels or marks. Safe from any thread.
    std::vector<std::size_t> wordBoundaries(const std::string& utf8) const;

    // The process-wide breaker with the system dictionary, loaded on first use.
    static const ThaiWordBreaker& shared();

  private:
    _ThBrk* breaker_ = nullptr;
    mutable std::mutex mutex_;  // libthai does not promise that one breaker may be used from two threads
};

// True when a line may not break between these two code points: a Thai following vowel or mark (or a
// combining accent) stays with the letter before it, and a Thai leading vowel with the letter after it.
bool keepsTogether(char32_t before, char32_t after);

// Every byte offset in (0, utf8.size()) where a line may break, ascending: both ends of each run of
// spaces, and the Thai word boundaries that thai reports.
std::vector<std::size_t> lineBreakOpportunities(const std::string& utf8,
                                                const ThaiWordBreaker& thai = ThaiWordBreaker::shared());

}  // namespace engine
