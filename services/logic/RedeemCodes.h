// RedeemCodes: single-use codes that grant an amount of a currency ("give:cocoa_500").
//
// A code belongs to one game, may expire, and is spent by its first successful use (a request names no
// device, so whoever redeems first gets it). Spending is one conditional UPDATE, so two processes racing for
// one code cannot both win.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/store/Database.h"

namespace services {

struct RedeemVerdict {
    std::string errcode;  // "0000" granted, "0001" unknown, "0002" other game, "0003" expired, "0004" used
    std::string errmsg;
    std::string param;  // the grant, for "0000"
};

struct NewCode {
    std::string code;
    std::string game;
    std::string kind;  // what it gives ("cocoa")
    int64_t amount = 0;
    std::optional<int64_t> expiresAt;  // seconds since 1970; absent: never
};

class RedeemCodes {
  public:
    explicit RedeemCodes(Database& db) : db_(db) {}
    // Adds a code; false when the code exists already.
    bool add(const NewCode& code);
    RedeemVerdict redeem(const std::string& game, const std::string& code, int64_t now);

  private:
    Database& db_;
};

}  // namespace services
