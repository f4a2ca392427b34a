// UTF-8 helpers for text nodes: code-point counting, splitting and truncation.
// Malformed bytes count as one code point each, so a bad string never loops or overruns.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
namespace utf8 {

// The byte length of the code point that starts at s[i] (1 for a malformed or truncated sequence).
std::size_t sequenceLength(const std::string& s, std::size_t i);
// The code point that starts at s[i]; a malformed or truncated byte decodes as its own value (see above).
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
