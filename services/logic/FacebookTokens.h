// FacebookTokens: the access tokens this server accepts as proof of a Facebook account.
//
// The server cannot ask Facebook (it runs without outside network), so an operator registers each token
// with the account it stands for. Tokens are secrets: only their SHA-256 digests are stored, never the text.
#pragma once

#include <optional>
#include <string>

#include "services/store/Database.h"

namespace services {

class FacebookTokens {
  public:
    explicit FacebookTokens(Database& db) : db_(db) {}
    void add(const std::string& token, const std::string& facebookid);
    // The account of a token, or none for a token that was never registered.
    std::optional<std::string> account(const std::string& token);

    static std::string sha256Hex(const std::string& text);

  private:
    Database& db_;
};

}  // namespace services
