/*
 * Calls LeaderboardHelper against a loopback service and checks both ends of each operation: the
 * request the service recorded and the NVCSResponse posted through the notification center. The
 * fixture observes the three notifications and files every answer under its name, and next() runs
 * the main loop until enough of them have come. Identity data passes between the helper and the
 * settings store, so tests that depend on a stored identity write it before they ask for the
 * helper. The last test needs no service and checks message length and reference counts on a
 * response alone.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "engine/core/RefArray.h"
#include "engine/core/Value.h"
#include "nubrix/LeaderboardHelper.h"

using Nubrix::LeaderboardHelper;
using Nubrix::NVCSResponse;

namespace {

// What one notification brought. The code stays -1 when the posted object was not an NVCSResponse,
// and the Ptr keeps the data alive after the response itself is gone.
struct Heard {
    int code = -1;
    engine::Ptr<engine::Ref> data;
};

class LeaderboardTest : public clienttest::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        Nubrix::ServiceUrls::setUrl(Nubrix::ServiceUrls::Service::Leaderboard,
                                    service.base() + "/leaderboard");
        for (const char* name :
             {LeaderboardHelper::kPostScoreNotification, LeaderboardHelper::kHighScoreNotification,
              LeaderboardHelper::kRankNotification}) {
            // The lambda captures this copy by value, so each callback files under its own name
            // after the loop has moved on.
            std::string n = name;
            // Registered with the fixture as target, which is what the base TearDown passes to
            // removeAllObservers; otherwise a callback could write to a destroyed fixture.
            engine::NotificationCenter::shared().addObserver(this, n, [this, n](engine::Ref* object) {
                auto* response = dynamic_cast<NVCSResponse*>(object);
                Heard h;
                if (response) {
                    h.code = response->getErrorCode();
                    h.data = response->getData();
                }
                heard[n].push_back(h);
            });
        }
    }
    // Asked for at each use instead of being kept from SetUp, so that a test can write settings
    // before the helper is created.
    LeaderboardHelper* helper() { return LeaderboardHelper::sharedHelper("com.brightmoor.zilvoattack"); }
    // Waits for the next answer under name.
    Heard next(const char* name, std::size_t count = 1) {
        // The count is a total since heard was last cleared, not a number of further answers: pass
        // 2 to wait for the second. After a timeout the test is marked failed and gets a default
        // Heard, so nothing is read past the end.
        EXPECT_TRUE(pumpUntil([&] { return heard[name].size() >= count; })) << name;
        return heard[name].size() >= count ? heard[name][count - 1] : Heard();
    }
    std::map<std::string, std::vector<Heard>> heard;
};

// A successful registration reply. The space in "dev 7" makes the escaping visible when the name
// is sent back as user=dev%207.
const char* const kIdentity =
    R"({"data":{"game":"com.brightmoor.zilvoattack","displayname":"Ann 2","devicename":"dev 7"}})";

}  // namespace

TEST_F(LeaderboardTest, FirstSubmissionRegistersAndTheNextUsesTheDeviceName) {
    engine::SettingsStore::shared().setString("serverpush_dev_id", "push id/1");
    service.reply("/leaderboard/score2.php", 200, kIdentity);
    helper()->submitScore("zilvoattack_lb", 120, "Ann 2", nullptr, true);
    EXPECT_EQ(NVCSResponse::NVCS_SUCCESS, next(LeaderboardHelper::kPostScoreNotification).code);

    auto seen = service.seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("/leaderboard/score2.php", seen[0].path);
    // A null email still sends an empty field, and the final true becomes highToLow=1. The device
    // id's slash is escaped with lower-case hex (%2f), while the leaderboard name in the
    // high-score query uses upper case (%2F); the exact comparisons depend on both.
    EXPECT_EQ(
        "game=com.brightmoor.zilvoattack&leaderboard=zilvoattack_lb&score=120&displayname=Ann%202&email="
        "&highToLow=1&platform=android&device=push%20id%2f1",
        seen[0].body);

    // The identity is kept in memory and in the settings store.
    EXPECT_STREQ("dev 7", helper()->getDeviceName());
    EXPECT_STREQ("Ann 2", helper()->getDisplayName());
    engine::SettingsStore& settings = engine::SettingsStore::shared();
    EXPECT_EQ("dev 7", settings.getString("leaderboard_devicename"));
    EXPECT_EQ("Ann 2", settings.getString("leaderboard_displayname"));
    EXPECT_EQ("com.brightmoor.zilvoattack", settings.getString("leaderboard_game"));
    // The identity has already been written out, so it would survive a restart.
    EXPECT_FALSE(settings.isDirty());

    helper()->submitScore("zilvoattack_lb", 130, "Ann 2", "a@b.c", false);
    next(LeaderboardHelper::kPostScoreNotification, 2);
    std::string body = service.seen().back().body;
    EXPECT_EQ(
        "game=com.brightmoor.zilvoattack&leaderboard=zilvoattack_lb&score=130&user=dev%207&highToLow=0"
        "&platform=android&device=push%20id%2f1",
        body);
}

TEST_F(LeaderboardTest, InvalidDisplayNamesAreRefusedWithoutARequest) {
    // Letters, digits, spaces and the empty name pass; underscore, punctuation, tab and non-ASCII
    // bytes do not. The UTF-8 literal is split in two because a hex escape takes every hex digit
    // that follows, and would swallow the "a" of "ame".
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {{"Ann 2", true},
                 {"", true},
                 {"a_b", false},
                 {"hi!", false},
                 {"\xc3\x91"
                  "ame",
                  false},
                 {"tab\there", false}};
    for (const Case& c : cases) EXPECT_EQ(c.valid, LeaderboardHelper::string_is_valid(c.name)) << c.name;

    // Refused whether or not the device is registered.
    for (const char* stored : {"", "dev 7"}) {
        engine::SettingsStore::shared().setString("leaderboard_devicename", stored);
        heard.clear();
        helper()->submitScore("zilvoattack_lb", 1, "a_b", nullptr, true);
        // Read without next(), so the refusal has to be posted before submitScore() returns.
        ASSERT_EQ(1u, heard[LeaderboardHelper::kPostScoreNotification].size());
        EXPECT_EQ(NVCSResponse::NVCS_REQUEST_FAILED,
                  heard[LeaderboardHelper::kPostScoreNotification][0].code);
        EXPECT_TRUE(logged("submit score 0.5"));
    }
    // Gives a request sent by mistake time to arrive before the service is checked.
    settle();
    EXPECT_TRUE(service.seen().empty());
}

TEST_F(LeaderboardTest, HighScoresAreRowsInReplyOrderWithTheTokenOnlyInTheBody) {
    // Scores arrive as text and only their leading digits count: "12abc" gives 12 and "none" gives
    // 0. Bo with 90 comes before Ann with 120, which shows that positions follow the reply and are
    // not sorted by score.
    service.reply("/leaderboard/leaderboard.php", 200,
                  R"({"data":[{"displayname":"Bo","score":"90"},{"displayname":"Ann","score":"120"},)"
                  R"({"displayname":"Cy","score":"12abc"},{"displayname":"Di","score":"none"}]})");
    // The board name holds a space, a slash and a two-byte UTF-8 letter, so the query must show
    // %20, %2F and %CF%80.
    helper()->getHighScore("zilvo attack/\xcf\x80", 5, true, "");
    Heard h = next(LeaderboardHelper::kHighScoreNotification);
    ASSERT_EQ(NVCSResponse::NVCS_SUCCESS, h.code);
    auto* rows = dynamic_cast<engine::RefArray*>(h.data.get());
    ASSERT_NE(nullptr, rows);
    ASSERT_EQ(4u, rows->count());
    const int positions[] = {1, 2, 3, 4}, scores[] = {90, 120, 12, 0};
    const char* names[] = {"Bo", "Ann", "Cy", "Di"};
    for (std::size_t i = 0; i < 4; ++i) {
        auto* rank = dynamic_cast<Nubrix::Rank*>(rows->at(i));
        ASSERT_NE(nullptr, rank);
        EXPECT_EQ(positions[i], rank->getPosition());
        EXPECT_EQ(scores[i], rank->getScore());
        EXPECT_EQ(names[i], rank->getDisplayName());
    }
    auto first = service.seen().at(0);
    EXPECT_EQ("POST", first.method);
    EXPECT_EQ(
        "func=bestHighScore&game=com.brightmoor.zilvoattack&leaderboard=zilvo%20attack%2F%CF%80"
        "&numOfRecords=5&highToLow=1",
        first.query);
    // With an empty token the request is still a POST, but its body is empty.
    EXPECT_EQ("", first.body);

    helper()->getHighScore("zilvoattack_lb", 5, false, "tok-secret");
    next(LeaderboardHelper::kHighScoreNotification, 2);
    auto second = service.seen().at(1);
    // A token adds filterfb=1 to the query, while the token itself travels in the body, away from
    // the logged URL.
    EXPECT_NE(std::string::npos, second.query.find("&highToLow=0&filterfb=1"));
    EXPECT_EQ("accesstoken=tok-secret", second.body);

    // An empty list is still a success.
    service.reply("/leaderboard/leaderboard.php", 200, R"({"data":[]})");
    helper()->getHighScore("zilvoattack_lb", 5, true, nullptr);
    Heard empty = next(LeaderboardHelper::kHighScoreNotification, 3);
    EXPECT_EQ(NVCSResponse::NVCS_SUCCESS, empty.code);
    // Success with no rows is an array of count 0, not null data, so a receiver can tell it from a
    // failure.
    ASSERT_NE(nullptr, dynamic_cast<engine::RefArray*>(empty.data.get()));
    EXPECT_EQ(0u, dynamic_cast<engine::RefArray*>(empty.data.get())->count());
}

TEST_F(LeaderboardTest, RankIsAnIntegerObject) {
    service.reply("/leaderboard/leaderboard.php", 200, R"({"data":{"rank":"12"}})");
    helper()->getRank("zilvoattack_lb", 120, true);
    Heard h = next(LeaderboardHelper::kRankNotification);
    ASSERT_EQ(NVCSResponse::NVCS_SUCCESS, h.code);
    // The service sends the rank as the text "12"; it is posted inside a ValueObject because
    // notification data has to be a Ref.
    auto* rank = dynamic_cast<engine::ValueObject*>(h.data.get());
    ASSERT_NE(nullptr, rank);
    EXPECT_EQ(12, rank->value.asInt());
    auto seen = service.seen().at(0);
    EXPECT_EQ("GET", seen.method);
    EXPECT_EQ("func=rank&game=com.brightmoor.zilvoattack&leaderboard=zilvoattack_lb&score=120&highToLow=1",
              seen.query);
}

// Every way a reply can go wrong gets the operation's code, no data, and the service is never waited for.
TEST_F(LeaderboardTest, FailedRepliesPostTheirCodeWithoutData) {
    // The 404 case carries a valid identity, so it fails as expected only if the status is checked
    // before the body is used.
    struct Case {
        const char* label;
        int status;
        const char* body;
        int code;
    } cases[] = {
        {"HTTP 500", 500, "{}", NVCSResponse::NVCS_REQUEST_FAILED},
        {"HTTP 404", 404, kIdentity, NVCSResponse::NVCS_REQUEST_FAILED},
        {"not JSON", 200, "<html>busy</html>", NVCSResponse::NVCS_REQUEST_FAILED},
        {"JSON without data", 200, R"({"result":"ok"})", NVCSResponse::NVCS_REQUEST_FAILED},
        {"data of another type", 200, R"({"data":"x"})", NVCSResponse::NVCS_REQUEST_FAILED},
    };
    // Each case adds one answer under every name, so in round n the answer to check is the nth.
    std::size_t n = 0;
    for (const Case& c : cases) {
        ++n;
        service.reply("/leaderboard/score2.php", c.status, c.body);
        service.reply("/leaderboard/leaderboard.php", c.status, c.body);
        helper()->submitScore("lb", 1, nullptr, nullptr, true);
        helper()->getHighScore("lb", 5, true, nullptr);
        helper()->getRank("lb", 1, true);
        for (const char* name :
             {LeaderboardHelper::kPostScoreNotification, LeaderboardHelper::kHighScoreNotification,
              LeaderboardHelper::kRankNotification}) {
            Heard h = next(name, n);
            EXPECT_EQ(c.code, h.code) << c.label << " " << name;
            EXPECT_FALSE(h.data) << c.label << " " << name;
        }
    }
    EXPECT_STREQ("", helper()->getDeviceName());  // nothing was registered from a bad reply
}

TEST_F(LeaderboardTest, RefusedConnectionIsANetworkError) {
    // Nothing is expected to listen on port 1, so the connection is refused and no HTTP reply
    // exists. That gives NVCS_NETWORK_ERROR with status -1 in the log, whereas a bad reply gives
    // NVCS_REQUEST_FAILED.
    Nubrix::ServiceUrls::setUrl(Nubrix::ServiceUrls::Service::Leaderboard, "http://127.0.0.1:1/leaderboard");
    helper()->submitScore("lb", 1, nullptr, nullptr, true);
    helper()->getHighScore("lb", 5, true, nullptr);
    helper()->getRank("lb", 1, true);
    EXPECT_EQ(NVCSResponse::NVCS_NETWORK_ERROR, next(LeaderboardHelper::kPostScoreNotification).code);
    EXPECT_EQ(NVCSResponse::NVCS_NETWORK_ERROR, next(LeaderboardHelper::kHighScoreNotification).code);
    EXPECT_EQ(NVCSResponse::NVCS_NETWORK_ERROR, next(LeaderboardHelper::kRankNotification).code);
    EXPECT_TRUE(logged("Failed to submit score : -1"));
    EXPECT_TRUE(logged("Failed to get high score : -1"));
    EXPECT_TRUE(logged("Failed to get rank : -1"));
}

TEST_F(LeaderboardTest, TheAccessTokenNeverReachesTheLog) {
    service.reply("/leaderboard/score2.php", 200, kIdentity);
    // Unescaped, the '&' and '=' in this token would form a second field, x=1.
    helper()->submitScoreAndLinkToFacebook("lb", 5, "tok-secret&x=1", true);
    next(LeaderboardHelper::kPostScoreNotification);
    helper()->getHighScore("lb", 5, true, "tok-secret&x=1");
    next(LeaderboardHelper::kHighScoreNotification);
    for (const std::string& line : lines) EXPECT_EQ(std::string::npos, line.find("tok-secret")) << line;
    // Proves that the log was being captured; otherwise the loop above would also pass on an empty
    // log.
    EXPECT_TRUE(logged("url " + service.base() + "/leaderboard/score2.php"));

    // The token is a form value like any other: its '&' cannot start a field of its own.
    auto seen = service.seen();
    // field() does not decode, so the escaped form is what it returns.
    EXPECT_EQ("tok-secret%26x%3D1", field(seen[0].body, "accesstoken"));
    // Starts as true so that the check passes only if field() really reports x as absent.
    bool injected = true;
    field(seen[0].body, "x", &injected);
    EXPECT_FALSE(injected);

    // Without a token nothing happens at all.
    helper()->submitScoreAndLinkToFacebook("lb", 5, "", true);
    helper()->submitScoreAndLinkToFacebook("lb", 5, nullptr, true);
    settle();
    // These two are the submission and the high-score request from above; the calls without a
    // token added none.
    EXPECT_EQ(2u, service.seen().size());
    EXPECT_EQ(1u, heard[LeaderboardHelper::kPostScoreNotification].size());
}

TEST_F(LeaderboardTest, EscapedTextsAreCutWithoutSplittingAnEscape) {
    std::string board(40, 'a');
    board += std::string(30, ' ');  // 40 + 90 escaped characters: the cut at 99 falls inside "%20"
    helper()->getRank(board.c_str(), 1, true);
    settle();
    std::string sent = field(service.seen().at(0).query, "leaderboard");
    // The 40 letters and 19 escapes make 40 + 57 = 97 characters. A twentieth "%20" would reach
    // 100, so the last two places stay unused.
    EXPECT_EQ(
        std::string(40, 'a') +
            [] {
                std::string s;
                for (int i = 0; i < 19; ++i) s += "%20";
                return s;
            }(),
        sent);
    EXPECT_LE(sent.size(), 99u);
}

TEST_F(LeaderboardTest, AnotherGameIdAtSetUpClearsTheStoredIdentity) {
    engine::SettingsStore& settings = engine::SettingsStore::shared();
    // The stored game id must differ before the helper is first created, since that is when the
    // two are compared.
    settings.setString("leaderboard_game", "com.other.game");
    settings.setString("leaderboard_devicename", "old device");
    settings.setString("leaderboard_displayname", "Old");
    LeaderboardHelper* first = LeaderboardHelper::sharedHelper("com.brightmoor.zilvoattack");
    EXPECT_EQ("", settings.getString("leaderboard_devicename"));
    // The old id is emptied here, not replaced by the new one.
    EXPECT_EQ("", settings.getString("leaderboard_game"));
    EXPECT_STREQ("com.brightmoor.zilvoattack", first->getGameId());
    EXPECT_STREQ("old device", first->getDeviceName());  // the fields read stay in memory

    // Later calls return the same helper, whatever they pass.
    EXPECT_EQ(first, LeaderboardHelper::sharedHelper("com.other.game"));
    EXPECT_STREQ("com.brightmoor.zilvoattack", first->getGameId());
}

TEST(NVCSResponse, SetDataHoldsTheNewObjectAndDropsTheOld) {
    engine::Ptr<NVCSResponse> response =
        NVCSResponse::create(std::string(300, 'm').c_str(), NVCSResponse::NVCS_SUCCESS);
    // The 300-character message is cut to 199.
    EXPECT_EQ(199u, std::string(response->getMessage()).size());
    engine::Ptr<engine::ValueObject> a = engine::ValueObject::create(engine::Value(1));
    engine::Ptr<engine::ValueObject> b = engine::ValueObject::create(engine::Value(2));
    response->setData(a.get());
    // One reference belongs to the local Ptr and one to the response.
    EXPECT_EQ(2, a->referenceCount());
    response->setData(a.get());
    // Setting the same object again must not add a reference, or it would never be freed.
    EXPECT_EQ(2, a->referenceCount());
    response->setData(b.get());
    // Replacing the data gives up the response's reference, leaving only the local one.
    EXPECT_EQ(1, a->referenceCount());
    EXPECT_EQ(b.get(), response->getData());
}
