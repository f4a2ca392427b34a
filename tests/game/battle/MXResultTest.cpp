/*
 * Checks the arithmetic of a battle's result and the two things it stores, the record and the
 * count of unlocked stickers. Each test walks a table of cases and writes the stored value
 * straight into the settings before the call. It then compares both the returned value and what
 * the configuration reads back, since these calls change the stored state as well.
 */
#include "../widgets/ScreenFixture.h"
#include "battle/MXResult.h"
#include "engine/nodes/Sprite.h"
#include "widgets/MXPopup.h"

namespace {

using ResultTest = ScreenTest;

TEST(MXResultScoring, KillExperienceIsTruncatedAtEachKill) {
    struct Case {
        int exp, score, expected;
    };
    // Half of each score is added, rounded down per kill: 15 gives 7, and a second 15 gives 7 + 7
    // = 14, not 30 / 2 = 15. In the last case 2147483600 + 100 would pass the largest int, so the
    // sum stops at 2147483647.
    const Case cases[] = {{0, 15, 7}, {7, 15, 14}, {0, 20, 10},
                          {0, 0, 0},  {3, 1, 3},   {2147483600, 200, 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(MXResult::addKillExp(c.exp, c.score), c.expected) << c.exp << "+" << c.score;
}

TEST_F(ResultTest, BestAndNewRecordAgainstTheStoredRecord) {
    struct Case {
        int record, score, best;
        bool isNew;
    };
    // Equalling the record is not a new one: 500 against 500 stays false and 501 turns it true.
    const Case cases[] = {
        {0, 0, 0, false}, {500, 500, 500, false}, {500, 501, 501, true}, {800, 20, 800, false}};
    for (const Case& c : cases) {
        engine::SettingsStore::shared().setInt("MXGameRecordKey", c.record);
        engine::Ptr<MXResult> result = MXResult::fromBattle(c.score, 40, 6, false);
        EXPECT_EQ(result->best, c.best) << c.record << " vs " << c.score;
        EXPECT_EQ(result->isNewRecord, c.isNew) << c.record << " vs " << c.score;
        EXPECT_EQ(MXGameConfig::getRecord(), c.best);
        EXPECT_EQ(result->exp, 40);
        EXPECT_EQ(result->wave, 6);
    }
}

TEST_F(ResultTest, AtMostOneStickerPerBattleAndNeverPast18) {
    struct Case {
        int unlocked, wave, shown, after;
    };
    // A sticker needs a wave above the count already unlocked. With 3 unlocked, waves 2 and 3 give
    // -1; with 0 unlocked, wave 7 still gives just one. At 18 the count stands still, yet wave 19
    // shows picture 18 again.
    const Case cases[] = {{0, 1, 0, 1},     {0, 7, 0, 1},     {3, 3, -1, 3},   {3, 2, -1, 3},
                          {17, 30, 17, 18}, {18, 19, 18, 18}, {18, 18, -1, 18}};
    for (const Case& c : cases) {
        engine::SettingsStore::shared().setInt("MXCollectionItemUnlockedCount", c.unlocked);
        // The popup of the previous case is removed, or the search below would find its picture.
        root->removeAllChildren();
        EXPECT_EQ(MXResult::unlockSticker(root, c.wave), c.shown) << c.unlocked << " at wave " << c.wave;
        EXPECT_EQ(MXGameConfig::getCollectionUnlocked(), c.after) << c.unlocked << " at wave " << c.wave;
        std::string popup;  // the sticker picture the popup shows
        for (const auto& child : root->getChildren())
            if (child->getLocalZOrder() == MXPopup::kContentDepth)
                if (auto* sticker = dynamic_cast<engine::Sprite*>(child.get()))
                    popup = sticker->getDisplayFrameName();
        EXPECT_EQ(popup, MXPopup::stickerFrameName(c.shown)) << "the sticker just unlocked, number n + 1";
    }
}

}  // namespace
