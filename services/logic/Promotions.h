// Promotions: the promotion events of each game and their banner pictures.
//
// A promotion has a banner (a picture the server keeps and serves over HTTP) or a literal image location
// (a local path on the device), a parameter ("buy:ITEM", "set:key=value") and a time-left text; any of them
// may be absent. Events are listed in the order they were added.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/store/Database.h"

namespace services {

struct Banner {
    std::string name;  // [A-Za-z0-9._-], at most 100 characters
    std::string contentType;
    std::string bytes;
};

struct Promotion {
    std::string game;
    std::optional<std::string> banner;         // a Banner's name
    std::optional<std::string> imageLocation;  // used as it stands when there is no banner
    std::optional<std::string> param;
    std::optional<std::string> timeleft;
};

class Promotions {
  public:
    explicit Promotions(Database& db) : db_(db) {}
    // Stores (or replaces) a banner picture.
    void putBanner(const Banner& banner);
    std::optional<Banner> banner(const std::string& name);
    int64_t add(const Promotion& promotion);
    std::vector<Promotion> forGame(const std::string& game);

    // The picture type of the bytes (PNG, JPEG, GIF, WebP), or empty when they are none of those.
    static std::string pictureType(const std::string& bytes);
    static bool validBannerName(const std::string& name);

  private:
    Database& db_;
};

}  // namespace services
