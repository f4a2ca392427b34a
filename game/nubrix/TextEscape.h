// Texts made safe for the publisher's form bodies and queries: the HTTP library's percent-encoding
// (upper-case hexadecimal) and fixed-size copies. Main thread only.
#pragma once

#include <cstddef>
#include <string>

namespace Nubrix {

// One use of the HTTP library's escape routine. ok() is false when it could not start; escape() then gives
// "".
class FormEscaper {
  public:
    FormEscaper();
    ~FormEscaper();
    FormEscaper(const FormEscaper&) = delete;
    FormEscaper& operator=(const FormEscaper&) = delete;
    bool ok() const { return handle_ != nullptr; }
    // Every byte but A-Z a-z 0-9 - . _ ~ as %XX, cut to at most maxChars without splitting a %XX.
    std::string escape(const char* text, std::size_t maxChars) const;

  private:
    void* handle_ = nullptr;
};

// Copies text (null as "") into a fixed field of fieldSize bytes, zero-terminated, cut to fit.
void copyField(char* field, std::size_t fieldSize, const char* text);
void copyField(char* field, std::size_t fieldSize, const std::string& text);

}  // namespace Nubrix
