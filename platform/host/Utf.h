// Text conversion at the edge to a JVM: the core's UTF-8 to UTF-16 and back. Both directions accept any
// bytes: an invalid sequence (or an unpaired surrogate) becomes U+FFFD instead of reaching the JVM's
// modified-UTF-8 parser, which does not forgive bad input.
#pragma once

#include <cstddef>
#include <string>

namespace host {

std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const char16_t* text, std::size_t length);
inline std::string utf16ToUtf8(const std::u16string& text) {
    return utf16ToUtf8(text.data(), text.size());
}

}  // namespace host
