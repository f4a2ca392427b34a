#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DriverSupport.h"

namespace {

// Noon (UTC) of 15 November 2023, so that the local date is the same in any time zone within 11 hours.
constexpr long kNoon = 1700049600;
constexpr long kDay = 86400;

using driver::readFile;

class TitleRun : public ::testing::Test {
  protected:
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override { driver::removeFolder(dir); }
    // Runs zilvo headless on a script with the data directory `data`; returns the exit status. Dumps in the
    // script name files of the test's folder.
    int run(const std::string& script, const std::string& data, const std::string& extra) {
        const std::string path = dir + "/script-" + std::to_string(++runs) + ".txt";
        std::string lines = script;
        for (std::size_t at = lines.find("dump "); at != std::string::npos; at = lines.find("dump ", at + 1))
            lines.insert(at + 5, dir + "/");
        std::ofstream(path) << lines;
        const std::string command = std::string(ZILVO_BINARY_DIR) + "/zilvo --headless --seed 1 --data-dir " +
                                    dir + "/" + data + " --script " + path + " " + extra + " 2>" + path +
                                    ".err";
        const int status = std::system(command.c_str());
        lastErr = readFile(path + ".err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    rapidjson::Document dump(const std::string& name) {
        rapidjson::Document document;
        document.Parse(readFile(dir + "/" + name).c_str());
        return document;
    }
    std::string dir, lastErr;
    int runs = 0;
};

const rapidjson::Value* findClass(const rapidjson::Value& node, const char* name) {
    if (node.HasMember("class") && std::string(name) == node["class"].GetString()) return &node;
    for (const auto& child : node["children"].GetArray())
        if (const rapidjson::Value* found = findClass(child, name)) return found;
    return nullptr;
}

std::vector<std::string> texts(const rapidjson::Value& node) {
    std::vector<std::string> out;
    if (node.HasMember("text") && node["text"].IsString()) out.push_back(node["text"].GetString());
    for (const auto& child : node["children"].GetArray())
        for (std::string& text : texts(child)) out.push_back(std::move(text));
    return out;
}

int setting(const rapidjson::Document& d, const char* key) {
    const auto& settings = d["settings"];
    return settings.HasMember(key) && settings[key].IsInt() ? settings[key].GetInt() : -1;
}

// The text of one key in a shipped text table, read here without the game's reader.
std::string tableText(const char* file, const char* key) {
    const std::string plist = readFile(std::string(ZILVO_BINARY_DIR) + "/resources/" + file);
    const std::string open = "<key>" + std::string(key) + "</key>";
    std::size_t at = plist.find(open);
    if (at == std::string::npos) return "";
    at = plist.find("<string>", at) + 8;
    return plist.substr(at, plist.find("</string>", at) - at);
}

TEST_F(TitleRun, DailyCocoaOncePerCalendarDayAcrossLaunches) {
    // From the splash, as a player launches the game.
    const std::string script = "wait 4.1\nexpect-screen MainMenuScene\ndump title.json\n";
    struct Launch {
        long clock;
        int cocoa;
        bool alert;
    };
    const Launch launches[] = {
        {kNoon, 10, true},                     // first launch ever: 0-0-0 is older than any date
        {kNoon + 3600, 10, false},             // the same day
        {kNoon + kDay, 20, true},              // the next day
        {kNoon + kDay - 5 * kDay, 20, false},  // the clock set back: nothing until the stored date passes
    };
    for (const Launch& l : launches) {
        ASSERT_EQ(run(script, "data", "--clock " + std::to_string(l.clock)), 0) << lastErr;
        rapidjson::Document d = dump("title.json");
        ASSERT_TRUE(d.IsObject());
        EXPECT_EQ(setting(d, "MXGameCocoaCountKey"), l.cocoa) << "clock " << l.clock;
        const rapidjson::Value* alert = findClass(d["nodes"], "MXTextAlertLayer");
        EXPECT_EQ(alert != nullptr, l.alert) << "clock " << l.clock;
        if (alert) {
            std::vector<std::string> shown = texts(*alert);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], "Daily reward: 10 cocoa!");
        }
    }
}

// A launch on the title notes its pictures for the next one, whose launcher decodes them before the game is
// loaded: the title looks the same whatever the note holds, and a note that is not a plain file (a FIFO
// would block a plain open) holds nothing up.
TEST_F(TitleRun, TheTitlesPicturesAreNotedForTheNextLaunchWhichLooksTheSame) {
    const std::string extra = "--start menu --clock " + std::to_string(kNoon);
    auto shot = [this](const std::string& name) { return "wait 2\nscreenshot " + dir + "/" + name + "\n"; };
    // The day's first launch gives the reward (its alert shows); the note is for the launches after it.
    ASSERT_EQ(run(shot("day.png"), "data", extra), 0) << lastErr;
    const std::string note = dir + "/data/first-pictures";
    const std::string noted = readFile(note);
    EXPECT_EQ(noted.rfind("menu\n/", 0), 0u) << noted;
    EXPECT_NE(noted.find("/resources/1024/ani_menu.png\n"), std::string::npos) << noted;
    EXPECT_EQ(noted.find("ingame.png"), std::string::npos) << "today's reward is given: no alert next time";
    // Without a note: the game decodes its pictures itself.
    std::remove(note.c_str());
    ASSERT_EQ(run(shot("first.png"), "data", extra), 0) << lastErr;
    const std::string first = readFile(dir + "/first.png");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(readFile(note), noted);

    ASSERT_EQ(run(shot("second.png"), "data", extra), 0) << lastErr;
    EXPECT_TRUE(readFile(dir + "/second.png") == first) << "the title from the rows decoded before the game";
    EXPECT_EQ(readFile(note), noted);

    const std::string other = noted.substr(0, noted.rfind("ani_menu.png")) + "ingame.png\n";
    for (const std::string& bad : std::vector<std::string>{"fifo", "menu\n/etc/passwd.png\n", other}) {
        std::remove(note.c_str());
        if (bad == "fifo")
            ASSERT_EQ(mkfifo(note.c_str(), 0600), 0);
        else
            std::ofstream(note) << bad;
        ASSERT_EQ(run(shot("again.png"), "data", extra), 0) << lastErr;
        EXPECT_TRUE(readFile(dir + "/again.png") == first) << bad;
        EXPECT_EQ(readFile(note), noted) << "noted again";
    }
}

TEST_F(TitleRun, StoredDateComparesYearThenMonthThenDay) {
    struct Case {
        int year, month, day;
        long today;  // noon UTC
        bool granted;
    };
    const Case cases[] = {
        {2015, 12, 31, 1451649600, true},  // 2016-01-01
        {2016, 2, 10, 1453291200, false},  // 2016-01-20
        {2016, 1, 20, 1453291200, false},  // the same day
        {2016, 1, 19, 1453291200, true},
        {2043, 1, 1, 1453291200, false},  // a date years ahead, stored when the clock was wrong
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string data = "data" + std::to_string(++n);
        const std::string script = "setting int MXGameLastLaunchDateKey_year " + std::to_string(c.year) +
                                   "\nsetting int MXGameLastLaunchDateKey_month " + std::to_string(c.month) +
                                   "\nsetting int MXGameLastLaunchDateKey_day " + std::to_string(c.day) +
                                   "\nsetting int MXGameCocoaCountKey 5\nwait 4.1\ndump d.json\n";
        ASSERT_EQ(run(script, data, "--clock " + std::to_string(c.today)), 0) << lastErr;
        rapidjson::Document d = dump("d.json");
        EXPECT_EQ(setting(d, "MXGameCocoaCountKey"), c.granted ? 15 : 5)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(TitleRun, TouchStartsOnlyAfterTheTitleAnimationAndTheBackKeyEndsTheGame) {
    // A touch during the title animation does nothing; the prompt and its button come when it ends.
    const std::string touch =
        "wait 1\ntap 512 100\nwait 0.1\nexpect-screen MainMenuScene\ndump early.json\n"
        "wait 2\ndump late.json\ntap-frame btn_ok.png\nwait 0.1\ntap 512 100\nwait 0.1\n"
        "dump after.json\n";
    ASSERT_EQ(run(touch, "touch", "--start menu --clock " + std::to_string(kNoon)), 0) << lastErr;
    rapidjson::Document early = dump("early.json"), late = dump("late.json"), after = dump("after.json");
    // The title's own children: its button comes only with the prompt (the daily alert has its own menu).
    auto titleHasMenu = [](const rapidjson::Document& d) {
        const rapidjson::Value* title = findClass(d["nodes"], "MainMenuScene");
        if (!title) return false;
        for (const auto& child : (*title)["children"].GetArray())
            if (std::string(child["class"].GetString()) == "engine::Menu") return true;
        return false;
    };
    EXPECT_FALSE(titleHasMenu(early)) << "no button before the animation ends";
    EXPECT_TRUE(titleHasMenu(late));
    const std::string prompt = tableText("static_data_en.plist", "touch_to_start");
    ASSERT_FALSE(prompt.empty());
    std::vector<std::string> shown = texts(late["nodes"]);
    EXPECT_NE(std::find(shown.begin(), shown.end(), prompt), shown.end());
    EXPECT_STREQ(after["screen"].GetString(), "PrepareScene") << "a touch opens the prepare scene";

    // The back key ends the game at once: a script with lines left fails at the first of them, which never
    // runs; one whose last line ended the game is done.
    const std::string back = "wait 3\nkey back\n# the game has ended here\nsetting int after 1\nwait 1\n";
    ASSERT_EQ(run(back, "back", "--start menu"), 1) << lastErr;
    EXPECT_NE(lastErr.find(".txt:4: the game has already ended"), std::string::npos) << lastErr;
    EXPECT_EQ(readFile(dir + "/back/settings.plist").find("<key>after</key>"), std::string::npos);
    EXPECT_EQ(run("wait 3\nkey back\n\n# nothing more\n", "back-last", "--start menu"), 0) << lastErr;
}

TEST_F(TitleRun, SavedLanguageIsTheTableTheTitleReads) {
    struct Case {
        int language;
        const char* table;  // null: none loaded, the title falls back to no words
    };
    const Case cases[] = {
        {0, "static_data_en.plist"}, {2, "static_data_th.plist"}, {4, "static_data_vn.plist"}};
    for (const Case& c : cases) {
        const std::string data = "lang" + std::to_string(c.language);
        // The first run saves the language; the next launch reads it.
        ASSERT_EQ(
            run("setting int MXGameLanguageKey " + std::to_string(c.language) + "\n", data, "--start sample"),
            0);
        ASSERT_EQ(run("wait 3\ndump t.json\n", data, "--start menu"), 0) << lastErr;
        rapidjson::Document d = dump("t.json");
        const std::string expected = tableText(c.table, "touch_to_start");
        ASSERT_FALSE(expected.empty()) << c.table;
        std::vector<std::string> shown = texts(d["nodes"]);
        EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << c.table;
    }
}

TEST_F(TitleRun, ReturnToTheForegroundCancelsTheComeBackNotification) {
    ASSERT_EQ(run("wait 1\nbackground\nwait 5\nforeground\nwait 0.1\n", "fg", "--start menu"), 0) << lastErr;
    const std::string log = readFile(dir + "/fg/host.log");
    const std::string cancel = "cancelLocalNotification (I)V 101";
    EXPECT_NE(log.find(cancel), std::string::npos) << log;
    EXPECT_EQ(log.find(cancel), log.rfind(cancel)) << "once per return";
}

}  // namespace

namespace {

TEST_F(TitleRun, BackKeyFollowsTheSceneFlowFromEveryScreen) {
    struct Case {
        const char* start;
        const char* after;
    };
    const Case cases[] = {
        {"prepare", "MainMenuScene"}, {"info", "PrepareScene"},        {"collection", "PrepareScene"},
        {"shop", "PrepareScene"},     {"leaderboard", "PrepareScene"}, {"settings", "PrepareScene"},
        {"help", "MainMenuScene"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("back-") + c.start + ".json";
        ASSERT_EQ(
            run("wait 1\nkey back\nwait 1\ndump " + name + "\n", "flow", std::string("--start ") + c.start),
            0)
            << c.start << ": " << lastErr;
        rapidjson::Document d = dump(name);
        ASSERT_TRUE(d.IsObject()) << c.start;
        EXPECT_STREQ(d["screen"].GetString(), c.after) << "back from " << c.start;
    }
}

}  // namespace

namespace {

TEST_F(TitleRun, ThePromotionShowsOverTheScreenThatOpenedItAndLeavesThatScreenWhenItCloses) {
    // No events service answers here, so the layer finds nothing to show and closes itself.
    // Opened from a screen, it is in front of that screen; once it has closed, that screen takes taps and
    // the back key again.
    const std::string fromSettings =
        "open settings\nwait 0.5\nopen promotion\nexpect-screen Nubrix::NubrixEvent\nwait-network\n"
        "wait 0.1\nexpect-screen SettingScene\nkey back\nwait 1\nexpect-screen PrepareScene\n";
    EXPECT_EQ(run(fromSettings, "promotion-open", "--start menu --clock " + std::to_string(kNoon)), 0)
        << lastErr;
    EXPECT_NE(lastErr.find("NubrixEvent close"), std::string::npos) << lastErr;
    // The first screen: over the title, which then starts the game on a touch.
    const std::string first =
        "wait-network\nwait 0.1\nexpect-screen MainMenuScene\nwait 3\ntap-frame btn_ok.png\nwait 0.1\n"
        "tap 512 100\nwait 0.5\nexpect-screen PrepareScene\n";
    EXPECT_EQ(run(first, "promotion-start", "--start promotion --clock " + std::to_string(kNoon)), 0)
        << lastErr;
    EXPECT_NE(lastErr.find("NubrixEvent close"), std::string::npos) << lastErr;
}

}  // namespace
