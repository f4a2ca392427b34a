#include <fcntl.h>
#include <signal.h>

#include "Harness.h"
#include "ShopRun.h"

namespace {

using shop_run::findAll;
using shop_run::findClass;
using shop_run::showsText;

const char* const kServices = ZILVO_BINARY_DIR "/zilvo-services";

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// One zilvo-services on this test's address, its log (one line per request) in a file.
class ServicesRun : public shop_run::ShopRun {
  protected:
    void SetUp() override {
        ShopRun::SetUp();
        services = dir + "/services";
        serverLog = dir + "/services.log";
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        ShopRun::TearDown();
    }
    int admin(const std::string& args) {
        const std::string command =
            std::string(kServices) + " --data-dir " + services + " " + args + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }
    // Starts the server and waits for its "serving" line.
    void start() {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(out[1], 1);
            const int err = ::open(serverLog.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (err >= 0) ::dup2(err, 2);
            ::close(out[0]);
            ::execl(kServices, kServices, "--address", address.c_str(), "--data-dir", services.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        ASSERT_NE(line.find("serving"), std::string::npos) << line;
    }
    std::string gameArgs() const {
        return "--services " + address + " --ca " + services + "/ca.pem --host-config " + dir + "/host.conf";
    }

    const std::string address = services_test::freeAddress();  // held for this test process
    std::string services;
    std::string serverLog;
    pid_t pid = -1;
};

// A visit to the leaderboard of a registered player: its three requests go out at once.
const char* const kRevisit = "wait 0.5\nwait-network\nwait 0.5\n";

std::string redeem(const std::string& code) {
    return "tap-frame shop_itembg03.png\nwait 0.5\ntap 256 370\ntype " + code +
           "\ntap-frame btn_ok.png\nwait-network\nwait 0.5\n";
}

TEST_F(ServicesRun, RedeemCodesCreditCocoaOnceAndEachRefusalShowsItsMessage) {
    const std::string game = " --game com.brightmoor.nubrix.zilvoattack";
    ASSERT_EQ(admin("add-code ZILVO150 cocoa 150" + game), 0);
    ASSERT_EQ(admin("add-code OLDCODE cocoa 10 --expires 2001-01-01" + game), 0);
    ASSERT_EQ(admin("add-code STAMINA1 stamina 1" + game), 0);
    ASSERT_NO_FATAL_FAILURE(start());
    std::ofstream(dir + "/host.conf") << "RedeemCodeVersion = 1\n";

    struct Case {
        const char* code;
        const char* message;  // the message box's "title: text", or "" for none
        int cocoa;            // the stored count after it
    } cases[] = {
        {"ZILVO150", "Code accepted! Cocoa added.: Code accepted! Cocoa added.", 150},
        {"ZILVO150", "This code has already been used.: This code has already been used.", 150},
        {"NOSUCHCODE",
         "Invalid code. Please check it and try again.: Invalid code. Please check it and try again.", 150},
        {"OLDCODE", "Code expired: This code has expired and can no longer be redeemed.", 150},
        {"STAMINA1", "", 150},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.code) + std::to_string(runs) + ".json";
        ASSERT_EQ(run("shop", "wait 0.5\n" + redeem(c.code) + dumpLine(name), "data", gameArgs()), 0)
            << logTail();
        if (*c.message) {
            EXPECT_TRUE(logged(std::string("message box: ") + c.message)) << c.code << "\n" << logTail();
        } else {
            EXPECT_FALSE(logged("message box:")) << c.code << ": another grant shows nothing";
        }
        rapidjson::Document d = dump(name);
        ASSERT_TRUE(d.IsObject());
        EXPECT_EQ(d["settings"]["MXGameCocoaCountKey"].GetInt(), c.cocoa) << c.code;
        EXPECT_TRUE(showsText(d["nodes"], "x" + std::to_string(c.cocoa))) << c.code;
    }
}

TEST_F(ServicesRun, TheLeaderboardRegistersOnOkThenShowsTheTopFiveAndTheRank) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::ofstream(dir + "/host.conf") << "\n";
    // Cancel on the first visit sends nothing.
    ASSERT_EQ(run("leaderboard", "wait 0.5\ntap-frame btn_cancel.png\nwait-network\n", "data", gameArgs()), 0)
        << logTail();
    EXPECT_EQ(count(shop_run::readFile(serverLog), "/leaderboard/"), 0);

    // OK registers the name typed, and the top five and the rank arrive.
    const std::string first =
        "setting int MXGameRecordKey 420\nwait 0.5\ntap 256 300\ntype Ann\ntap-frame "
        "btn_ok.png\nwait-network\nwait 0.5\n" +
        dumpLine("first.json");
    ASSERT_EQ(run("leaderboard", first, "data", gameArgs()), 0) << logTail();
    rapidjson::Document d = dump("first.json");
    ASSERT_TRUE(d.IsObject());
    EXPECT_NE(std::string(d["settings"]["leaderboard_devicename"].GetString()), "") << "registered";
    // The three requests go out together, so this visit's top five may predate its own registration;
    // the rank of 420 is 1 either way.
    const rapidjson::Value* own = findClass(d["nodes"], "MXMyRankPiece");
    ASSERT_TRUE(own);
    EXPECT_TRUE(showsText(*own, "1")) << "the rank on the badge";
    EXPECT_TRUE(showsText(*own, "420"));

    // A later visit sends at once, without the alert, and a better record moves up.
    const std::string later = "setting int MXGameRecordKey 900\nwait 0.5\n";
    ASSERT_EQ(run("shop", later, "data", gameArgs()), 0) << logTail();
    // As above, the first of these visits may show the top five from before its submission.
    for (int visit = 0; visit < 2; ++visit)
        ASSERT_EQ(run("leaderboard", kRevisit + dumpLine("later.json"), "data", gameArgs()), 0) << logTail();
    rapidjson::Document again = dump("later.json");
    ASSERT_TRUE(again.IsObject());
    EXPECT_FALSE(findClass(again["nodes"], "MXTextAlertLayer"));
    std::vector<const rapidjson::Value*> rows;
    findAll(again["nodes"], "MXRankPiece", &rows);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_GT((*rows[0])["scale_x"].GetDouble(), 0);
    EXPECT_TRUE(showsText(*rows[0], "Ann"));
    EXPECT_TRUE(showsText(*rows[0], "900")) << "the stored score was replaced by the better one";
    EXPECT_EQ((*rows[1])["scale_x"].GetDouble(), 0) << "the same player, not a second entry";
    EXPECT_EQ(count(shop_run::readFile(serverLog), "POST /leaderboard/score2.php"), 3);
}

#ifdef ZILVO_THREAD_REFUSAL  // built where a library can be preloaded into the game (tests/refusal)
// The system may refuse any thread the game asks for (a process limit, no memory for its stack). The game
// goes on: the audio module and the HTTP module load on the main thread instead, and a request that finds
// no worker fails like any other while the next one asks for the worker again.
TEST_F(ServicesRun, AThreadTheSystemRefusesNeverEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::ofstream(dir + "/host.conf") << "\n";
    ASSERT_EQ(run("leaderboard", "wait 0.5\ntap 256 300\ntype Ann\ntap-frame btn_ok.png\nwait-network\n",
                  "data", gameArgs()),
              0)
        << logTail();
    // Without --ca the HTTP module loads on a worker of its own after the audio module's; with it, at the
    // start, for the extra certificates. The threads are asked for in the same order on every run.
    const std::string withoutCa = "--services " + address + " --host-config " + dir + "/host.conf";
    struct Case {
        int thread;
        bool ca;
        const char* said;  // the game's line for the refusal
        bool listsArrive;  // the top five still come in
    } cases[] = {
        {1, true, "audio: no thread to load the audio module on", true},
        {2, true, "HttpClient: request to (no host) failed: no thread for the HTTP worker", true},
        {2, false, "HttpClient: no thread to load the HTTP module on", false},
    };
    const char* asan = std::getenv("ASAN_OPTIONS");
    for (const Case& c : cases) {
        SCOPED_TRACE("thread " + std::to_string(c.thread) + (c.ca ? " with" : " without") + " --ca");
        // A sanitizer's runtime would otherwise refuse a library loaded before it.
        environment = "ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                      ":verify_asan_link_order=0 LD_PRELOAD=" + ZILVO_THREAD_REFUSAL +
                      " REFUSE_THREAD=" + std::to_string(c.thread) + " ";
        ASSERT_EQ(run("leaderboard", kRevisit, "data", c.ca ? gameArgs() : withoutCa), 0) << logTail();
        EXPECT_TRUE(logged("thread refusal: refused thread " + std::to_string(c.thread))) << logTail();
        EXPECT_TRUE(logged(c.said)) << logTail();
        EXPECT_EQ(logged("Did"), c.listsArrive) << logTail();
    }
}
#endif

TEST_F(ServicesRun, ANameTheServiceCannotTakeIsKeptLocallyTheListsStillLoadAndTheAlertReturns) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::ofstream(dir + "/host.conf") << "\n";
    const std::string script =
        "wait 0.5\ntap 256 300\ntype Ann_1\ntap-frame btn_ok.png\nwait-network\nwait 0.5\n" +
        dumpLine("first.json");
    ASSERT_EQ(run("leaderboard", script, "data", gameArgs()), 0) << logTail();
    rapidjson::Document d = dump("first.json");
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(std::string(d["settings"]["MXUserNameKey"].GetString()), "Ann_1") << "saved as typed";
    EXPECT_EQ(std::string(d["settings"]["leaderboard_devicename"].GetString()), "") << "not registered";
    EXPECT_TRUE(logged("Did")) << "the top five still loaded";
    EXPECT_TRUE(logged("LeaderboardScene::onGetMyRank rank = 1")) << "and the rank";
    const std::string served = shop_run::readFile(serverLog);
    EXPECT_EQ(count(served, "/leaderboard/score2.php"), 0) << served;
    ASSERT_EQ(run("leaderboard", "wait 0.5\n" + dumpLine("again.json"), "data", gameArgs()), 0) << logTail();
    rapidjson::Document again = dump("again.json");
    ASSERT_TRUE(again.IsObject());
    EXPECT_TRUE(findClass(again["nodes"], "MXTextAlertLayer")) << "asked again on the next visit";
}

}  // namespace
