// MXBoss: an enemy that enters at the right edge, stays there, and sends child enemies until destroyed.
//
// Lifecycle: built -> move(): entering for 2.0 s (cannot be hurt; hits are ignored without a sound or a
// post) -> appeared: posts kDidAppearNotification, can be hurt (each hit posts kHpDidChangedNotification)
// -> destroyed. Firing starts 3.0 s after move and repeats every fire interval: each tick draws one of the
// five child templates by weight and adds a new MXEnemy of that id, levelled like the boss and sent with a
// copy of the boss's arrival call, to the boss's parent (the enemy layer, which registers it). Removing the
// boss from its parent (or stopFire) stops the firing; children already sent go on.
//
// Ownership: the boss holds its five templates and its arrival call; the children belong to the layer.
//
// Bad input: a fire interval below kMinimumFireInterval is raised to it (one log line), so a bad table never
// floods the field; a child slot whose record is missing (or empty) keeps its weight and sends nothing on
// the ticks that draw it.
#pragma once

#include "battle/MXChildEnemy.h"
#include "battle/MXEnemy.h"
#include "data/GameRecords.h"

class MXBoss : public MXEnemy {
  public:
    static constexpr const char* kDidAppearNotification = "MXBossDidAppearNotificationKey";
    static constexpr const char* kHpDidChangedNotification = "MXBossHpDidChangedKey";
    static constexpr int kChildren = BossData::kChildren;
    static constexpr float kEntryDuration = 2.0f;
    static constexpr float kFirstFireDelay = 3.0f;
    static constexpr float kMinimumFireInterval = 0.25f;
    // The scheduler key of the firing.
    static constexpr const char* kFireKey = "MXBoss::fire";

    // Null when the record is null or the boss's own picture or path is missing; a child template that
    // cannot be built is left empty.
    static engine::Ptr<MXBoss> create(const BossData* data);
    bool init(const BossData* data);

    // Sets the seconds between two children (the stage's generateRate).
    void setup(float interval);
    // Keeps arrival for the children, enters to (W - w/2, floor + h/2) in 2.0 s, and schedules the firing.
    void move(MXArrivalCall arrival) override;
    // Ignored until the boss has appeared; then flash, hp -= d, "BOss gotDamage", kHpDidChangedNotification
    // and the monster sound.
    void gotDamage(int d) override;
    // Stops sending children.
    void stopFire();

    bool isAppeared() const { return appeared; }
    // The height the boss stands on at the right edge (0, the screen's bottom, unless set): the battle
    // raises it onto the boss bar, so that the bar does not hide the boss's feet. Set before move.
    void setFloor(float y) { floor = y; }
    float getFloor() const { return floor; }
    float getFireInterval() const { return fireInterval; }
    MXChildEnemy* getChild(int index) const;
    // One firing tick (what the schedule runs): returns the child sent, or null when the drawn slot has none.
    MXEnemy* fire();

  private:
    engine::Ptr<MXChildEnemy> children[kChildren];
    int probabilities[kChildren] = {};
    float fireInterval = 1.0f;
    MXArrivalCall arrival;
    bool appeared = false;
    float floor = 0;
};
