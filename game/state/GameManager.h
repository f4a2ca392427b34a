// GameManager: the process-wide keeper of three small things between screens: the one-second stamina
// refill timer, the items chosen for the next battle, and whether this run has shown the battle tutorial.
//
// The stamina model itself is MXGameConfig::fillStaminaTime (ceiling 1500, "StaminaChangedNotification");
// the manager only ticks it once a second on the director's scheduler while the prepare scene asks, and
// stops once the clock is full. The prepare scene credits the time it was away from the wall clock.
//
// The selected items are a hand-over, not a store: the prepare scene sets them and builds the battle in the
// same frame, and the battle reads them while it is built. The manager keeps its own references for that
// frame only; a read in a later frame finds the list empty (so a battle built later never brings items that
// were not chosen and paid for it).
//
// The tutorial flag lives in memory only: the tutorial shows at the first battle of every run.
// One instance, created by the first getInstance() and never destroyed. Main thread only.
#pragma once

#include <vector>

#include "data/GameRecords.h"
#include "engine/core/Ref.h"

class GameManager : public engine::Ref {
  public:
    using ItemList = std::vector<engine::Ptr<ItemData>>;
    static constexpr int kStaminaFull = 1500;
    static constexpr int kStaminaPerPoint = 300;
    // The key of the refill timer on the director's scheduler (target: the manager).
    static constexpr const char* kStaminaTimerKey = "GameManager::updateStaminaPerSecond";

    static GameManager* getInstance();

    // The chosen items, in order; empty unless they were set in the current frame.
    virtual const ItemList& getItemsSelected();
    virtual void setItemsSelected(const ItemList& items);

    // Ticks updateStaminaPerSecond every 1.0 s until stopped (one timer however often it is called).
    void startCountStamina();
    // Harmless when not counting.
    void stopCountStamina();
    bool isCountingStamina() const;
    // Adds one second to the stamina clock, and stops counting once it is full.
    void updateStaminaPerSecond();

    bool isTutorialShown() const { return tutorialShown; }
    void setTutorialShown(bool shown) { tutorialShown = shown; }

    // Stamina points of a clock (0..5; a clock of 1500 or more is 5).
    static int staminaPoints(int clock);

  private:
    GameManager() = default;
    ItemList items;
    unsigned long itemsFrame = 0;
    bool tutorialShown = false;
};
