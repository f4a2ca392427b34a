// MXChildEnemy: a template from which a boss takes the enemy id of one kind of child, with its weight.
//
// It is a whole MXEnemy (built from the EnemyData of that id, so a template exists only for an enemy that
// does), but it never goes on the battlefield: the boss builds a fresh MXEnemy from the id for each child.
#pragma once

#include "battle/MXEnemy.h"
#include "data/GameRecords.h"

class MXChildEnemy : public MXEnemy {
  public:
    // Logs "data %s" with the id; null when the enemies table has no record of that id.
    static engine::Ptr<MXChildEnemy> create(const ChildEnemyData& data);
    bool init(const ChildEnemyData& data);

    int getProbability() const { return probability; }

  private:
    int probability = 0;
};
