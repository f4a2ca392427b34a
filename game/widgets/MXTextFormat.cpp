/*
 * Two small formatters scan a format once from left to right and fill its slots from typed lists,
 * so a format with wrong or surplus slots cannot read arguments that are not there. The first
 * takes numbers and texts from two separate lists; the second takes one mixed list and converts
 * each value to what its slot asks for. A null format gives an empty string, and values left over
 * are ignored.
 */
#include "widgets/MXTextFormat.h"

#include <cctype>
#include <cstdio>

std::string formatNumbers(const char* format, std::initializer_list<long> numbers) {
    return formatNumbersAndTexts(format, numbers, {});
}

// Numbers and texts advance independently, so only the order within each list matters: "%s %i" and
// "%i %s" both work with the number 5 and the text "A", giving "A 5" and "5 A".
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
        // Only the percent sign is written here; the characters after it are copied by the next
        // rounds of the loop.
        out += '%';  // not a number slot (or no number left): shown as written
    }
    return out;
}

namespace {

// A text in a number slot counts as 0, and a real loses its fraction: 2.9 gives 2, -2.9 gives -2.
long asInteger(const TextArg& value) {
    switch (value.kind) {
        case TextArg::Kind::Integer:
            return value.integer;
        case TextArg::Kind::Real:
            // Outside long's range (or not a number) the cast is undefined: pin it instead.
            if (!(value.real > -9.2e18 && value.real < 9.2e18)) return 0;
            return static_cast<long>(value.real);
        case TextArg::Kind::Text:
            break;
    }
    return 0;
}

double asReal(const TextArg& value) {
    switch (value.kind) {
        case TextArg::Kind::Integer:
            return static_cast<double>(value.integer);
        case TextArg::Kind::Real:
            return value.real;
        case TextArg::Kind::Text:
            break;
    }
    return 0;
}

std::string asText(const TextArg& value) {
    switch (value.kind) {
        case TextArg::Kind::Integer:
            return std::to_string(value.integer);
        case TextArg::Kind::Real:
            // This calls back into formatText, but "%.2f" takes the real-number branch, which
            // never comes back here, so the recursion ends after one level: 2.5 gives "2.50".
            return formatText("%.2f", {value.real});
        case TextArg::Kind::Text:
            break;
    }
    return value.text;
}

}  // namespace

// Values are used strictly in slot order: "%s: %.1f%%" with "HP" and 12.34 gives "HP: 12.3%".
std::string formatText(const char* format, std::initializer_list<TextArg> values) {
    std::string out;
    if (!format) return out;
    const TextArg* next = values.begin();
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
        int precision = -1;
        // Exactly one digit is accepted, so "%.12f" stays as written and uses up no value. A
        // precision is honoured only before f; "%.2d" is also left as it stands.
        if (*q == '.' && std::isdigit(static_cast<unsigned char>(q[1])) &&
            !std::isdigit(static_cast<unsigned char>(q[2]))) {
            precision = q[1] - '0';
            q += 2;
        }
        while (precision < 0 && *q == 'l') ++q;
        const bool hasValue = next != values.end();
        if (hasValue && precision < 0 && (*q == 'd' || *q == 'i' || *q == 'u')) {
            out += std::to_string(asInteger(*next++));
            p = q;
            continue;
        }
        if (hasValue && precision < 0 && *q == 's') {
            out += asText(*next++);
            p = q;
            continue;
        }
        if (hasValue && *q == 'f') {
            // The precision is one digit, so the buffer always holds the digits of any finite double.
            char buffer[400];
            std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 6 : precision, asReal(*next++));
            out += buffer;
            p = q;
            continue;
        }
        out += '%';  // not a slot this formatter fills: shown as written
    }
    return out;
}
