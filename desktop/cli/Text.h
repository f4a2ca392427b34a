// Text helpers that the command line and script parsers share: one definition of a blank character for
// trimming and for splitting into words, exact number parsing, and the short quoted form in which messages
// repeat what the user wrote.
//
// Byte-oriented and locale-free: a blank is one of the six ASCII whitespace characters (space, \t, \n, \v,
// \f, \r), whatever the C locale says; every other byte, NUL and UTF-8 included, belongs to a word.
#pragma once

#include <string>
#include <vector>

namespace desktop {

bool isBlank(char c);
// The text without its leading and trailing blanks.
std::string trimBlanks(const std::string& text);
// The runs of non-blank bytes, in order (none for a text of blanks only).
std::vector<std::string> splitWords(const std::string& text);
// The text after the first n words and the blanks that follow them ("" when there is nothing more).
std::string textAfterWords(const std::string& text, std::size_t n);

// The whole text as a finite decimal number: an optional sign, digits with an optional fraction ("1", "2.",
// ".5") and an optional exponent ("1e3"). False for empty text, trailing bytes (a NUL included),
// hexadecimal ("0x10", "0x1p4"), inf, nan and values out of double range.
bool parseFiniteNumber(const std::string& text, double* out);
// The same, for a number that lands in a float: false beyond float range too ("3.5e38").
bool parseFiniteFloat(const std::string& text, float* out);
// The whole text as a decimal integer (an optional sign and digits) that fits in 64 bits.
bool parseInteger(const std::string& text, long long* out);

// How a message repeats what the user wrote: the text as it is, or, when longer than kQuotedBytes bytes,
// its first bytes (cut at a UTF-8 character boundary), "..." and its length, so a huge token never floods
// the log. quoted() puts the same in double quotes.
constexpr std::size_t kQuotedBytes = 60;
std::string shortened(const std::string& text);
std::string quoted(const std::string& text);

}  // namespace desktop
