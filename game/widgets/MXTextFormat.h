// MXTextFormat: fills a localized text's number slots. The formats come from the text tables, which are
// files: they are never handed to printf. Only integer conversions (%d, %i, %ld, %u) take the next number
// and "%%" gives "%"; any other conversion is copied as it stands and takes nothing, so a wrong table can
// garble a text but never read past the numbers given.
#pragma once

#include <initializer_list>
#include <string>

std::string formatNumbers(const char* format, std::initializer_list<long> numbers);

// One value for formatText: a number or a text.
struct TextArg {
    enum class Kind { Integer, Real, Text };
    TextArg(int value) : kind(Kind::Integer), integer(value) {}
    TextArg(long value) : kind(Kind::Integer), integer(value) {}
    TextArg(double value) : kind(Kind::Real), real(value) {}
    TextArg(const char* value) : kind(Kind::Text), text(value ? value : "") {}
    TextArg(const std::string& value) : kind(Kind::Text), text(value) {}

    Kind kind;
    long integer = 0;
    double real = 0;
    std::string text;
};

// As formatNumbers, for formats that also take texts and reals: %s takes the next value as text, %f (with
// an optional one-digit precision, "%.1f") as a real, %d / %i / %ld / %u as an integer; a value of
// another kind is converted (a real is truncated, a text reads as 0). Flags and widths are not honoured:
// the conversion is copied as it stands and takes nothing, like a slot with no value left.
std::string formatText(const char* format, std::initializer_list<TextArg> values);

// As formatNumbers, and each "%s" takes the next text (copied as it is, never read as a format).
std::string formatNumbersAndTexts(const char* format, std::initializer_list<long> numbers,
                                  std::initializer_list<std::string> texts);
