/*
 * Checks how a hero's experience and unlock flag travel between the settings store and the objects
 * that getCharacter hands out. Changes made on such an object stay in it until
 * updateAndSaveCharacter writes them under keys ending in the hero's id. Some tests write those
 * keys directly, to set up a saved state without a hero object.
 */
#include "StateFixture.h"
#include "engine/services/SettingsStore.h"
#include "state/MXAchievements.h"
#include "state/MXCharacter.h"
#include "state/MXGameConfig.h"

namespace {

using CharacterStore = StateTest;

int achievementReports(host::RecordingHost& host) {
    int n = 0;
    for (const auto& call : host.calls())
        if (call.method == "unlockAchievement") ++n;
    return n;
}

TEST_F(CharacterStore, ProgressComesBackFromTheStore) {
    engine::Ptr<MXCharacter> hero = MXGameConfig::getCharacter("03");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->getExp(), 0);
    EXPECT_FALSE(hero->isUnlocked());
    hero->setExp(640);
    hero->setUnlocked(true);
    MXGameConfig::updateAndSaveCharacter(hero.get());
    EXPECT_NE(settings.onDisk().find("MXGameCharacterExpKey_03"), std::string::npos) << "flushed";
    EXPECT_NE(settings.onDisk().find("MXGameCharacterUnlockedKey_03"), std::string::npos);

    engine::Ptr<MXCharacter> again = MXGameConfig::getCharacter("03");
    EXPECT_EQ(again->getExp(), 640);
    EXPECT_TRUE(again->isUnlocked());
    EXPECT_EQ(again->getLevel(), hero->getLevel());
    // Null must be accepted; with no expectation after it, only a crash could fail here.
    MXGameConfig::updateAndSaveCharacter(nullptr);
}

TEST_F(CharacterStore, TheStarterIsAlwaysUnlocked) {
    // A stored false for the starter has to lose against the rule that hero 02 is unlocked.
    engine::SettingsStore::shared().setBool("MXGameCharacterUnlockedKey_02", false);
    EXPECT_TRUE(MXGameConfig::getCharacter("02")->isUnlocked());
}

TEST_F(CharacterStore, FirstHeroComesFreeOnceTheStarterReachesLevelTen) {
    EXPECT_FALSE(MXGameConfig::getCharacter("01")->isUnlocked());
    // One point short of the threshold: 10049 must leave hero 01 locked and report nothing, while
    // 10050 below frees it.
    engine::SettingsStore::shared().setInt("MXGameCharacterExpKey_02", 10049);  // level 9
    EXPECT_FALSE(MXGameConfig::getCharacter("01")->isUnlocked());
    EXPECT_EQ(achievementReports(*host), 0);

    engine::SettingsStore::shared().setInt("MXGameCharacterExpKey_02", 10050);  // level 10
    engine::Ptr<MXCharacter> free = MXGameConfig::getCharacter("01");
    EXPECT_TRUE(free->isUnlocked());
    EXPECT_TRUE(logged("unlock free"));
    // The free unlock lives only in the returned object, so this load finds hero 01 still locked
    // in the store and reports again.
    MXGameConfig::getCharacter("01");
    EXPECT_EQ(achievementReports(*host), 2) << "reported on every call until saved";
    ASSERT_FALSE(host->calls().empty());
    EXPECT_EQ(host->callsTo(host->calls().back().classPath, "unlockAchievement").size(), 2u);

    MXGameConfig::updateAndSaveCharacter(free.get());
    MXGameConfig::getCharacter("01");
    EXPECT_EQ(achievementReports(*host), 2) << "no report once saved unlocked";
}

TEST_F(CharacterStore, AnUnknownIdGivesNullWithALogLine) {
    EXPECT_EQ(MXGameConfig::getCharacter("77"), nullptr);
    EXPECT_TRUE(logged("MXGameConfig::getCharacter: no character 77"));
}

}  // namespace
