/*
 * Loads the game's tables from a small set of fixture files and checks how text becomes records.
 * The fixture points the file service at those files, creates a fresh `GameData` for each test and
 * captures the log from before the load. The fixture files are faulty on purpose, with duplicates,
 * gaps, stray text, a broken table and a missing one, and the tests pin down what each fault turns
 * into. Several tests read the log as well as the records, because the load order and the lookups
 * can be seen there.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "data/GameData.h"
#include "engine/services/FileUtils.h"

namespace {

class GameDataTables : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::FileUtils::shared().setResourceRoot(ZILVO_SOURCE_DIR "/tests/game/data/fixtures/tables");
        engine::FileUtils::shared().setSearchPaths({""});
        // A new instance is created instead of taking the shared one, so these tests never see
        // tables loaded from another resource root.
        data = GameData::create();
        ASSERT_TRUE(data);
    }
    // As a member, the capture exists before `SetUp` runs, which is why the lines written while
    // loading can be searched in the tests.
    LogCapture log;
    engine::Ptr<GameData> data;
};

TEST_F(GameDataTables, ReadsOnlyElementsOfTheFirstRootAndLaterDuplicatesReplace) {
    EXPECT_EQ(data->getCharactersCount(), 2);
    EXPECT_EQ(data->getCharacterDataWithKey("99"), nullptr) << "a sibling not named element is skipped";
    EXPECT_EQ(data->getCharacterDataWithKey("98"), nullptr) << "a second root is ignored";
    CharacterData* first = data->getCharacterDataWithKey("01");
    ASSERT_NE(first, nullptr);
    // Two elements carry the id 01 and the later one wins as a whole; its fields are not merged
    // with those of the first.
    EXPECT_EQ(first->name, "First again");
    EXPECT_EQ(first->skillId, "03");
    EXPECT_EQ(first->hp[0], 20);
    // The replacement has no price tag: nothing of the first element survives.
    EXPECT_EQ(first->price, 0);
}

TEST_F(GameDataTables, NumberedFamiliesReadExactlyTheirCountAndMissingTagsGiveZero) {
    CharacterData* second = data->getCharacterDataWithKey("02");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->hp[0], 5);
    // Index is level minus one. The record has values for levels 1 and 10 only, and the gap
    // between them stays at 0 instead of being filled from its neighbours.
    for (int level = 2; level <= 9; ++level) EXPECT_EQ(second->hp[level - 1], 0) << "level " << level;
    EXPECT_EQ(second->hp[9], 50);
    EXPECT_EQ(second->levelIntervals[8], 900);
    EXPECT_EQ(second->levelIntervals[0], 0);
    EXPECT_EQ(second->superName, "");

    CharacterData* first = data->getCharacterDataWithKey("01");
    for (int level = 6; level <= 10; ++level) EXPECT_EQ(first->hp[level - 1], 0) << "level " << level;
}

TEST_F(GameDataTables, NumbersAreLeadingDecimalsOfTheText) {
    CharacterData* second = data->getCharacterDataWithKey("02");
    ASSERT_NE(second, nullptr);
    // Reading skips the leading space and stops at the first character that is not part of the
    // number. A minus sign counts as part of it, so -3 survives, and text without digits gives 0
    // instead of an error.
    EXPECT_EQ(second->price, 12) << "\" 12abc\" reads as 12";
    EXPECT_EQ(second->superRecharge, 0) << "no digits read as 0";
    EXPECT_EQ(second->superType, -3);

    SkillData* skill = data->getSkillDataWithKey("01");
    ASSERT_NE(skill, nullptr);
    EXPECT_FLOAT_EQ(skill->cooldown, 0.75f) << "\"0.75s\" reads as its leading number";
    EXPECT_EQ(skill->type, 1);
    EXPECT_EQ(skill->powers[0], 3);
    EXPECT_EQ(skill->powers[9], 30);
    EXPECT_EQ(skill->powers[4], 0);
}

TEST_F(GameDataTables, AreasTakeWidthAndHeightAndMissingPartsAreZero) {
    SkillData* skill = data->getSkillDataWithKey("01");
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->areas[0], engine::Size(100, 50.5f));
    EXPECT_EQ(skill->areas[1], engine::Size(0, 0)) << "area02 is missing";
    // A part that is missing costs only itself: the width of 120 is kept and the height becomes 0.
    EXPECT_EQ(skill->areas[2], engine::Size(120, 0)) << "area03 has no height";
}

TEST_F(GameDataTables, BossIgnoresItsDamageTagAndMissingChildrenAreEmpty) {
    BossData* boss = data->getBossDataWithKey("01");
    ASSERT_NE(boss, nullptr);
    // The damage of a boss stays 0 even though its element has such a tag, while the enemy further
    // down does read its damage of 3.
    EXPECT_EQ(boss->damage, 0);
    EXPECT_EQ(boss->img, "26");
    EXPECT_EQ(boss->hp, 40);
    EXPECT_EQ(boss->children[0].id, "01");
    EXPECT_EQ(boss->children[0].probability, 70);
    EXPECT_EQ(boss->children[1].probability, 30);
    // The record has a third child slot although the table fills just two, so code that walks the
    // children has to expect an empty id with probability 0.
    EXPECT_EQ(boss->children[2].id, "");
    EXPECT_EQ(boss->children[2].probability, 0);

    EnemyData* enemy = data->getEnemyDataWithKey("01");
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->damage, 3);
    EXPECT_EQ(enemy->pathId, "01");
    PathData* path = data->getPathDataWithKey("01");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->peak, 2);
    EXPECT_EQ(path->type, 2);
    EXPECT_EQ(path->speed, 60);
    EXPECT_EQ(path->y2, 5);
    EXPECT_EQ(path->y1, 2);
}

TEST_F(GameDataTables, MalformedAndMissingTablesAreEmptyAndLoadingGoesOn) {
    // A table that cannot be parsed and one that cannot be read end alike, as an empty table whose
    // lookups give null. Only the log tells the two apart.
    EXPECT_TRUE(data->items().empty()) << "items.xml is not well-formed";
    EXPECT_EQ(data->getStagesCount(), 0) << "stages.xml does not exist";
    EXPECT_EQ(data->getItemDataWithKey("01"), nullptr);
    // The search gives a negative index for a line that is not there, so 0 or more means the
    // complaint was logged.
    EXPECT_GE(log.indexOf("GameData: XML/items.xml is not well-formed XML"), 0);
    EXPECT_GE(log.indexOf("GameData: cannot read XML/stages.xml"), 0);
    // Tables after the broken one were still read.
    EXPECT_EQ(data->getCharactersCount(), 2);
}

TEST_F(GameDataTables, LoadsInTheFixedOrderWithItsLogLines) {
    int path = log.indexOf("---------- Loading Path ----------");
    int items = log.indexOf("---------- Loading Items ----------");
    int characters = log.indexOf("---------- Loading Character ----------");
    int skills = log.indexOf("---------- Loading Skills ----------");
    int enemies = log.indexOf("---------- Loading Enemy ----------");
    int bosses = log.indexOf("---------- Loading Boss ----------");
    int stages = log.indexOf("---------- Loading Stage ----------");
    // One check against 0 covers the whole chain: each later index must be greater than the one
    // before, so a heading that is missing, with its negative index, breaks the order.
    ASSERT_GE(path, 0);
    EXPECT_LT(path, items);
    EXPECT_LT(items, characters);
    EXPECT_LT(characters, skills);
    EXPECT_LT(skills, enemies);
    EXPECT_LT(enemies, bosses);
    EXPECT_LT(bosses, stages);
    EXPECT_TRUE(log.contains("pathid: 01, peak: 2, type: 2, speed: 60"));
    EXPECT_TRUE(log.contains("character id: 02, name: Second hero, skillId: 02, price: 12"));
    EXPECT_TRUE(log.contains("load character.xml done"));
    // Areas are logged with six decimals, so this line also shows that the missing height was
    // stored as 0.
    EXPECT_TRUE(log.contains("-- area: (120.000000, 0.000000)"));
    EXPECT_TRUE(log.contains("boss id: 01, img: 26, path Id: 01, type: 3, hp: 40, score: 300"));
    EXPECT_TRUE(log.contains("-- Child: (id: 02, prob: 30)"));
    EXPECT_TRUE(log.contains("enemy id: 01, img: 01, path Id: 01, type: 1, hp: 2, score: 15, damage: 3"));
}

TEST_F(GameDataTables, SkillLookupLogsTheKeyAndTheOutcome) {
    // The lines from loading are cleared first, so the lookup's own two lines can be compared by
    // count and position.
    log.lines.clear();
    EXPECT_EQ(data->getSkillDataWithKey("77"), nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "get skill 77");
    EXPECT_EQ(log.lines[1], "ret == null");
    log.lines.clear();
    EXPECT_NE(data->getSkillDataWithKey("01"), nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"get skill 01", "ret == ok"}));
    // A null key is answered with null like an unknown one. It comes after the log comparison, so
    // what it logs is left open here.
    EXPECT_EQ(data->getSkillDataWithKey(nullptr), nullptr);
}

// Collects the keys of a table. A map hands them out sorted, so two tables compare equal whatever
// order their records were read in.
template <class Record>
std::vector<std::string> idsOf(const std::map<std::string, engine::Ptr<Record>>& table) {
    std::vector<std::string> ids;
    for (const auto& entry : table) ids.push_back(entry.first);
    return ids;
}

TEST_F(GameDataTables, TablesFromMemoryParseAsTheirFilesDo) {
    // Every record logs its fields, so equal log lines from the first table on mean equal records.
    const int first = log.indexOf("---------- Loading Path ----------");
    ASSERT_GE(first, 0);
    // The copy starts at the first table's heading, because anything logged before it does not
    // belong to the tables.
    const std::vector<std::string> fromFiles(log.lines.begin() + first, log.lines.end());

    auto bytesOf = [](const char* file) { return engine::FileUtils::shared().getFileData(file); };
    // The tables take only a pointer and a length, so these vectors own the bytes and must stay
    // alive until `createFromMemory` has returned.
    const std::vector<unsigned char> paths = bytesOf("XML/path.xml"), items = bytesOf("XML/items.xml"),
                                     characters = bytesOf("XML/character.xml"),
                                     skills = bytesOf("XML/skills.xml"),
                                     enemies = bytesOf("XML/enemy_normal.xml"),
                                     bosses = bytesOf("XML/enemy_boss.xml");
    GameData::Tables tables;
    tables.paths = {paths.data(), paths.size()};
    // The items bytes are passed on as broken as they are on disk, so both ways of loading have to
    // treat malformed text alike.
    tables.items = {items.data(), items.size()};
    tables.characters = {characters.data(), characters.size()};
    tables.skills = {skills.data(), skills.size()};
    tables.enemies = {enemies.data(), enemies.size()};
    tables.bosses = {bosses.data(), bosses.size()};
    // stages stays empty, as its file is missing from the fixture.
    log.lines.clear();
    engine::Ptr<GameData> fromMemory = GameData::createFromMemory(tables);
    ASSERT_TRUE(fromMemory);

    EXPECT_EQ(log.lines, fromFiles);
    EXPECT_EQ(idsOf(fromMemory->paths()), idsOf(data->paths()));
    EXPECT_EQ(idsOf(fromMemory->items()), idsOf(data->items()));
    EXPECT_EQ(idsOf(fromMemory->characters()), idsOf(data->characters()));
    EXPECT_EQ(idsOf(fromMemory->skills()), idsOf(data->skills()));
    EXPECT_EQ(idsOf(fromMemory->enemies()), idsOf(data->enemies()));
    EXPECT_EQ(idsOf(fromMemory->bosses()), idsOf(data->bosses()));
    EXPECT_EQ(fromMemory->getStagesCount(), 0);
    // Guards the comparisons above, which two empty sets of tables would pass as well.
    EXPECT_FALSE(fromMemory->characters().empty());
}

TEST_F(GameDataTables, LookupsCompareIdsExactly) {
    // Ids are text, not numbers: 1 does not find 01, and a trailing space is enough to miss.
    EXPECT_EQ(data->getCharacterDataWithKey("1"), nullptr);
    EXPECT_EQ(data->getCharacterDataWithKey("01 "), nullptr);
    EXPECT_EQ(data->getCharacterDataWithKey(nullptr), nullptr);
    EXPECT_NE(data->getCharacterDataWithKey("01"), nullptr);
}

}  // namespace
