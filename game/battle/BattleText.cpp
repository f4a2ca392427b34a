/*
 * Looks texts up through MXGameConfig and fills in numbers with a small parser that gives snprintf
 * one rebuilt conversion at a time. format tries the table's text first, then sends the fallback
 * through the same parser, and as a last resort returns the fallback unfilled.
 */
#include "battle/BattleText.h"

#include <cctype>
#include <cstdio>

#include "engine/core/Log.h"
#include "state/MXGameConfig.h"

namespace BattleText {

std::string plain(const char* key, const char* fallback) {
    return MXGameConfig::localizedText(key, fallback);
}

// out is written only on success: "Wave %d" with {3} gives "Wave 3", while "Wave %s" or "%d/%d"
// with {3} returns false and leaves out as it was.
bool fillInts(const std::string& format, std::initializer_list<long> numbers, std::string* out) {
    std::string result;
    const long* next = numbers.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            result += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            result += '%';
            ++i;
            continue;
        }
        // Flags and a short width are kept ("%02d"); anything else is not a number conversion.
        std::size_t j = i + 1;
        while (j < format.size() && std::string("-+ 0").find(format[j]) != std::string::npos) ++j;
        std::size_t digits = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j, ++digits;
        if (j >= format.size() || (format[j] != 'd' && format[j] != 'i') || digits > 2) return false;
        if (next == numbers.end()) return false;
        // The numbers are long, so the length modifier has to be added: "%02d" is passed on as
        // "%02ld".
        std::string conversion = format.substr(i, j - i) + "ld";
        char buffer[64];
        int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), *next++);
        // snprintf returns the length it wanted, so "%80d" yields 80 although the buffer holds 63
        // characters; the append is clipped to those.
        if (n > 0) result.append(buffer, std::size_t(n) < sizeof buffer ? std::size_t(n) : sizeof buffer - 1);
        i = j;
    }
    // A number left over is a mismatch too: "Wave" with {3} fails.
    if (next != numbers.end()) return false;
    *out = result;
    return true;
}

std::string format(const char* key, const char* fallback, std::initializer_list<long> numbers) {
    std::string out;
    if (fillInts(MXGameConfig::localizedText(key, fallback), numbers, &out)) return out;
    engine::log("text \"%s\" does not take %zu numbers; using the default", key, numbers.size());
    if (fillInts(fallback, numbers, &out)) return out;
    return fallback;
}

}  // namespace BattleText
