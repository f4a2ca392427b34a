// MXEnemyLayer: the battlefield layer that holds every enemy of a battle (child of the battle scene at
// depth 1).
//
// What it does: one generation step per call of generateEnemy, by the current stage's type (1: a boss, 3:
// nothing, otherwise one normal enemy drawn by the stage's slot weights), placed just outside the right
// edge and sent on its way; a registry of every MXEnemy added to it (bosses' children included, since they
// arrive through addChild), in order of registration; the count of living enemies; pause and resume of them
// all; and hit resolution for shots (shootBy) and the super skill (ShootAllBy), which posts
// kEnemyDidDestroiedNotification once per destroyed enemy, with the enemy as object.
// What it does not do: time the generation (the battle scene calls generateEnemy once a tick), or keep
// score. It shows what a hit and a kill look like only through the effects layer it is given (setEffects):
// a spark on every enemy a hit cost hit points, a burst and the points where an enemy was destroyed.
//
// Ownership: the layer holds one reference to each registered enemy (besides being its parent). An enemy
// that left the battlefield by itself (it arrived) stays registered until the next getEnemiesCount or
// removeEnemey, but shots and the super skill pass it by: it is no longer there to be hit or scored. Enemies
// are added at the default depth, so a later one is drawn over an earlier one.
//
// Bad input: a null stage, a boss or enemy record the data lacks, or slot weights that sum to 0 or less
// produce nothing for that step, with one log line; the battle goes on.
#pragma once

#include <vector>

#include "battle/MXEnemy.h"
#include "data/GameRecords.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"

class MXBattleEffects;
class MXShootAction;

class MXEnemyLayer : public engine::Layer {
  public:
    static constexpr const char* kEnemyDidDestroiedNotification = "EnemyDidDestroiedNotification";

    static engine::Ptr<MXEnemyLayer> create();
    bool init() override;

    void setStageData(StageData* stage) { stageData = stage; }
    StageData* getStageData() const { return stageData; }
    void setWave(int value) { wave = value; }
    int getWave() const { return wave; }

    // One generation step; every enemy made here (and every child a boss made here sends) runs arrival when
    // it reaches the home. Returns the enemy or boss added, or null when the step made none.
    MXEnemy* generateEnemy(const MXArrivalCall& arrival);

    // Every way of adding a child ends here: the node becomes a child, and an MXEnemy is also registered.
    using engine::Layer::addChild;
    bool addChild(engine::Ptr<engine::Node> child, int zOrder, int tag) override;

    // Drops registered enemies that no longer have a parent and returns how many are left.
    int getEnemiesCount();
    // Removes the enemy from the registry and from its parent.
    void removeEnemey(MXEnemy* enemy);
    // MXEnemy::pause / resume on every registered enemy, in registry order.
    void pause();
    void resume();

    // Applies one shot to every registered enemy and removes the destroyed; a null shot does nothing.
    void shootBy(MXShootAction* shot);
    // The same with the shot's numbers given directly: type 0 hits when (enemy radius + radius)^2 >= the
    // squared distance between the centres; any other type when the enemy's hit box and area intersect
    // (edges that only touch count).
    void shootByArea(int type, int power, const engine::Vec2& centre, float radius, const engine::Rect& area);
    // power damage to every registered enemy; removes the destroyed.
    void ShootAllBy(int power);

    const std::vector<engine::Ptr<MXEnemy>>& getEnemies() const { return enemies; }
    const engine::Size& getVisibleSize() const { return visibleSize; }

    // The height bosses stand on (MXBoss::setFloor) and enter at; 0, the bottom edge, unless set.
    void setBossFloor(float y) { bossFloor = y; }
    // The layer that shows hits and kills (not held: the battle scene keeps both layers); null for none.
    void setEffects(MXBattleEffects* layer) { effects = layer; }

  private:
    MXEnemy* generateBoss(const MXArrivalCall& arrival);
    MXEnemy* generateNormal(const MXArrivalCall& arrival);
    // gotDamage(power), and a spark when it cost the enemy hit points.
    void hitEnemy(MXEnemy* enemy, int power);
    // Posts, stops, removes from parent and registry every enemy of the dead list; clears it.
    void removeDead();

    engine::Size visibleSize;
    int wave = 0;
    StageData* stageData = nullptr;  // not owned: GameData keeps the records
    std::vector<engine::Ptr<MXEnemy>> enemies;
    std::vector<engine::Ptr<MXEnemy>> deadList;
    MXBattleEffects* effects = nullptr;
    float bossFloor = 0;
};
