// Random texts for identities the server hands out, from OpenSSL's CSPRNG (never guessable from others).
#pragma once

#include <string>

namespace services {

std::string randomHex(size_t bytes);     // 2 × bytes lower-case hexadecimal digits
std::string randomDigits(size_t count);  // `count` decimal digits

}  // namespace services
