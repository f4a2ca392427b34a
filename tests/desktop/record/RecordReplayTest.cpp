// A session recorded headless (the demo, a script) replays with `--script` to the same last picture and the
// same stored settings; the recording is a script a person can read; a replay on another screen fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DriverSupport.h"

namespace {

// The recorded session and its replay use separate data folders below folder_, so just the
// recording carries anything from one to the other.
class RecordReplay : public ::testing::Test {
  protected:
    void SetUp() override { folder_ = driver::makeTempFolder(); }
    void TearDown() override { driver::removeFolder(folder_); }

    // Replays `recording` headless in a fresh data folder, then takes its last picture.
    driver::Outcome replay(const std::string& recording, const std::string& name,
                           const std::vector<std::string>& extra = {}) {
        const std::string script = folder_ + "/" + name + ".txt";
        // The extra line is appended to a copy, which leaves the recording untouched. It relies on
        // the recording ending with a line break; otherwise it would join the last recorded line.
        driver::writeFile(script,
                          driver::readFile(recording) + "screenshot " + folder_ + "/" + name + ".png\n");
        std::vector<std::string> args = {"--headless", "--data-dir", folder_ + "/" + name, "--script",
                                         script};
        // The extra arguments let a test replay under other conditions, such as another window
        // size.
        args.insert(args.end(), extra.begin(), extra.end());
        return driver::runZilvo(args, folder_);
    }
    // Call it after replay() with the same name, since it reads the picture and the data folder
    // that replay() left under that name. A failed ASSERT in here returns from this helper and not
    // from the test.
    void expectSameEnd(const std::string& recordedData, const std::string& recording,
                       const std::string& name) {
        const std::string picture = driver::readFile(recording + ".png");
        ASSERT_FALSE(picture.empty()) << "no last frame beside the recording";
        // Compared inside EXPECT_TRUE so that a difference does not print two binary pictures.
        EXPECT_TRUE(picture == driver::readFile(folder_ + "/" + name + ".png"))
            << "the replay's last picture differs from the recording's";
        const std::string settings = driver::readFile(recordedData + "/settings.plist");
        // Two empty texts would compare equal, so the recorded side must have content before the
        // comparison means something.
        ASSERT_FALSE(settings.empty());
        EXPECT_EQ(settings, driver::readFile(folder_ + "/" + name + "/settings.plist"));
    }

    std::string folder_;
};

// Thirty minutes of the demo: every screen, battles, the shop, typing a name, languages. Under the
// sanitizers a shorter session (the same paths, fewer rounds) keeps the suite's time.
TEST_F(RecordReplay, ADemoSessionReplaysToTheSameLastPictureAndSettings) {
#if defined(__SANITIZE_ADDRESS__)
    // 300 seconds are five minutes of play in place of thirty.
    const std::string seconds = "300";
#else
    const std::string seconds = "1800";
#endif
    const std::string recording = folder_ + "/demo.txt";
    driver::Outcome recorded =
        driver::runZilvo({"--headless", "--demo", "--seconds", seconds, "--seed", "7", "--data-dir",
                          folder_ + "/recorded", "--screenshots", folder_ + "/shots", "--record", recording},
                         folder_);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string script = driver::readFile(recording);
    // rfind with position 0 tests for a prefix. replay() passes neither a seed nor a clock, so the
    // recording has to bring both in its first line.
    EXPECT_EQ(script.rfind("record seed 7 clock ", 0), 0u) << script.substr(0, 80);
    EXPECT_LT(script.size(), 1000000u) << "a long session's recording is too large";
    // The demo played a battle and typed a name: both are in the recording.
    EXPECT_NE(script.find("\ntap "), std::string::npos);
    EXPECT_NE(script.find("\ntype "), std::string::npos);

    driver::Outcome replayed = replay(recording, "replayed");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    expectSameEnd(folder_ + "/recorded", recording, "replayed");
}

TEST_F(RecordReplay, AScriptSessionKeepsItsSettingsClockMovesAndDrags) {
    // What a script does besides touches must be recorded too: a setting, a clock move, a screen opened.
    driver::writeFile(folder_ + "/session.txt",
                      "wait 1\n"
                      "setting int MXGameCocoaCountKey 777\n"
                      "clock +90000\n"
                      "open prepare\n"
                      "wait 2\n"
                      "down 872 77\n"
                      "move 880 80\n"
                      "up 880 80\n"
                      "wait 3\n"
                      "background\n"
                      "wait 1\n"
                      "foreground\n"
                      "wait 2\n");
    const std::string recording = folder_ + "/script-recording.txt";
    driver::Outcome recorded = driver::runZilvo({"--headless", "--data-dir", folder_ + "/recorded",
                                                 "--script", folder_ + "/session.txt", "--record", recording},
                                                folder_);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string script = driver::readFile(recording);
    // The line breaks on both sides make each search match a whole line, so "clock +90000" is not
    // found inside a longer one. The leading one can be required because the record line comes
    // first.
    for (const char* line :
         {"\nsetting int MXGameCocoaCountKey 777\n", "\nclock +90000\n", "\nopen prepare\n",
          "\ndown 872 77\n", "\nmove 880 80\n", "\nup 880 80\n", "\nbackground\n", "\nforeground\n"})
        EXPECT_NE(script.find(line), std::string::npos) << "no " << line << " in\n" << script;

    driver::Outcome replayed = replay(recording, "replayed");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    expectSameEnd(folder_ + "/recorded", recording, "replayed");
}

TEST_F(RecordReplay, ARecordingCutShortByACrashReplaysUpToItsLastLine) {
    const std::string recording = folder_ + "/crashed.txt";
    // The session is far too long to end by itself, so the signal below is what ends it.
    pid_t pid = driver::startZilvo({"--headless", "--demo", "--seconds", "1e9", "--data-dir",
                                    folder_ + "/recorded", "--record", recording},
                                   folder_ + "/out", folder_ + "/err");
    // Killed without warning once it has played a while (a few taps into the recording).
    auto lines = [&] {
        const std::string text = driver::readFile(recording);
        return std::count(text.begin(), text.end(), '\n');
    };
    // Polls every 50 ms and gives up after 600 rounds, about 30 seconds; the count is asserted
    // again after the kill.
    for (int i = 0; i < 600 && lines() < 12; ++i) usleep(50 * 1000);
    kill(pid, SIGKILL);
    // waitForExit reports a signal as its negative number, so this also shows that the game had
    // not already exited by itself.
    EXPECT_EQ(driver::waitForExit(pid, 20), -SIGKILL);
    const std::string script = driver::readFile(recording);
    ASSERT_GE(std::count(script.begin(), script.end(), '\n'), 12) << script;
    // The dump line is appended directly to this text, so the recording must end with a complete
    // line even though the process had no chance to close it.
    EXPECT_EQ(script.back(), '\n') << "the last line is cut";
    driver::writeFile(folder_ + "/replay.txt", script + "dump " + folder_ + "/end.json\n");
    driver::Outcome replayed = driver::runZilvo(
        {"--headless", "--data-dir", folder_ + "/replayed", "--script", folder_ + "/replay.txt"}, folder_);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    // The dump is the last line of the script, so its content shows that the replay got through
    // the recorded lines before it.
    EXPECT_NE(driver::readFile(folder_ + "/end.json").find("\"time\""), std::string::npos);
}

TEST_F(RecordReplay, AReplayOnAnotherScreenFailsNamingTheDifference) {
    const std::string recording = folder_ + "/short.txt";
    driver::writeFile(folder_ + "/session.txt", "wait 1\n");
    ASSERT_EQ(driver::runZilvo({"--headless", "--data-dir", folder_ + "/recorded", "--script",
                                folder_ + "/session.txt", "--record", recording},
                               folder_)
                  .status,
              0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message names the recorded value first and the replay's second: the session ran at
    // 1024x800 and the replay asks for 1280x720.
    for (const Case& c : {Case{{"--size", "1280x720"}, "size 1024x800, not 1280x720"},
                          Case{{"--max-texture", "2048"}, "resource set 1024, not 512"}}) {
        driver::Outcome run = replay(recording, "other", c.args);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(":1: record: the session was recorded with " + c.message), std::string::npos)
            << run.err;
    }
    // Another saved language than the recording's.
    driver::writeFile(folder_ + "/language.txt", "setting int MXGameLanguageKey 2\n");
    // This run just stores language 2 in the folder "thai". The replay below must use that same
    // folder, because the saved setting is what makes it differ from the recording's language 0.
    ASSERT_EQ(
        driver::runZilvo(
            {"--headless", "--data-dir", folder_ + "/thai", "--script", folder_ + "/language.txt"}, folder_)
            .status,
        0);
    driver::writeFile(folder_ + "/thai-replay.txt", driver::readFile(recording));
    driver::Outcome thai = driver::runZilvo(
        {"--headless", "--data-dir", folder_ + "/thai", "--script", folder_ + "/thai-replay.txt"}, folder_);
    EXPECT_EQ(thai.status, 1);
    EXPECT_NE(thai.err.find("language 0, not 2"), std::string::npos) << thai.err;
}

}  // namespace
