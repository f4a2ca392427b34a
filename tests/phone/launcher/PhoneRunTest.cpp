/*
 * Runs the built zilvo-phone program as a child process on small text scripts and checks its exit
 * status, its stderr and what it leaves behind: settings, host log and screenshots. The fixture
 * gives a test its own temporary folder, writes the script there and starts the program with a
 * fixed seed and clock, so a run can be repeated. The scripts are chained from shared fragments of
 * taps and waits, and a fragment works only from the screen the one before it ends on. One test
 * also runs the desktop program headless on the same steps and compares the pictures.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "DriverSupport.h"

namespace {

// Passed as --clock by run() and also written as the stored time in the stamina test, so there no
// time has gone by between the saved settings and the launch. The year 2026 expected in the first
// test comes from it too.
constexpr long kClock = 1767268800;  // 2026-01-01 12:00 UTC

// From the splash (4 s) to the prepare scene: the daily reward's OK, the title's prompt, a touch.
const std::string kSplash = "wait 4.1\n";
// Script taps count y upwards: the name box tapped at 382 320 further down is the one
// PhoneViewTest touches at 800 - 320.5 in frame pixels with y down.
const std::string kTitleToPrepare = "tap 768 400\nwait 3\ntap 512 100\nwait 1.5\n";
const std::string kToPrepare = kSplash + kTitleToPrepare;
// The prepare scene's ready and start buttons.
const std::string kPrepareToBattle = "tap 884 60\nwait 1.5\ntap 884 60\nwait 2\n";
// Past the battle's tutorial, then until the hero falls and the result shows.
const std::string kTutorialToResult =
    "tap 512 400\nwait 1\ntap 512 400\nwait 1\ntap 512 400\nwait 1\ntap 512 400\nwait 1\n"
    "expect-screen GameScene\nwait 60\n";

// Owns one temporary folder for the test. Scripts, outputs and data folders sit side by side in
// it, named by the caller, so two runs share saved state only when they pass the same `data` name.
class PhoneRun : public ::testing::Test {
  protected:
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override {
        // After a failure the folder stays, with the script, the output and the data of the run
        // that went wrong.
        if (!HasFailure()) driver::removeFolder(dir);
    }
    // Runs zilvo-phone (or zilvo --headless) on a script with the data folder `data`; the exit status, with
    // stderr in lastErr.
    int run(const std::string& name, const std::string& script, const std::string& data, bool phone = true) {
        const std::string path = dir + "/" + name + ".txt";
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before the program starts to read it.
        std::ofstream(path) << script;
        // The option rides along in the program string because the shell splits the line into
        // words. Nothing is quoted, so the folder and the names passed in must hold no spaces or
        // shell characters.
        const std::string program = phone ? std::string(ZILVO_BINARY_DIR) + "/zilvo-phone"
                                          : std::string(ZILVO_BINARY_DIR) + "/zilvo --headless";
        const std::string command = program + " --resources " ZILVO_BINARY_DIR "/resources --size 1024x800" +
                                    " --seed 1 --clock " + std::to_string(kClock) + " --data-dir " + dir +
                                    "/" + data + " --script " + path + " >" + path + ".out 2>" + path +
                                    ".err";
        const int status = std::system(command.c_str());
        // Overwritten by the next run, so a message that prints lastErr speaks of the latest run
        // only.
        lastErr = driver::readFile(path + ".err");
        // system() gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256
        // and WEXITSTATUS turns it back into 1. A shell that did not exit normally gives -1, which
        // equals none of the statuses expected here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Reads the file a finished run left on disk, so call it after run() with the same data name.
    std::string setting(const std::string& data, const std::string& key) {
        return driver::settingAsPythonSees(dir + "/" + data + "/settings.plist", key);
    }
    std::string hostLog(const std::string& data) { return driver::readFile(dir + "/" + data + "/host.log"); }
    std::string dir, lastErr;
};

// The pixels of two PNG files differ in this many places (-1: a file that does not load, or sizes differ).
long differingPixels(const std::string& a, const std::string& b) {
    SDL_Surface* first = IMG_Load(a.c_str());
    SDL_Surface* second = IMG_Load(b.c_str());
    long differ = -1;
    // The loops below use one picture's width and height for both, so the sizes must match first.
    // Otherwise -1 is returned, which a test expecting 0 also rejects.
    if (first && second && first->w == second->w && first->h == second->h) {
        // Both pictures are brought to one 32-bit layout, so files stored in different pixel
        // formats are still compared by colour.
        SDL_Surface* x = SDL_ConvertSurfaceFormat(first, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Surface* y = SDL_ConvertSurfaceFormat(second, SDL_PIXELFORMAT_ARGB8888, 0);
        differ = 0;
        for (int row = 0; row < x->h; ++row) {
            // Rows are found through the pitch, since SDL may pad a row beyond w * 4 bytes.
            const auto* p =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(x->pixels) + row * x->pitch);
            const auto* q =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(y->pixels) + row * y->pitch);
            // The mask leaves out the top byte, alpha in this format: 0xff102030 and 0x00102030
            // count as equal, 0xff102031 and 0xff102030 as one difference.
            for (int col = 0; col < x->w; ++col) differ += ((p[col] ^ q[col]) & 0xffffffu) != 0;
        }
        SDL_FreeSurface(x);
        SDL_FreeSurface(y);
    }
    if (first) SDL_FreeSurface(first);
    if (second) SDL_FreeSurface(second);
    return differ;
}

TEST_F(PhoneRun, FirstLaunchShowsTheSplashThenTheTitleAndStoresTheDailyReward) {
    const std::string script =
        "expect-screen Nubrix::SplashMenu\nwait 4.1\nexpect-screen MainMenuScene\nwait 0.5\nquit\n";
    ASSERT_EQ(run("first", script, "data"), 0) << lastErr;
    EXPECT_EQ(setting("data", "MXGameCocoaCountKey"), "10");
    EXPECT_EQ(setting("data", "MXGameLastLaunchDateKey_year"), "2026");
    const std::string log = hostLog("data");
    EXPECT_NE(log.find("Activity.initFullScreenAds()"), std::string::npos) << log;
    EXPECT_NE(log.find("Activity.logEvent(open_game)"), std::string::npos) << log;

    // A failing line names itself and ends the run with 1.
    EXPECT_EQ(run("wrong", "wait 0.5\nexpect-screen PrepareScene\nwait 1\n", "data"), 1);
    // Half a second in, the four-second splash is still showing, so the script's second line has
    // to fail.
    EXPECT_NE(
        lastErr.find("wrong.txt:2: expect-screen: running screen is Nubrix::SplashMenu, not PrepareScene"),
        std::string::npos)
        << lastErr;
}

TEST_F(PhoneRun, ABattleFromTheSplashToItsResultDrawsTheSamePixelsAsHeadless) {
    const std::string shots[] = {"title", "prepare", "battle", "result"};
    // Both programs get the same steps. Only the folder of the screenshots differs, and it is also
    // the data folder of that run.
    auto lines = [&](const std::string& folder) {
        auto shot = [&](const std::string& name) {
            return "screenshot " + dir + "/" + folder + "/" + name + ".png\n";
        };
        return kSplash + shot("title") + kTitleToPrepare + shot("prepare") + kPrepareToBattle +
               shot("battle") + kTutorialToResult + shot("result");
    };
    ASSERT_EQ(run("phone", lines("phone"), "phone"), 0) << lastErr;
    ASSERT_EQ(run("desk", lines("desk"), "desk", false), 0) << lastErr;
    for (const std::string& shot : shots)
        EXPECT_EQ(differingPixels(dir + "/phone/" + shot + ".png", dir + "/desk/" + shot + ".png"), 0)
            << shot;
    // The battle ended in a result: a sticker unlocked, the hero's experience stored, stamina spent.
    EXPECT_EQ(setting("phone", "MXCollectionItemUnlockedCount"), "1");
    EXPECT_EQ(setting("phone", "MXGameCharacterExpKey_02"), "0");
    EXPECT_EQ(setting("phone", "MXStaminaKey"), setting("desk", "MXStaminaKey"));
    EXPECT_NE(hostLog("phone").find("Activity.logEvent(start_wave)"), std::string::npos);
}

TEST_F(PhoneRun, PauseAndResumeOnThePrepareSceneCreditStaminaForTheTimeAway) {
    // A returning player with two stamina points: two more come back for ten minutes in the background.
    const std::string settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>MXStaminaKey</key>\n\t<integer>600</integer>\n"
        "\t<key>MXTimeKey</key>\n\t<integer>" +
        std::to_string(kClock) + "</integer>\n</dict>\n</plist>\n";
    // The two runs start from the same settings and differ only in the 600 seconds in the
    // background, so the difference of their results is the credit for the absence alone.
    for (const char* data : {"away", "stay"}) {
        ASSERT_EQ(std::system(("mkdir -p " + dir + "/" + data).c_str()), 0);
        driver::writeFile(dir + "/" + data + "/settings.plist", settings);
    }
    const std::string toPrepare = kToPrepare + "expect-screen PrepareScene\n";
    ASSERT_EQ(run("away", toPrepare + "background\nwait 600\nforeground\nwait 0.5\nquit\n", "away"), 0)
        << lastErr;
    ASSERT_EQ(run("stay", toPrepare + "wait 0.5\nquit\n", "stay"), 0) << lastErr;
    // atoi gives 0 for a missing value, which the lower bounds below then reject.
    const int away = std::atoi(setting("away", "MXStaminaKey").c_str());
    const int stay = std::atoi(setting("stay", "MXStaminaKey").c_str());
    // The stored number grows by one a second and 300 make a point: 600 is the two points given
    // and 900 would be a third, which the short stay must not reach.
    EXPECT_GE(stay, 600);
    EXPECT_LT(stay, 900);
    // Ten minutes away are two points (the second of the last tick may fall either side).
    EXPECT_GE(away, stay + 599);
    EXPECT_LE(away, stay + 601);
}

TEST_F(PhoneRun, TheTitlesBackKeyAsksTheHostToFinishAndTheRunEnds) {
    // There is no quit line: the run has to end through the back key. The screenshot after it is a
    // probe, as its file can exist only if the script went on.
    const std::string script = "wait 4.1\ntap 768 400\nwait 3\nkey back\nscreenshot " + dir + "/after.png\n";
    ASSERT_EQ(run("back", script, "back"), 0) << lastErr;
    EXPECT_NE(hostLog("back").find("EngineView.finish()"), std::string::npos) << hostLog("back");
    EXPECT_FALSE(std::ifstream(dir + "/after.png").good()) << "the lines after the finish never run";
}

TEST_F(PhoneRun, TheLeaderboardsNameBoxAsksForTheKeyboardAndTakesTheTypedName) {
    const std::string script = kToPrepare +
                               "tap 335 206\nwait 2\nexpect-screen LeaderboardScene\n"
                               "tap 382 320\ntype Ann Lee\nkey return\nwait 0.5\nquit\n";
    ASSERT_EQ(run("name", script, "name"), 0) << lastErr;
    const std::string log = hostLog("name");
    const std::size_t shown = log.find("EngineView.showKeyboard()");
    // The position found is where the next search starts, so a hide logged only before the show
    // does not pass.
    ASSERT_NE(shown, std::string::npos) << log;
    EXPECT_NE(log.find("EngineView.hideKeyboard()", shown), std::string::npos) << log;
    EXPECT_EQ(setting("name", "MXUserNameKey"), "Ann Lee");

    // Typing with no box focused fails the line, as in zilvo.
    EXPECT_EQ(run("nobox", "wait 1\ntype hello\n", "nobox"), 1);
    EXPECT_NE(lastErr.find("nobox.txt:2: type: no edit box has focus"), std::string::npos) << lastErr;
}

TEST_F(PhoneRun, AStartThatFailsIsToldToTheHostAndEndsTheRun) {
    const std::string path = dir + "/s.txt";
    std::ofstream(path) << "wait 1\n";
    // Builds its own command because run() passes the good resources folder.
    const std::string command = std::string(ZILVO_BINARY_DIR) + "/zilvo-phone --resources " + dir +
                                "/no-such-folder --data-dir " + dir + "/bad --script " + path + " 2>" + path +
                                ".err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(driver::readFile(path + ".err").find("the core did not start: the resources folder"),
              std::string::npos);
    EXPECT_NE(hostLog("bad").find("EngineView.startFailed(the resources folder"), std::string::npos)
        << hostLog("bad");
}

}  // namespace
