// The battle's moments as a player sees them, in every language, at two screen sizes (and 4:3 in English),
// in both resource sets: the tutorial's pages, the wave banner, a running wave just after a kill, a tap
// while the skill cools down, the super skill, the pause menu, a boss wave and the result. Each moment's
// dump goes through the screen checks (ScreenChecks.h).
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DriverSupport.h"
#include "ScreenChecks.h"

namespace {

const std::string kResources = ZILVO_BINARY_DIR "/resources";
const char* const kCodes[] = {"en", "my", "th", "id", "vn"};

// Texts may shrink to 60 % of what English draws them at, and never below 16 points.
constexpr double kFloorShare = 0.6, kFloor = 16, kMargin = 4;

struct ScreenRun {
    std::string set, limit, size, code;
    int language;
    double width, height;  // design points
    std::string name() const { return set + "-" + size + "-" + code; }
};

// Dumps after each moment's entrance (times after the step that starts it).
std::string momentsScript(const std::string& at) {
    return "wait 0.5\ndump " + at + "tutorial1.json\ntap 512 400\nwait 0.5\ndump " + at +
           "tutorial2.json\ntap 512 400\nwait 0.6\ndump " + at +
           "banner.json\nwait 7\ntap 600 110\nwait 0.5\ntap 600 170\nwait 0.5\ntap 600 230\nwait 0.5\n"
           "tap 600 140\nwait 0.5\ntap 600 200\nwait 1\ntap 770 125\nwait 0.15\ndump " +
           at + "running.json\ntap 640 360\nwait 0.1\ndump " + at +
           "cooling.json\nwait 0.3\ntap-frame item_02_icon.png\nwait 0.9\ndump " + at +
           "super.json\nwait 3\nkey back\nwait 0.5\ndump " + at +
           "paused.json\nkey back\nwait 240\nwait 12\ndump " + at + "result.json\n";
}

std::string bossScript(const std::string& at) {
    return "wait 0.5\ntap 512 400\nwait 0.5\ntap 512 400\nwait 9\ndump " + at +
           "boss.json\nwait 1\ntap 900 260\nwait 0.1\ndump " + at + "boss-hit.json\n";
}

const char* const kMoments[] = {"tutorial1", "tutorial2", "banner", "running", "cooling",
                                "super",     "paused",    "result", "boss",    "boss-hit"};

class BattleScreens : public ::testing::Test {
  protected:
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override {
        if (!HasFailure()) driver::removeFolder(dir);
    }
    // The resource tree whose first stage is the boss stage, so a boss comes at once.
    std::string bossTree() {
        const std::string root = dir + "/boss-resources";
        const std::string command = "mkdir -p '" + root + "/XML' && for f in " + kResources +
                                    "/*; do [ \"$(basename \"$f\")\" = XML ] || ln -s \"$f\" '" + root +
                                    "/'; done && for f in " + kResources +
                                    "/XML/*; do [ \"$(basename \"$f\")\" = stages.xml ] || ln -s \"$f\" '" +
                                    root + "/XML/'; done";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::string stages = driver::readFile(kResources + "/XML/stages.xml");
        // Keep the root and the first boss stage, renumbered "01".
        const std::size_t type = stages.find("<type>1</type>");
        const std::size_t start = stages.rfind("<element>", type), end = stages.find("</element>", type);
        EXPECT_NE(type, std::string::npos);
        std::string boss = stages.substr(start, end + 10 - start);
        const std::size_t id = boss.find("<id>");
        boss.replace(id, boss.find("</id>") - id, "<id>01");
        driver::writeFile(root + "/XML/stages.xml", "<root>" + boss + "</root>");
        return root;
    }
    std::string dir;
};

rapidjson::Document readDump(const std::string& path) {
    rapidjson::Document document;
    document.Parse(driver::readFile(path).c_str());
    return document;
}

TEST(ScreenChecks, EachCheckFindsWhatItLooksFor) {
    // A label over the right edge, two labels on top of each other, a sticker over a button, a tiny text,
    // a text at half its reference size, and things that are fine: a label wholly off the screen, an
    // invisible one, one scaled to nothing.
    auto node = [](const char* cls, double l, double b, double r, double t, const char* extra) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "{\"class\":\"%s\",\"visible\":true,\"opacity\":255,\"scale_x\":1,\"scale_y\":1,"
                      "\"world_left\":%g,\"world_bottom\":%g,\"world_right\":%g,\"world_top\":%g%s,"
                      "\"children\":[]}",
                      cls, l, b, r, t, extra);
        return std::string(text);
    };
    const std::string label = "engine::Label";
    const std::string tree =
        "{\"class\":\"engine::Scene\",\"visible\":true,\"opacity\":255,\"scale_x\":1,\"scale_y\":1,"
        "\"world_left\":0,\"world_bottom\":0,\"world_right\":0,\"world_top\":0,\"children\":[" +
        node(label.c_str(), 980, 100, 1040, 140, ",\"text\":\"edge\",\"font_size\":30") + "," +
        node(label.c_str(), 100, 100, 300, 140, ",\"text\":\"one\",\"font_size\":30") + "," +
        node(label.c_str(), 120, 105, 310, 150, ",\"text\":\"two\",\"font_size\":30") + "," +
        node("engine::Sprite", 500, 500, 600, 600, ",\"frame\":\"collection_a_04.png\"") + "," +
        node("engine::MenuItemSprite", 580, 580, 700, 700, "") + "," +
        node(label.c_str(), 100, 300, 140, 310, ",\"text\":\"tiny\",\"font_size\":9") + "," +
        node(label.c_str(), 100, 400, 300, 440, ",\"text\":\"half\",\"font_size\":20") + "," +
        node(label.c_str(), 1100, 100, 1200, 140, ",\"text\":\"waiting\",\"font_size\":30") + "," +
        "{\"class\":\"engine::Label\",\"visible\":false,\"opacity\":255,\"scale_x\":1,\"scale_y\":1,"
        "\"world_left\":-10,\"world_bottom\":0,\"world_right\":10,\"world_top\":10,\"text\":\"hidden\","
        "\"children\":[]}," +
        "{\"class\":\"engine::Label\",\"visible\":true,\"opacity\":255,\"scale_x\":0,\"scale_y\":0,"
        "\"world_left\":-10,\"world_bottom\":0,\"world_right\":10,\"world_top\":10,\"text\":\"+10\","
        "\"children\":[]}]}";
    rapidjson::Document document;
    document.Parse(tree.c_str());
    ASSERT_TRUE(document.IsObject());
    const std::vector<screens::Shown> shown = screens::shownElements(document);
    EXPECT_EQ(shown.size(), 8u) << "the hidden and the vanished are not shown";

    std::vector<std::string> edge = screens::crossingTheEdge(shown, 1024, 800, 4);
    ASSERT_EQ(edge.size(), 1u) << ::testing::PrintToString(edge);
    EXPECT_NE(edge[0].find("\"edge\""), std::string::npos);
    std::vector<std::string> texts = screens::overlappingTexts(shown);
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("\"one\""), std::string::npos);
    EXPECT_EQ(screens::overlappingStickers(shown).size(), 1u);

    // The reference draws "half" at 40: the same node at 20 is under 60 % of it.
    std::vector<screens::Shown> reference = shown;
    for (screens::Shown& r : reference)
        if (r.what == "half") r.drawnSize = 40;
    std::vector<std::string> small = screens::belowTheReadableFloor(shown, reference, 0.6, 16);
    ASSERT_EQ(small.size(), 2u) << ::testing::PrintToString(small);
    EXPECT_NE(small[0].find("\"tiny\""), std::string::npos);
    EXPECT_NE(small[1].find("\"half\""), std::string::npos);
}

TEST_F(BattleScreens, EveryMomentInEveryLanguageSizeAndSetPassesTheScreenChecks) {
    const std::string boss = bossTree();
    std::vector<ScreenRun> runs;
    for (const auto& set : {std::pair<std::string, std::string>{"1024", "4096"}, {"512", "2048"}})
        for (const auto& size : {std::pair<std::string, double>{"1024x800", 800}, {"1280x720", 576}})
            for (int language = 0; language < 5; ++language)
                runs.push_back(
                    {set.first, set.second, size.first, kCodes[language], language, 1024, size.second});
    runs.push_back({"1024", "4096", "1024x768", "en", 0, 1024, 768});  // 4:3

    // Each run: store the language, then the moments and the boss wave; six processes at a time.
    std::vector<std::vector<std::string>> stages(3);
    for (const ScreenRun& r : runs) {
        const std::string data = dir + "/data-" + r.name();
        const std::string at = dir + "/" + r.name() + "-";
        driver::writeFile(at + "store.txt",
                          "setting int MXGameLanguageKey " + std::to_string(r.language) + "\nquit\n");
        driver::writeFile(at + "moments.txt", momentsScript(at));
        driver::writeFile(at + "boss.txt", bossScript(at));
    }
    auto common = [&](const ScreenRun& r) {
        return std::vector<std::string>{"--headless",
                                        "--seed",
                                        "3",
                                        "--clock",
                                        "1700000000",
                                        "--size",
                                        r.size,
                                        "--max-texture",
                                        r.limit,
                                        "--data-dir",
                                        dir + "/data-" + r.name()};
    };
    for (int stage = 0; stage < 3; ++stage) {
        for (std::size_t first = 0; first < runs.size(); first += 6) {
            std::vector<std::pair<pid_t, std::string>> started;
            for (std::size_t i = first; i < std::min(runs.size(), first + 6); ++i) {
                const ScreenRun& r = runs[i];
                const std::string at = dir + "/" + r.name() + "-";
                std::vector<std::string> args = common(r);
                if (stage == 0) {
                    args.insert(args.end(), {"--start", "sample", "--script", at + "store.txt"});
                } else if (stage == 1) {
                    args.insert(args.end(), {"--start", "battle", "--script", at + "moments.txt"});
                } else {
                    args.insert(args.end(),
                                {"--start", "battle", "--resources", boss, "--script", at + "boss.txt"});
                }
                const std::string log = at + std::to_string(stage);
                started.emplace_back(driver::startZilvo(args, log + ".out", log + ".err"), log);
            }
            for (const auto& p : started)
                ASSERT_EQ(driver::waitForExit(p.first, 120), 0) << driver::readFile(p.second + ".err");
        }
    }

    int checked = 0;
    for (const ScreenRun& r : runs) {
        for (const char* moment : kMoments) {
            const std::string at = dir + "/" + r.name() + "-";
            rapidjson::Document document = readDump(at + moment + ".json");
            ASSERT_TRUE(document.IsObject()) << r.name() << " " << moment;
            const std::vector<screens::Shown> shown = screens::shownElements(document["nodes"]);
            rapidjson::Document english =
                readDump(dir + "/" + r.set + "-" + r.size + "-en-" + moment + ".json");
            const std::vector<screens::Shown> reference =
                english.IsObject() ? screens::shownElements(english["nodes"]) : std::vector<screens::Shown>();
            const std::string where = r.name() + " " + moment + ": ";
            for (const std::string& line : screens::crossingTheEdge(shown, r.width, r.height, kMargin))
                ADD_FAILURE() << where << line;
            for (const std::string& line : screens::overlappingTexts(shown)) ADD_FAILURE() << where << line;
            for (const std::string& line : screens::overlappingStickers(shown))
                ADD_FAILURE() << where << line;
            for (const std::string& line :
                 screens::belowTheReadableFloor(shown, reference, kFloorShare, kFloor))
                ADD_FAILURE() << where << line;
            ++checked;
        }
    }
    EXPECT_EQ(checked, int(runs.size() * (sizeof kMoments / sizeof *kMoments)));
}

}  // namespace
