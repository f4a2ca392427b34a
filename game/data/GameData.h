// GameData: the game's static balance data, read once from the seven XML tables into keyed records.
//
// What it does: on the first sharedGameData() it loads the sprite atlases and animations that enemies and
// shots use, then the tables paths, items, characters, skills, enemies, bosses and stages, in that order,
// each into a dictionary from the record's id text to the record. Lookups compare ids byte for byte.
// What it does not do: reload, purge, or validate cross references (the data tests check those).
//
// The tables come from the resource files, or from memory buffers (createFromMemory: the same parsing, with
// no file reading and no resources; the fuzz target and tools use it).
//
// Bad input: a table that is missing or not well-formed XML leaves that dictionary empty (one log line) and
// loading goes on with the next table. Non-numeric text in a numeric tag gives its leading number or 0.
// Main thread only; the first call does all file reading inline.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "data/GameRecords.h"
#include "engine/core/Ref.h"

class GameData : public engine::Ref {
  public:
    // The process-wide repository, built and loaded on the first call, kept until the process ends.
    static GameData* sharedGameData();
    // Puts data in the process-wide repository's place (tests try tables the shipped data lacks) and
    // returns the one it replaced, to be put back; null makes the next sharedGameData() load anew.
    static engine::Ptr<GameData> replaceShared(engine::Ptr<GameData> data);
    // A new, fully loaded repository (tables and resources) independent of the shared one.
    static engine::Ptr<GameData> create();

    // One table's XML bytes, not owned. No bytes (null or 0 long) is a missing table.
    struct TableBytes {
        const void* data = nullptr;
        std::size_t size = 0;
    };
    // The seven tables, named after their files ("XML/path.xml", "XML/items.xml", ...).
    struct Tables {
        TableBytes paths, items, characters, skills, enemies, bosses, stages;
    };
    // A new repository of the given tables, parsed as the files would be (same log lines, same defaults);
    // reads no file and loads no atlases or animations. The bytes need only live during the call.
    static engine::Ptr<GameData> createFromMemory(const Tables& tables);

    PathData* getPathDataWithKey(const char* key) const;
    CharacterData* getCharacterDataWithKey(const char* key) const;
    // Logs "get skill %s" and then "ret == ok" or "ret == null".
    SkillData* getSkillDataWithKey(const char* key) const;
    EnemyData* getEnemyDataWithKey(const char* key) const;
    BossData* getBossDataWithKey(const char* key) const;
    StageData* getStageDataWithKey(const char* key) const;
    ItemData* getItemDataWithKey(const char* key) const;

    int getStagesCount() const { return static_cast<int>(stages_.size()); }
    int getCharactersCount() const { return static_cast<int>(characters_.size()); }

    // Every record of a table, ordered by id (for the data checks and tools).
    const std::map<std::string, engine::Ptr<PathData>>& paths() const { return paths_; }
    const std::map<std::string, engine::Ptr<CharacterData>>& characters() const { return characters_; }
    const std::map<std::string, engine::Ptr<SkillData>>& skills() const { return skills_; }
    const std::map<std::string, engine::Ptr<EnemyData>>& enemies() const { return enemies_; }
    const std::map<std::string, engine::Ptr<BossData>>& bosses() const { return bosses_; }
    const std::map<std::string, engine::Ptr<StageData>>& stages() const { return stages_; }
    const std::map<std::string, engine::Ptr<ItemData>>& items() const { return items_; }

    // Reads a resource (through the resource look-up order) and parses it with the default options and
    // automatic encoding detection. A missing or malformed file leaves the document empty and logs one line.
    static void loadXmlDocumentFromPath(pugi::xml_document& document, const char* path);
    // The same from bytes in memory; `name` names the table in the log line.
    static void loadXmlDocumentFromMemory(pugi::xml_document& document, const void* bytes, std::size_t size,
                                          const char* name);
    // Adds the frames of the skill and enemy atlases to the sprite-frame cache, in a fixed order, and the
    // animations of "animation.plist" to the animation cache.
    static void loadResourses();

    bool init();
    bool init(const Tables& tables);

  private:
    // Reads each table in the fixed order: its heading line, then `read` fills the document for the table's
    // file name (index 0..6 in the order of Tables), then its records are taken.
    template <class Read>
    void loadTables(Read read);
    void loadPaths(const pugi::xml_document& document);
    void loadItems(const pugi::xml_document& document);
    void loadCharacters(const pugi::xml_document& document);
    void loadSkills(const pugi::xml_document& document);
    void loadEnemies(const pugi::xml_document& document);
    void loadBosses(const pugi::xml_document& document);
    void loadStages(const pugi::xml_document& document);

    std::map<std::string, engine::Ptr<PathData>> paths_;
    std::map<std::string, engine::Ptr<CharacterData>> characters_;
    std::map<std::string, engine::Ptr<SkillData>> skills_;
    std::map<std::string, engine::Ptr<EnemyData>> enemies_;
    std::map<std::string, engine::Ptr<BossData>> bosses_;
    std::map<std::string, engine::Ptr<StageData>> stages_;
    std::map<std::string, engine::Ptr<ItemData>> items_;
};
