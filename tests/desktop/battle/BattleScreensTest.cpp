// The battle's moments as a player sees them, in every language, at two screen sizes (and 4:3 in English),
// in both resource sets: the tutorial's pages, the wave banner, a running wave just after a kill, a tap
// while the skill cools down, the super skill, the pause menu, a boss wave and the result. Each moment's
// dump goes through the screen checks (tests/desktop/support/ScreenChecks.h), and every text must be drawn
// at no less than 60 % of the size the same text is drawn at in English (the game's design sizes).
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

#include <algorithm>
#include <cmath>

namespace {

// bossTree links into this folder, so a write through one of those links would change the
// resources that the other runs read.
const std::string kResources = ZILVO_BINARY_DIR "/resources";
// The index is the number stored as the language setting, and the code names the run's files.
// English has to stay in the list, because the size comparison reads its dumps.
const char* const kCodes[] = {"en", "my", "th", "id", "vn"};

// Texts may shrink to 60 % of what English draws them at.
constexpr double kFloorShare = 0.6;

// Every shown text's drawn size (font size times the scale down the tree) by its place in the tree.
void drawnSizes(const rapidjson::Value& node, const std::string& parent, int index, double scale,
                std::map<std::string, std::pair<std::string, double>>* out) {
    // A hidden node returns before its children are visited, so a text under a hidden parent is
    // left out too.
    if (!node.IsObject() || !node["visible"].GetBool()) return;
    // The height scale sets the drawn size; the width scale matters just when it is 0, which makes
    // the node vanish. fabs keeps a mirrored node's size positive: font size 40 under scales 0.5
    // and -0.5 gives 10.
    scale *= std::fabs(node["scale_y"].GetDouble()) * (node["scale_x"].GetDouble() == 0 ? 0 : 1);
    if (scale <= 0) return;
    // Index and class go into the key at each level, as in "/0:Scene/1:engine::Label", so two
    // nodes match across dumps only if both agree all the way up.
    const std::string path = parent + "/" + std::to_string(index) + ":" + node["class"].GetString();
    // displayed_opacity is optional. When it is present, 0 drops this text, but the children are
    // still visited.
    if (node.HasMember("font_size") && node.HasMember("text") && node["text"].GetStringLength() > 0 &&
        (!node.HasMember("displayed_opacity") || node["displayed_opacity"].GetInt() > 0))
        (*out)[path] = {node["text"].GetString(), node["font_size"].GetDouble() * scale};
    if (node.HasMember("children")) {
        // The index advances past hidden children as well, so a sibling shown in one dump but not
        // in the other does not shift the paths of the rest.
        int i = 0;
        for (const auto& child : node["children"].GetArray()) drawnSizes(child, path, i++, scale, out);
    }
}

// One line per text drawn at less than `share` of the size the reference dump draws the same node at.
std::vector<std::string> shrunkBelow(const rapidjson::Value& shown, const rapidjson::Value& reference,
                                     double share) {
    std::map<std::string, std::pair<std::string, double>> sizes, referenceSizes;
    drawnSizes(shown, "", 0, 1, &sizes);
    drawnSizes(reference, "", 0, 1, &referenceSizes);
    std::vector<std::string> found;
    for (const auto& entry : sizes) {
        auto it = referenceSizes.find(entry.first);
        // A text whose place is missing from the reference has nothing to be measured against and
        // is passed over.
        if (it == referenceSizes.end() || entry.second.second >= share * it->second.second) continue;
        // The reference's text comes last in this fixed buffer, so a long one is cut there by
        // snprintf. The shown text is added outside the buffer and stays whole.
        char line[160];
        std::snprintf(line, sizeof line, " at %.1f, under %.0f %% of %.1f (\"%s\")", entry.second.second,
                      share * 100, it->second.second, it->second.first.c_str());
        found.push_back("\"" + entry.second.first + "\"" + line);
    }
    return found;
}

// One combination to play. name() goes into the run's file and folder names, so it must be unique,
// or processes running side by side would share them. The design height follows from the window's
// shape at width 1024: 1280x720 gives 1024 * 720 / 1280 = 576.
struct ScreenRun {
    std::string set, limit, size, code;
    int language;
    double width, height;  // design points
    std::string name() const { return set + "-" + size + "-" + code; }
};

// Dumps after each moment's entrance (times after the step that starts it).
std::string momentsScript(const std::string& at) {
    // `at` is a path prefix, and each dump name added to it must match an entry of kMoments. The
    // steps build on one another: two taps turn the tutorial's pages, and the second back key
    // leaves the pause menu so that the long wait can run on to the result.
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
    // Needs the resources from bossTree, where the first wave already belongs to the boss stage.
    // The first two taps pass the tutorial's pages, as in momentsScript.
    return "wait 0.5\ntap 512 400\nwait 0.5\ntap 512 400\nwait 9\ndump " + at +
           "boss.json\nwait 1\ntap 900 260\nwait 0.1\ndump " + at + "boss-hit.json\n";
}

// The first eight names are dumped by momentsScript, the last two by bossScript. A name added here
// needs a dump of the same name in one of them.
const char* const kMoments[] = {"tutorial1", "tutorial2", "banner", "running", "cooling",
                                "super",     "paused",    "result", "boss",    "boss-hit"};

class BattleScreens : public ::testing::Test {
  protected:
    // Each test gets a folder of its own. TearDown keeps it after a failure, so that the scripts,
    // dumps and logs can be looked at.
    void SetUp() override { dir = driver::makeTempFolder(); }
    void TearDown() override {
        if (!HasFailure()) driver::removeFolder(dir);
    }
    // The resource tree whose first stage is the boss stage, so a boss comes at once.
    std::string bossTree() {
        const std::string root = dir + "/boss-resources";
        // Links everything in the resource folder except XML, then everything in XML except
        // stages.xml. If stages.xml were linked too, the write below would go through the link
        // into the shared resources.
        const std::string command = "mkdir -p '" + root + "/XML' && for f in " + kResources +
                                    "/*; do [ \"$(basename \"$f\")\" = XML ] || ln -s \"$f\" '" + root +
                                    "/'; done && for f in " + kResources +
                                    "/XML/*; do [ \"$(basename \"$f\")\" = stages.xml ] || ln -s \"$f\" '" +
                                    root + "/XML/'; done";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::string stages = driver::readFile(kResources + "/XML/stages.xml");
        // Keep the root and the first boss stage, renumbered "01".
        const std::size_t type = stages.find("<type>1</type>");
        // Finds the element around the first type 1 entry: the nearest opening tag before it and
        // the nearest closing tag after it.
        const std::size_t start = stages.rfind("<element>", type), end = stages.find("</element>", type);
        EXPECT_NE(type, std::string::npos);
        // 10 is the length of "</element>", so the closing tag is kept.
        std::string boss = stages.substr(start, end + 10 - start);
        const std::size_t id = boss.find("<id>");
        // Replaces from "<id>" up to, but not including, "</id>": "<id>37</id>" would become
        // "<id>01</id>".
        boss.replace(id, boss.find("</id>") - id, "<id>01");
        driver::writeFile(root + "/XML/stages.xml", "<root>" + boss + "</root>");
        return root;
    }
    std::string dir;
};

rapidjson::Document readDump(const std::string& path) {
    rapidjson::Document document;
    // A parse error does not throw but leaves the document null, so callers must test IsObject
    // before they read members.
    document.Parse(driver::readFile(path).c_str());
    return document;
}

TEST(BattleScreenSizes, ATextDrawnUnderItsShareOfTheReferenceSizeIsFound) {
    // The words differ between the two trees, as they do between languages, because nodes are
    // paired by their place and not by their text.
    const char* shown =
        "{\"class\":\"Scene\",\"visible\":true,\"scale_x\":1,\"scale_y\":1,\"children\":["
        "{\"class\":\"engine::Label\",\"visible\":true,\"scale_x\":1,\"scale_y\":1,\"text\":\"Dot 2\","
        "\"font_size\":30,\"children\":[]},"
        "{\"class\":\"engine::Label\",\"visible\":true,\"scale_x\":0.5,\"scale_y\":0.5,\"text\":\"Cap 1\","
        "\"font_size\":80,\"children\":[]}]}";
    const char* reference =
        "{\"class\":\"Scene\",\"visible\":true,\"scale_x\":1,\"scale_y\":1,\"children\":["
        "{\"class\":\"engine::Label\",\"visible\":true,\"scale_x\":1,\"scale_y\":1,\"text\":\"Wave 2\","
        "\"font_size\":60,\"children\":[]},"
        "{\"class\":\"engine::Label\",\"visible\":true,\"scale_x\":1,\"scale_y\":1,\"text\":\"Level 1\","
        "\"font_size\":60,\"children\":[]}]}";
    rapidjson::Document a, b;
    a.Parse(shown);
    b.Parse(reference);
    // The bound for both labels is 0.6 * 60 = 36: 30 * 1 falls under it, while 80 * 0.5 = 40 does
    // not.
    const std::vector<std::string> found = shrunkBelow(a, b, 0.6);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    EXPECT_NE(found[0].find("Dot 2"), std::string::npos) << "30 is half of 60; 40 (80 at 0.5) is two thirds";
}

TEST_F(BattleScreens, EveryMomentInEveryLanguageSizeAndSetPassesTheScreenChecks) {
    const std::string boss = bossTree();
    std::vector<ScreenRun> runs;
    // Two sets, two sizes and five languages make 20 runs, and the 4:3 run makes 21. The second
    // value of a set is passed as --max-texture; that of a size is the design height.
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
        // This script saves the language in the run's own data folder, where the two battle
        // stages, started with the same folder, find it.
        driver::writeFile(at + "store.txt",
                          "setting int MXGameLanguageKey " + std::to_string(r.language) + "\nquit\n");
        driver::writeFile(at + "moments.txt", momentsScript(at));
        driver::writeFile(at + "boss.txt", bossScript(at));
    }
    // Seed and clock are the same for each run, so that the battles unfold alike and a dump can be
    // compared node by node with the English one.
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
    // The stage is the outer loop, so no battle starts before the languages are stored, and two
    // processes of one run, which share a data folder, do not overlap.
    for (int stage = 0; stage < 3; ++stage) {
        for (std::size_t first = 0; first < runs.size(); first += 6) {
            std::vector<std::pair<pid_t, std::string>> started;
            // 21 runs make three batches of six and one of three; min keeps the last batch inside
            // the list.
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
            // The whole batch must end before another starts. A non-zero exit stops the test and
            // shows that process's error output.
            for (const auto& p : started)
                ASSERT_EQ(driver::waitForExit(p.first, 120), 0) << driver::readFile(p.second + ".err");
        }
    }

    screens::Rules rules;
    rules.piecePrefixes = {"collection_a_", "collection_b_"};  // the result's sticker
    int checked = 0;
    for (const ScreenRun& r : runs) {
        for (const char* moment : kMoments) {
            const std::string at = dir + "/" + r.name() + "-";
            rapidjson::Document document = readDump(at + moment + ".json");
            ASSERT_TRUE(document.IsObject()) << r.name() << " " << moment;
            const std::string where = r.name() + " " + moment;
            const screens::Findings seen = screens::checkScreen(document["nodes"], rules);
            // Without this a blank screen would pass, since the checks find nothing wrong where
            // nothing is shown.
            EXPECT_GT(seen.texts + seen.buttons, 0) << where;
            EXPECT_TRUE(seen.clean()) << where << "\n" << seen.describe();
            // The English run of a set and size comes first in runs, so its dump has already
            // passed the ASSERT above. An English run is compared with itself and has no shrunken
            // text to report.
            rapidjson::Document english =
                readDump(dir + "/" + r.set + "-" + r.size + "-en-" + moment + ".json");
            if (english.IsObject()) {
                for (const std::string& line : shrunkBelow(document["nodes"], english["nodes"], kFloorShare))
                    ADD_FAILURE() << where << ": " << line;
            }
            ++checked;
        }
    }
    // 21 runs times 10 moments make 210 screens.
    EXPECT_EQ(checked, int(runs.size() * (sizeof kMoments / sizeof *kMoments)));
}

}  // namespace
