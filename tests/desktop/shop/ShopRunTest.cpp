/*
 * Plays the shop and leaderboard screens through whole runs of the game and checks what each run
 * leaves behind. A test builds a script of waits, taps, typed text and dump lines, hands it to
 * run(), then reads the dumped nodes and settings, the game's log and the host log. Settings carry
 * over between runs that share a data folder, while the kept log is that of the latest run, so log
 * checks have to follow the run they are about. The tests that name a service address hold its
 * lock and expect the exchange to fail.
 */
#include <cctype>

#include "ShopRun.h"

namespace {

using shop_run::findAll;
using shop_run::findClass;
using shop_run::showsText;
using ShopScreen = shop_run::ShopRun;

// Returns 0 for a key that is missing or not an int, so an expected 0 also passes when nothing was
// ever stored. The document must be an object with a "settings" member, since RapidJSON asserts on
// a missing one.
int intSetting(const rapidjson::Document& d, const char* key) {
    const rapidjson::Value& s = d["settings"];
    return s.HasMember(key) && s[key].IsInt() ? s[key].GetInt() : 0;
}

std::string stringSetting(const rapidjson::Document& d, const char* key) {
    const rapidjson::Value& s = d["settings"];
    return s.HasMember(key) && s[key].IsString() ? s[key].GetString() : "<none>";
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The text the edit box on screen shows (its label), or "<none>".
std::string fieldText(const rapidjson::Value& nodes) {
    // Takes the first edit box in tree order. An open but empty box gives "", so comparing with ""
    // also proves that a box is on screen.
    const rapidjson::Value* box = findClass(nodes, "engine::EditBox");
    if (!box) return "<none>";
    std::vector<std::string> all;
    shop_run::texts(*box, &all);
    return all.empty() ? "<none>" : all.front();
}

// Where the redeem alert's field sits on a 1024 x 800 screen (it hangs below the centre of the left half).
const char* const kTapRedeemField = "tap 256 370\n";
// Where the leaderboard's name field sits.
const char* const kTapNameField = "tap 256 300\n";

TEST_F(ShopScreen, TheCocoaPackThroughTheDesktopMarketAndAWatchedVideoCreditCocoa) {
    // The third press comes 1 + 4.5 = 5.5 s after the first two, just past the five seconds in
    // which buying is blocked.
    const std::string script =
        "wait 0.5\n"
        // Two presses at once start one purchase.
        "tap-frame shop_itembg02.png\ntap-frame shop_itembg02.png\nwait 1\n" +
        dumpLine("one.json") +
        // Five seconds after the first, buying works again.
        "wait 4.5\ntap-frame shop_itembg02.png\nwait 1\n" + dumpLine("two.json") +
        "tap-frame shop_itembg01.png\nwait 4\n" + dumpLine("video.json");
    ASSERT_EQ(run("shop", script), 0) << lastLog;
    struct Step {
        const char* dump;
        // Running totals, not single credits: 200 for the pack, 200 more for the second purchase,
        // then 50 for the video. Had both early presses counted, one.json would already hold 400.
        int cocoa;
    } steps[] = {{"one.json", 200}, {"two.json", 400}, {"video.json", 450}};
    for (const Step& step : steps) {
        rapidjson::Document d = dump(step.dump);
        ASSERT_TRUE(d.IsObject()) << step.dump;
        EXPECT_EQ(intSetting(d, "MXGameCocoaCountKey"), step.cocoa) << step.dump;
        EXPECT_TRUE(showsText(d["nodes"], "x" + std::to_string(step.cocoa)))
            << step.dump << ": the count shown";
    }
    // Three presses were made on the pack, and the log of the whole run must hold two purchases.
    EXPECT_EQ(count(hostLog(), "\"click_buy\""), 2) << hostLog();
}

TEST_F(ShopScreen, WithoutAVideoTheVideoButtonIsDisabledAndGivesNothing) {
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the game starts.
    std::ofstream(dir + "/host.conf") << "video.available = false\n";
    // Waits the same 4 s after which the test above finds the video's 50 credited, so a count of 0
    // is not merely read too early.
    const std::string script = "wait 0.5\ntap-frame shop_itembg01a.png\nwait 4\n" + dumpLine("shop.json");
    ASSERT_EQ(run("shop", script, "data", "--host-config " + dir + "/host.conf"), 0) << lastLog;
    rapidjson::Document d = dump("shop.json");
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(intSetting(d, "MXGameCocoaCountKey"), 0);
    EXPECT_FALSE(logged("play video"));
}

TEST_F(ShopScreen, CancelOrAnEmptyCodeSendsNothingAndTheBoxIsEmptyForTheNextOpening) {
    const std::string script = std::string("wait 0.5\ntap-frame shop_itembg03.png\nwait 0.5\n") +
                               kTapRedeemField + "type ZILVO-42\n" + dumpLine("typed.json") +
                               "tap-frame btn_cancel.png\nwait 0.5\ntap-frame shop_itembg03.png\nwait 0.5\n" +
                               dumpLine("again.json") + "tap-frame btn_ok.png\nwait 0.5\nwait-network\n" +
                               dumpLine("closed.json");
    ASSERT_EQ(run("shop", script), 0) << lastLog;
    rapidjson::Document typed = dump("typed.json");
    rapidjson::Document again = dump("again.json");
    ASSERT_TRUE(typed.IsObject() && again.IsObject());
    // Shows that the typing did reach the field; otherwise the empty box after reopening would
    // prove nothing.
    EXPECT_EQ(fieldText(typed["nodes"]), "ZILVO-42");
    EXPECT_EQ(fieldText(again["nodes"]), "");
    EXPECT_FALSE(logged("redeem url")) << "nothing was submitted";
    EXPECT_FALSE(logged("message box"));
}

// Typed codes of any content reach the service encoded: control characters and ill-formed UTF-8 never get
// into the field, the rest is percent-encoded, a long code does not break anything, and a failed exchange
// shows the failure message.
TEST_F(ShopScreen, ATypedCodeOfAnyContentIsEncodedAndAFailedExchangeShowsTheFailure) {
    std::ofstream(dir + "/host.conf") << "RedeemCodeVersion = 1\n";
    // 01 and 1b are control characters, ff can't occur in UTF-8, c3 is a lead byte whose
    // continuation is missing, and e0 b8 81 is one well-formed character of three bytes. The 3000
    // letters make the code long.
    const std::string code = std::string("a b&c=d%\x01\x1b\xff\xc3\x28\xe0\xb8\x81") + std::string(3000, 'Z');
    const std::string script = std::string("wait 0.5\ntap-frame shop_itembg03.png\nwait 0.5\n") +
                               kTapRedeemField + "type " + code +
                               "\ntap-frame btn_ok.png\nwait-network\nwait 0.5\n" + dumpLine("shop.json");
    // Nothing listens on this address's ports: the exchange fails.
    shop_run::AddressLock lock("127.0.0.47");
    ASSERT_EQ(run("shop", script, "data", "--host-config " + dir + "/host.conf --services 127.0.0.47"), 0)
        << lastLog.substr(0, 2000);
    const std::size_t at = lastLog.find("redeem data ");
    ASSERT_NE(at, std::string::npos) << "the code was submitted";
    const std::string body = lastLog.substr(at, lastLog.find('\n', at) - at);
    const std::size_t codeAt = body.find("&code=");
    ASSERT_NE(codeAt, std::string::npos) << body.substr(0, 200);
    // The 6 is the length of "&code=", and the value runs up to "&v=". A typed & can't cut it
    // short, because it is sent as %26.
    const std::string sent = body.substr(codeAt + 6, body.find("&v=") - codeAt - 6);
    // The lone lead byte before "(" is dropped, the "(" kept.
    const std::string encoded = "a%20b%26c%3dd%25%28%e0%b8%81";
    EXPECT_EQ(sent.substr(0, encoded.size()), encoded) << "controls and ill-formed bytes dropped";
    for (char c : sent)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '%') << sent.substr(0, 80);
    // Each Z stays one byte, so the size must be 28 + 3000 = 3028; a shortened code would pass the
    // prefix check above but fail here.
    EXPECT_EQ(sent.size(), encoded.size() + 3000u);
    EXPECT_TRUE(logged("message box: Invalid code. Please check it and try again."))
        << lastLog.substr(0, 2000);
    rapidjson::Document d = dump("shop.json");
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(intSetting(d, "MXGameCocoaCountKey"), 0);
    EXPECT_EQ(fieldText(d["nodes"]), "") << "the box is emptied after OK";
}

TEST_F(ShopScreen, TheFirstLeaderboardVisitAsksForANameOfAtMostEightCharactersAndCancelSendsNothing) {
    // Control characters and ill-formed UTF-8 are dropped; the limit counts characters, not bytes.
    const std::string script = std::string("wait 0.5\n") + kTapNameField +
                               "type \x01Z\xffil\xc3\xa9vo\x1b Ann Bob\n" + dumpLine("typed.json") +
                               "key return\ntap-frame btn_cancel.png\nwait-network\n" +
                               dumpLine("cancelled.json");
    ASSERT_EQ(run("leaderboard", script), 0) << lastLog;
    rapidjson::Document typed = dump("typed.json");
    rapidjson::Document cancelled = dump("cancelled.json");
    ASSERT_TRUE(typed.IsObject() && cancelled.IsObject());
    EXPECT_TRUE(findClass(typed["nodes"], "MXTextAlertLayer")) << "the name alert is up";
    // After the drops the input reads "Zilévo Ann Bob", and its first eight characters end at the
    // A. They take nine bytes, as é has two, so a limit in bytes would have lost the A.
    EXPECT_EQ(fieldText(typed["nodes"]), "Zil\xc3\xa9vo A");
    EXPECT_EQ(stringSetting(cancelled, "MXUserNameKey"), "Zil\xc3\xa9vo A")
        << "saved as typed when editing ended";
    EXPECT_FALSE(findClass(cancelled["nodes"], "MXTextAlertLayer")) << "the alert went";
    EXPECT_EQ(count(hostLog(), "register_leaderboard"), 0);
    EXPECT_FALSE(logged("Did"));
    EXPECT_EQ(stringSetting(cancelled, "leaderboard_devicename"), "") << "not registered";
    // The rows stay hidden; the own row keeps its first values.
    std::vector<const rapidjson::Value*> rows;
    findAll(cancelled["nodes"], "MXRankPiece", &rows);
    ASSERT_EQ(rows.size(), 5u);
    // The five row nodes exist even with no data; a horizontal scale of 0 is what hides them.
    for (const rapidjson::Value* row : rows) EXPECT_EQ((*row)["scale_x"].GetDouble(), 0);
}

// A registered player's requests go out at once; without a reachable service nothing on screen changes.
TEST_F(ShopScreen, WithoutAServiceTheLeaderboardShowsItsFirstValues) {
    struct Case {
        int record;
        const char* shown;
    } cases[] = {{0, "----"}, {321, "321"}};
    shop_run::AddressLock lock("127.0.0.47");
    for (const Case& c : cases) {
        // A folder for each case, data0 and data321, keeps the second from starting with the
        // settings of the first.
        const std::string data = "data" + std::to_string(c.record);
        // This run just stores the settings. It starts on the shop screen so that the leaderboard,
        // opened next on the same folder, finds the player already registered.
        ASSERT_EQ(
            run("shop",
                "setting string leaderboard_devicename zd0123\nsetting string leaderboard_game "
                "com.brightmoor.zilvoattack\nsetting string MXUserNameKey Ann\nsetting int MXGameRecordKey " +
                    std::to_string(c.record) + "\n",
                data),
            0)
            << lastLog;
        ASSERT_EQ(run("leaderboard", "wait 0.5\nwait-network\nwait 0.5\n" + dumpLine(data + ".json"), data,
                      "--services 127.0.0.47"),
                  0)
            << lastLog;
        EXPECT_TRUE(logged("device name >zd0123<"));
        rapidjson::Document d = dump(data + ".json");
        ASSERT_TRUE(d.IsObject());
        EXPECT_FALSE(findClass(d["nodes"], "MXTextAlertLayer")) << "a registered player gets no name alert";
        EXPECT_FALSE(logged("Did")) << "no top five arrived";
        std::vector<const rapidjson::Value*> rows;
        findAll(d["nodes"], "MXRankPiece", &rows);
        ASSERT_EQ(rows.size(), 5u);
        for (const rapidjson::Value* row : rows) EXPECT_EQ((*row)["scale_x"].GetDouble(), 0) << "hidden";
        const rapidjson::Value* own = findClass(d["nodes"], "MXMyRankPiece");
        ASSERT_TRUE(own);
        EXPECT_GT((*own)["scale_x"].GetDouble(), 0);
        std::vector<std::string> shown;
        shop_run::texts(*own, &shown);
        // The labels come in tree order as position, name and record; the count is asserted first
        // because the checks below index into them.
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0], "") << "no position until a rank arrives";
        EXPECT_EQ(shown[1], "Ann");
        EXPECT_EQ(shown[2], c.shown);
    }
}

TEST_F(ShopScreen, TheBackKeyAndTheBackButtonLeaveBothScreensForThePrepareScene) {
    // Two screens by two ways out make four runs. Each overwrites mid.json and left.json, so they
    // are parsed before the next run.
    for (const char* screen : {"shop", "leaderboard"}) {
        for (const char* leave : {"key back\n", "tap-frame btn_backmenu.png\n"}) {
            // The leaderboard's name alert takes every touch until it is answered.
            const std::string answer = screen == std::string("shop") ? "" : "tap-frame btn_cancel.png\n";
            // The first dump falls 0.1 s after leaving, while the transition is still the root
            // node, and the second at 0.6 s, when the next scene must have replaced it.
            const std::string script = std::string("wait 0.5\n") + answer + leave + "wait 0.1\n" +
                                       dumpLine("mid.json") + "wait 0.5\n" + dumpLine("left.json");
            ASSERT_EQ(run(screen, script), 0) << lastLog;
            rapidjson::Document mid = dump("mid.json");
            rapidjson::Document left = dump("left.json");
            ASSERT_TRUE(mid.IsObject() && left.IsObject());
            const std::string transition =
                screen == std::string("shop") ? "engine::TransitionFlipX" : "engine::TransitionSlideInT";
            EXPECT_EQ(std::string(mid["nodes"]["class"].GetString()), transition) << screen << " " << leave;
            EXPECT_NE(std::string(left["nodes"]["class"].GetString()), transition) << "done within 0.2 s";
            // The prepare scene, or while there is none the battle that stands in for it.
            const std::string now = left["screen"].GetString();
            EXPECT_TRUE(now == "PrepareScene" || now == "GameScene") << now;
        }
    }
}

}  // namespace
