// What the services answer, over real sockets, for each store (this file is built into the SQLite and into
// the PostgreSQL test executable).
#include <fstream>
#include <regex>

#include "ServiceTest.h"

namespace services_test {
namespace {

using Rows = std::vector<std::string>;

TEST_F(ServiceTest, RegistrationAssignsADeviceNameAndOnlyABetterScoreReplacesTheStoredOne) {
    startServer(0);
    // The name goes in already percent-encoded, and the reply must carry it decoded, as "Ann Lee".
    Reply first = registerPlayer("Ann%20Lee", 100);
    ASSERT_EQ(first.status, 200) << first.body;
    rapidjson::Document doc = json(first.body);
    ASSERT_TRUE(doc.IsObject() && doc["data"].IsObject()) << first.body;
    EXPECT_STREQ(doc["data"]["game"].GetString(), kGame);
    EXPECT_STREQ(doc["data"]["displayname"].GetString(), "Ann Lee");
    std::string ann = doc["data"]["devicename"].GetString();
    EXPECT_GE(ann.size(), 16u);

    Player bob = registered("Bob", 50);
    EXPECT_NE(bob.devicename, ann);
    // An empty display name is accepted: the server makes one up, "Player " and exactly six
    // digits.
    EXPECT_TRUE(std::regex_match(registered("", 1).displayname, std::regex("Player [0-9]{6}")));

    struct Case {
        int score;
        bool highToLow;
        const char* board;
        const char* stored;
    };
    // The rows run in order on one device name, so each expects the state the rows before it left:
    // 90 meets the 100 from registration, and the second 150 meets the first. The device
    // registered only on kBoard, so its first "speedrun" submit must create a row there, and the
    // scores of the two boards must stay apart.
    const Case cases[] = {
        {90, true, kBoard, "Ann Lee:100"},      // worse: kept
        {150, true, kBoard, "Ann Lee:150"},     // better: replaced
        {150, true, kBoard, "Ann Lee:150"},     // equal: kept
        {30, false, "speedrun", "Ann Lee:30"},  // first on a low-to-high board
        {40, false, "speedrun", "Ann Lee:30"},  // slower: kept
        {20, false, "speedrun", "Ann Lee:20"},  // faster: replaced
    };
    for (const Case& c : cases) {
        Reply reply = submit(ann, c.score, c.highToLow, c.board);
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(json(reply.body)["data"]["devicename"].GetString(), ann);
        // One row is enough to see the stored score: on kBoard the others hold 50 and 1, always
        // below this device, and on "speedrun" it is alone.
        Rows top = rows(topScores(1, c.highToLow, c.board));
        EXPECT_EQ(top, Rows{c.stored}) << "after submitting " << c.score << " to " << c.board;
    }
    // A device name that was never handed out is refused instead of being registered by its first
    // score.
    EXPECT_EQ(submit("zdnosuchdevice", 10).status, 404);
}

TEST_F(ServiceTest, TopListsAndRanksInBothOrdersWithTies) {
    startServer(1);
    // B must register before C, since both have 80 and the lists below expect the earlier one
    // first. F checks that a negative score is stored and sorted as a number.
    for (auto [name, score] : std::vector<std::pair<std::string, int>>{
             {"A", 50}, {"B", 80}, {"C", 80}, {"D", 20}, {"E", 65}, {"F", -5}})
        registered(name, score);

    EXPECT_EQ(rows(topScores(5, true)),
              (Rows{"B:80", "C:80", "E:65", "A:50", "D:20"}));  // ties: first to reach
    EXPECT_EQ(rows(topScores(3, false)), (Rows{"F:-5", "D:20", "A:50"}));
    EXPECT_EQ(rows(topScores(0, true)), Rows{});
    EXPECT_EQ(rows(topScores(1000, true)).size(), 6u);
    EXPECT_EQ(rows(topScores(5, true, "nobody_plays_this")), Rows{});

    struct Case {
        int score;
        bool highToLow;
        const char* rank;
    };
    // A rank is one plus the number of stored scores strictly better than the one asked for, which
    // need not be stored itself. High to low, 79 is beaten by the two 80s and gets 3, while 80 is
    // beaten by none and gets 1. Low to high, 80 is beaten by -5, 20, 50 and 65 and gets 5, and 81
    // is beaten by all six and gets 7.
    const Case cases[] = {
        {100, true, "1"}, {80, true, "1"},  {79, true, "3"},  {65, true, "3"},
        {50, true, "4"},  {0, true, "6"},   {-10, true, "7"}, {-10, false, "1"},
        {-5, false, "1"}, {20, false, "2"}, {80, false, "5"}, {81, false, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rank(rankOf(c.score, c.highToLow)), c.rank) << c.score << (c.highToLow ? " high" : " low");
    EXPECT_EQ(rank(rankOf(10, true, "nobody_plays_this")), "1");

    // The same answer to an independent HTTP client.
    std::string out;
    // The body is compared as text, so the rank must stay a JSON string and no spaces may be
    // added.
    ASSERT_EQ(runCurl({"--cacert", server().caFile(),
                       server().leaderboardUrl("leaderboard.php?func=rank&game=") + kGame +
                           "&leaderboard=" + kBoard + "&score=65&highToLow=1"},
                      &out),
              0);
    EXPECT_EQ(out, "{\"data\":{\"rank\":\"3\"}}");
}

TEST_F(ServiceTest, RedeemCodesAreSingleUseAndCheckedForGameAndExpiry) {
    ASSERT_EQ(command({"add-code", "GOOD500", "cocoa", "500"}), 0);
    ASSERT_EQ(command({"add-code", "LATER7", "cocoa", "7", "--expires", "2100-01-01"}), 0);
    ASSERT_EQ(command({"add-code", "OTHER", "cocoa", "9", "--game", "com.example.other"}), 0);
    ASSERT_EQ(command({"add-code", "OLD", "cocoa", "9", "--expires", "1000"}), 0);
    // The refused duplicate must also leave the first entry alone: the cases below still expect
    // GOOD500 to give 500, not 1. Status 1 stands for a code that exists, 2 for an amount that is
    // not a number.
    EXPECT_EQ(command({"add-code", "GOOD500", "cocoa", "1"}), 1);  // exists already
    EXPECT_EQ(command({"add-code", "BAD", "cocoa", "lots"}), 2);
    startServer(2);

    struct Case {
        const char* code;
        const char* errcode;
        const char* param;
    };
    // Order matters for GOOD500: the first request uses it up, so the second gets 0004. The other
    // refusals each have their own errcode: unknown code 0001, another game's code 0002, expired
    // 0003. A refusal carries an empty param, a success "give:" with the kind and amount given to
    // add-code.
    const Case cases[] = {
        {"GOOD500", "0000", "give:cocoa_500"},
        {"GOOD500", "0004", ""},
        {"NOPE", "0001", ""},
        {"OTHER", "0002", ""},
        {"OLD", "0003", ""},
        {"LATER7", "0000", "give:cocoa_7"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(runCurl({"-d", std::string("id=") + kAppId + "&code=" + c.code + "&v=1&platform=android",
                           server().plainUrl("/ziredivizad/redeem.php")},
                          &out),
                  0);
        rapidjson::Document doc = json(out);
        // RapidJSON asserts when a missing member is indexed, so the shape is checked before
        // errcode is read.
        ASSERT_TRUE(doc.IsObject() && doc.HasMember("errcode") && doc.HasMember("errmsg")) << out;
        EXPECT_STREQ(doc["errcode"].GetString(), c.errcode) << c.code;
        EXPECT_STREQ(doc["param"].GetString(), c.param) << c.code;
    }
}

TEST_F(ServiceTest, PromotionsListTheirBannersWhichAreServedOverHttp) {
    // Only the signature is real PNG data and the rest is filler, yet add-promotion takes it,
    // while the text file with a .png name is refused with 2. The content decides, not the
    // extension.
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, '\x07');
    std::string pngPath = dataDir() + "-promo.png";
    {
        // Each temporary stream closes at the end of its statement, so both files are complete on
        // disk before the commands read them.
        std::ofstream(pngPath, std::ios::binary) << png;
        std::ofstream(dataDir() + "-text.png") << "not a picture";
    }
    ASSERT_EQ(command({"add-promotion", "--image", pngPath, "--param", "buy:cocoa_pack", "--timeleft", "60"}),
              0);
    ASSERT_EQ(command({"add-promotion", "--param", "set:volume=3", "--timeleft", "30"}), 0);
    ASSERT_EQ(
        command({"add-promotion", "--image-location", "/sdcard/local.png", "--game", "com.example.other"}),
        0);
    EXPECT_EQ(command({"add-promotion", "--image", dataDir() + "-text.png"}), 2);
    startServer(3);

    Reply events = get(server().secureUrl("/ziredivizad/events.php?id=") + kAppId + "&platform=android&v=1",
                       server().caFile());
    ASSERT_EQ(events.status, 200);
    // The file name comes from dataDir() + "-promo.png", whose last path part is "data-promo.png".
    // The link is plain http even though the list itself is fetched over the secure URL.
    std::string banner = "http://" + server().address() + ":10000/banners/data-promo.png";
    // Promotions come in the order they were added, and a field that was not given is left out
    // instead of sent empty, so the second has no image. The times are strings.
    EXPECT_EQ(events.body, "[{\"image\":\"" + banner +
                               "\",\"param\":\"buy:cocoa_pack\",\"timeleft\":\"60\"}," +
                               "{\"param\":\"set:volume=3\",\"timeleft\":\"30\"}]");
    Reply other = get(server().secureUrl("/ziredivizad/events.php?id=com.example.other&platform=android&v=1"),
                      server().caFile());
    EXPECT_EQ(other.body, "[{\"image\":\"/sdcard/local.png\"}]");
    EXPECT_EQ(
        get(server().secureUrl("/ziredivizad/events.php?id=com.example.none&v=1"), server().caFile()).body,
        "[]");

    std::string bytes;
    ASSERT_EQ(runCurl({banner}, &bytes), 0);
    EXPECT_EQ(bytes, png);
    EXPECT_EQ(get(server().plainUrl("/banners/missing.png")).status, 404);
    EXPECT_EQ(get(server().plainUrl("/banners/a%20b.png")).status, 400);
    // The encoded slash must not lead out of the banner folder to the store's file. Which refusal
    // status is sent is left open.
    EXPECT_NE(get(server().plainUrl("/banners/..%2Fservices.sqlite")).status, 200);
}

TEST_F(ServiceTest, AnalyticsKeepsEveryEnvelopeAsReceivedAndGeolocationAnswersACountry) {
    startServer(4);
    // The second envelope has unescaped quotes inside a key and the third is cut off, so neither
    // parses as JSON. Both must still get 200 and be kept, which means the server cannot depend on
    // parsing a body before storing it.
    const std::string envelopes[] = {
        R"({ "device" : "--", "platform" : "android", "country" : "", "app" : "com.brightmoor.zilvoattack", "ts" : 1, "data" : { "a" : "x" } })",
        R"({ "device" : "--", "platform" : "android", "country" : "TH", "app" : "a", "ts" : 2, "data" : { "key "with" quotes" : 1 } })",
        R"({ "device" : "--", "platform" : "android", "country" : "TH", "app" : "a", "ts" : 3, "data" : { "cut)",
    };
    for (const std::string& e : envelopes) {
        Reply reply = post(server().analyticsUrl("/analytics"), e);
        EXPECT_EQ(reply.status, 200) << reply.body;
    }
    Reply kept = adminGet(server(), "/admin/analytics");
    rapidjson::Document doc = json(kept.body);
    ASSERT_TRUE(doc.IsArray()) << kept.body;
    ASSERT_EQ(doc.Size(), 3u);
    // Each body is held as a string in the listing, so even the broken ones come back character
    // for character. The index match also relies on the listing keeping the order of the posts.
    for (rapidjson::SizeType i = 0; i < 3; ++i) EXPECT_EQ(doc[i]["body"].GetString(), envelopes[i]);
    std::string listing;
    EXPECT_EQ(command({"analytics"}, &listing), 0);
    EXPECT_NE(listing.find(envelopes[2]), std::string::npos) << listing;

    Reply geo = get(server().analyticsUrl("/json"));
    ASSERT_EQ(geo.status, 200);
    EXPECT_STREQ(json(geo.body)["countryCode"].GetString(), "TH");
}

}  // namespace
}  // namespace services_test
