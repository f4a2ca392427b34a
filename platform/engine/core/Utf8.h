// UTF-8: the one validator of the engine, and the code-point helpers of the text nodes.
//
// Well-formed means exactly the byte sequences of the Unicode standard (its table of well-formed UTF-8):
// no stray continuation bytes, no truncated sequences, no overlong forms, no surrogates (U+D800..U+DFFF)
// and nothing above U+10FFFF. Everything that takes text from outside (the edit box, the settings store,
// the desktop dump) judges it here, so that no two places disagree on what is valid.
//
// Ill-formed input never loops or overruns: the text-node helpers count each byte of an ill-formed
// sequence as one code point of its own; sanitized() replaces each maximal ill-formed subpart (the longest
// start of a sequence that could still have become well-formed, else one byte) by one U+FFFD, the
// replacement that the standard recommends and that common decoders (Python's among them) make.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
namespace utf8 {

// U+FFFD REPLACEMENT CHARACTER, encoded.
constexpr const char kReplacement[] = "\xEF\xBF\xBD";

// The byte length (1 to 4) of the well-formed sequence that starts at s[i], or 0 when the bytes there are
// not one. i < s.size().
std::size_t wellFormedLength(const std::string& s, std::size_t i);
// Whether all of s is well-formed.
bool isValid(const std::string& s);
// s with each ill-formed subpart replaced by U+FFFD, and also each well-formed code point for which
// `allowed` (when given) returns false. `replaced`, when given, receives the number of replacements made.
std::string sanitized(const std::string& s, std::size_t* replaced = nullptr,
                      bool (*allowed)(char32_t) = nullptr);

// The byte length of the code point that starts at s[i] (1 for a byte of an ill-formed sequence).
std::size_t sequenceLength(const std::string& s, std::size_t i);
// The code point that starts at s[i]; a byte of an ill-formed sequence decodes as its own value.
char32_t codePointAt(const std::string& s, std::size_t i);
// The number of code points in s.
std::size_t length(const std::string& s);
// s split into one string per code point.
std::vector<std::string> split(const std::string& s);
// The first n code points of s.
std::string truncate(const std::string& s, std::size_t n);
// s without its last code point ("" stays "").
std::string dropLast(const std::string& s);

}  // namespace utf8
}  // namespace engine
