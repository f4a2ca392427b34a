#include "widgets/MXTextFormat.h"

#include <cctype>

std::string formatNumbers(const char* format, std::initializer_list<long> numbers) {
    return formatNumbersAndTexts(format, numbers, {});
}

std::string formatNumbersAndTexts(const char* format, std::initializer_list<long> numbers,
                                  std::initializer_list<std::string> texts) {
    std::string out;
    if (!format) return out;
    const long* next = numbers.begin();
    const std::string* nextText = texts.begin();
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        const char* q = p + 1;
        while (*q == 'l') ++q;
        if ((*q == 'd' || *q == 'i' || *q == 'u') && next != numbers.end()) {
            out += std::to_string(*next++);
            p = q;
            continue;
        }
        if (p[1] == 's' && nextText != texts.end()) {
            out += *nextText++;
            ++p;
            continue;
        }
        out += '%';  // not a number slot (or no number left): shown as written
    }
    return out;
}
