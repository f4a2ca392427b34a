/*
 * Runs the zilvo program through the shell on small script files and checks its exit code, its
 * stderr and the files it writes. The fixture's run() writes the script, builds the command with a
 * fixed seed and clock, and returns the exit code with the error text. Dumps are then read back as
 * plain text and searched for exact pieces, so the spacing of the JSON matters here. Two runs need
 * another start screen and build their commands by hand.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "DriverSupport.h"

namespace {

struct RunResult {
    // Stays -1 when the program did not end by a normal exit, which matches none of the codes the
    // tests expect.
    int exitCode = -1;
    std::string err;
};

using driver::readFile;

// Owns the temporary folder that holds a test's scripts, logs, data folders and dumps; it is
// removed after the test.
class ScriptDriver : public ::testing::Test {
  protected:
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override { driver::removeFolder(dir); }
    // Runs zilvo headless on a script in a fresh data directory; stderr is kept.
    RunResult run(const std::string& name, const std::string& script, const std::string& extra = "") {
        std::string path = dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before the program opens it.
        std::ofstream(path) << script;
        // The data folder's name comes from the script's: first.txt uses data-first.txt and
        // second.txt uses data-second.txt, so neither sees the other's settings. A name used again
        // finds the folder of its earlier run. The parts are joined without quotes, so a path or
        // extra text with a space would be split by the shell.
        std::string command = std::string(ZILVO_BINARY_DIR) +
                              "/zilvo --headless --start sample --seed 7 --clock 1700000000"
                              " --data-dir " +
                              dir + "/data-" + name + " --script " + path + " " + extra + " 2>" + path +
                              ".err";
        RunResult r;
        int status = std::system(command.c_str());
        // WEXITSTATUS has a meaning only after WIFEXITED says that the process exited normally.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readFile(path + ".err");
        return r;
    }
    std::string dir;
};

TEST_F(ScriptDriver, TheSameScriptSeedAndClockGiveTheSameDump) {
    // Taps on the sample's button, typing into its edit box, keys, waits, a screenshot, settings and dumps.
    auto script = [&](const std::string& tag) {
        // The tag appears only in output paths, so the two scripts do the same things and differ
        // just in where their files go.
        return "# the sample scene\n"
               "wait 0.5\n"
               "tap 200 180\n"
               "tap-frame sample_button.png\n"
               "tap 840 200\n"
               "type Ab ข\n"
               "key return\n"
               "key back\n"
               "clock +60\n"
               "setting int MXCocoaKey 42\n"
               "setting string MXNameKey Somchai\n"
               "wait 1.25\n"
               "screenshot " +
               dir + "/" + tag +
               ".png\n"
               "expect-screen desktop::SampleLayer\n"
               "dump " +
               dir + "/" + tag +
               ".json\n"
               "dump-process " +
               dir + "/" + tag + "-process.json\n";
    };
    RunResult first = run("first.txt", script("first"));
    RunResult second = run("second.txt", script("second"));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Whole files: the process's figures, which differ between runs, are a file of their own.
    std::string a = readFile(dir + "/first.json"), b = readFile(dir + "/second.json");
    // Needed before the comparison, because two empty texts would be equal as well.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // Memory use can change from run to run, so it would break the equality above if it stood in
    // this dump.
    EXPECT_EQ(a.find("resident_kib"), std::string::npos);
    const std::string process = readFile(dir + "/first-process.json");
    // The start frame, 0.5 s and 1.25 s make 1 + 30 + 75 = 106 frames; 106 / 60 is 1.7667, written
    // as 1.767. The script's "clock +60" does not add to this time.
    EXPECT_NE(process.find("\"time\": 1.767"), std::string::npos) << process;
    EXPECT_NE(process.find("\"resident_kib\": "), std::string::npos) << process;
    EXPECT_EQ(process.find("\"resident_kib\": -1"), std::string::npos) << "Linux has /proc/self/statm";
    // The dump saw what the script did.
    EXPECT_NE(a.find("\"screen\": \"desktop::SampleLayer\""), std::string::npos);
    // The two taps are the one at 200 180 and the tap-frame on sample_button.png. The tap at 840
    // 200 comes just before type, which needs an edit box with focus.
    EXPECT_NE(a.find("\"text\": \"Taps: 2\""), std::string::npos);
    EXPECT_NE(a.find("\"text\": \"Ab ข\""), std::string::npos);
    EXPECT_NE(a.find("\"MXCocoaKey\": 42"), std::string::npos);
    EXPECT_NE(a.find("\"frame\": \"sample_star.png\""), std::string::npos);
    EXPECT_NE(a.find("\"time\": 1.767"), std::string::npos) << "1 frame to start, then 30 + 75 frames";
    std::string png = readFile(dir + "/first.png");
    // The PNG signature is 8 bytes long, so a larger file holds something after it.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(ScriptDriver, FailedLinesExitOneNamingTheLine) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait 0.1\n\nexpect-screen PrepareScene\nwait 1\n",
         "bad.txt:3: expect-screen: running screen is desktop::SampleLayer, not PrepareScene"},
        {"# fine so far\nwait 0.1\nfly 1 2\n", "bad.txt:3: unknown command \"fly\""},
        {"tap-frame no_such_frame.png\n",
         "bad.txt:1: tap-frame: no visible node shows frame no_such_frame.png"},
        {"type hello\n", "bad.txt:1: type: no edit box has focus"},
        {"wait 0.1\nopen nowhere\n", "bad.txt:2: open: unknown screen \"nowhere\""},
        {"open\n", "bad.txt:1: open wants one argument"},
    };
    for (const Case& c : cases) {
        // The name must be bad.txt in each round, since the messages quote it.
        RunResult r = run("bad.txt", c.script);
        EXPECT_EQ(r.exitCode, 1) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(ScriptDriver, NumericSettingsStoreTheNumberWritten) {
    // Exponent forms are numbers too; a float beyond float range is a failed line, not a crash.
    RunResult r = run("numbers.txt",
                      "setting int MXCocoaKey 1e3\ndump " + dir + "/numbers.json\nsetting float V 1e39\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("numbers.txt:3: setting float wants a number"), std::string::npos) << r.err;
    EXPECT_NE(readFile(dir + "/numbers.json").find("\"MXCocoaKey\": 1000"), std::string::npos);
}

TEST_F(ScriptDriver, QuitEndsTheScriptAndUnknownScreensExitTwo) {
    // "fly away" would fail as an unknown command and give 1, so 0 shows that quit stops the
    // script before it.
    RunResult r = run("quit.txt", "quit\nfly away\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // run() has "--start sample" built in, so the command is written out here.
    std::string command = std::string(ZILVO_BINARY_DIR) + "/zilvo --headless --start nowhere --data-dir " +
                          dir + "/data-x 2>" + dir + "/x.err";
    int status = std::system(command.c_str());
    // An unknown start screen gives 2, while a failed script line, such as "open nowhere", gives
    // 1.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(readFile(dir + "/x.err").find("unknown screen \"nowhere\""), std::string::npos);
}

TEST_F(ScriptDriver, SplashShowsItsScreenAndEndsAtFourSeconds) {
    std::string script = dir + "/splash.txt";
    // The waits add up to 4.5 s, enough to pass the splash's end at 4 s; the screen is checked
    // after 1 s, while it still shows.
    std::ofstream(script) << "wait 1\nexpect-screen Nubrix::SplashMenu\nwait 3.5\n";
    std::string command = std::string(ZILVO_BINARY_DIR) +
                          "/zilvo --headless --start splash --seed 7 --clock 1700000000"
                          " --data-dir " +
                          dir + "/data-splash --script " + script + " 2>" + script + ".err";
    int status = std::system(command.c_str());
    std::string err = readFile(script + ".err");
    ASSERT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_NE(err.find("SplashMenu_end at 4.00 s"), std::string::npos) << err;
}

}  // namespace
