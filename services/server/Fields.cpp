/*
 * Turns the raw text of a query or form body into a checked key/value map, then hands values out
 * through typed readers. Parsing stops at the first fault, while the readers carry on with a
 * fallback value, and both record the fault through fail(), which keeps only the first message. A
 * caller therefore reads what it needs and must look at ok() afterwards, because a returned
 * fallback alone does not show that something was wrong.
 */
#include "services/server/Fields.h"

#include <cerrno>
#include <cstdlib>

namespace services {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rebuilds `out` from scratch, and on false leaves it half filled, so callers must drop it. "%41"
// gives 4 * 16 + 1 = 65, the letter A.
bool decode(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both hex digits must exist before they are read: for "%4" the test is 2 >= 2, so it
            // is refused.
            if (i + 2 >= in.size()) return false;
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

}  // namespace

Fields Fields::parse(std::string_view text) {
    Fields fields;
    if (text.size() > kMaxText) {
        fields.fail("parameters longer than " + std::to_string(kMaxText) + " bytes");
        return fields;
    }
    size_t start = 0;
    // `<=` lets an empty last piece through: "a=1&" leaves start at 4, equal to the size, and the
    // empty pair then ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            if (end == text.size()) break;
            continue;
        }
        if (fields.values_.size() >= kMaxPairs) {
            fields.fail("more than " + std::to_string(kMaxPairs) + " parameters");
            return fields;
        }
        // The split comes before decoding, so an escaped "%3D" or "%26" stays part of its key or
        // value. Without '=', the whole pair is the key and the value is empty.
        size_t eq = pair.find('=');
        std::string key, value;
        if (!decode(pair.substr(0, eq), key) ||
            (eq != std::string_view::npos && !decode(pair.substr(eq + 1), value))) {
            fields.fail("a parameter has a broken %-escape");
            return fields;
        }
        // Only the key is checked here; a value may still hold control characters until a typed
        // reader looks at it.
        if (key.empty() || key.size() > kMaxKey || !printableUtf8(key)) {
            fields.fail("a parameter has an invalid name");
            return fields;
        }
        if (!fields.values_.emplace(key, value).second) {
            fields.fail("parameter " + key + " is given twice");
            return fields;
        }
        if (end == text.size()) break;
    }
    return fields;
}

bool Fields::printableUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        size_t length;
        uint32_t cp;
        if ((c & 0xe0) == 0xc0) {
            length = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > s.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Smallest code point for each length, which refuses overlong forms: C0 AF decodes to
        // 0x2F, below 0x80. C3 A9 gives 0xE9 and passes. Surrogates and values above 0x10FFFF are
        // refused too.
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        if (cp >= 0x80 && cp < 0xa0) return false;  // C1 controls
        i += length;
    }
    return true;
}

std::string Fields::text(const std::string& key, size_t minBytes, size_t maxBytes, bool required,
                         const std::string& fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        if (required) fail("missing parameter " + key);
        return fallback;
    }
    const std::string& value = it->second;
    // The limits count bytes, not characters, so "é" uses two.
    if (value.size() < minBytes || value.size() > maxBytes) {
        fail("parameter " + key + " must be " + std::to_string(minBytes) + " to " + std::to_string(maxBytes) +
             " bytes long");
        return fallback;
    }
    if (!printableUtf8(value)) {
        fail("parameter " + key + " is not printable UTF-8 text");
        return fallback;
    }
    return value;
}

int32_t Fields::integer(const std::string& key, int32_t min, int32_t max, bool required, int32_t fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        if (required) fail("missing parameter " + key);
        return fallback;
    }
    const std::string& value = it->second;
    // Twelve characters hold any 32-bit value with its sign ("-2147483648" has 11) and cannot
    // overflow strtoll below. A lone "-" and a leading "+" are refused, leading zeros are not.
    bool digits = !value.empty() && value.size() <= 12;
    for (size_t i = 0; digits && i < value.size(); ++i)
        digits = (value[i] >= '0' && value[i] <= '9') || (i == 0 && value[i] == '-' && value.size() > 1);
    if (!digits) {
        fail("parameter " + key + " is not a decimal integer");
        return fallback;
    }
    long long number = std::strtoll(value.c_str(), nullptr, 10);
    if (number < min || number > max) {
        fail("parameter " + key + " must be from " + std::to_string(min) + " to " + std::to_string(max));
        return fallback;
    }
    return static_cast<int32_t>(number);
}

bool Fields::flag(const std::string& key, bool required, bool fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        if (required) fail("missing parameter " + key);
        return fallback;
    }
    if (it->second == "0") return false;
    if (it->second == "1") return true;
    fail("parameter " + key + " must be 0 or 1");
    return fallback;
}

}  // namespace services
