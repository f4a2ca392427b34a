// Sample texts: which text-table values the language screen shows, and a checked formatter for the
// ones that are printf formats.
//
// A format comes from a data file, so it is never handed to printf as it stands: its conversions are read
// first and must match the arguments one for one ('d' an int, 'f' a double, 's' a text). A format that does
// not match is shown raw (with one log line) instead of being filled, so a bad table shows up on the screen
// rather than crashing it. Does not load tables or draw anything.
#pragma once

#include <string>
#include <vector>

namespace desktop {

// One argument for a text-table format.
struct TextArg {
    char kind;  // 'd', 'f' or 's'
    long number;
    double real;
    std::string text;

    static TextArg integer(long n) { return {'d', n, 0.0, {}}; }
    static TextArg decimal(double x) { return {'f', 0, x, {}}; }
    static TextArg string(std::string s) { return {'s', 0, 0.0, std::move(s)}; }
};

// The kinds of a format's conversions in order ("ds" for "Use %d cocoa to buy %s?"); '?' stands for any
// conversion that is not one of the three (%n, %p, a cut-off "%" at the end). "%%" is not a conversion.
std::string formatConversions(const std::string& format);

// The format filled with args when its conversions match their kinds; otherwise the format unchanged and
// *matched (when given) false. Flags, width and precision of each conversion are kept.
std::string formatText(const std::string& format, const std::vector<TextArg>& args, bool* matched = nullptr);

// One line of the language screen: a text-table key, the arguments its format takes (none for plain texts),
// and when an argument is itself a text of the table (a hero's name in "use_cocoa"), that key.
struct SampleText {
    const char* key;
    std::vector<TextArg> args;
    const char* textArgKey = nullptr;  // replaces the first 's' argument with this key's text
};

// The dozen values listed in the left column: titles, battle words, formats with numbers, messages.
const std::vector<SampleText>& sampleRows();

}  // namespace desktop
