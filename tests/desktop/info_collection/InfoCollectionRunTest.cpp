/*
 * Plays the info and collection screens through the real program: a script taps buttons by their
 * picture names, and the test reads the JSON dumps it wrote. run() starts each script at the
 * prepare scene and dump() loads a result, while countVisible() walks the node tree to tell which
 * buttons and pictures a player would see. The data folder stays the same for the whole of one
 * test, so a second run finds what the first one saved.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DriverSupport.h"

namespace {

using driver::readFile;

class InfoCollectionRun : public ::testing::Test {
  protected:
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override { driver::removeFolder(dir); }
    // Runs zilvo headless from the prepare scene on a script (the data directory kept between runs);
    // returns the exit code, stderr in *err.
    int run(const std::string& name, const std::string& script, std::string* err = nullptr) {
        // The name marks the script and its log but not the data folder; two runs in one test
        // therefore need different names only to keep both logs.
        const std::string path = dir + "/" + name + ".txt";
        std::ofstream(path) << script;
        const std::string command =
            std::string(ZILVO_BINARY_DIR) +
            "/zilvo --headless --start prepare --seed 1 --clock 1700000000 --data-dir " + dir +
            "/data --script " + path + " 2>" + path + ".err";
        const int status = std::system(command.c_str());
        if (err) *err = readFile(path + ".err");
        // An end other than a normal exit becomes -1, so it cannot be taken for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Reports no parse error itself: a file that cannot be parsed gives a document that is not an
    // object, which the callers check with IsObject() before they look up members. The document is
    // moved out, as RapidJSON documents cannot be copied.
    rapidjson::Document dump(const std::string& name) {
        rapidjson::Document document;
        document.Parse(readFile(dir + "/" + name).c_str());
        return document;
    }
    std::string dir;
};

// Every visible node showing frame, in tree order.
void visibleFrames(const rapidjson::Value& node, const std::string& frame, bool parentVisible,
                   std::vector<const rapidjson::Value*>* out) {
    // A hidden node hides everything below it, so the result is handed down to the children. A
    // node without a "visible" member counts as hidden.
    const bool visible = parentVisible && node.HasMember("visible") && node["visible"].GetBool();
    if (visible && node.HasMember("frame") && node["frame"].IsString() && frame == node["frame"].GetString())
        out->push_back(&node);
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray()) visibleFrames(child, frame, visible, out);
}

int countVisible(const rapidjson::Document& dump, const std::string& frame) {
    // The root has no parent that could hide it, so the walk starts with true.
    std::vector<const rapidjson::Value*> found;
    visibleFrames(dump["nodes"], frame, true, &found);
    return static_cast<int>(found.size());
}

TEST_F(InfoCollectionRun, UnlockingAHeroInTheGameSpendsCocoaAndMakesItTheNextBattlesHero) {
    std::string err;
    // The hero costs 150 cocoa and the script grants 200, so 50 must be left. Waits of half a
    // second follow the taps to let each screen or dialog appear before the next line needs it.
    const std::string script =
        "setting int MXGameCocoaCountKey 200\n"
        "wait 0.5\n"
        "tap-frame btn_info.png\n"
        "wait 0.5\n"
        "expect-screen InfoScene\n"
        "tap-frame btn_next.png\n"  // Gale, 150 cocoa
        "wait 0.5\n"
        "tap-frame btn_unlock.png\n"
        "wait 0.5\n"
        "tap-frame btn_ok.png\n"
        "wait 0.5\n"
        "dump " +
        dir +
        "/unlocked.json\n"
        "tap-frame btn_select.png\n"
        "wait 0.5\n"
        "expect-screen PrepareScene\n"
        "dump " +
        dir + "/prepare.json\n";
    ASSERT_EQ(run("unlock", script, &err), 0) << err;

    rapidjson::Document unlocked = dump("unlocked.json");
    ASSERT_TRUE(unlocked.IsObject());
    EXPECT_STREQ(unlocked["screen"].GetString(), "InfoScene");
    // One button has taken the other's place: once the hero is unlocked, select is shown and
    // unlock is gone.
    EXPECT_EQ(countVisible(unlocked, "btn_select.png"), 1);
    EXPECT_EQ(countVisible(unlocked, "btn_unlock.png"), 0);

    rapidjson::Document prepare = dump("prepare.json");
    ASSERT_TRUE(prepare.IsObject());
    const rapidjson::Value& settings = prepare["settings"];
    // 200 - 150 = 50, read from the prepare scene after the info screen was left.
    EXPECT_EQ(settings["MXGameCocoaCountKey"].GetInt(), 50);
    EXPECT_TRUE(settings["MXGameCharacterUnlockedKey_03"].GetBool());
    EXPECT_STREQ(settings["MXCharacterCurrentKey"].GetString(), "03");

    // The next visit remembers it: Gale is shown first, unlocked and selected; a second unlock is not
    // offered.
    const std::string again =
        "tap-frame btn_info.png\n"
        "wait 0.5\n"
        "dump " +
        dir +
        "/again.json\n"
        "key back\n"
        "wait 0.5\n"
        "expect-screen PrepareScene\n";
    // This script sets nothing, so the cocoa, the unlocked hero and the choice can come only from
    // the settings saved by the first run.
    ASSERT_EQ(run("again", again, &err), 0) << err;
    rapidjson::Document visit = dump("again.json");
    ASSERT_TRUE(visit.IsObject());
    EXPECT_EQ(countVisible(visit, "img_char_03.png"), 2);  // the picture and its shadow
    // Before the choice the button showed btn_select.png; for the hero already in use it shows
    // btn_select_a.png.
    EXPECT_EQ(countVisible(visit, "btn_select_a.png"), 1);
    EXPECT_EQ(countVisible(visit, "btn_unlock.png"), 0);
    // Still 50: looking at the hero again costs nothing.
    EXPECT_EQ(visit["settings"]["MXGameCocoaCountKey"].GetInt(), 50);
    const std::string host = readFile(dir + "/data/host.log");
    // The log lies in the data folder, so it shows that unlocking also reported the hero's
    // achievement.
    EXPECT_NE(host.find("ZilvoAchvHero00003"), std::string::npos) << host;
}

TEST_F(InfoCollectionRun, TooLittleCocoaUnlocksNothing) {
    std::string err;
    // With 100 cocoa the price of 150 cannot be paid. The taps are the same as in a successful
    // purchase, btn_ok.png included, so a dialog with that button must appear here too for the
    // script to exit with 0.
    const std::string script =
        "setting int MXGameCocoaCountKey 100\n"
        "wait 0.5\n"
        "tap-frame btn_info.png\n"
        "wait 0.5\n"
        "tap-frame btn_next.png\n"
        "wait 0.5\n"
        "tap-frame btn_unlock.png\n"
        "wait 0.5\n"
        "tap-frame btn_ok.png\n"
        "wait 0.5\n"
        "dump " +
        dir + "/after.json\n";
    ASSERT_EQ(run("poor", script, &err), 0) << err;
    rapidjson::Document after = dump("after.json");
    ASSERT_TRUE(after.IsObject());
    EXPECT_EQ(after["settings"]["MXGameCocoaCountKey"].GetInt(), 100);
    // The key may be absent or stored as false; both mean locked. HasMember comes first because
    // RapidJSON does not allow looking up a missing member with [].
    EXPECT_FALSE(after["settings"].HasMember("MXGameCharacterUnlockedKey_03") &&
                 after["settings"]["MXGameCharacterUnlockedKey_03"].GetBool());
    EXPECT_EQ(countVisible(after, "btn_unlock.png"), 1);
}

TEST_F(InfoCollectionRun, TheAlbumShowsTheWonStickersOnBothPagesAndFlipsBack) {
    std::string err;
    // Eleven won stickers fill the first page of nine and leave two for the second. The album is
    // then left once by its menu button and once by the back key, and both ways must lead to the
    // prepare scene.
    const std::string script =
        "setting int MXCollectionItemUnlockedCount 11\n"
        "wait 0.5\n"
        "tap-frame btn_collection.png\n"
        "wait 1\n"
        "expect-screen CollectionScene\n"
        "dump " +
        dir +
        "/page0.json\n"
        "tap-frame btn_next2.png\n"
        "wait 0.2\n"
        "dump " +
        dir +
        "/page1.json\n"
        "tap-frame btn_back2.png\n"
        "wait 0.2\n"
        "tap-frame btn_backmenu.png\n"
        "wait 1\n"
        "expect-screen PrepareScene\n"
        "tap-frame btn_collection.png\n"
        "wait 1\n"
        "key back\n"
        "wait 1\n"
        "expect-screen PrepareScene\n";
    ASSERT_EQ(run("album", script, &err), 0) << err;
    struct Page {
        const char* dump;
        const char* set;
        // How many of the page's nine places hold a won sticker; they fill from place 1 upwards.
        int won;
        bool previous, next;
    };
    const Page pages[] = {{"page0.json", "a", 9, false, true}, {"page1.json", "b", 2, true, false}};
    for (const Page& page : pages) {
        rapidjson::Document shown = dump(page.dump);
        ASSERT_TRUE(shown.IsObject()) << page.dump;
        // Each place shows exactly one of two pictures. On page b with two won, place 2 shows
        // collection_b_02.png and place 3 shows collection_b_03a.png, the locked form with an "a"
        // at its end.
        for (int i = 1; i <= 9; ++i) {
            char won[32], locked[32];
            std::snprintf(won, sizeof won, "collection_%s_%02i.png", page.set, i);
            std::snprintf(locked, sizeof locked, "collection_%s_%02ia.png", page.set, i);
            EXPECT_EQ(countVisible(shown, won), i <= page.won ? 1 : 0) << won;
            EXPECT_EQ(countVisible(shown, locked), i <= page.won ? 0 : 1) << locked;
        }
        // Nothing of the other page shows.
        const char* other = page.set[0] == 'a' ? "collection_b_01a.png" : "collection_a_09.png";
        EXPECT_EQ(countVisible(shown, other), 0) << page.dump;
        // The first page has no way back and the last has no way on, so each page shows just one
        // of the two arrows.
        EXPECT_EQ(countVisible(shown, "btn_back2.png"), page.previous ? 1 : 0) << page.dump;
        EXPECT_EQ(countVisible(shown, "btn_next2.png"), page.next ? 1 : 0) << page.dump;
    }
}

}  // namespace
