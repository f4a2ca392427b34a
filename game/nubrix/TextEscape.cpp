/*
 * Percent-encodes text under a length limit and fills fixed-size character fields. The
 * null-pointer overload of copyField turns its text into a string and passes it on to the other,
 * which does the cutting and copying.
 */
#include "nubrix/TextEscape.h"

#include <cstring>

#include "nubrix/ReplyParsers.h"

namespace Nubrix {

namespace {
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}
}  // namespace

std::string FormEscaper::escape(const char* text, std::size_t maxChars) const {
    static const char kHex[] = "0123456789ABCDEF";
    const char* source = text ? text : "";
    std::string out;
    // The loop stops once the limit is exceeded, so long texts are not encoded to their end. With
    // maxChars 3, "a b" becomes "a%20", and the cut below leaves "a".
    for (const char* p = source; *p != '\0' && out.size() <= maxChars; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (unreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (out.size() > maxChars) {
        std::size_t cut = maxChars;
        // A cut inside "%XX" would leave a broken escape: drop the partial one.
        if (cut >= 1 && out[cut - 1] == '%')
            cut -= 1;
        else if (cut >= 2 && out[cut - 2] == '%')
            cut -= 2;
        out.resize(cut);
    }
    return out;
}

void copyField(char* field, std::size_t fieldSize, const char* text) {
    copyField(field, fieldSize, std::string(text ? text : ""));
}

void copyField(char* field, std::size_t fieldSize, const std::string& text) {
    // A field of size 0 has no room for the terminator, and fieldSize - 1 would wrap round to a
    // huge limit.
    if (fieldSize == 0) return;
    std::string kept = cutText(text, fieldSize - 1);
    std::memcpy(field, kept.c_str(), kept.size() + 1);
}

}  // namespace Nubrix
