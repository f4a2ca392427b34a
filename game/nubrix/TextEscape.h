// Texts made safe for the publisher's form bodies and queries: percent-encoding as the HTTP library's
// (upper-case hexadecimal, every byte but the unreserved ones) and fixed-size copies. Main thread only.
#pragma once

#include <cstddef>
#include <string>

namespace Nubrix {

// Percent-encoding of our own, so that escaping a text does not need the HTTP library (which loads only when
// the first request goes out). ok() is always true; it stays for the callers that check it.
class FormEscaper {
  public:
    bool ok() const { return true; }
    // Every byte but A-Z a-z 0-9 - . _ ~ as %XX, cut to at most maxChars without splitting a %XX.
    std::string escape(const char* text, std::size_t maxChars) const;
};

// Copies text (null as "") into a fixed field of fieldSize bytes, zero-terminated, cut to fit.
void copyField(char* field, std::size_t fieldSize, const char* text);
void copyField(char* field, std::size_t fieldSize, const std::string& text);

}  // namespace Nubrix
