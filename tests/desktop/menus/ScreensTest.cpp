#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "MenuRun.h"
#include "ScreenChecks.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"

namespace {

// The menu screens this build has, by their `--start` names. A screen joins the list when it lands.
const std::vector<std::string>& menuScreens() {
    static const std::vector<std::string> screens = {"menu",        "prepare",    "info",     "shop",
                                                     "leaderboard", "collection", "settings", "help"};
    return screens;
}

const char* const kResources = ZILVO_BINARY_DIR "/resources";

// Every sprite frame of one built resource set, from its atlases' plists, and its stand-alone pictures,
// looked up as the game does: the set's folder first, then the top of the resources.
class Pictures {
  public:
    explicit Pictures(const std::string& set) : set_(set) {
        engine::SpriteFrameCache::shared().removeSpriteFrames();
        engine::FileUtils::shared().setResourceRoot(kResources);
        engine::FileUtils::shared().setSearchPaths({set, ""});
        for (const char* atlas :
             {"ingame", "lang_en", "lang_my", "lang_th", "lang_id", "lang_vn", "ani_menu"})
            engine::SpriteFrameCache::shared().addSpriteFramesWithFile(std::string(atlas) + ".plist");
    }
    bool resolves(const std::string& name) const {
        if (engine::SpriteFrameCache::shared().findSpriteFrame(name)) return true;
        return std::ifstream(std::string(kResources) + "/" + set_ + "/" + name).good() ||
               std::ifstream(std::string(kResources) + "/" + name).good();
    }

  private:
    std::string set_;
};

struct Finding {
    std::vector<std::string> missing;   // frames that resolve to no picture
    std::vector<std::string> spilling;  // labels that leave their picture or the screen
    std::vector<std::string>
        wrongFont;  // labels in another font than the language's, or one that is not there
    int frames = 0, labels = 0;
    std::string font;  // the language's font
};

struct Box {
    double left, right, bottom, top;
};

Box boxOf(const rapidjson::Value& node) {
    return {node["world_left"].GetDouble(), node["world_right"].GetDouble(), node["world_bottom"].GetDouble(),
            node["world_top"].GetDouble()};
}

// True when the box reaches over the edge at `edge` (part on each side); a box wholly beyond it (a panel
// waiting off screen to slide in) is not shown at all.
bool crosses(double low, double high, double edge) {
    return low < edge - 0.5 && high > edge + 0.5;
}

// Walks the visible nodes. A label must be in the screen's font, a file that is there, and must not reach
// over an edge of the screen, and a label whose centre lies on the picture it is a child of (a button's
// caption, a board's text) must stay within that picture.
void check(const rapidjson::Value& node, const Pictures& pictures, double scale,
           const rapidjson::Value* parent, const Box& screen, Finding* out) {
    if (!node.IsObject() || !node["visible"].GetBool()) return;
    scale *= node["scale_x"].GetDouble();
    if (scale == 0) return;  // a hidden alert
    if (node.HasMember("frame")) {
        ++out->frames;
        const std::string frame = node["frame"].GetString();
        if (!pictures.resolves(frame) || node["width"].GetDouble() <= 0) out->missing.push_back(frame);
    }
    if (std::string(node["class"].GetString()) == "engine::Label" && node["width"].GetDouble() > 0) {
        ++out->labels;
        const std::string text = node["text"].GetString();
        const Box label = boxOf(node);
        const std::string font = node["font"].GetString();
        if (font != out->font || !pictures.resolves(font)) out->wrongFont.push_back(text + " in " + font);
        if (crosses(label.left, label.right, screen.left) || crosses(label.left, label.right, screen.right) ||
            crosses(label.bottom, label.top, screen.bottom) || crosses(label.bottom, label.top, screen.top))
            out->spilling.push_back(text + " (screen)");
        if (parent && parent->HasMember("frame")) {
            const Box picture = boxOf(*parent);
            const double x = (label.left + label.right) / 2, y = (label.bottom + label.top) / 2;
            const bool onPicture =
                x > picture.left && x < picture.right && y > picture.bottom && y < picture.top;
            if (onPicture && (label.left < picture.left - 0.5 || label.right > picture.right + 0.5))
                out->spilling.push_back(text + " (picture)");
        }
    }
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            check(child, pictures, scale, &node, screen, out);
}

// The moments of the menus a player sees, in one run from a fresh install: each is a few script lines
// that reach it (and let its entrance play out) before it is dumped.
struct Moment {
    const char* name;
    const char* screen;  // the screen's `--start` name, for the font rule
    const char* reach;
};
const std::vector<Moment>& menuMoments() {
    static const std::vector<Moment> moments = {
        // The first entry of the day: the title with the daily reward over it.
        {"title-daily", "menu", "wait 3.5\n"},
        {"title", "menu", "tap-frame btn_ok.png\nwait 1\n"},
        {"prepare", "prepare", "open prepare\nwait 3.5\n"},
        {"prepare-items", "prepare", "tap-frame btn_gogame01a.png\nwait 1.5\n"},
        {"info", "info", "open info\nwait 3.5\n"},
        {"info-locked", "info", "tap-frame btn_next.png\nwait 1\n"},
        {"shop", "shop", "open shop\nwait 3.5\n"},
        {"shop-redeem", "shop", "tap-frame shop_itembg03.png\nwait 1\n"},
        // A fresh install asks for a name; the service is not there, so the table cannot be loaded.
        {"leaderboard-name", "leaderboard", "open leaderboard\nwait 3.5\n"},
        {"leaderboard-offline", "leaderboard", "tap-frame btn_ok.png\nwait-network\nwait 1\n"},
        {"collection", "collection", "open collection\nwait 3.5\n"},
        {"collection-b", "collection", "tap-frame btn_next2.png\nwait 1\n"},
        {"settings", "settings", "open settings\nwait 3.5\n"},
        {"help", "help", "open help\nwait 3.5\n"},
        {"help-2", "help", "tap-frame btn_next2.png\nwait 1\n"},
        {"help-3", "help", "tap-frame btn_next2.png\nwait 1\n"},
        {"help-4", "help", "tap-frame btn_next2.png\nwait 1\n"},
        {"help-5", "help", "tap-frame btn_next2.png\nwait 1\n"},
    };
    return moments;
}

TEST_F(MenuRun, EveryMenuMomentIsFinishedInEveryLanguageSizeAndSet) {
    const struct {
        const char* set;
        const char* maxTexture;  // the driver's limit that selects the set
    } sets[] = {{"1024", "4096"}, {"512", "2048"}};
    screens::Rules rules;
    rules.piecePrefixes = {"collection_a_", "collection_b_"};
    for (const auto& set : sets) {
        const Pictures pictures(set.set);
        for (const char* size : {"1024x800", "1280x720"}) {
            for (int language = 0; language < 5; ++language) {
                const std::string run_ = std::string(set.set) + "-" + size + "-" + std::to_string(language);
                ASSERT_EQ(run(run_ + "-store",
                              "setting int MXGameLanguageKey " + std::to_string(language) + "\nquit\n", run_,
                              "--start sample"),
                          0);
                std::string script;
                for (const Moment& moment : menuMoments())
                    script +=
                        std::string(moment.reach) + "dump " + path(run_ + "-" + moment.name + ".json") + "\n";
                std::string err;
                ASSERT_EQ(run(run_, script, run_,
                              std::string("--start menu --size ") + size + " --max-texture " + set.maxTexture,
                              &err),
                          0)
                    << run_ << ": " << err;
                EXPECT_NE(err.find(std::string("using ") + set.set), std::string::npos) << run_;
                for (const Moment& moment : menuMoments()) {
                    const std::string where = run_ + " " + moment.name;
                    const rapidjson::Document shown = dump(run_ + "-" + moment.name + ".json");
                    ASSERT_TRUE(shown.IsObject()) << where;
                    Finding finding;
                    // Every label is in the language's font, help's pages included (each language has its
                    // own).
                    finding.font = language == 4 ? "fonts/FreeSans.ttf" : "fonts/bradybun.ttf";
                    const Box edges = {0, shown["nodes"]["width"].GetDouble(), 0,
                                       shown["nodes"]["height"].GetDouble()};
                    check(shown["nodes"], pictures, 1.0, nullptr, edges, &finding);
                    EXPECT_GT(finding.frames, 3) << where;
                    EXPECT_TRUE(finding.missing.empty())
                        << where << ": " << ::testing::PrintToString(finding.missing);
                    EXPECT_TRUE(finding.wrongFont.empty())
                        << where << ": " << ::testing::PrintToString(finding.wrongFont);
                    EXPECT_TRUE(finding.spilling.empty())
                        << where << ": " << ::testing::PrintToString(finding.spilling);
                    const screens::Findings seen = screens::checkScreen(shown["nodes"], rules);
                    EXPECT_GT(seen.texts + seen.buttons, 0) << where;
                    EXPECT_TRUE(seen.clean()) << where << "\n" << seen.describe();
                }
            }
        }
    }
}

TEST_F(MenuRun, VisitingEveryScreenAHundredTimesLeavesTheSameObserversAndFlatMemory) {
    std::string round;
    for (const std::string& screen : menuScreens()) round += "open " + screen + "\nwait 0.1\n";
    // One round first, so that what is built once and kept (atlases, tables, fonts, the modules that load in
    // the background) is in place.
    std::string script = round + round + "wait-modules\n" + round + "dump " + path("before.json") +
                         "\ndump-process " + path("before-process.json") + "\n";
    for (int i = 0; i < 100; ++i) script += round;
    script += "dump " + path("after.json") + "\ndump-process " + path("after-process.json") + "\n";
    std::string err;
    // Under the address sanitizer freed memory waits in its quarantine (up to 256 MB) before it is reused,
    // which would read as growth; without the quarantine, what grows is what the game keeps.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string saved = asan ? asan : "";
    setenv("ASAN_OPTIONS",
           (saved.empty() ? std::string() : saved + ":").append("quarantine_size_mb=0").c_str(), 1);
    const int status = run("visits", script, "visits", "--start menu", &err);
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
    ASSERT_EQ(status, 0) << err;
    const rapidjson::Document before = dump("before.json");
    const rapidjson::Document after = dump("after.json");
    ASSERT_TRUE(before.IsObject() && after.IsObject());
    EXPECT_EQ(std::string(after["screen"].GetString()), std::string(before["screen"].GetString()));
    EXPECT_EQ(after["observers"].GetInt(), before["observers"].GetInt());
    const rapidjson::Document beforeProcess = dump("before-process.json");
    const rapidjson::Document afterProcess = dump("after-process.json");
    ASSERT_TRUE(beforeProcess.IsObject() && afterProcess.IsObject());
    const long grown = afterProcess["resident_kib"].GetInt64() - beforeProcess["resident_kib"].GetInt64();
    EXPECT_LT(grown, 4096) << "resident memory grew by " << grown << " KiB over a hundred visits";
}

}  // namespace

namespace {

TEST_F(MenuRun, TheDemoPlaysWholeSessionsThroughEveryScreenButHelpAndShootsEach) {
    const std::string shots = path("shots");
    const std::string command =
        std::string(ZILVO_BINARY_DIR) +
        "/zilvo --headless --seed 1 --clock 1700000000 --demo --seconds 1800 --data-dir " + path("data") +
        " --screenshots " + shots + " >" + path("summary.json") + " 2>" + path("demo.err");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const rapidjson::Document summary = dump("summary.json");
    ASSERT_TRUE(summary.IsObject());
    std::set<std::string> screens;
    for (const auto& screen : summary["screens"].GetArray()) screens.insert(screen.GetString());
    for (const char* screen : {"MainMenuScene", "PrepareScene", "InfoScene", "ShopScene", "LeaderboardScene",
                               "CollectionScene", "SettingScene", "GameScene"})
        EXPECT_EQ(screens.count(screen), 1u) << screen;
    EXPECT_EQ(screens.count("HelpScene"), 0u);
    EXPECT_GE(summary["battles"].GetInt(), 2);
    EXPECT_GE(summary["rounds"].GetInt(), 2);
    // Every screenshot it names is a picture on disk, one per new screen at least.
    std::size_t pictures = 0;
    for (const auto& shot : summary["screenshots"].GetArray()) {
        std::ifstream png(shots + "/" + shot.GetString(), std::ios::binary);
        char magic[4] = {};
        png.read(magic, 4);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << shot.GetString();
        ++pictures;
    }
    EXPECT_GE(pictures, summary["screens"].Size());
    // The settings changed the language on the way (the first round's button is Malay).
    std::ifstream settings(path("data") + "/settings.plist");
    std::string stored((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("MXGameLanguageKey"), std::string::npos);
    // The shop's cocoa pack came before the heroes, so a second hero was unlocked.
    int heroes = 0;
    for (const char* id : {"01", "03", "04"})
        if (stored.find(std::string("MXGameCharacterUnlockedKey_") + id) != std::string::npos) ++heroes;
    EXPECT_GE(heroes, 1);
}

}  // namespace
