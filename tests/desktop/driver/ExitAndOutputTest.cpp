// How runs of zilvo end and what they leave behind, under hostile input: blank-looking scripts, signals,
// full disks, missing folders, settings the JSON format cannot hold, huge tokens.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DriverSupport.h"

namespace {

using driver::Outcome;
using driver::readFile;
using driver::writeFile;

// A window on SDL's dummy video driver: the window run's own loop, with no display needed. Under the
// sanitizer build, the one allocation that libdbus keeps for ever is not this game's leak.
const std::vector<std::string> kWindowEnvironment = {
    "DISPLAY=:99", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
    "LSAN_OPTIONS=suppressions=" ZILVO_SOURCE_DIR "/tests/desktop/driver/system-leaks.supp"};
// A named empty vector, so that the conditional in the signal test can choose between two objects
// of the same type.
const std::vector<std::string> noEnvironment;

// Gives each test a folder of its own, in which scripts, settings, logs and pictures all lie.
// Several runs in one test share its data folder unless the test removes it in between.
class Exits : public ::testing::Test {
  protected:
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override { driver::removeFolder(dir); }

    // The common arguments, with a data directory of this test's own.
    std::vector<std::string> inWindow(std::vector<std::string> extra) const {
        // The data folder must stay dir + "/data", because settings() looks for the saved file
        // there.
        std::vector<std::string> args = {"--seed", "7", "--clock", "1700000000", "--data-dir", dir + "/data"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::vector<std::string> headless(std::vector<std::string> extra) const {
        std::vector<std::string> args = inWindow(extra);
        // The switch goes in front, and the signal test relies on that: it tells window runs from
        // headless ones by args[0].
        args.insert(args.begin(), "--headless");
        return args;
    }
    Outcome runScript(const std::string& script, std::vector<std::string> extra = {}) {
        // Each call overwrites the same s.txt, and that name is what the messages quote, as in
        // "s.txt:2: ".
        writeFile(dir + "/s.txt", script);
        extra.insert(extra.end(), {"--start", "sample", "--script", dir + "/s.txt"});
        return driver::runZilvo(headless(extra), dir);
    }
    std::string settings() const { return dir + "/data/settings.plist"; }

    std::string dir;
};

TEST_F(Exits, ScriptsOfBlankLinesRunAndExitZero) {
    // The lone "\v" has no newline, so a blank last line that is cut short is covered too. The
    // last script puts a blank-looking line after a real command.
    for (const char* script : {"\v\n", "\f\n", " \v\f\r\t\n", "\v", "wait 0.1\n\f\n"}) {
        Outcome run = runScript(script);
        EXPECT_EQ(run.status, 0) << "script of bytes " << testing::PrintToString(std::string(script))
                                 << run.err;
    }
}

TEST_F(Exits, ASettingWrittenJustBeforeTheEndIsSaved) {
    // No frame follows the write, so only the flush on the way out can save it.
    for (const char* script : {"setting int score 42\n", "setting int score 42\nquit\nfly away\n"}) {
        // Without this the 42 saved by the first script could satisfy the check on the second.
        driver::removeFolder(dir + "/data");
        Outcome run = runScript(script);
        // In the second script "fly away" stands after quit; status 0 shows that it was not run as
        // a command.
        EXPECT_EQ(run.status, 0) << script << run.err;
        EXPECT_EQ(driver::settingAsPythonSees(settings(), "score"), "42") << script;
    }
}

TEST_F(Exits, SigtermAndSigintEndEveryRunWithinTwoSecondsAndSaveTheSettings) {
    // The wait of 1e9 seconds keeps the run alive, so only the signal can end it within the test's
    // time.
    writeFile(dir + "/long.txt", "setting int score 42\nwait 1e9\n");
    ASSERT_EQ(mkfifo((dir + "/waiting").c_str(), 0644), 0);  // a script that never comes
    const std::vector<std::vector<std::string>> runs = {
        headless({"--start", "sample", "--script", dir + "/long.txt"}),
        headless({"--start", "sample", "--script", dir + "/waiting"}),
        headless({"--start", "sample", "--seconds", "1e9"}),
        headless({"--demo", "--seconds", "1e9"}),
        inWindow({"--start", "sample", "--seconds", "1e9"}),
    };
    struct Signal {
        int number;
        // The shell's convention of 128 plus the signal number: SIGTERM is 15, giving 143, and
        // SIGINT is 2, giving 130.
        int status;
    } signals[] = {{SIGTERM, 143}, {SIGINT, 130}};
    for (const auto& args : runs) {
        for (const Signal& s : signals) {
            // started() looks for "score" in the saved settings, so a file left by the run before
            // would make this one look ready too early.
            driver::removeFolder(dir + "/data");
            const std::string err = dir + "/err.txt";
            unlink(err.c_str());  // so that the last run's start-up lines are not taken for this one's
            const bool window = args[0] != "--headless";
            pid_t pid =
                driver::startZilvo(args, dir + "/out.txt", err, window ? kWindowEnvironment : noEnvironment);
            // Started once the resource set is chosen; the script has run its setting once a frame has saved
            // it (start-up itself already writes the file: the saved sound switch).
            const bool script = args.back() == dir + "/long.txt";
            // The signal must not arrive before the run is ready, or the test would measure
            // start-up instead. For long.txt that also means waiting until the setting is on disk,
            // since its value is checked after the exit.
            auto started = [&] {
                return readFile(err).find("using ") != std::string::npos &&
                       (!script || readFile(settings()).find("score") != std::string::npos);
            };
            // Up to 2000 sleeps of 10 ms, so about 20 seconds at least are allowed for a slow
            // start. The loop ends as soon as the run is ready.
            for (int i = 0; i < 2000 && !started(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(started()) << readFile(err);
            kill(pid, s.number);
            EXPECT_EQ(driver::waitForExit(pid, 2.0), s.status)
                << args.back() << (window ? " in a window" : "") << " signal " << s.number << "\n"
                << readFile(err);
            if (window) {
                EXPECT_EQ(readFile(err).find("headless"), std::string::npos) << "it ran in a window";
            }
            if (script) {
                EXPECT_EQ(driver::settingAsPythonSees(settings(), "score"), "42");
            }
        }
    }
}

TEST_F(Exits, APictureOrDumpNotWrittenInFullFailsItsLine) {
    // On Linux /dev/full opens normally and then fails each write with "no space left", so the
    // error shows up only while writing or flushing, not on opening.
    for (const char* line : {"screenshot /dev/full", "dump /dev/full"}) {
        Outcome run = runScript(std::string("wait 0.1\n") + line + "\nwait 0.1\n");
        EXPECT_EQ(run.status, 1) << line;
        const std::string command = std::string(line).substr(0, std::string(line).find(' '));
        EXPECT_NE(run.err.find("s.txt:2: " + command + ": cannot write /dev/full"), std::string::npos)
            << run.err;
    }
}

TEST_F(Exits, TheDemoFailsWhenAScreenshotIsNotWrittenInFull) {
    const std::string shots = dir + "/shots";
    // This run must succeed first: it shows that the picture is normally written and leaves the
    // file that the link below replaces.
    Outcome good = driver::runZilvo(headless({"--demo", "--seconds", "2", "--screenshots", shots}), dir);
    EXPECT_EQ(good.status, 0) << good.err;
    const std::string first = shots + "/01-Nubrix__SplashMenu.png";
    // A PNG file starts with the byte 0x89 and then the letters PNG, so the comparison skips one
    // byte.
    ASSERT_EQ(readFile(first).substr(1, 3), "PNG") << good.err;

    // The same picture again, onto a device that is always full.
    ASSERT_EQ(unlink(first.c_str()), 0);
    // The second run uses the same folder and so the same file name; opening it follows the link
    // to the full device.
    ASSERT_EQ(symlink("/dev/full", first.c_str()), 0);
    Outcome full = driver::runZilvo(headless({"--demo", "--seconds", "2", "--screenshots", shots}), dir);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("could not write"), std::string::npos) << full.err;
}

TEST_F(Exits, DumpsAndScreenshotsCreateTheirFolders) {
    // Both paths lie two folders deep in places that do not exist yet, so creating just the last
    // folder would not be enough.
    Outcome run = runScript("screenshot " + dir + "/a/b/shot.png\ndump " + dir + "/c/d/dump.json\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/a/b/shot.png").substr(1, 3), "PNG");
    rapidjson::Document doc;
    doc.Parse(readFile(dir + "/c/d/dump.json").c_str());
    EXPECT_FALSE(doc.HasParseError());
}

TEST_F(Exits, EveryDumpIsStrictJsonWhateverTheStoreHolds) {
    // The settings file has to be in place before the run starts, so the test makes the data
    // folder itself.
    mkdir((dir + "/data").c_str(), 0755);
    // The largest double is about 1.8e308. So 1e309 and -1e309 are out of range, while 1.7e308
    // still fits and must come through as a number.
    writeFile(settings(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "<key>big</key><real>1e309</real>\n<key>huge</key><real>1.7e308</real>\n"
              "<key>nan</key><real>nan</real>\n<key>small</key><real>-1e309</real>\n"
              "<key>tiny</key><real>2.5e-3</real>\n</dict>\n</plist>\n");
    Outcome run = runScript("dump " + dir + "/dump.json\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = readFile(dir + "/dump.json");
    rapidjson::Document doc;  // the default flags reject NaN and Infinity, as JSON does
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError()) << text.substr(0, 400);
    const rapidjson::Value& values = doc["settings"];
    // JSON has no way to write an infinity or NaN, so these three values must appear as null, with
    // their keys kept.
    for (const char* key : {"big", "nan", "small"}) EXPECT_TRUE(values[key].IsNull()) << key;
    // Rounding to thousandths by way of multiplying by 1000 would overflow here, so the value
    // checks that large numbers survive the rounding.
    EXPECT_DOUBLE_EQ(values["huge"].GetDouble(), 1.7e308);
    EXPECT_DOUBLE_EQ(values["tiny"].GetDouble(), 0.003);  // rounded to thousandths like every number
}

TEST_F(Exits, AFolderAsTheScriptOrAMissingResourceSetExitsOne) {
    mkdir((dir + "/empty").c_str(), 0755);
    struct Case {
        std::vector<std::string> args;
        // A part of stderr that must appear; the text around it is free to differ.
        std::string message;
    } cases[] = {
        {{"--start", "sample", "--script", dir}, "cannot read the script " + dir + ": it is a folder"},
        {{"--start", "sample", "--resources", "/nonexistent"},
         "the resources folder /nonexistent does not exist"},
        {{"--start", "sample", "--resources", dir + "/empty"}, "holds no resource set"},
    };
    for (const Case& c : cases) {
        Outcome run = driver::runZilvo(headless(c.args), dir);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(Exits, AMessageAboutAHugeTokenQuotesOnlyItsStart) {
    // 10 << 20 is 10,485,760 characters on a single line.
    const std::string huge(10 << 20, 'x');
    // With the empty string the huge token stands where the command's name belongs; with the
    // others it is their argument.
    for (const char* command : {"", "tap-frame ", "expect-screen ", "wait ", "screenshot ", "dump "}) {
        Outcome run = runScript("wait 0.1\n" + std::string(command) + huge + "\n");
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("s.txt:2: "), std::string::npos) << command;
        // The limit covers the whole of stderr, start-up lines included. On failure only the
        // command is printed, since err itself could be megabytes long.
        EXPECT_LT(run.err.size(), 1000u) << command;
    }
}

}  // namespace
