/*
 * Keeps the stamina timer and the battle items for the whole run. The timer hangs on the
 * director's scheduler under one key with the manager as target, and start, stop and the query
 * must use that same pair. The items carry the number of the frame that set them, and a read
 * compares it with the current frame.
 */
#include "state/GameManager.h"

#include "engine/scene/Director.h"
#include "state/MXGameConfig.h"

GameManager* GameManager::getInstance() {
    static GameManager* instance = [] {
        auto* manager = new GameManager();
        manager->retain();  // process-wide: never released
        return manager;
    }();
    return instance;
}

const GameManager::ItemList& GameManager::getItemsSelected() {
    // Stale items are dropped on reading; no timer clears them.
    if (!items.empty() && itemsFrame != engine::Director::shared().frameCount()) items.clear();
    return items;
}

void GameManager::setItemsSelected(const ItemList& list) {
    items = list;
    itemsFrame = engine::Director::shared().frameCount();
}

void GameManager::startCountStamina() {
    engine::Director::shared().getScheduler().schedule([this](float) { updateStaminaPerSecond(); }, this,
                                                       1.0f, engine::Scheduler::kRepeatForever, 0,
                                                       kStaminaTimerKey);
}

void GameManager::stopCountStamina() {
    engine::Director::shared().getScheduler().unschedule(kStaminaTimerKey, this);
}

bool GameManager::isCountingStamina() const {
    return engine::Director::shared().getScheduler().isScheduled(kStaminaTimerKey,
                                                                 const_cast<GameManager*>(this));
}

void GameManager::updateStaminaPerSecond() {
    MXGameConfig::fillStaminaTime(1);
    if (MXGameConfig::getStaminaTime() >= kStaminaFull) stopCountStamina();
}

int GameManager::staminaPoints(int clock) {
    // A clock of 899 gives 2, since the division drops the part point; 1500 and above give 5.
    if (clock >= kStaminaFull) return kStaminaFull / kStaminaPerPoint;
    if (clock <= 0) return 0;
    return clock / kStaminaPerPoint;
}
