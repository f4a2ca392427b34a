/*
 * Implements the fixture that the service tests build on: it starts and stops one server process,
 * runs commands against the same data, and wraps the HTTP requests and the reading of their
 * replies. The server and the commands both take the data folder and the store's arguments, so
 * codes added by a command are visible to the server. The request helpers go through server_, so
 * startServer has to come first. Replies are returned raw, and json, rows and rank turn them into
 * values that a test can compare.
 */
#include "ServiceTest.h"

namespace services_test {

// The store's arguments go before the test's extra ones. An ASSERT here ends this function only,
// so a test continues after a failed start unless it checks for that itself.
void ServiceTest::startServer(int addressIndex, std::vector<std::string> extra) {
    std::vector<std::string> args = store_.args();
    args.insert(args.end(), extra.begin(), extra.end());
    // A restart within the test keeps its address: URLs and certificates name it.
    std::string address = server_ ? server_->address() : testAddress(kStore, addressIndex);
    holdAddress(address);
    // The assignment destroys the previous process object, so references to it end here. A test
    // that restarts stops the old server beforehand.
    server_ = std::make_unique<ServerProcess>(address, dataDir(), args);
    std::string why;
    ASSERT_TRUE(server_->start(&why)) << why;
}

// Records each address once, however often the server restarts on it.
void ServiceTest::holdAddress(const std::string& address) {
    for (const std::string& a : heldAddresses_)
        if (a == address) return;       // a restart in the same test
    heldAddresses_.push_back(address);  // freeAddress holds it for this process already
}

// A server that a test has already stopped is passed over. One still running must exit with 0, so
// an unclean shutdown fails a test whose own checks all passed.
void ServiceTest::TearDown() {
    if (server_ && server_->running()) {
        EXPECT_EQ(server_->stop(), 0) << server_->log();
    }
}

// The folder and store options come before the command's own words, and no server needs to be
// running: tests add codes before they start one.
int ServiceTest::command(std::vector<std::string> args, std::string* output) {
    std::vector<std::string> all{"--data-dir", dataDir()};
    for (const std::string& a : store_.args()) all.push_back(a);
    all.insert(all.end(), args.begin(), args.end());
    return runServices(all, output);
}

// Sends a display name and no user, which is what sets a registration apart from submit(). The
// name goes into the form unescaped, so it must not contain characters such as & or %.
Reply ServiceTest::registerPlayer(const std::string& displayname, int score, bool highToLow,
                                  const std::string& board) {
    std::string body = std::string("game=") + kGame + "&leaderboard=" + board +
                       "&score=" + std::to_string(score) + "&displayname=" + displayname +
                       "&email=&highToLow=" + (highToLow ? "1" : "0") + "&platform=android&device=";
    return post(server_->leaderboardUrl("score2.php"), body, server_->caFile());
}

// Returns a value, so it cannot use ASSERT; it records a failure and returns an empty Player. The
// devicename it hands back is what later submissions send as user.
Player ServiceTest::registered(const std::string& displayname, int score, bool highToLow,
                               const std::string& board) {
    Reply reply = registerPlayer(displayname, score, highToLow, board);
    rapidjson::Document doc = json(reply.body);
    if (reply.status != 200 || !doc.IsObject() || !doc.HasMember("data") || !doc["data"].IsObject()) {
        ADD_FAILURE() << "registration failed: " << reply.status << " " << reply.body;
        return {};
    }
    return {doc["data"]["devicename"].GetString(), doc["data"]["displayname"].GetString()};
}

Reply ServiceTest::submit(const std::string& devicename, int score, bool highToLow,
                          const std::string& board) {
    std::string body = std::string("game=") + kGame + "&leaderboard=" + board +
                       "&score=" + std::to_string(score) + "&user=" + devicename +
                       "&highToLow=" + (highToLow ? "1" : "0") + "&platform=android&device=";
    return post(server_->leaderboardUrl("score2.php"), body, server_->caFile());
}

Reply ServiceTest::topScores(int count, bool highToLow, const std::string& board) {
    return post(server_->leaderboardUrl("leaderboard.php?func=bestHighScore&game=") + kGame +
                    "&leaderboard=" + board + "&numOfRecords=" + std::to_string(count) +
                    "&highToLow=" + (highToLow ? "1" : "0"),
                "", server_->caFile());
}

Reply ServiceTest::rankOf(int score, bool highToLow, const std::string& board) {
    return get(server_->leaderboardUrl("leaderboard.php?func=rank&game=") + kGame + "&leaderboard=" + board +
                   "&score=" + std::to_string(score) + "&highToLow=" + (highToLow ? "1" : "0"),
               server_->caFile());
}

// Uses the plain HTTP port, so no CA file is needed.
Reply ServiceTest::redeem(const std::string& code, const std::string& game) {
    return post(server_->plainUrl("/ziredivizad/redeem.php"),
                "id=" + game + "&code=" + code + "&v=1&platform=android");
}

// Does not report bad input itself: the parse error stays in the document, and callers must check
// it or the type before reading members.
rapidjson::Document ServiceTest::json(const std::string& body) {
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    return doc;
}

// Keeps the server's order and gives entries such as "Ann:1000"; scores are read as JSON strings.
// An unusable reply becomes a single "not json" entry, so it can't pass for an empty board.
std::vector<std::string> ServiceTest::rows(const Reply& reply) {
    rapidjson::Document doc = json(reply.body);
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("data") || !doc["data"].IsArray())
        return {"not json"};
    std::vector<std::string> list;
    for (const auto& row : doc["data"].GetArray())
        list.push_back(std::string(row["displayname"].GetString()) + ":" + row["score"].GetString());
    return list;
}

// The rank stays text, as in {"data":{"rank":"1"}}. A rank sent as a JSON number counts as a bad
// reply.
std::string ServiceTest::rank(const Reply& reply) {
    rapidjson::Document doc = json(reply.body);
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("data") || !doc["data"].IsObject() ||
        !doc["data"].HasMember("rank") || !doc["data"]["rank"].IsString())
        return "not json";
    return doc["data"]["rank"].GetString();
}

}  // namespace services_test
