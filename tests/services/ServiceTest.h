// The fixture of the server tests: a temporary folder, a fresh store of the executable's kind, one server
// process on the test's own loopback address, and helpers for the requests the clients make.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "Harness.h"

namespace services_test {

#if ZILVO_TEST_POSTGRES
constexpr StoreKind kStore = StoreKind::Postgres;
#else
constexpr StoreKind kStore = StoreKind::Sqlite;
#endif

constexpr const char* kGame = "com.brightmoor.zilvoattack";  // the leaderboard's game id
// The bundle id: what redeem and promotion requests name the game by, and what commands default to.
constexpr const char* kAppId = "com.brightmoor.nubrix.zilvoattack";
constexpr const char* kBoard = "zilvoattack_lb";

struct Player {
    std::string devicename;
    std::string displayname;
};

class ServiceTest : public ::testing::Test {
  protected:
    ServiceTest() : store_(kStore) {}
    // A server still running at the end must stop cleanly: under the sanitizers that also reports its leaks
    // and errors, which would end it with another status.
    void TearDown() override;

    std::string dataDir() const { return temp_.path() + "/data"; }
    const TestStore& store() const { return store_; }

    // Starts the server on the test's address; fails the test when it does not come up.
    void startServer(int addressIndex, std::vector<std::string> extra = {});
    ServerProcess& server() { return *server_; }
    // Notes an address the test uses besides its server's (freeAddress holds each for the process).
    void holdAddress(const std::string& address);

    // `zilvo-services --data-dir DIR [--postgres ...] ARGS...`
    int command(std::vector<std::string> args, std::string* output = nullptr);

    // The leaderboard client's requests.
    Reply registerPlayer(const std::string& displayname, int score, bool highToLow = true,
                         const std::string& board = kBoard);
    Player registered(const std::string& displayname, int score, bool highToLow = true,
                      const std::string& board = kBoard);
    Reply submit(const std::string& devicename, int score, bool highToLow = true,
                 const std::string& board = kBoard);
    Reply topScores(int count, bool highToLow, const std::string& board = kBoard);
    Reply rankOf(int score, bool highToLow, const std::string& board = kBoard);
    Reply redeem(const std::string& code, const std::string& game = kAppId);

    // "name:score" per row of a high-score reply, or "not json".
    static std::vector<std::string> rows(const Reply& reply);
    // The rank text of a rank reply, or "not json".
    static std::string rank(const Reply& reply);
    static rapidjson::Document json(const std::string& body);

  private:
    TempDir temp_;
    TestStore store_;
    std::vector<std::string> heldAddresses_;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace services_test
