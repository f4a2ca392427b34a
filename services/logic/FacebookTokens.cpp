/*
 * Maps token digests to account ids in the facebook_tokens table. add() and account() both key on
 * sha256Hex(), so a change to its output would leave the rows already stored unmatched.
 */
#include "services/logic/FacebookTokens.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace services {

std::string FacebookTokens::sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first, then low: byte 0xAF gives "af", and the 32 bytes of a digest give 64
        // characters.
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

void FacebookTokens::add(const std::string& token, const std::string& facebookid) {
    // Adding a known token again moves it to the new account instead of failing.
    db_.execute(
        "INSERT INTO facebook_tokens (token_sha256, facebookid) VALUES (?, ?) "
        "ON CONFLICT (token_sha256) DO UPDATE SET facebookid = excluded.facebookid",
        {Param::of(sha256Hex(token)), Param::of(facebookid)});
}

std::optional<std::string> FacebookTokens::account(const std::string& token) {
    Rows rows = db_.query("SELECT facebookid FROM facebook_tokens WHERE token_sha256 = ?",
                          {Param::of(sha256Hex(token))});
    if (rows.empty()) return std::nullopt;
    return rows[0][0].text;
}

}  // namespace services
