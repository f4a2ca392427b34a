// The shipped tables and texts hang together: every record that another record names exists, the stage
// cycle has the shape the battle expects, every text key that the screens look up exists in every language
// with exactly the printf conversions its caller passes, and every character of every text has a glyph in
// the font its language uses. Resource checks run against the built resources and are skipped without them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "data/GameData.h"
#include "data/Languages.h"
#include "data/MXStaticData.h"
#include "data/MXStaticDataKeys.h"
#include "data/StaticText.h"
#include "engine/core/Log.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"

namespace {

// Adjacent string literals are joined at compile time, so both macros must expand to quoted
// strings; a bare path would not compile.
const char* const kShippedData = ZILVO_SOURCE_DIR "/assets/data";
const char* const kBuiltResources = ZILVO_BINARY_DIR "/resources";

// One font stands for the whole built tree. A tree that has this font but lacks other files counts
// as present, so the tests then run and report what is missing instead of skipping.
bool builtResourcesPresent() {
    FILE* probe = std::fopen((std::string(kBuiltResources) + "/fonts/bradybun.ttf").c_str(), "rb");
    if (!probe) return false;
    std::fclose(probe);
    return true;
}

// Changes the process-wide FileUtils, so the setting outlives the caller. A test that reads the
// source tables calls this itself rather than relying on the suite set-up, because another test
// may have pointed FileUtils at the built resources since.
void useShippedData() {
    engine::FileUtils::shared().setResourceRoot(kShippedData);
    engine::FileUtils::shared().setSearchPaths({""});
}

// The conversions of a printf format as a string of kinds: 'd' an int, 'f' a double, 's' a text; '?' for
// anything else (an unknown or unsafe conversion such as %n). "%%" is not a conversion.
std::string conversionsOf(const std::string& format) {
    std::string kinds;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // Steps onto the character after the percent sign. For "%%" that is the second sign, and
        // the loop's own increment then passes it, so "100%% sure %i" yields only "d".
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::string("-+ #0").find(format[i]) != std::string::npos) ++i;
        while (i < format.size() && isdigit(static_cast<unsigned char>(format[i]))) ++i;
        // For "%.1f" this passes the dot and the 1 and leaves i on the f. Length modifiers and a
        // '*' width are not skipped: "%ld" stops at the l and is reported as '?', which no entry
        // of kTextKeys accepts.
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && isdigit(static_cast<unsigned char>(format[i]))) ++i;
        }
        // The text ended inside a conversion, as in "cut %". Returning '?' makes a truncated
        // format differ from every expected string.
        if (i >= format.size()) return kinds + '?';
        char c = format[i];
        if (c == 'd' || c == 'i')
            kinds += 'd';
        else if (c == 'f' || c == 'g' || c == 'e')
            kinds += 'f';
        else if (c == 's')
            kinds += 's';
        else
            kinds += '?';
    }
    return kinds;
}

// The table checks below trust this parser, so it is tested by itself: if it dropped a conversion,
// a translation that reads an argument nobody passes would go unnoticed.
TEST(FormatConversions, AreReadInOrderAndPercentSignsAreNotConversions) {
    EXPECT_EQ(conversionsOf("Wave %d"), "d");
    EXPECT_EQ(conversionsOf("Use %d cocoa to buy %s?"), "ds");
    EXPECT_EQ(conversionsOf("%d  %.1fs"), "df");
    EXPECT_EQ(conversionsOf("100%% sure %i"), "d");
    EXPECT_EQ(conversionsOf("plain"), "");
    EXPECT_EQ(conversionsOf("bad %n"), "?");
    EXPECT_EQ(conversionsOf("cut %"), "?");
}

// Every key of the language tables that a screen looks up, with the conversions its caller passes.
struct TextKey {
    const char* key;
    // Kinds in argument order, as conversionsOf() returns them. Order matters because printf takes
    // its arguments by position: for "ds" a translation that puts the %s before the %d gives "sd"
    // and fails.
    const char* conversions;
};
// Kept by hand. Nothing here derives the entries from the callers, so a new key or a changed
// argument list must be entered here too, or the test goes on checking the old form.
const TextKey kTextKeys[] = {
    // main menu
    {"touch_to_start", ""},
    {"daily_cocoa", "d"},
    // battle, banner, hero bar, pause menu, tutorial
    {"wave", "d"},
    {"boss", ""},
    {"game_end", ""},
    {"hp_4", "dd"},
    {"warning", ""},
    {"touch_to_next", ""},
    // result
    {"score", "d"},
    {"best", "d"},
    {"exp_plus", "d"},
    {"exp", ""},
    {"share2", "dd"},
    // prepare scene, item offer
    {"use_cocoa", "ds"},
    // character pages
    {"name", ""},
    {"level", "d"},
    {"hp_2", "d"},
    {"exp2", ""},
    {"exp3", ""},
    {"max", ""},
    {"skill_2", "s"},
    {"cooldown", "df"},
    {"cooldown2", "d"},
    {"super_2", "s"},
    {"super_desc", ""},
    {"confirm", "sd"},
    {"no_cocoa", ""},
    // attribute badges
    {"hp", ""},
    {"hp_3", "d"},
    {"level_max", "d"},
    {"power", "d"},
    // shop
    {"redeem_input", ""},
    {"redeem_fail", ""},
    {"redeem_used", ""},
    {"redeem_success", ""},
    // leaderboard
    {"input_name", ""},
    {"rank", ""},
    {"score2", ""},
    {"share", "d"},
};

// Loads the game tables once and lets all the tests of the suite share them through static
// members. The tests only read the records; one that changed them would affect the tests that run
// after it.
class ShippedData : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        useShippedData();
        // Lives until this function returns, so what is logged while the tables load stays off
        // stderr, and the destructor then restores normal logging. useShippedData() has to come
        // before the load so that the files are looked up in the source tree.
        LogCapture quiet;
        holder = GameData::create();
        data = holder.get();
    }
    static void TearDownTestSuite() {
        // The raw pointer is cleared before its owner lets go, so it never points at released
        // data.
        data = nullptr;
        holder.reset();
    }
    // Every key built from a record id, with no conversions.
    static std::vector<std::string> idKeys() {
        // Each key is a prefix plus a record id, for example "charname_02". The ids come from the
        // loaded tables, so adding a record at once demands its texts in all languages.
        std::vector<std::string> keys;
        for (const auto& c : data->characters()) {
            keys.push_back("charname_" + c.first);
            keys.push_back("supername_" + c.first);
        }
        for (const auto& s : data->skills()) keys.push_back("skillname_" + s.first);
        for (const auto& i : data->items()) keys.push_back("item_desc_" + i.first);
        return keys;
    }
    // Owns the tables; data is a plain pointer into it that keeps the tests short. Both are static
    // because googletest makes a new fixture object for each test and the suite set-up is a static
    // function.
    static engine::Ptr<GameData> holder;
    static GameData* data;
};
engine::Ptr<GameData> ShippedData::holder;
GameData* ShippedData::data = nullptr;

TEST_F(ShippedData, HeroesSkillsAndItemsAreComplete) {
    // Together with the four look-ups below, the exact count means there is no hero besides these.
    // A fifth hero needs this number and the id lists of this file extended.
    ASSERT_EQ(data->getCharactersCount(), 4);
    for (const char* id : {"01", "02", "03", "04"}) {
        CharacterData* hero = data->getCharacterDataWithKey(id);
        // ASSERT rather than EXPECT: the lines below dereference the pointer, so a missing record
        // has to end the test here.
        ASSERT_NE(hero, nullptr) << id;
        SkillData* skill = data->getSkillDataWithKey(hero->skillId.c_str());
        ASSERT_NE(skill, nullptr) << id;
        EXPECT_EQ(hero->superType, 1) << id << ": the only super skill that plays and completes";
        EXPECT_GT(hero->superRecharge, 0) << id;
        EXPECT_GT(hero->hp[0], 0) << id;
        // Starts at 1 because each level is compared with the one below it. Equal hp on
        // neighbouring levels is allowed, a drop is not. The message counts levels from one, so
        // index 1 is reported as level 2.
        for (int level = 1; level < CharacterData::kLevels; ++level)
            EXPECT_GE(hero->hp[level], hero->hp[level - 1]) << id << " level " << level + 1;
        for (int k = 0; k < CharacterData::kLevelIntervals; ++k) EXPECT_GT(hero->levelIntervals[k], 0) << id;
        EXPECT_GT(skill->cooldown, 0.0f) << id;
        // Power may stay level or grow. The area only has to be non-empty at each level and may
        // shrink from one level to the next.
        for (int level = 0; level < SkillData::kLevels; ++level) {
            EXPECT_GE(skill->powers[level], 1) << id;
            EXPECT_GT(skill->areas[level].width, 0) << id;
            EXPECT_GT(skill->areas[level].height, 0) << id;
            if (level > 0) {
                EXPECT_GE(skill->powers[level], skill->powers[level - 1]) << id;
            }
        }
    }
    EXPECT_EQ(data->getCharacterDataWithKey("02")->price, 0) << "the starter is free";
    for (const char* id : {"01", "03", "04"}) EXPECT_GT(data->getCharacterDataWithKey(id)->price, 0) << id;
    EXPECT_EQ(data->getCharacterDataWithKey("02")->skillId, "02") << "the starter slashes";

    ASSERT_NE(data->getItemDataWithKey("01"), nullptr);
    ASSERT_NE(data->getItemDataWithKey("02"), nullptr);
    EXPECT_EQ(data->getItemDataWithKey("01")->type, 1);
    EXPECT_EQ(data->getItemDataWithKey("02")->type, 2);
}

TEST_F(ShippedData, EveryEnemyAndBossNamesRecordsThatExist) {
    EXPECT_GE(data->enemies().size(), 8u);
    std::set<int> pathTypes;
    for (const auto& entry : data->enemies()) {
        const EnemyData& enemy = *entry.second;
        PathData* path = data->getPathDataWithKey(enemy.pathId.c_str());
        ASSERT_NE(path, nullptr) << "enemy " << entry.first;
        pathTypes.insert(path->type);
        // atoi gives 0 for a text that does not begin with a number, so the lower bound also
        // catches an empty or malformed img.
        int img = std::atoi(enemy.img.c_str());
        EXPECT_TRUE(img >= 1 && img <= 25) << "enemy " << entry.first << " is drawn at 1.2 as a normal enemy";
        EXPECT_GT(enemy.hp, 0);
        EXPECT_GT(enemy.damage, 0);
        EXPECT_GT(enemy.score, 0);
    }
    // Comparing whole sets works both ways: it fails if one of the four kinds is no longer used
    // and also if an enemy names a path of some fifth kind.
    EXPECT_EQ(pathTypes, (std::set<int>{0, 1, 2, 3})) << "normal enemies use all four kinds of path";

    EXPECT_GE(data->bosses().size(), 2u);
    for (const auto& entry : data->bosses()) {
        const BossData& boss = *entry.second;
        EXPECT_NE(data->getPathDataWithKey(boss.pathId.c_str()), nullptr) << "boss " << entry.first;
        // The other side of the split at 25: normal enemies use numbers 1 to 25 and bosses the
        // ones above, so a record entered in the wrong table fails one of the two checks.
        EXPECT_GT(std::atoi(boss.img.c_str()), 25) << "boss " << entry.first;
        // A boss may have no children at all, but a listed child needs a positive weight. Stage
        // slots differ: there a weight of 0 is accepted.
        for (const ChildEnemyData& child : boss.children) {
            EXPECT_GT(child.probability, 0) << "boss " << entry.first;
            EXPECT_NE(data->getEnemyDataWithKey(child.id.c_str()), nullptr) << "boss " << entry.first;
        }
    }
    // Covers all paths, including ones that no enemy names. Only type 2 has to have a peak, and y1
    // may equal y2, which leaves a single height.
    for (const auto& entry : data->paths()) {
        if (entry.second->type == 2) {
            EXPECT_GT(entry.second->peak, 0) << "hop path " << entry.first;
        }
        EXPECT_GT(entry.second->speed, 0) << entry.first;
        EXPECT_LE(entry.second->y1, entry.second->y2) << entry.first;
    }
}

TEST_F(ShippedData, StagesFormACycleWithABossEveryFifthWaveAndARisingCurve) {
    int count = data->getStagesCount();
    ASSERT_GE(count, 10);
    const StageData* previous = nullptr;
    for (int n = 1; n <= count; ++n) {
        // Stage keys have two digits, so 3 becomes "03" and 10 stays "10". Counting from 1 to the
        // number of records means the ids must run without a gap: with ten stages where "07" is
        // missing, the look-up of "07" gives null.
        std::string key = engine::format("%02i", n);
        StageData* stage = data->getStageDataWithKey(key.c_str());
        ASSERT_NE(stage, nullptr) << "the cycle looks up stage " << key;
        EXPECT_GT(stage->generateRate, 0.0f) << key;
        // Waves 5, 10, 15 and so on. Only the first slot is looked up, and in the boss table. The
        // continue also leaves previous alone, so wave 6 is compared with wave 4 and the boss
        // wave's count and rate do not disturb the curve.
        if (n % 5 == 0) {
            EXPECT_EQ(stage->type, 1) << key;
            EXPECT_NE(data->getBossDataWithKey(stage->enemies[0].id.c_str()), nullptr) << key;
            EXPECT_GE(stage->totalEnemies, 1) << key;
            continue;
        }
        EXPECT_EQ(stage->type, 0) << key;
        // A slot with weight 0 may name an enemy that does not exist, so its id is not looked up.
        // The sum must still be positive, which means at least one slot carries weight.
        int weight = 0;
        for (const StageEnemySlot& slot : stage->enemies) {
            weight += slot.probability;
            if (slot.probability > 0) {
                EXPECT_NE(data->getEnemyDataWithKey(slot.id.c_str()), nullptr) << key;
            }
        }
        EXPECT_GT(weight, 0) << key;
        // Null only for the first normal wave. generateRate is read as a delay here: a smaller
        // value sends enemies faster, so it may fall or hold while totalEnemies may rise or hold.
        if (previous) {
            EXPECT_GE(stage->totalEnemies, previous->totalEnemies) << key << " sends no fewer enemies";
            EXPECT_LE(stage->generateRate, previous->generateRate) << key << " sends them no slower";
        }
        previous = stage;
    }
}

TEST_F(ShippedData, EveryLanguageHasEveryKeyWithTheConversionsItsCallerPasses) {
    useShippedData();
    for (int language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(languageFiles(language).textTable);
        engine::Ptr<Nubrix::StaticText> table = loadTextTable(language);
        ASSERT_TRUE(table);
        for (const TextKey& k : kTextKeys) {
            const char* value = table->getValue(k.key);
            // Must stop the test when null, since conversionsOf() below builds a std::string from
            // the pointer.
            ASSERT_NE(value, nullptr) << k.key;
            EXPECT_STRNE(value, "") << k.key;
            EXPECT_EQ(conversionsOf(value), k.conversions) << k.key << " = \"" << value << "\"";
        }
        for (const std::string& key : idKeys()) {
            const char* value = table->getValue(key.c_str());
            ASSERT_NE(value, nullptr) << key;
            EXPECT_STRNE(value, "") << key;
            // Stricter than conversionsOf(): these texts never pass through printf, so even "%%"
            // would appear on screen as two signs.
            EXPECT_EQ(std::string(value).find('%'), std::string::npos) << key << " is shown as it is";
        }
        // Here the table's value is an image name, which has to match the name built from the page
        // and the language code. Whether that image exists is checked with the resource sets
        // further down.
        for (int page : {1, 2}) {
            std::string key = engine::format("tutorial_%d", page);
            const char* value = table->getValue(key.c_str());
            ASSERT_NE(value, nullptr) << key;
            EXPECT_EQ(std::string(value),
                      engine::format("tutorial_%d_%s.png", page, languageFiles(language).code));
        }
    }
}

TEST_F(ShippedData, TheHelpTableHasEveryKeyConstant) {
    useShippedData();
    // sharedData() keeps one instance, so an earlier one might hold data read from another root.
    // Purging first forces a fresh read from the shipped files, and purging at the end keeps this
    // instance from reaching later tests.
    MXStaticData::purge();
    MXStaticData* help = MXStaticData::sharedData();
    ASSERT_TRUE(help->hasDictionary());
    for (const char* key : MXStaticKey::kAll) {
        EXPECT_STRNE(help->stringFromKey(key), "") << key;
        // Even a lone percent sign fails: in "50% off" the space is taken as a flag and the o as
        // an unknown conversion, which gives "?".
        EXPECT_EQ(conversionsOf(help->stringFromKey(key)), "") << key << " is shown as it is";
    }
    MXStaticData::purge();
}

// Every code point of a UTF-8 text (invalid bytes become U+FFFD, which no font here provides).
std::vector<Uint32> codePoints(const std::string& text) {
    std::vector<Uint32> points;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The leading bits give the length of the sequence: 0xxxxxxx is 1 byte, 110xxxxx is 2,
        // 1110xxxx is 3 and 11110xxx is 4. Anything else, such as a continuation byte 10xxxxxx in
        // first place, gives 0.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Also catches a sequence cut off by the end of the text, before the loop below would read
        // past it. Only one byte is skipped, so decoding resumes at the very next one.
        if (length == 0 || i + length > text.size()) {
            points.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the first byte, and each further byte adds six. For
        // E0 B8 AA the length is 3 and the mask 0x0F, so point goes 0, 0x38, 0xE2A, which is the
        // Thai letter U+0E2A.
        Uint32 point = length == 1 ? c : c & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

// Closes the font at the end of its scope, also when a failed ASSERT returns from the test early.
// The objects below live inside loop bodies, so they are closed before TTF_Quit() runs.
class Font {
  public:
    // A font that cannot be opened leaves font_ null instead of throwing, so callers check get()
    // before use.
    explicit Font(const std::string& path) { font_ = TTF_OpenFont(path.c_str(), 24); }
    ~Font() {
        if (font_) TTF_CloseFont(font_);
    }
    TTF_Font* get() const { return font_; }

  private:
    TTF_Font* font_ = nullptr;
};

// The characters of text that font cannot draw (line breaks are layout, not glyphs).
std::string missingGlyphs(TTF_Font* font, const std::string& text) {
    // Stays empty when the font covers the whole text, which is what the tests compare with.
    // Otherwise it lists code points in text order, such as "U+0E2A ", and repeats one that occurs
    // more than once.
    std::string missing;
    for (Uint32 point : codePoints(text)) {
        if (point == '\n' || point == '\r') continue;
        // The 32-bit call takes the whole code point; TTF_GlyphIsProvided has a 16-bit parameter
        // and could not ask about characters above U+FFFF.
        if (!TTF_GlyphIsProvided32(font, point)) missing += engine::format("U+%04X ", point);
    }
    return missing;
}

TEST_F(ShippedData, EveryCharacterOfEveryTextHasAGlyphInItsLanguagesFont) {
    if (!builtResourcesPresent()) GTEST_SKIP() << "no built resources in " << kBuiltResources;
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    // Texts are read from the source tree while fonts are opened by their full path in the built
    // one, so the fonts do not depend on the search paths set here.
    useShippedData();
    std::set<std::string> fonts;
    for (int language = 0; language < kLanguageCount; ++language) {
        const LanguageFiles& files = languageFiles(language);
        fonts.insert(files.font);
        Font font(std::string(kBuiltResources) + "/" + files.font);
        ASSERT_NE(font.get(), nullptr) << files.font << ": " << TTF_GetError();
        engine::Ptr<Nubrix::StaticText> table = loadTextTable(language);
        ASSERT_TRUE(table);
        // Walks all the strings of the table, not just those in kTextKeys, so a text without an
        // entry there must be drawable too.
        for (const auto& entry : table->strings())
            EXPECT_EQ(missingGlyphs(font.get(), entry.second), "") << files.textTable << " " << entry.first;
    }
    // Each language's help pages, in that language's font.
    for (int language = 0; language < kLanguageCount; ++language) {
        const LanguageFiles& files = languageFiles(language);
        Font font(std::string(kBuiltResources) + "/" + files.font);
        ASSERT_NE(font.get(), nullptr);
        engine::Ptr<Nubrix::StaticText> help = loadHelpTable(language);
        ASSERT_TRUE(help) << files.helpTable;
        for (const char* key : MXStaticKey::kAll)
            EXPECT_EQ(missingGlyphs(font.get(), Nubrix::textOr(help.get(), key)), "")
                << files.helpTable << " " << key;
    }
    TTF_Quit();
}

TEST_F(ShippedData, EveryLanguageHasItsOwnHelpPagesAndSuperDescriptions) {
    useShippedData();
    // Texts that must be really translated. The comparison below is on content, so an English text
    // copied into another language's file fails as well as a missing one.
    const char* const helpKeys[] = {
        "help_lb_go_title",    "help_lb_go_text",           "help_lb_gm_title",
        "help_lb_gm_text",     "help_lb_itm01_title",       "help_lb_itm01_text",
        "help_lb_itm02_title", "help_lb_itm02_text",        "help_lb_about_title",
        "help_lb_about_text",  "alert_title_failed_redeem", "alert_message_failed_redeem"};
    engine::Ptr<Nubrix::StaticText> englishHelp = loadHelpTable(0);
    engine::Ptr<Nubrix::StaticText> englishTexts = loadTextTable(0);
    ASSERT_TRUE(englishHelp && englishTexts);
    for (int language = 0; language < kLanguageCount; ++language) {
        const LanguageFiles& files = languageFiles(language);
        // The language's own file, not what falls back to English.
        engine::Ptr<Nubrix::StaticText> help = Nubrix::StaticText::create(files.helpTable);
        engine::Ptr<Nubrix::StaticText> texts = Nubrix::StaticText::create(files.textTable);
        ASSERT_TRUE(help && texts) << files.code;
        for (const char* key : helpKeys) {
            ASSERT_NE(help->getValue(key), nullptr) << files.helpTable << " " << key;
            // Language 0 is English and would be compared with itself, so for it only the presence
            // of the key is checked.
            if (language != 0) {
                EXPECT_STRNE(help->getValue(key), englishHelp->getValue(key))
                    << files.helpTable << " " << key;
            }
        }
        for (const char* id : {"01", "02", "03", "04"}) {
            const std::string key = std::string("superdesc_") + id;
            ASSERT_NE(texts->getValue(key.c_str()), nullptr) << files.textTable << " " << key;
            if (language != 0) {
                EXPECT_STRNE(texts->getValue(key.c_str()), englishTexts->getValue(key.c_str()))
                    << files.textTable << " " << key;
            }
        }
    }
}

// The look-up order of one resource set over the built resources.
void useResourceSet(const char* set) {
    // The new root and search order stay in force after the test ends, which is why tests of the
    // source tables call useShippedData() again.
    engine::FileUtils::shared().setResourceRoot(kBuiltResources);
    engine::FileUtils::shared().setSearchPaths({set, ""});
}

TEST_F(ShippedData, EveryFileTheCodeOpensResolvesInBothResourceSets) {
    if (!builtResourcesPresent()) GTEST_SKIP() << "no built resources in " << kBuiltResources;
    std::vector<std::string> files = {
        "XML/path.xml",       "XML/character.xml", "XML/skills.xml", "XML/enemy_normal.xml",
        "XML/enemy_boss.xml", "XML/stages.xml",    "XML/items.xml",  "XML/mx_static_data_en.plist",
        "animation.plist",    "ingame.plist",      "ingame.png"};
    // An atlas is a pair, the plist with the frames and the png with the pixels, and the absence
    // of either is reported.
    for (const char* atlas :
         {"skill", "enemy", "enemy2", "enemy_def1", "enemy_def2", "enemy_def3", "enemy_def4"}) {
        files.push_back(std::string(atlas) + ".plist");
        files.push_back(std::string(atlas) + ".png");
    }
    for (int language = 0; language < kLanguageCount; ++language) {
        const LanguageFiles& l = languageFiles(language);
        // Languages may share a file, such as a font, so names can occur twice in the list. That
        // merely repeats a check.
        files.insert(files.end(), {l.textTable, l.atlasPlist, l.atlasTexture, l.font, l.helpTable});
        for (int page : {1, 2}) files.push_back(engine::format("tutorial_%d_%s.png", page, l.code));
    }
    // Each set is searched separately, so a file present in just one of them is reported with the
    // name of the set that lacks it. EXPECT lets a single run list all the gaps.
    for (const char* set : {"512", "1024"}) {
        useResourceSet(set);
        for (const std::string& file : files)
            EXPECT_TRUE(engine::FileUtils::shared().isFileExist(file)) << set << ": " << file;
    }
}

TEST_F(ShippedData, EveryAnimationAndFrameTheRecordsNameExistsInBothResourceSets) {
    if (!builtResourcesPresent()) GTEST_SKIP() << "no built resources in " << kBuiltResources;
    for (const char* set : {"512", "1024"}) {
        SCOPED_TRACE(set);
        useResourceSet(set);
        // Both caches are shared and look things up by name. Without emptying them, frames loaded
        // from "512" would still be found in the "1024" pass and hide what is missing there. The
        // paths must already be set when loadResourses() refills them.
        engine::SpriteFrameCache::shared().removeSpriteFrames();
        engine::AnimationCache::shared().removeAll();
        GameData::loadResourses();
        engine::SpriteFrameCache::shared().addSpriteFramesWithFile("ingame.plist");
        std::vector<std::string> animations;
        // Goes through a number, so an img of "7" or "07" gives "enemy_07" either way. Bosses
        // share the same naming, with the numbers above 25.
        for (const auto& e : data->enemies())
            animations.push_back(engine::format("enemy_%02d", std::atoi(e.second->img.c_str())));
        for (const auto& b : data->bosses())
            animations.push_back(engine::format("enemy_%02d", std::atoi(b.second->img.c_str())));
        for (const auto& s : data->skills()) animations.push_back("skill_hit_" + s.first);
        for (const std::string& name : animations) {
            engine::Ptr<engine::Animation> animation = engine::AnimationCache::shared().getAnimation(name);
            // Ends the test on the first missing animation, because the frame count is read
            // through the pointer on the next line.
            ASSERT_TRUE(animation) << name;
            EXPECT_GE(animation->frameCount(), 2u) << name << " moves";
        }
        std::vector<std::string> frames;
        for (const auto& i : data->items()) frames.push_back("item_" + i.first + "_icon.png");
        for (const auto& s : data->skills()) {
            frames.push_back("atk_skill_" + s.first + ".png");
            frames.push_back("atk_skill_" + s.first + "_small.png");
        }
        // The button frame depends on the kind of super skill and not on the hero: superType 1,
        // the value the heroes test demands, gives "super_button01.png" for all of them.
        for (const auto& c : data->characters())
            frames.push_back(engine::format("super_button%02i.png", c.second->superType));
        for (const std::string& name : frames)
            EXPECT_TRUE(engine::SpriteFrameCache::shared().findSpriteFrame(name)) << name;
    }
    // Leaves the shared caches empty, so later tests do not find frames of the last set.
    engine::SpriteFrameCache::shared().removeSpriteFrames();
    engine::AnimationCache::shared().removeAll();
}

}  // namespace
