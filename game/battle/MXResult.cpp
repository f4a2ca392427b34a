/*
 * Fills a battle's result against the stored record and applies the experience and sticker rules,
 * keeping lasting progress in MXGameConfig.
 */
#include "battle/MXResult.h"

#include <algorithm>
#include <climits>

#include "engine/core/Saturate.h"
#include "state/MXGameConfig.h"
#include "widgets/MXPopup.h"

engine::Ptr<MXResult> MXResult::create() {
    return engine::makeRef<MXResult>();
}

engine::Ptr<MXResult> MXResult::fromBattle(int score, int exp, int wave, bool isGameEnd) {
    engine::Ptr<MXResult> result = create();
    // Read before setRecord overwrites it; a score equal to the record is not a new one.
    int record = MXGameConfig::getRecord();
    result->score = score;
    result->best = std::max(record, score);
    result->exp = exp;
    result->wave = wave;
    result->isNewRecord = score > record;
    result->isGameEnd = isGameEnd;
    MXGameConfig::setRecord(result->best);
    return result;
}

int MXResult::addKillExp(int exp, int enemyScore) {
    // With 10 experience, a kill worth 5 gives 12.5, kept as 12.
    return engine::saturate<int>(static_cast<double>(exp) + enemyScore * 0.5);
}

int MXResult::unlockSticker(engine::Node* parent, int wave) {
    int unlocked = MXGameConfig::getCollectionUnlocked();
    if (unlocked >= wave) return -1;
    MXGameConfig::setCollectionUnlocked(std::min(unlocked + 1, kStickers));
    MXPopup::showStickerPopup(parent, unlocked);
    // The old count is the new sticker's zero-based index.
    return unlocked;
}
