/*
 * Plays scripted battles in the built zilvo binary, run headless as a child process, and judges
 * them by the JSON scene dumps, the exit code and the stderr text. A test writes a script into its
 * temporary folder, runs it against a data directory there, then parses the dumps and walks the
 * node tree for layers, labels and pictures. Settings stay in the data directory, so two runs with
 * the same one share state, while a fresh one starts from defaults. The picture test also loads
 * the atlases into the test process itself, and the stage tests point the binary at a resource
 * tree with a replaced stages table.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/nodes/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"

#include "DriverSupport.h"

namespace {

const char* const kResources = ZILVO_BINARY_DIR "/resources";

using driver::readFile;

class BattleRun : public ::testing::Test {
  protected:
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override { driver::removeFolder(dir); }
    // Runs zilvo headless on a script in the data directory `data`; returns the exit code, stderr in *err.
    int run(const std::string& name, const std::string& script, const std::string& data,
            const std::string& extra = "", std::string* err = nullptr) {
        // The name keys both the script and its .err file, so two runs in one test need different
        // names to keep both.
        const std::string path = dir + "/" + name + ".txt";
        std::ofstream(path) << script;
        // Seed and clock are constants, so repeated runs get the same inputs. The shell splits
        // `extra`, which lets one string carry an option together with its value.
        const std::string command =
            std::string(ZILVO_BINARY_DIR) +
            "/zilvo --headless --start battle --seed 3 --clock 1700000000 --data-dir " + dir + "/" + data +
            " --script " + path + " " + extra + " 2>" + path + ".err";
        const int status = std::system(command.c_str());
        if (err) *err = readFile(path + ".err");
        // Exit codes lie in 0..255, so -1 cannot be mistaken for one; it stands for a shell that
        // ended abnormally or could not be started.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Text that does not parse leaves the document null rather than an object. Callers therefore
    // assert IsObject() before indexing, because RapidJSON's operator[] requires an object.
    rapidjson::Document dump(const std::string& name) {
        rapidjson::Document document;
        document.Parse(readFile(dir + "/" + name).c_str());
        return document;
    }
    std::string dir;
};

// Taps across the walkers' lane (they cross at 80..240 points high) every half second, for `seconds`.
std::string tapTheLane(double seconds) {
    std::string lines;
    const int heights[] = {110, 170, 230};
    // For 40 seconds i runs from 0 to 79, giving 80 taps; the heights cycle, so each one is tapped
    // again after 1.5 seconds.
    for (int i = 0; i * 0.5 < seconds; ++i)
        lines += "tap 560 " + std::to_string(heights[i % 3]) + "\nwait 0.5\n";
    return lines;
}

// Searches depth first, a node before its children, and returns the first match. The pointer
// refers into the document and is valid only as long as that document lives.
const rapidjson::Value* findClass(const rapidjson::Value& node, const std::string& name) {
    if (node.HasMember("class") && name == node["class"].GetString()) return &node;
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            if (const rapidjson::Value* found = findClass(child, name)) return found;
    return nullptr;
}

// The number in the first label whose text matches the format (one %d), or -1.
// The number in the first label whose whole text is `format` with it (a "+10" rising from a destroyed enemy
// is not the result's "+10 EXP").
int shownNumber(const rapidjson::Value& node, const char* format) {
    int n = -1;
    char again[128];
    // sscanf returns 1 once %d is read, even if the text after it differs: "+10" against "+%d EXP"
    // yields n = 10. Printing n back gives "+10 EXP", which is not "+10", so the label is
    // rejected.
    if (node.HasMember("text") && node["text"].IsString() &&
        std::sscanf(node["text"].GetString(), format, &n) == 1 &&
        std::snprintf(again, sizeof again, format, n) > 0 && std::string(again) == node["text"].GetString())
        return n;
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            if ((n = shownNumber(child, format)) >= 0) return n;
    return -1;
}

TEST_F(BattleRun, ABattlePlayedToTheResultStoresRecordExperienceStickerAndHero) {
    // The first two taps step through the two tutorial pages; the lane taps score only after that.
    const std::string script = "wait 0.5\ntap 512 400\nwait 0.5\ntap 512 400\nwait 1.5\n" + tapTheLane(40) +
                               // No more taps: the enemies wear the hero down.
                               "wait 240\nexpect-screen GameScene\nwait 12\ndump " + dir +
                               "/result.json\ntap-frame btn_next.png\nwait 1\ndump " + dir + "/next.json\n";
    std::string err;
    ASSERT_EQ(run("play", script, "data", "", &err), 0) << err;
    rapidjson::Document result = dump("result.json");
    ASSERT_TRUE(result.IsObject());
    ASSERT_TRUE(findClass(result["nodes"], "MXResultLayer")) << "the battle ended in its result";
    const rapidjson::Value& settings = result["settings"];
    // Indexing a key that is absent trips RapidJSON's own assertion, so presence is asserted
    // first.
    ASSERT_TRUE(settings.HasMember("MXGameRecordKey"));
    const int record = settings["MXGameRecordKey"].GetInt();
    EXPECT_GT(record, 0) << "the taps scored";
    // What the result showed is what was stored: the score as the record, the experience on the hero.
    EXPECT_EQ(shownNumber(result["nodes"], "Score: %d"), record);
    const int exp = shownNumber(result["nodes"], "+%d EXP");
    // shownNumber gives -1 when no label matches, and -1 would satisfy the upper bound below; this
    // check rules that out.
    EXPECT_GT(exp, 0);
    // An upper bound, not an equality, because truncation happens per kill: two kills of 15 give 7
    // + 7 = 14, while 30 / 2 is 15.
    EXPECT_LE(exp, record / 2) << "half of each kill's score, truncated";
    ASSERT_TRUE(settings.HasMember("MXGameCharacterExpKey_02"));
    // Equality holds because the data directory is new: the hero has no experience from earlier
    // battles to add to.
    EXPECT_EQ(settings["MXGameCharacterExpKey_02"].GetInt(), exp);
    ASSERT_TRUE(settings.HasMember("MXCollectionItemUnlockedCount"));
    EXPECT_EQ(settings["MXCollectionItemUnlockedCount"].GetInt(), 1) << "one sticker per battle";
    EXPECT_EQ(settings["MXItemStoredKey_id_01"].GetInt(), 2) << "the battle took one health pack";
    EXPECT_EQ(settings["MXItemStoredKey_id_02"].GetInt(), 2) << "and one super-skill item";

    // Next leads to the prepare scene, which takes nothing until its start button is pressed.
    rapidjson::Document next = dump("next.json");
    ASSERT_TRUE(next.IsObject());
    EXPECT_STREQ(next["screen"].GetString(), "PrepareScene");
    EXPECT_FALSE(findClass(next["nodes"], "MXResultLayer"));
    // Still 2, as in the result dump; a second deduction on entering the scene would show 1.
    EXPECT_EQ(next["settings"]["MXItemStoredKey_id_01"].GetInt(), 2);
}

}  // namespace

namespace {

// Every sprite frame of the built large set, from the atlases' plists, and every stand-alone picture.
class Pictures {
  public:
    Pictures() {
        // Root and search paths must be set before the plists are loaded, since those are named
        // relative to them. This changes the shared services of the test process, not of the zilvo
        // child.
        engine::FileUtils::shared().setResourceRoot(kResources);
        engine::FileUtils::shared().setSearchPaths({"1024", ""});
        for (const char* atlas : {"ingame", "lang_en", "lang_my", "lang_th", "lang_id", "lang_vn", "enemy",
                                  "enemy2", "skill", "enemy_def1", "enemy_def2", "enemy_def3", "enemy_def4"})
            engine::SpriteFrameCache::shared().addSpriteFramesWithFile(std::string(atlas) + ".plist");
    }
    bool resolves(const std::string& name) const {
        // A name may be a frame inside an atlas or a picture file of its own, so the cache is
        // asked first and the 1024 folder second.
        if (engine::SpriteFrameCache::shared().findSpriteFrame(name)) return true;
        return std::ifstream(std::string(kResources) + "/1024/" + name).good();
    }
};

// Filled across the whole recursion of check(). The two counts let a test tell a scene without
// problems from one where nothing was examined.
struct Finding {
    std::vector<std::string> missing;  // frames that resolve to no picture
    std::vector<std::string> tooWide;  // labels wider than their box or the screen
    int frames = 0, labels = 0;
};

const std::set<std::string>& boxClasses() {
    // Pictures that carry a text inside them: the text must fit the picture.
    static const std::set<std::string> classes = {"MXCharacterHpBar", "MXExpBar"};
    return classes;
}

// Walks the tree carrying the product of the horizontal scales from the root down. A node 300 wide
// with scale 0.8 under a parent of scale 0.5 has a world width of 300 * 0.4 = 120.
void check(const rapidjson::Value& node, const Pictures& pictures, double scale,
           const rapidjson::Value* parent, double parentWorldWidth, double screenWidth, Finding* out) {
    if (!node.IsObject()) return;
    // Returning here drops the whole subtree of a hidden node, not just the node.
    if (!node["visible"].GetBool()) return;
    scale *= node["scale_x"].GetDouble();
    const double width = node["width"].GetDouble() * scale;
    if (node.HasMember("frame") && node["frame"].IsString() && node["frame"].GetStringLength() > 0) {
        ++out->frames;
        const std::string frame = node["frame"].GetString();
        // A picture counts as missing also when its name resolves but the running game gave it no
        // width. The unscaled width is used, so a node scaled to zero is not reported.
        if (!pictures.resolves(frame) || node["width"].GetDouble() <= 0) out->missing.push_back(frame);
    }
    if (node.HasMember("text") && std::string(node["class"].GetString()) == "engine::Label") {
        ++out->labels;
        const std::string text = node["text"].GetString();
        // Half a point of tolerance: 1024.5 passes on a 1024 screen, 1024.6 does not. Only width
        // is compared, not position.
        if (width > screenWidth + 0.5) out->tooWide.push_back(text + " (screen)");
        // The root has no parent, so the null test must come first. Only the direct parent is
        // considered as a box.
        if (parent && boxClasses().count((*parent)["class"].GetString()) && width > parentWorldWidth + 0.5)
            out->tooWide.push_back(text + " (box)");
    }
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            check(child, pictures, scale, &node, width, screenWidth, out);
}

TEST_F(BattleRun, EveryPictureResolvesAndEveryLabelFitsInEveryLanguage) {
    const Pictures pictures;
    // These names must match the dump file names in the script below, after the language prefix.
    const char* const moments[] = {"tutorial1", "tutorial2", "banner", "running",
                                   "paused",    "fallen",    "result"};
    for (int language = 0; language < 5; ++language) {
        // One data directory per language keeps the settings of one battle out of the next.
        const std::string data = "data-" + std::to_string(language);
        // A short first run stores the language in the data directory; the second run, on the same
        // directory, then starts with it.
        ASSERT_EQ(
            run("language" + std::to_string(language),
                "setting int MXGameLanguageKey " + std::to_string(language) + "\nwait 0.1\nquit\n", data),
            0);
        const std::string at = dir + "/" + std::to_string(language) + "-";
        // The first back key opens the pause menu and the second closes it. With no taps during
        // the 240 seconds the hero falls, and 12 seconds later the result is up.
        const std::string script =
            "wait 0.5\ndump " + at + "tutorial1.json\ntap 512 400\nwait 0.5\ndump " + at +
            "tutorial2.json\ntap 512 400\nwait 0.5\ndump " + at + "banner.json\nwait 3\ndump " + at +
            "running.json\nkey back\nwait 0.5\ndump " + at + "paused.json\nkey back\nwait 240\ndump " + at +
            "fallen.json\nwait 12\ndump " + at + "result.json\n";
        std::string err;
        ASSERT_EQ(run("moments" + std::to_string(language), script, data, "", &err), 0) << err;
        for (const char* moment : moments) {
            rapidjson::Document document = dump(std::to_string(language) + "-" + moment + ".json");
            ASSERT_TRUE(document.IsObject()) << moment;
            Finding finding;
            check(document["nodes"], pictures, 1.0, nullptr, 0, 1024, &finding);
            // Without these minimums an almost empty dump would pass the two checks below.
            EXPECT_GT(finding.frames, 5) << moment;
            EXPECT_GT(finding.labels, 0) << moment;
            EXPECT_TRUE(finding.missing.empty()) << "language " << language << ", " << moment << ": "
                                                 << ::testing::PrintToString(finding.missing);
            EXPECT_TRUE(finding.tooWide.empty()) << "language " << language << ", " << moment << ": "
                                                 << ::testing::PrintToString(finding.tooWide);
        }
    }
}

}  // namespace

namespace {

// A resource tree that is the built one except for a stages table of the test's own.
std::string treeWithStages(const std::string& dir, const std::string& stagesXml) {
    // XML becomes a real folder filled with links, while the other entries are linked whole. The
    // link to stages.xml must be removed before writing, or the stream would follow it and
    // overwrite the built table. Links store their target as text, so kResources has to be an
    // absolute path.
    const std::string root = dir + "/resources";
    std::string command = "mkdir -p '" + root + "/XML' && for f in " + kResources +
                          "/*; do [ \"$(basename \"$f\")\" = XML ] || ln -s \"$f\" '" + root +
                          "/'; done && for f in " + kResources + "/XML/*; do ln -s \"$f\" '" + root +
                          "/XML/'; done && rm '" + root + "/XML/stages.xml'";
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ofstream(root + "/XML/stages.xml") << stagesXml;
    return root;
}

// Rate and total are strings so that tests can write values such as "nan" or "-3" into the table.
// The single enemy has probability 100, leaving no other choice in the draw.
std::string stage(const char* id, const char* rate, const char* total, int type, const char* enemy) {
    return std::string("<element><id>") + id + "</id><generate_rate>" + rate +
           "</generate_rate><total_enemies>" + total + "</total_enemies><item_rate>5</item_rate><type>" +
           std::to_string(type) + "</type><scores_factor>1</scores_factor><enemies_ids01><id>" + enemy +
           "</id><probability>100</probability></enemies_ids01></element>";
}

TEST_F(BattleRun, WithoutStage01TheBattleEndsAtOnceWithItsResult) {
    const std::string root = treeWithStages(dir, "<root>" + stage("02", "2.0", "3", 0, "01") + "</root>");
    std::string err;
    // No taps are scripted: the result has to appear by itself within two seconds.
    ASSERT_EQ(run("nostage", "wait 2\ndump " + dir + "/nostage.json\n", "data", "--resources " + root, &err),
              0)
        << err;
    rapidjson::Document document = dump("nostage.json");
    ASSERT_TRUE(document.IsObject());
    EXPECT_TRUE(findClass(document["nodes"], "MXResultLayer"));
    EXPECT_FALSE(findClass(document["nodes"], "MXTutorialLayer"))
        << "no tutorial for a battle that cannot start";
    EXPECT_NE(err.find("no stage \"01\""), std::string::npos);
}

TEST_F(BattleRun, BadRatesCountsAndMissingEnemiesAreClampedOrSkippedAndTheBattleGoesOn) {
    // Stage "03" is missing: after wave 2 the stage sequence ends.
    const std::string stages = "<root>" + stage("01", "0", "-3", 0, "01") +
                               stage("02", "-1.5", "4", 0, "99") + stage("04", "nan", "2", 1, "99") +
                               "</root>";
    const std::string root = treeWithStages(dir, stages);
    std::string err;
    ASSERT_EQ(run("bad", "wait 0.5\ntap 512 400\nwait 0.5\ntap 512 400\nwait 40\ndump " + dir + "/bad.json\n",
                  "data", "--resources " + root, &err),
              0)
        << err;
    rapidjson::Document document = dump("bad.json");
    ASSERT_TRUE(document.IsObject());
    // The result is a layer on top of the battle, so the screen is still GameScene.
    EXPECT_EQ(std::string(document["screen"].GetString()), "GameScene");
    EXPECT_TRUE(findClass(document["nodes"], "MXResultLayer")) << "the stage sequence ended in the result";
    EXPECT_NE(err.find("stage 02: enemy 99 cannot be built, skipped"), std::string::npos);
    EXPECT_NE(err.find("no stage \"03\"; the battle ends"), std::string::npos);
    EXPECT_NE(err.find("generates every 0 s; raised to"), std::string::npos);
    EXPECT_NE(err.find("has -3 enemies; taken as 0"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(BattleRun, HomeFromThePauseMenuLeavesForThePrepareSceneWithoutAResult) {
    // Leaving takes two steps, the home button and then the confirming ok button, with waits
    // between them for the menus to appear.
    const std::string script =
        "wait 0.5\ntap 512 400\nwait 0.5\ntap 512 400\nwait 3\nkey back\nwait 0.3\ntap-frame btn_home.png\n"
        "wait 0.5\ntap-frame btn_ok.png\nwait 1\nexpect-screen PrepareScene\ndump " +
        dir + "/home.json\n";
    std::string err;
    ASSERT_EQ(run("home", script, "data", "", &err), 0) << err;
    rapidjson::Document document = dump("home.json");
    ASSERT_TRUE(document.IsObject());
    EXPECT_FALSE(findClass(document["nodes"], "MXResultLayer"));
    const rapidjson::Value& settings = document["settings"];
    // Absence proves something only because the data directory is new; an earlier finished battle
    // would have left these keys.
    EXPECT_FALSE(settings.HasMember("MXGameRecordKey")) << "an abandoned battle stores no record";
    EXPECT_FALSE(settings.HasMember("MXCollectionItemUnlockedCount"));
    // The item is neither given back on leaving nor taken again by the prepare scene, which would
    // show 3 or 1.
    EXPECT_EQ(settings["MXItemStoredKey_id_01"].GetInt(), 2) << "only the abandoned battle took an item";
}

}  // namespace
