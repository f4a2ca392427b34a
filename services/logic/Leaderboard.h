// Leaderboard: devices, their best scores per game and leaderboard, top lists and ranks.
//
// A device registers once and gets a server-assigned device name, the identity it submits with from then on.
// Each device holds one score per (game, leaderboard): a submission replaces it only when it is better in the
// order the submission asks for (higher is better for high-to-low, lower for low-to-high).
//
// Ranks use standard competition ranking: 1 + the number of stored scores strictly better than the given
// score, so tied scores share a rank. Top lists order ties by who reached the score first.
//
// The rank query does not count rows. It sums counts per score bucket: every stored score is counted in four
// bucket levels (the score itself, and its value without the last 8, 16 and 24 bits of its order-preserving
// 32-bit form). The scores above a score are then the buckets above it among its siblings at each level: at
// most 4 × 255 bucket rows, whatever the number of stored scores. A score change updates at most eight
// counters in one statement.
//
// Does not validate texts (the HTTP layer does) and does not authenticate beyond the device name.
// Every operation runs on the given connection; writes run in one transaction each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/store/Database.h"

namespace services {

struct Device {
    int64_t id = 0;
    std::string game;
    std::string devicename;
    std::string displayname;
    std::optional<std::string> facebookid;
};

struct Registration {
    std::string game;
    std::string displayname;  // empty: the server picks one
    std::string email;
    std::string platform;
    std::string pushDevice;
};

struct RankedScore {
    std::string displayname;
    int32_t score = 0;
};

class Leaderboard {
  public:
    explicit Leaderboard(Database& db) : db_(db) {}

    // Makes a new device with a fresh device name.
    Device registerDevice(const Registration& registration);
    // The device of that name registered for that game, if any.
    std::optional<Device> findDevice(const std::string& game, const std::string& devicename);
    // Links a device to a Facebook account.
    void linkFacebook(Device& device, const std::string& facebookid);
    // Stores the score when it is the device's first on that leaderboard or better than its stored one;
    // returns whether it was stored.
    bool submit(const Device& device, const std::string& leaderboard, int32_t score, bool highToLow);
    // The best `count` scores, best first; with `facebookOnly`, only devices linked to Facebook.
    std::vector<RankedScore> top(const std::string& game, const std::string& leaderboard, int count,
                                 bool highToLow, bool facebookOnly);
    // 1 + the number of stored scores strictly better than `score`.
    int64_t rank(const std::string& game, const std::string& leaderboard, int32_t score, bool highToLow);

    // The order-preserving unsigned form of a score that the buckets use (exposed for its test).
    static int64_t bucketKey(int32_t score) {
        return static_cast<int64_t>(static_cast<int64_t>(score) + 2147483648LL);
    }

  private:
    std::optional<int64_t> boardId(const std::string& game, const std::string& leaderboard);
    int64_t boardIdCreating(const std::string& game, const std::string& leaderboard);
    // Moves one score's counts from `from` (none for a new score) to `to`.
    void moveScore(int64_t board, std::optional<int32_t> from, int32_t to);
    Database& db_;
};

}  // namespace services
