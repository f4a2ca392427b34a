// The built resource tree is complete and self-consistent: atlases parse and their frames lie inside their
// pages in both sets, the 512 set is the 1024 set at half size, the sounds, fonts, armatures and animations
// exist and every frame they name resolves in the atlases that load them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Set by the build at compile time. The set folders "1024" and "512" lie below it; sounds, fonts,
// armatures and animations lie directly in it or in its "fonts" folder.
const fs::path kRoot = ZILVO_RESOURCES_DIR;
const char* const kSets[] = {"1024", "512"};
const char* const kLangs[] = {"en", "my", "th", "id", "vn"};

// A missing or unreadable file gives an empty string rather than an error, so callers check the
// size or the first bytes.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Size {
    int w = 0, h = 0;
};

// Reads four bytes, highest first: 00 00 04 00 gives 1024. Each char passes through uint8_t
// because a signed char of 0x80 or more would otherwise fill the upper bits with ones. The caller
// makes sure that `at + 3` is inside the string.
uint32_t be32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

// Pixel size from a PNG's IHDR or a JPEG's start-of-frame marker; {0,0} when neither.
Size imageSize(const fs::path& p) {
    std::string b = readFile(p);
    // After the 8-byte signature come a 4-byte length and the type "IHDR" at 12, then the width at
    // 16 and the height at 20. The last byte read is 23, so more than 24 bytes is enough.
    if (b.size() > 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0)
        return {int(be32(b, 16)), int(be32(b, 20))};
    if (b.size() > 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8) {
        size_t i = 2;
        // Walks the JPEG segments after the two-byte start marker. The bound keeps every index up
        // to `i + 8` inside the file.
        while (i + 9 < b.size()) {
            if (uint8_t(b[i]) != 0xFF) return {};
            uint8_t m = uint8_t(b[i + 1]);
            // The length counts its own two bytes but not the two of the marker, hence the step of
            // `2 + len`: a segment at 2 with length 16 puts the next at 20. Even a length of 0
            // moves forward, so the loop ends.
            size_t len = (size_t(uint8_t(b[i + 2])) << 8) | uint8_t(b[i + 3]);
            // C0 to C3 are frame headers; C4 is a Huffman table and must not match. Height comes
            // before width in the segment: the height is at `i + 5`, the width at `i + 7`.
            if (m >= 0xC0 && m <= 0xC3)
                return {int((uint8_t(b[i + 7]) << 8) | uint8_t(b[i + 8])),
                        int((uint8_t(b[i + 5]) << 8) | uint8_t(b[i + 6]))};
            i += 2 + len;
        }
    }
    return {};
}

// The value of key `key` in a plist <dict> node, or an empty node.
pugi::xml_node dictValue(pugi::xml_node dict, const std::string& key) {
    // A plist dict is a flat run of key, value, key, value, so the value is the node right after
    // its key. Lookups can be chained without checks, because in pugixml a child or the text of an
    // empty node is itself empty.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (key == k.text().get()) return k.next_sibling();
    return {};
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Reads "{{2,3},{40,50}}" as x 2, y 3, w 40, h 50. It succeeds once four numbers are read; on
// failure the fields not reached keep their values.
bool parseRect(const std::string& s, Rect& r) {
    return std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) == 4;
}

// What one plist says and what its picture really is: `declared` is the size written in the plist,
// `page` the size read from the image file. Problems are collected in `errors` instead of failing
// at once, because the atlas is cached and the test that first loads it may not be the one that
// reports them.
struct Atlas {
    std::string texture;
    Size declared;
    Size page;
    std::map<std::string, Rect> frames;
    std::vector<std::string> errors;
};

Atlas parseAtlas(const std::string& set, const std::string& name) {
    Atlas a;
    fs::path plist = kRoot / set / (name + ".plist");
    pugi::xml_document doc;
    // Returning here leaves the frames empty and both sizes 0 by 0, so lookups in this atlas find
    // nothing.
    if (!doc.load_file(plist.c_str())) {
        a.errors.push_back("cannot parse " + plist.string());
        return a;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node meta = dictValue(root, "metadata");
    a.texture = dictValue(meta, "textureFileName").text().get();
    if (std::string(dictValue(meta, "format").text().get()) != "2")
        a.errors.push_back(name + ": format is not 2");
    // A missing size reads as an empty string, which sscanf answers with something other than 2,
    // so absence and bad syntax are reported alike.
    if (std::sscanf(dictValue(meta, "size").text().get(), "{%d,%d}", &a.declared.w, &a.declared.h) != 2)
        a.errors.push_back(name + ": no page size");
    // The picture is looked up in the same set under the name the plist gives; if it is missing,
    // the page stays 0 by 0 and fails the comparison with the declared size.
    a.page = imageSize(kRoot / set / a.texture);
    pugi::xml_node frames = dictValue(root, "frames");
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node f = k.next_sibling("dict");
        Rect r;
        if (!parseRect(dictValue(f, "frame").text().get(), r))
            a.errors.push_back(name + ": bad frame rectangle for " + k.text().get());
        // A plist boolean is an empty element, <true/> or <false/>, so the element's name is the
        // value. A frame without the key gives an empty name and is reported as well.
        if (std::string(dictValue(f, "rotated").name()) != "false")
            a.errors.push_back(name + ": " + k.text().get() + " is rotated");
        // A frame with a bad rectangle is still recorded, so that checks by name find it; its
        // error is already in the list.
        a.frames[k.text().get()] = r;
    }
    return a;
}

// Atlases are read once per test program: several checks walk the same pages.
const Atlas& loadAtlas(const std::string& set, const std::string& name) {
    // References handed out stay valid while more atlases are added, because a std::map does not
    // move its elements. Callers rely on this when they hold two atlases at once. An atlas that
    // failed to parse is cached too, with its errors.
    static std::map<std::string, Atlas> cache;
    std::string key = set + "/" + name;
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, parseAtlas(set, name)).first;
    return it->second;
}

std::vector<std::string> atlasNames(const std::string& set) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kRoot / set))
        if (e.path().extension() == ".plist") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting lets the lists of the two sets be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

// Allows for rounding when an odd size is halved: a full size of 101 accepts 50 and 51 (each off
// by 1 when doubled), but not 52, which is off by 3.
bool near(int half, int full) {
    return std::abs(2 * half - full) <= 2;
}

class ResourceTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so an unbuilt tree gives
        // this message instead of a directory exception in every test.
        ASSERT_TRUE(fs::is_directory(kRoot / "1024")) << "build the `resources` target first: " << kRoot;
    }
};

TEST_F(ResourceTree, EveryAtlasParsesAndItsFramesLieInsideItsPage) {
    for (const char* set : kSets) {
        std::vector<std::string> names = atlasNames(set);
        // These atlases are required by name; others found in the folder get the same checks below
        // but may come and go.
        for (const char* required :
             {"ingame", "lang_en", "lang_my", "lang_th", "lang_id", "lang_vn", "skill", "enemy", "enemy2",
              "enemy_def1", "enemy_def2", "enemy_def3", "enemy_def4", "ani_menu"})
            EXPECT_TRUE(std::count(names.begin(), names.end(), required)) << set << ": no atlas " << required;
        // The largest side a page may have, halved for the small set just as its pictures are.
        int limit = std::string(set) == "1024" ? 2048 : 1024;
        for (const std::string& name : names) {
            const Atlas& a = loadAtlas(set, name);
            // Reports here what parsing collected; the other tests use the same atlases without
            // repeating these errors.
            for (const auto& e : a.errors) ADD_FAILURE() << set << "/" << e;
            EXPECT_EQ(a.texture, name + ".png");
            // Frame rectangles only make sense against the size the plist was written for, so the
            // real picture must match it exactly.
            EXPECT_EQ(a.page.w, a.declared.w) << set << "/" << name;
            EXPECT_EQ(a.page.h, a.declared.h) << set << "/" << name;
            EXPECT_LE(a.page.w, limit);
            EXPECT_LE(a.page.h, limit);
            EXPECT_FALSE(a.frames.empty()) << name;
            for (const auto& [frame, r] : a.frames) {
                // A frame may touch the page's edge: on a page 1024 wide, x 1000 with width 24
                // ends at 1024 and fits, while width 25 does not. Empty frames fail too.
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= a.page.w &&
                            r.y + r.h <= a.page.h)
                    << set << "/" << name << ": " << frame << " at {" << r.x << "," << r.y << "," << r.w
                    << "," << r.h << "} outside " << a.page.w << "x" << a.page.h;
            }
        }
    }
}

TEST_F(ResourceTree, SmallSetIsTheLargeSetAtHalfSize) {
    std::vector<std::string> large = atlasNames("1024");
    // Must be fatal: the loop loads every large atlas's namesake from the small set.
    ASSERT_EQ(large, atlasNames("512"));
    for (const std::string& name : large) {
        const Atlas& big = loadAtlas("1024", name);
        const Atlas& small = loadAtlas("512", name);
        // With equal counts, finding each large frame in the small atlas proves that both hold the
        // same names, with no need to search the other way.
        ASSERT_EQ(big.frames.size(), small.frames.size()) << name;
        for (const auto& [frame, r] : big.frames) {
            auto it = small.frames.find(frame);
            ASSERT_NE(it, small.frames.end()) << name << ": " << frame << " missing from the 512 set";
            // Only sizes are compared, not positions, so each set may pack its frames differently.
            EXPECT_TRUE(near(it->second.w, r.w) && near(it->second.h, r.h))
                << name << ": " << frame << " is " << it->second.w << "x" << it->second.h << " against "
                << r.w << "x" << r.h;
        }
    }
    for (const auto& e : fs::directory_iterator(kRoot / "1024")) {
        std::string ext = e.path().extension().string();
        // Picks the pictures that stand alone: a PNG or JPEG with a plist of the same name is an
        // atlas page, whose frames were compared above. The extension is replaced on a copy of the
        // path.
        if ((ext != ".png" && ext != ".jpg") || fs::exists(fs::path(e.path()).replace_extension(".plist")))
            continue;
        fs::path small = kRoot / "512" / e.path().filename();
        ASSERT_TRUE(fs::exists(small)) << small;
        Size b = imageSize(e.path()), s = imageSize(small);
        // Needed beside the half-size check, because two unreadable pictures would both be 0 by 0
        // and pass as halves of each other.
        EXPECT_GT(b.w, 0) << e.path();
        EXPECT_TRUE(near(s.w, b.w) && near(s.h, b.h)) << e.path().filename();
    }
}

// Frames of the in-game and language atlases: every screen loads ingame plus the current language's atlas.
std::set<std::string> screenFrames(const std::string& set, const std::string& lang) {
    std::set<std::string> all;
    // Merges the names of both atlases, since a frame may come from either one; a name present in
    // both counts once.
    for (const std::string& name : {std::string("ingame"), "lang_" + lang})
        for (const auto& [f, r] : loadAtlas(set, name).frames) all.insert(f);
    return all;
}

TEST_F(ResourceTree, LanguageAtlasesHoldTheSameFrames) {
    for (const char* set : kSets) {
        const std::map<std::string, Rect>& en = loadAtlas(set, "lang_en").frames;
        // Without this, atlases that failed to load would be equal as empty sets and the test
        // would pass.
        ASSERT_FALSE(en.empty());
        for (const char* lang : kLangs) {
            const std::map<std::string, Rect>& other = loadAtlas(set, std::string("lang_") + lang).frames;
            // Only the names must agree: translated pictures may differ in size and place. Whole
            // sets are compared so that a failure prints both the missing and the surplus names.
            std::set<std::string> a, b;
            for (const auto& [f, r] : en) a.insert(f);
            for (const auto& [f, r] : other) b.insert(f);
            EXPECT_EQ(a, b) << set << "/lang_" << lang;
        }
    }
}

TEST_F(ResourceTree, PicturesTheScreensNameResolveInEveryLanguage) {
    // Frame names written out in full; the loops below add those that follow a numbered pattern. A
    // name that appears in both, such as "atk_skill_01.png", is just looked up twice.
    std::vector<std::string> names = {"title_bar.png",
                                      "battle_bar_hp05.png",
                                      "battle_bar_hp06.png",
                                      "battle_bar_hp07.png",
                                      "battle_bar_hp08.png",
                                      "battle_bar_font02.png",
                                      "battle_bar_bg05.png",
                                      "btn_battle_pause.png",
                                      "battle_exbg01.png",
                                      "battle_bar_bg01.png",
                                      "battle_win_gameend.png",
                                      "battle_win_levelup.png",
                                      "battle_win_share.png",
                                      "battle_win_tvl02.png",
                                      "battle_fail_01.png",
                                      "btn_next.png",
                                      "btn_back.png",
                                      "exp_bar01d.png",
                                      "exp_bar01b.png",
                                      "exp_bar01da.png",
                                      "exp_bar01f.png",
                                      "exp_bar01c.png",
                                      "exp_bar01fa.png",
                                      "btn_home.png",
                                      "btn_home_a.png",
                                      "btn_resume.png",
                                      "btn_resume_a.png",
                                      "btn_sound.png",
                                      "btn_sound_a.png",
                                      "menu_stamina01.png",
                                      "menu_cocoa01.png",
                                      "item_title_roll.png",
                                      "item_cocoa.png",
                                      "btn_info.png",
                                      "btn_infoa.png",
                                      "btn_collection.png",
                                      "btn_collection_a.png",
                                      "btn_leaderboard.png",
                                      "btn_leaderboarda.png",
                                      "btn_shop.png",
                                      "btn_shopa.png",
                                      "btn_set.png",
                                      "btn_seta.png",
                                      "btn_gogame01a.png",
                                      "btn_gogame01a2.png",
                                      "btn_gogame01b.png",
                                      "btn_gogame01b2.png",
                                      "menu_board01b.png",
                                      "menu_board01c.png",
                                      "menu_board01d.png",
                                      "menu_board01e.png",
                                      "menu_circle01a.png",
                                      "menu_circle01b.png",
                                      "menu_circle01c.png",
                                      "infochar_title.png",
                                      "charinfo_base.png",
                                      "btn_select.png",
                                      "btn_select_a.png",
                                      "btn_unlock.png",
                                      "shop_item_cocoa.png",
                                      "shop_itembg01.png",
                                      "shop_itembg01a.png",
                                      "shop_itembg02.png",
                                      "shop_itembg02a.png",
                                      "shop_itembg03.png",
                                      "shop_itembg03a.png",
                                      "shop_title.png",
                                      "text_bar.png",
                                      "avatar_01_small.png",
                                      "rank.png",
                                      "leaderboard_friend02a.png",
                                      "collection_title.png",
                                      "language_ena.png",
                                      "language_enb.png",
                                      "language_mya.png",
                                      "language_myb.png",
                                      "language_tha.png",
                                      "language_thb.png",
                                      "language_ida.png",
                                      "language_idb.png",
                                      "Help_title.png",
                                      "setting_title.png",
                                      "btn_setting_soundon.png",
                                      "btn_setting_soundoff.png",
                                      "btn_ok.png",
                                      "btn_cancel.png",
                                      "unlock_stickerA.png",
                                      "unlock_stickerB.png",
                                      "btn_back2.png",
                                      "btn_next2.png",
                                      "btn_backmenu.png",
                                      "menu_level.png",
                                      "menu_bestrecord.png",
                                      "menu_exp.png",
                                      "atk_skill_01.png"};
    // Large enough for the patterns below: the longest name they make, such as
    // "atk_skill_04_small.png", has 22 characters.
    char buf[64];
    for (const char* id : {"01", "02", "03", "04"}) {
        // Adds 20 names, five for each of the four ids, such as "img_char_01.png" and
        // "super_button04.png". Each format takes exactly one string, as snprintf is given only
        // `id`.
        for (const char* fmt : {"img_char_%s.png", "avatar_%s_big2.png", "atk_skill_%s.png",
                                "atk_skill_%s_small.png", "super_button%s.png"}) {
            std::snprintf(buf, sizeof buf, fmt, id);
            names.push_back(buf);
        }
    }
    for (const char* id : {"01", "02"})
        for (const char* fmt : {"item_%s.png", "item_%sa.png", "item_%s_icon.png"}) {
            std::snprintf(buf, sizeof buf, fmt, id);
            names.push_back(buf);
        }
    // Adds 36 names: two letters, nine numbers and two forms, from "collection_a_01.png" to
    // "collection_b_09a.png". The number is padded to two digits.
    for (const char* s : {"a", "b"})
        for (int i = 1; i <= 9; ++i)
            for (const char* fmt : {"collection_%s_%02d.png", "collection_%s_%02da.png"}) {
                std::snprintf(buf, sizeof buf, fmt, s, i);
                names.push_back(buf);
            }
    for (const char* set : kSets)
        for (const char* lang : kLangs) {
            // Built once for each of the ten pairs of set and language, so that a picture missing
            // from a single language atlas is reported with that language.
            std::set<std::string> frames = screenFrames(set, lang);
            for (const std::string& n : names)
                EXPECT_TRUE(frames.count(n)) << set << "/lang_" << lang << ": no frame " << n;
        }
}

TEST_F(ResourceTree, StandAlonePicturesExistInBothSets) {
    std::vector<std::string> files = {"background_20.jpg",    "takt_V2.png",         "menu_bg01a.jpg",
                                      "menu_bg01b.jpg",       "menu_bg02.jpg",       "menu_bg03.jpg",
                                      "menu_bg04.jpg",        "collection_bg01.jpg", "collection_bg02.jpg",
                                      "battle_bar_font01.png"};
    // Adds "tutorial_1_en.png" and "tutorial_2_en.png", and the same pair for each other language:
    // ten files beside the ten listed above.
    for (const char* lang : kLangs)
        for (int n = 1; n <= 2; ++n) files.push_back("tutorial_" + std::to_string(n) + "_" + lang + ".png");
    for (const char* set : kSets)
        for (const std::string& f : files) {
            // The size is read from the file's content, not judged by its extension, so a missing,
            // cut-off or mislabelled file that is neither format gives 0 by 0 and fails.
            Size s = imageSize(kRoot / set / f);
            EXPECT_TRUE(s.w > 0 && s.h > 0) << set << "/" << f << " is missing or not a PNG/JPEG";
        }
    // The score glyph sheet holds ten glyphs of 50 x 75 points.
    Size glyphs = imageSize(kRoot / "1024" / "battle_bar_font01.png");
    // Ten glyphs of 50 in one row make 500; a sheet of another width would not divide into these
    // cells.
    EXPECT_EQ(glyphs.w, 500);
    EXPECT_EQ(glyphs.h, 75);
}

TEST_F(ResourceTree, SoundsAndFontsExist) {
    for (const char* f :
         {"ui_bgm.mp3", "normal_bgm.mp3", "boss_bgm.mp3", "button.mp3", "shoot.mp3", "slash.mp3",
          "cyclone.mp3", "health.mp3", "minion.mp3", "monster.mp3", "tvl_elemental_split_wfx.mp3"}) {
        std::string b = readFile(kRoot / f);
        // Besides catching stubs, this makes the reads of the first bytes below valid; it is fatal
        // for that reason.
        ASSERT_GT(b.size(), 1000u) << f;
        bool id3 = b.compare(0, 3, "ID3") == 0;
        // An MP3 without an ID3 tag starts with a frame header, whose first 11 bits are ones:
        // 0xFF, then a byte with its top three bits set. For example, 0xFB & 0xE0 is 0xE0.
        bool sync = uint8_t(b[0]) == 0xFF && (uint8_t(b[1]) & 0xE0) == 0xE0;
        EXPECT_TRUE(id3 || sync) << f << " does not start like an MP3";
    }
    for (const char* f : {"fonts/bradybun.ttf", "fonts/FreeSans.ttf"}) {
        std::string b = readFile(kRoot / f);
        ASSERT_GT(b.size(), 10000u) << f;
        // The length 4 is given because the tag holds zero bytes: built from the bare literal, the
        // string would end at the first zero and be empty. The other two accepted tags are plain
        // text.
        EXPECT_TRUE(b.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || b.compare(0, 4, "true") == 0 ||
                    b.compare(0, 4, "OTTO") == 0)
            << f << " is not a font file";
    }
}

// One armature to check: the JSON file in the resource root, the armature's name inside it, the
// atlas that must hold its pictures, and the inclusive bounds, in seconds, for its first movement.
struct ArmatureCase {
    const char* file;
    const char* armature;
    const char* atlas;
    double minSeconds, maxSeconds;
};

TEST_F(ResourceTree, ArmaturesParseAndTheirFramesAreInTheirAtlas) {
    const ArmatureCase cases[] = {{"menu.json", "menu", "ani_menu", 2.0, 3.0},
                                  {"atk_super04.json", "atk_super04", "ingame", 1.2, 1.8}};
    for (const auto& c : cases) {
        rapidjson::Document d;
        std::string text = readFile(kRoot / c.file);
        ASSERT_FALSE(d.Parse(text.c_str()).HasParseError()) << c.file;
        // The order matters: RapidJSON asserts when a missing member is indexed, so its presence
        // is tested before it is read.
        ASSERT_TRUE(d.IsObject() && d.HasMember("armatures") && d["armatures"].IsArray()) << c.file;
        // Movement lengths are in frames; a file that gives no rate is taken to run at 30 frames a
        // second.
        double rate = d.HasMember("frameRate") ? d["frameRate"].GetDouble() : 30.0;
        bool found = false;
        for (const auto& arm : d["armatures"].GetArray()) {
            // A file may hold other armatures, which are passed over; `found` later tells a
            // missing name apart from one that was checked.
            if (std::string(arm["name"].GetString()) != c.armature) continue;
            found = true;
            for (const char* set : kSets) {
                const Atlas& atlas = loadAtlas(set, c.atlas);
                // Every display of every bone must be a frame name in both sets, compared exactly,
                // extension included.
                for (const auto& bone : arm["bones"].GetArray())
                    for (const auto& disp : bone["displays"].GetArray())
                        EXPECT_TRUE(atlas.frames.count(disp.GetString()))
                            << c.file << ": " << disp.GetString() << " not in " << set << "/" << c.atlas;
            }
            const auto& first = arm["movements"][0];
            // Frames divided by rate: 75 frames at 30 a second last 2.5 seconds, inside the 2 to 3
            // allowed for "menu".
            double seconds = first["duration"].GetDouble() / rate;
            EXPECT_GE(seconds, c.minSeconds) << c.file;
            EXPECT_LE(seconds, c.maxSeconds) << c.file;
            EXPECT_FALSE(first["loop"].GetBool()) << c.file << ": the first movement must complete once";
        }
        EXPECT_TRUE(found) << c.file << " has no armature " << c.armature;
    }
}

TEST_F(ResourceTree, AnimationsUseFramesOfTheBattleAtlases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kRoot / "animation.plist").c_str()));
    pugi::xml_node root = doc.child("plist").child("dict");
    // The expected value is text, since the plist value is compared as written; a missing entry
    // reads as an empty string and fails.
    EXPECT_STREQ(dictValue(dictValue(root, "properties"), "format").text().get(), "2");
    pugi::xml_node anims = dictValue(root, "animations");
    // Frames per animation, filled for every animation in the file and used after the loop for the
    // ones that must be there.
    std::map<std::string, int> frameCounts;
    for (pugi::xml_node k = anims.child("key"); k; k = k.next_sibling("key")) {
        int n = 0;
        for (pugi::xml_node f : dictValue(k.next_sibling("dict"), "frames").children("dict")) {
            ++n;
            std::string name = dictValue(f, "spriteframe").text().get();
            for (const char* set : kSets) {
                bool found = false;
                // One of the seven atlases is enough. Once the frame is found the later atlases
                // are not searched, and the search starts afresh for each set.
                for (const char* atlas :
                     {"skill", "enemy", "enemy2", "enemy_def1", "enemy_def2", "enemy_def3", "enemy_def4"})
                    found = found || loadAtlas(set, atlas).frames.count(name) > 0;
                EXPECT_TRUE(found) << k.text().get() << ": frame " << name << " is in no battle atlas of "
                                   << set;
            }
        }
        // The frames of every animation are looked up, but only those named below must reach a
        // minimum length.
        frameCounts[k.text().get()] = n;
    }
    // Indexing the map with a name that is not there adds it with 0, so a missing animation fails
    // the same check as one that is too short.
    for (const char* name : {"enemy_01", "enemy_02", "enemy_03", "enemy_04", "enemy_05", "enemy_06",
                             "enemy_07", "enemy_08", "enemy_09", "enemy_10", "enemy_26", "enemy_27",
                             "skill_hit_01", "skill_hit_02", "skill_hit_03", "skill_hit_04"})
        EXPECT_GE(frameCounts[name], 3) << name << " needs at least three frames";
}

}  // namespace
