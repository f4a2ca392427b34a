/*
 * Turns bytes from OpenSSL's generator into text, one byte per decimal digit or per two
 * hexadecimal digits; if the generator fails, it throws and no text is returned.
 */
#include "services/logic/Random.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace services {

namespace {
std::vector<unsigned char> randomBytes(size_t count) {
    std::vector<unsigned char> bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("the random generator failed");
    return bytes;
}
}  // namespace

std::string randomHex(size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : randomBytes(bytes)) {
        // High half first, so byte 0x3f gives "3f".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string randomDigits(size_t count) {
    std::string text;
    for (unsigned char b : randomBytes(count)) text += static_cast<char>('0' + b % 10);
    return text;
}

}  // namespace services
