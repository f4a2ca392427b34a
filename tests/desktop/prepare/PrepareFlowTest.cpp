/*
 * Plays the game headless from the prepare scene and checks stamina, items and cocoa from outside
 * the process. dataFolder() seeds a player's settings, run() feeds a script to the binary, and the
 * script's dump lines leave JSON snapshots that dump() parses. The assertions read these
 * snapshots, the exit code and the captured stderr. Stamina is stored as a count of seconds from 0
 * to 1500 in which each full 300 is a point, so many expected values are a starting count plus
 * elapsed seconds.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "DriverSupport.h"

namespace {

constexpr int64_t kNow = 1700000000;

using driver::readFile;

// Integer settings as a settings file of a player who has played before (the store's own file format).
std::string settingsFile(const std::map<std::string, int64_t>& values) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
    // Keys go into the XML unescaped, so they must not contain characters such as & or <.
    for (const auto& [key, value] : values)
        xml += "  <key>" + key + "</key>\n  <integer>" + std::to_string(value) + "</integer>\n";
    return xml + "</dict>\n</plist>\n";
}

// Searches depth first and returns the first node whose string field equals value exactly, or
// null. The pointer leads into the parsed document, so that document must outlive its use.
const rapidjson::Value* findWhere(const rapidjson::Value& node, const char* field, const std::string& value) {
    if (node.HasMember(field) && node[field].IsString() && value == node[field].GetString()) return &node;
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            if (const rapidjson::Value* found = findWhere(child, field, value)) return found;
    return nullptr;
}

// Counts the node itself and its descendants, so passing the root covers the whole scene tree.
int countClass(const rapidjson::Value& node, const std::string& name) {
    int n = node.HasMember("class") && name == node["class"].GetString() ? 1 : 0;
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray()) n += countClass(child, name);
    return n;
}

class PrepareFlow : public ::testing::Test {
  protected:
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override { driver::removeFolder(dir); }
    // A data folder `name` whose settings file holds values (none: a first launch).
    std::string dataFolder(const std::string& name, const std::map<std::string, int64_t>& values) {
        const std::string data = dir + "/" + name;
        mkdir(data.c_str(), 0700);
        // An empty map writes no file at all, which is how a test asks for a first launch.
        if (!values.empty()) std::ofstream(data + "/settings.plist") << settingsFile(values);
        return data;
    }
    // Runs zilvo headless from the prepare scene on a script; the exit code, stderr in *err.
    int run(const std::string& name, const std::string& script, const std::string& data, int64_t clock = kNow,
            std::string* err = nullptr) {
        // The script, its stderr and the run share the name, so runs within one test need
        // different names to keep their files apart.
        const std::string path = dir + "/" + name + ".txt";
        std::ofstream(path) << script;
        // The shell splits this line at spaces and nothing is quoted, so the folder and the names
        // must contain none.
        const std::string command =
            std::string(ZILVO_BINARY_DIR) + "/zilvo --headless --start prepare --seed 3 --clock " +
            std::to_string(clock) + " --data-dir " + data + " --script " + path + " 2>" + path + ".err";
        const int status = std::system(command.c_str());
        if (err) *err = readFile(path + ".err");
        // A process ended by a signal has no exit code; -1 keeps a crash from looking like
        // success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Writes to the path that dump() reads for the same name, so the two must change together.
    std::string dumpLine(const std::string& name) const { return "dump " + dir + "/" + name + ".json\n"; }
    // When the text is not valid JSON the document stays null, and indexing it is an error; the
    // tests therefore assert that the run succeeded first.
    rapidjson::Document dump(const std::string& name) {
        rapidjson::Document document;
        document.Parse(readFile(dir + "/" + name + ".json").c_str());
        return document;
    }
    static int64_t setting(const rapidjson::Document& d, const char* key) {
        // INT64_MIN means that the key is absent, which keeps it distinct from a stored 0.
        return d["settings"].HasMember(key) ? d["settings"][key].GetInt64() : INT64_MIN;
    }
    // The text of the label right of the stamina icon.
    static std::string staminaText(const rapidjson::Document& d) {
        // The label is looked up among the icon's direct children, so it is found by its place in
        // the tree and not by its text. The bracketed fallbacks appear in the failure message and
        // tell which part was missing.
        const rapidjson::Value* icon = findWhere(d["nodes"], "frame", "menu_stamina01.png");
        if (!icon) return "(no stamina icon)";
        for (const auto& child : (*icon)["children"].GetArray())
            if (child.HasMember("text")) return child["text"].GetString();
        return "(no text)";
    }
    // The countdown's text (" m:ss"), or "" when no label shows one.
    static std::string countdown(const rapidjson::Value& node) {
        if (node.HasMember("text") && node["text"].IsString()) {
            const std::string text = node["text"].GetString();
            // The whole text must match, including the leading space, so a label such as "4/5" is
            // never taken for the countdown.
            if (std::regex_match(text, std::regex(" [0-9]+:[0-9][0-9]"))) return text;
        }
        if (node.HasMember("children"))
            for (const auto& child : node["children"].GetArray()) {
                std::string found = countdown(child);
                if (!found.empty()) return found;
            }
        return "";
    }
    // Looks at the first node with this frame and at its own visible flag; a hidden parent is not
    // noticed.
    static bool shown(const rapidjson::Document& d, const std::string& frame) {
        const rapidjson::Value* node = findWhere(d["nodes"], "frame", frame);
        return node && (*node)["visible"].GetBool();
    }
    std::string dir;
};

TEST_F(PrepareFlow, ABattleAndBackSpendsAStaminaPointAndTheChosenItem) {
    const std::string data = dataFolder("data", {});
    // Each dump is taken at a stage whose settings differ: before anything is chosen, with the
    // item marked, in the battle, and after the return.
    const std::string script =
        "wait 0.5\n" + dumpLine("hub") +
        "tap-frame btn_gogame01a.png\nwait 0.5\ntap-frame item_01.png\nwait 0.2\n" + dumpLine("chosen") +
        "tap-frame btn_gogame01b.png\nwait 0.5\nexpect-screen GameScene\n" + dumpLine("battle") +
        // Past the tutorial, then home from the pause menu.
        "tap 512 400\nwait 0.5\ntap 512 400\nwait 3\nkey back\nwait 0.3\n"
        "tap-frame btn_home.png\nwait 0.5\ntap-frame btn_ok.png\nwait 1\n"
        "expect-screen PrepareScene\n" +
        dumpLine("back");
    std::string err;
    ASSERT_EQ(run("battle", script, data, kNow, &err), 0) << err;

    rapidjson::Document hub = dump("hub");
    ASSERT_TRUE(hub.IsObject());
    // Five points of 300 seconds each make 1500.
    EXPECT_EQ(setting(hub, "MXStaminaKey"), 1500) << "a first visit stores the full clock";
    EXPECT_EQ(staminaText(hub), "5/5");
    EXPECT_TRUE(shown(dump("chosen"), "item_01a.png")) << "the health pack is marked";

    rapidjson::Document battle = dump("battle");
    EXPECT_EQ(setting(battle, "MXStaminaKey"), 1200) << "one point spent";
    // The log checked below gives the count before the item is taken, 3, while the setting holds
    // what is left, 2.
    EXPECT_EQ(setting(battle, "MXItemStoredKey_id_01"), 2) << "the chosen item is taken";
    EXPECT_EQ(setting(battle, "MXItemStoredKey_id_02"), INT64_MIN) << "the other one is not";
    EXPECT_NE(err.find("PrepareScene::onStartGame Item Id = 01, count = 3"), std::string::npos);
    EXPECT_NE(findWhere(battle["nodes"], "frame", "item_01_icon.png"), nullptr) << "the battle has the item";

    rapidjson::Document back = dump("back");
    EXPECT_EQ(staminaText(back), "4/5");
    const int64_t clock = setting(back, "MXStaminaKey");
    EXPECT_GT(clock, 1200) << "the seconds of the battle were credited on the way back";
    // From 1200 to 1499 the label reads 4/5. The narrower limit of 1300 also shows that the spent
    // point was not given back.
    EXPECT_LT(clock, 1300);
}

TEST_F(PrepareFlow, TheBackKeyLeadsToTheTitleAndRecordsTheTime) {
    // The player left 100 seconds before the launch with 900, so the scene opens at 1000. The two
    // scripted seconds then add ticks, and the range of 1001 to 1003 leaves room for where in a
    // second the ticks fall.
    const std::string data = dataFolder("data", {{"MXStaminaKey", 900}, {"MXTimeKey", kNow - 100}});
    const std::string script =
        "wait 2\nkey back\nwait 0.5\nexpect-screen MainMenuScene\n" + dumpLine("title");
    std::string err;
    ASSERT_EQ(run("back", script, data, kNow, &err), 0) << err;
    rapidjson::Document title = dump("title");
    EXPECT_GE(setting(title, "MXTimeKey"), kNow + 2) << "the time of leaving";
    EXPECT_GE(setting(title, "MXStaminaKey"), 1001) << "the 100 s away and the ticks while shown";
    EXPECT_LE(setting(title, "MXStaminaKey"), 1003);
}

TEST_F(PrepareFlow, WithoutStaminaStartOpensOneRefillAlert) {
    struct Case {
        const char* name;
        int64_t cocoa;
        const char* button;
        int64_t cocoaAfter, staminaAfter;
        bool toShop;
    };
    // All three start at 250, which is less than one point. The refill costs 5 cocoa: 5 pays for
    // it and leaves 0, 4 is too little and leads to the shop, and 9 stays 9 because the offer is
    // declined.
    const Case cases[] = {
        {"buys", 5, "btn_ok.png", 0, 1500, false},
        {"short", 4, "btn_ok.png", 4, 250, true},
        {"cancel", 9, "btn_cancel.png", 9, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = dataFolder(
            c.name, {{"MXStaminaKey", 250}, {"MXGameCocoaCountKey", c.cocoa}, {"MXTimeKey", kNow}});
        // The start button is tapped twice on purpose; the second tap comes while the alert from
        // the first is up.
        const std::string script =
            "wait 0.5\n" + dumpLine(std::string(c.name) + "-hub") +
            "tap-frame btn_gogame01a.png\nwait 0.5\ntap-frame btn_gogame01b.png\nwait 0.5\n"
            "tap-frame btn_gogame01b.png\nwait 0.5\nexpect-screen PrepareScene\n" +
            dumpLine(std::string(c.name) + "-alert") + "tap-frame " + c.button + "\nwait 0.5\n" +
            dumpLine(std::string(c.name) + "-after");
        std::string err;
        ASSERT_EQ(run(c.name, script, data, kNow, &err), 0) << err;
        EXPECT_EQ(staminaText(dump(std::string(c.name) + "-hub")), "0/5");
        rapidjson::Document alert = dump(std::string(c.name) + "-alert");
        EXPECT_EQ(countClass(alert["nodes"], "MXTextAlertLayer"), 1)
            << "a second start opens no second alert";
        // The clock ticks on while the alert is up; it stays short of a point, and no battle took one.
        EXPECT_GE(setting(alert, "MXStaminaKey"), 250);
        EXPECT_LT(setting(alert, "MXStaminaKey"), 300);
        EXPECT_EQ(std::string(alert["screen"].GetString()), "PrepareScene");
        rapidjson::Document after = dump(std::string(c.name) + "-after");
        EXPECT_EQ(setting(after, "MXGameCocoaCountKey"), c.cocoaAfter);
        if (c.staminaAfter == 1500) {
            // A full clock is capped at 1500, so an exact value can be expected here, while the
            // other outcomes go on ticking and need a range.
            EXPECT_EQ(setting(after, "MXStaminaKey"), 1500);
        } else {
            EXPECT_GE(setting(after, "MXStaminaKey"), 250);
            EXPECT_LT(setting(after, "MXStaminaKey"), 300) << "nothing bought";
        }
        EXPECT_EQ(countClass(after["nodes"], "MXTextAlertLayer"), 0);
        // Either sign counts: the shop is the current screen, or the log says that there was no
        // shop scene to open.
        const bool shopOpened = std::string(after["screen"].GetString()) == "ShopScene" ||
                                err.find("no shop scene to open") != std::string::npos;
        EXPECT_EQ(shopOpened, c.toShop);
        if (c.staminaAfter == 1500) {
            EXPECT_EQ(staminaText(after), "5/5");
        }
    }
}

TEST_F(PrepareFlow, TheWallClockRefillsStaminaAcrossARestartAndStaysInBounds) {
    // 4294967296 is one more than an unsigned 32-bit number can hold, so a time cut to 32 bits
    // anywhere on the way would give a wrong credit.
    const int64_t in2106 = int64_t(1) << 32;
    struct Case {
        const char* name;
        int64_t stamina, leftAt, clock;
        int64_t expected;
        const char* points;
        const char* countdown;
    };
    // In "restart" 1000 + 400 gives 1400, which is four points and 200 seconds, so 100 seconds
    // (1:40) remain to the next. A leaving time in the future empties the clock, and twenty years
    // away stop at 1500, where no countdown is shown. On an exact multiple of 300, such as 0 or
    // 1200, the countdown reads 0:00 and not 5:00.
    const Case cases[] = {
        {"restart", 1000, kNow - 400, kNow, 1400, "4/5", " 1:40"},
        {"backwards", 1000, kNow + 10 * 365 * 86400LL, kNow, 0, "0/5", " 0:00"},
        {"years-ahead", 100, kNow - 20 * 365 * 86400LL, kNow, 1500, "5/5", ""},
        {"after-2038", 1000, in2106, in2106 + 400, 1400, "4/5", " 1:40"},
        {"full-1200", 1200, kNow, kNow, 1200, "4/5", " 0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = dataFolder(c.name, {{"MXStaminaKey", c.stamina}, {"MXTimeKey", c.leftAt}});
        // The wait is shorter than the one-second tick, so the stored value is still exactly what
        // the launch credited.
        const std::string script = "wait 0.2\n" + dumpLine(c.name);
        std::string err;
        ASSERT_EQ(run(c.name, script, data, c.clock, &err), 0) << err;
        rapidjson::Document d = dump(c.name);
        EXPECT_EQ(setting(d, "MXStaminaKey"), c.expected);
        EXPECT_EQ(staminaText(d), c.points);
        EXPECT_EQ(countdown(d["nodes"]), c.countdown);
    }
}

TEST_F(PrepareFlow, TheBackgroundStopsTheTickAndTheForegroundCreditsTheTimeAway) {
    const std::string data = dataFolder("data", {{"MXStaminaKey", 600}, {"MXTimeKey", kNow}});
    // The clock jumps while the game is in the background, so the 450 seconds can only come from
    // comparing wall-clock times. Both short waits together stay under a second and add no tick;
    // the later wait of 1 adds exactly one.
    const std::string script = "wait 0.2\nbackground\nclock +450\nforeground\nwait 0.2\n" + dumpLine("back") +
                               "wait 1\n" + dumpLine("ticked");
    std::string err;
    ASSERT_EQ(run("lifecycle", script, data, kNow, &err), 0) << err;
    rapidjson::Document back = dump("back");
    EXPECT_EQ(setting(back, "MXStaminaKey"), 1050) << "600 and the 450 s away";
    EXPECT_EQ(staminaText(back), "3/5");
    // 1050 is three points and 150 seconds, which leaves 150 seconds to the fourth.
    EXPECT_EQ(countdown(back["nodes"]), " 2:30");
    EXPECT_EQ(setting(dump("ticked"), "MXStaminaKey"), 1051) << "the tick runs again in the foreground";
}

// The price of an item in the shipped table.
int64_t shippedPrice(const std::string& id) {
    const std::string table = readFile(ZILVO_BINARY_DIR "/resources/XML/items.xml");
    std::smatch match;
    // [\s\S] also matches line breaks, and the lazy repeat stops at the first price after the id.
    // The result is -1 when nothing matches, which the caller's check for a positive price
    // catches.
    std::regex element("<id>" + id + "</id>[\\s\\S]*?<price>([0-9]+)</price>");
    return std::regex_search(table, match, element) ? std::stoll(match[1]) : -1;
}

TEST_F(PrepareFlow, AnItemOutOfStockIsBoughtWithCocoaWhenThereIsEnough) {
    const int64_t price = shippedPrice("02");
    ASSERT_GT(price, 0);
    struct Case {
        const char* name;
        int64_t cocoa;
        int64_t cocoaAfter, stockAfter;
        bool selected;
    };
    // The amounts are built from the shipped price, so a change to the table does not break the
    // test. With price + 5 the purchase leaves 5 cocoa and one item; with price - 1 neither amount
    // changes.
    const Case cases[] = {{"enough", price + 5, 5, 1, true}, {"short", price - 1, price - 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stock is stored as 0 because a new player owns items already. Stamina is left out,
        // which gives a full clock, so no refill alert gets in the way.
        const std::string data = dataFolder(
            c.name, {{"MXGameCocoaCountKey", c.cocoa}, {"MXItemStoredKey_id_02", 0}, {"MXTimeKey", kNow}});
        const std::string script =
            "wait 0.5\ntap-frame btn_gogame01a.png\nwait 0.5\ntap-frame item_02.png\n"
            "wait 0.6\n" +
            dumpLine(std::string(c.name) + "-offer") + "tap-frame btn_ok.png\nwait 0.5\n" +
            dumpLine(std::string(c.name) + "-after");
        std::string err;
        ASSERT_EQ(run(c.name, script, data, kNow, &err), 0) << err;
        rapidjson::Document offer = dump(std::string(c.name) + "-offer");
        EXPECT_EQ(countClass(offer["nodes"], "MXAlertLayer"), 1);
        EXPECT_NE(
            findWhere(offer["nodes"], "text", "Use " + std::to_string(price) + " cocoa to buy Super Charge?"),
            nullptr);
        rapidjson::Document after = dump(std::string(c.name) + "-after");
        EXPECT_EQ(setting(after, "MXGameCocoaCountKey"), c.cocoaAfter);
        EXPECT_EQ(setting(after, "MXItemStoredKey_id_02"), c.stockAfter);
        EXPECT_EQ(shown(after, "item_02a.png"), c.selected);
        EXPECT_EQ(countClass(after["nodes"], "MXAlertLayer"), 0) << "the offer is gone";
        // The refusal must be logged in the short case and must not appear when the purchase
        // succeeds.
        EXPECT_EQ(err.find("Not enough money") != std::string::npos, !c.selected);
    }
}

}  // namespace
