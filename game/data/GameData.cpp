/*
 * Builds seven in-memory tables of game records from XML and answers lookups in them by id. Both
 * init overloads run loadTables, which walks one fixed list of tables, has a reader callback fill
 * a fresh document for each, and passes it to the matching loader; the overloads differ in where
 * the bytes come from and in whether sprite atlases are loaded too. A document that cannot be read
 * or parsed is left empty, so its table gains no records while the others still load. Lookups hand
 * out borrowed pointers to records the tables hold, and null for an unknown key.
 */
#include "data/GameData.h"

#include <climits>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"

namespace {

// The text content of the first child element named tag; "" when there is none.
std::string textOf(const pugi::xml_node& element, const char* tag) {
    // pugixml gives an empty node for a missing child and "" for its text, so the string is never
    // built from a null pointer.
    return element.child(tag).text().get();
}

// A leading decimal integer: leading blanks allowed, stops at the first other character, 0 without digits.
// Values beyond the int range are clamped rather than wrapped.
int intOf(const pugi::xml_node& element, const char* tag) {
    const char* text = element.child(tag).text().get();
    // strtol yields a long, which can be wider than int: where long has 64 bits, "3000000000"
    // comes back whole and saturate brings it to 2147483647. A missing tag reads as "" and gives
    // 0, so callers cannot tell it from a written 0.
    return engine::saturate<int>(std::strtol(text, nullptr, 10));
}

// A leading decimal floating number narrowed to float; 0 without digits.
float floatOf(const pugi::xml_node& element, const char* tag) {
    return static_cast<float>(std::strtod(element.child(tag).text().get(), nullptr));
}

// Builds the tag names of repeated fields, padded to two digits: ("hp", 1) gives "hp01" and ("hp",
// 10) gives "hp10". Tags count from 1 and the arrays from 0, which is why callers pass i + 1.
std::string numbered(const char* prefix, int n) {
    return engine::format("%s%02i", prefix, n);
}

// Visits the first "element" under the first "root" and each following sibling named "element".
template <class Visit>
void forEachElement(const pugi::xml_document& document, Visit visit) {
    // With no "root" this is an empty node whose child is empty too, so the loop runs zero times.
    // That is how a document reset after a failure loads as nothing.
    pugi::xml_node root = document.child("root");
    for (pugi::xml_node element = root.child("element"); element; element = element.next_sibling("element")) {
        visit(element);
    }
}

template <class Record>
Record* find(const std::map<std::string, engine::Ptr<Record>>& table, const char* key) {
    // Must come before the lookup: find takes a std::string key here, and building one from a null
    // pointer is undefined.
    if (!key) return nullptr;
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second.get();
}

}  // namespace

namespace {

// Returns the slot by reference so that sharedGameData can fill it and replaceShared can swap it.
// As a function-local static it is set up at the first call, whatever the order in which other
// globals are initialised.
engine::Ptr<GameData>& sharedSlot() {
    // Lives until the process ends, as every process-wide object of the game.
    static engine::Ptr<GameData> shared;
    return shared;
}

}  // namespace

// Creates the data at the first call and returns that same object until replaceShared changes it.
// The slot keeps the reference; the caller gets a borrowed pointer.
GameData* GameData::sharedGameData() {
    engine::Ptr<GameData>& shared = sharedSlot();
    if (!shared) shared = create();
    return shared.get();
}

// Hands the old data to the caller, who then decides how long it lives: records looked up in it
// earlier may go when the returned pointer is dropped. Passing null empties the slot, and the next
// sharedGameData call creates new data.
engine::Ptr<GameData> GameData::replaceShared(engine::Ptr<GameData> data) {
    engine::Ptr<GameData> previous = std::move(sharedSlot());
    sharedSlot() = std::move(data);
    return previous;
}

engine::Ptr<GameData> GameData::create() {
    return engine::makeRef<GameData>();
}

engine::Ptr<GameData> GameData::createFromMemory(const Tables& tables) {
    return engine::makeRef<GameData>(tables);
}

// Read is called as read(document, index, file) and has to leave the document either filled or
// empty. It reports no result, since an empty document simply adds no records.
template <class Read>
void GameData::loadTables(Read read) {
    using Take = void (*)(GameData&, const pugi::xml_document&);
    struct Table {
        const char* heading;
        const char* file;
        Take take;
    };
    // The order here is a contract with init(const Tables&), whose array is picked by position: a
    // table added or moved here must be added or moved there as well. The loaders do not consult
    // one another's tables, so nothing else depends on the order.
    static const Table tables[] = {
        {"---------- Loading Path ----------", "XML/path.xml",
         [](GameData& data, const pugi::xml_document& document) { data.loadPaths(document); }},
        {"---------- Loading Items ----------", "XML/items.xml",
         [](GameData& data, const pugi::xml_document& document) { data.loadItems(document); }},
        {"---------- Loading Character ----------", "XML/character.xml",
         [](GameData& data, const pugi::xml_document& document) { data.loadCharacters(document); }},
        {"---------- Loading Skills ----------", "XML/skills.xml",
         [](GameData& data, const pugi::xml_document& document) { data.loadSkills(document); }},
        {"---------- Loading Enemy ----------", "XML/enemy_normal.xml",
         [](GameData& data, const pugi::xml_document& document) { data.loadEnemies(document); }},
        {"---------- Loading Boss ----------", "XML/enemy_boss.xml",
         [](GameData& data, const pugi::xml_document& document) { data.loadBosses(document); }},
        {"---------- Loading Stage ----------", "XML/stages.xml",
         [](GameData& data, const pugi::xml_document& document) { data.loadStages(document); }},
    };
    std::size_t index = 0;
    for (const Table& table : tables) {
        engine::log("%s", table.heading);
        // A new document for each turn, so that no table can see the elements of the one before
        // and each tree is freed before the next is read.
        pugi::xml_document document;
        read(document, index++, table.file);
        table.take(*this, document);
    }
}

bool GameData::init() {
    loadResourses();
    loadTables([](pugi::xml_document& document, std::size_t, const char* file) {
        loadXmlDocumentFromPath(document, file);
    });
    return true;
}

// Reads the same tables from the caller's buffers, which need to last only for this call, since
// the records keep their own strings. No atlas or animation is loaded on this path, so the sprite
// caches stay as they were.
bool GameData::init(const Tables& tables) {
    // Same order as the list in loadTables: items, for example, is second in both, so index 1
    // reaches tables.items. The file name passed along serves only for the log.
    const TableBytes inOrder[] = {tables.paths,   tables.items,  tables.characters, tables.skills,
                                  tables.enemies, tables.bosses, tables.stages};
    loadTables([&inOrder](pugi::xml_document& document, std::size_t index, const char* file) {
        loadXmlDocumentFromMemory(document, inOrder[index].data, inOrder[index].size, file);
    });
    return true;
}

void GameData::loadXmlDocumentFromPath(pugi::xml_document& document, const char* path) {
    document.reset();
    std::vector<unsigned char> bytes = engine::FileUtils::shared().getFileData(path ? path : "");
    // A null path is read as "" but logged as "(null)". An empty result needs no check here,
    // because the callee reports it and leaves the document empty.
    loadXmlDocumentFromMemory(document, bytes.data(), bytes.size(), path ? path : "(null)");
}

void GameData::loadXmlDocumentFromMemory(pugi::xml_document& document, const void* bytes, std::size_t size,
                                         const char* name) {
    // Cleared before the early return below, so that a failed read cannot leave the previous
    // content in place.
    document.reset();
    if (!bytes || size == 0) {
        engine::log("GameData: cannot read %s", name);
        return;
    }
    // load_buffer parses a copy of its own, so the caller's bytes stay unchanged and may be freed
    // afterwards.
    pugi::xml_parse_result result = document.load_buffer(bytes, size);
    if (!result) {
        engine::log("GameData: %s is not well-formed XML (%s at byte %ld)", name, result.description(),
                    static_cast<long>(result.offset));
        // After an error pugixml keeps the nodes parsed up to that point. Dropping them makes a
        // table load whole or not at all, rather than stop silently halfway.
        document.reset();
    }
}

void GameData::loadResourses() {
    static const char* const atlases[] = {"skill.plist",      "enemy.plist",      "enemy2.plist",
                                          "enemy_def1.plist", "enemy_def2.plist", "enemy_def3.plist",
                                          "enemy_def4.plist"};
    for (const char* atlas : atlases) engine::SpriteFrameCache::shared().addSpriteFramesWithFile(atlas);
    engine::AnimationCache::shared().addAnimationsWithFile("animation.plist");
}

void GameData::loadPaths(const pugi::xml_document& document) {
    forEachElement(document, [this](const pugi::xml_node& e) {
        engine::Ptr<PathData> path(new PathData());
        path->id = textOf(e, "id");
        path->peak = intOf(e, "peak");
        path->type = intOf(e, "type");
        path->speed = intOf(e, "speed");
        path->y2 = intOf(e, "y2");
        path->y1 = intOf(e, "y1");
        engine::log("pathid: %s, peak: %i, type: %i, speed: %i", path->id.c_str(), path->peak, path->type,
                    path->speed);
        // A repeated id replaces the earlier record, so the last element in the file wins;
        // elements without an id all share the key "". The other loaders store their records the
        // same way.
        paths_[path->id] = path;
    });
}

void GameData::loadItems(const pugi::xml_document& document) {
    forEachElement(document, [this](const pugi::xml_node& e) {
        engine::Ptr<ItemData> item(new ItemData());
        item->id = textOf(e, "id");
        item->name = textOf(e, "name");
        // The description comes from the tag "function"; a "description" tag would not be read.
        item->description = textOf(e, "function");
        item->price = intOf(e, "price");
        item->type = intOf(e, "type");
        engine::log("item id: %s, name: %s, description: %s, item price: %i", item->id.c_str(),
                    item->name.c_str(), item->description.c_str(), item->price);
        items_[item->id] = item;
    });
}

void GameData::loadCharacters(const pugi::xml_document& document) {
    forEachElement(document, [this](const pugi::xml_node& e) {
        engine::log("abcde--- check 1");
        engine::Ptr<CharacterData> character(new CharacterData());
        character->id = textOf(e, "id");
        character->name = textOf(e, "name");
        character->skillId = textOf(e, "skill_id");
        character->price = intOf(e, "price");
        character->superRecharge = intOf(e, "super_recharge");
        character->superType = intOf(e, "super_type");
        character->superName = textOf(e, "super_name");
        character->superFunction = textOf(e, "super_function");
        engine::log("abcde--- check 2");
        engine::log("character id: %s, name: %s, skillId: %s, price: %i", character->id.c_str(),
                    character->name.c_str(), character->skillId.c_str(), character->price);
        for (int i = 0; i < CharacterData::kLevels; ++i) {
            character->hp[i] = intOf(e, numbered("hp", i + 1).c_str());
            engine::log("-- Hp: %i", character->hp[i]);
        }
        for (int i = 0; i < CharacterData::kLevelIntervals; ++i) {
            character->levelIntervals[i] = intOf(e, numbered("level_interval", i + 1).c_str());
            // The cast makes the argument match %ld whatever integer type the field has. The value
            // itself has already been clamped to int by intOf.
            engine::log("-- levelIntervals: %ld", static_cast<long>(character->levelIntervals[i]));
        }
        characters_[character->id] = character;
    });
    engine::log("load character.xml done");
}

void GameData::loadSkills(const pugi::xml_document& document) {
    forEachElement(document, [this](const pugi::xml_node& e) {
        engine::Ptr<SkillData> skill(new SkillData());
        skill->id = textOf(e, "id");
        skill->name = textOf(e, "name");
        skill->type = intOf(e, "type");
        skill->cooldown = floatOf(e, "cooldown");
        engine::log("Skill id: %s, name: %s, type: %i", skill->id.c_str(), skill->name.c_str(), skill->type);
        for (int i = 0; i < SkillData::kLevels; ++i) {
            skill->powers[i] = intOf(e, numbered("powers", i + 1).c_str());
            engine::log("-- power: %i", skill->powers[i]);
        }
        for (int i = 0; i < SkillData::kLevels; ++i) {
            // The size is nested one level down, as width and height inside area01, area02 and so
            // on. A missing area gives an empty node, and both sides become 0.
            pugi::xml_node area = e.child(numbered("area", i + 1).c_str());
            skill->areas[i] = engine::Size(floatOf(area, "width"), floatOf(area, "height"));
            engine::log("-- area: (%f, %f)", skill->areas[i].width, skill->areas[i].height);
        }
        skills_[skill->id] = skill;
    });
}

void GameData::loadEnemies(const pugi::xml_document& document) {
    forEachElement(document, [this](const pugi::xml_node& e) {
        engine::Ptr<EnemyData> enemy(new EnemyData());
        enemy->id = textOf(e, "id");
        enemy->img = textOf(e, "img");
        // Kept as plain text and not checked against the path table: an id with no path shows up
        // only as null from getPathDataWithKey.
        enemy->pathId = textOf(e, "path_id");
        enemy->type = intOf(e, "type");
        enemy->hp = intOf(e, "hp");
        enemy->score = intOf(e, "score");
        enemy->damage = intOf(e, "damage");
        engine::log("enemy id: %s, img: %s, path Id: %s, type: %i, hp: %i, score: %i, damage: %i",
                    enemy->id.c_str(), enemy->img.c_str(), enemy->pathId.c_str(), enemy->type, enemy->hp,
                    enemy->score, enemy->damage);
        enemies_[enemy->id] = enemy;
    });
}

void GameData::loadBosses(const pugi::xml_document& document) {
    forEachElement(document, [this](const pugi::xml_node& e) {
        engine::Ptr<BossData> boss(new BossData());
        boss->id = textOf(e, "id");
        boss->img = textOf(e, "img");
        boss->pathId = textOf(e, "path_id");
        boss->type = intOf(e, "type");
        boss->hp = intOf(e, "hp");
        boss->score = intOf(e, "score");
        // A boss does no damage of its own: its "damage" tag, if any, is not read.
        engine::log("boss id: %s, img: %s, path Id: %s, type: %i, hp: %i, score: %i", boss->id.c_str(),
                    boss->img.c_str(), boss->pathId.c_str(), boss->type, boss->hp, boss->score);
        for (int i = 0; i < BossData::kChildren; ++i) {
            // Each slot keeps the index of its tag, so a gap does not shift the later ones:
            // without child_enemies02, children[1] has an empty id and probability 0. The
            // probabilities are stored as read, with no check of their sum.
            pugi::xml_node child = e.child(numbered("child_enemies", i + 1).c_str());
            boss->children[i].id = textOf(child, "id");
            boss->children[i].probability = intOf(child, "probability");
            engine::log("-- Child: (id: %s, prob: %i)", boss->children[i].id.c_str(),
                        boss->children[i].probability);
        }
        bosses_[boss->id] = boss;
    });
}

void GameData::loadStages(const pugi::xml_document& document) {
    forEachElement(document, [this](const pugi::xml_node& e) {
        engine::Ptr<StageData> stage(new StageData());
        stage->id = textOf(e, "id");
        // The one fractional field of a stage. The others go through intOf, which would cut "2.7"
        // to 2.
        stage->generateRate = floatOf(e, "generate_rate");
        stage->totalEnemies = intOf(e, "total_enemies");
        stage->itemRate = intOf(e, "item_rate");
        stage->type = intOf(e, "type");
        stage->scoresFactor = intOf(e, "scores_factor");
        engine::log("Stage id: %s, rate: %f, total enemies: %i, item rate: %i, type: %i, factor: %i",
                    stage->id.c_str(), stage->generateRate, stage->totalEnemies, stage->itemRate, stage->type,
                    stage->scoresFactor);
        for (int i = 0; i < StageData::kSlots; ++i) {
            // As with a boss's children, an absent slot stays in place with an empty id and
            // probability 0, so code that walks the slots has to expect empty ones.
            pugi::xml_node slot = e.child(numbered("enemies_ids", i + 1).c_str());
            stage->enemies[i].id = textOf(slot, "id");
            stage->enemies[i].probability = intOf(slot, "probability");
            engine::log("-- emeies: (id: %s, prob: %i)", stage->enemies[i].id.c_str(),
                        stage->enemies[i].probability);
        }
        stages_[stage->id] = stage;
    });
}

// The record belongs to the table and is not a copy: a change made through this pointer is seen by
// every later lookup of the same key, even though the method is const.
PathData* GameData::getPathDataWithKey(const char* key) const {
    return find(paths_, key);
}
CharacterData* GameData::getCharacterDataWithKey(const char* key) const {
    return find(characters_, key);
}
EnemyData* GameData::getEnemyDataWithKey(const char* key) const {
    return find(enemies_, key);
}
BossData* GameData::getBossDataWithKey(const char* key) const {
    return find(bosses_, key);
}
StageData* GameData::getStageDataWithKey(const char* key) const {
    return find(stages_, key);
}
ItemData* GameData::getItemDataWithKey(const char* key) const {
    return find(items_, key);
}

SkillData* GameData::getSkillDataWithKey(const char* key) const {
    // A null key is a valid call that returns null, but it must not reach %s, hence the substitute
    // text.
    engine::log("get skill %s", key ? key : "(null)");
    SkillData* skill = find(skills_, key);
    engine::log("%s", skill ? "ret == ok" : "ret == null");
    return skill;
}
