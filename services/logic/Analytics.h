// Analytics: the sink that keeps every envelope a client sends, as received, with when and from where.
//
// Envelopes are kept as text and never interpreted: the client writes keys and values unescaped and cuts
// long envelopes short, so an envelope need not be valid JSON. The newest kMaxKept envelopes of at most
// kMaxAgeSeconds are kept; older ones are trimmed as new ones come in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/store/Database.h"

namespace services {

struct Envelope {
    int64_t id = 0;
    int64_t receivedAt = 0;
    std::string peer;
    std::string body;
};

class Analytics {
  public:
    static constexpr int64_t kMaxKept = 100000;
    static constexpr int64_t kMaxAgeSeconds = 30 * 24 * 3600;
    static constexpr int64_t kTrimEvery = 128;

    explicit Analytics(Database& db) : db_(db) {}
    void keep(const std::string& peer, const std::string& body, int64_t now);
    // Every envelope kept, oldest first; with `afterId`, only later ones.
    std::vector<Envelope> envelopes(int64_t afterId = 0);

  private:
    Database& db_;
};

}  // namespace services
