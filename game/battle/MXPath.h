// MXPath: how one enemy travels to the home, copied from a PathData record and scaled by the enemy's level.
//
// What it does: holds the path's kind, speed, height and start band for one enemy (each enemy owns its own
// copy, because setLevel raises the speed in place). What it does not do: move anything; MXEnemy::move
// turns these numbers into actions.
//
// Kinds (`type`): 1 descending line (`peak` is the drop), 2 hops (`peak` is the hop height), 3 a single
// jump, any other value a straight line. `peak`, `y1` and `y2` are tenths of the visible height; `speed` is
// in points per second.
//
// Bad input: a speed below 1 is raised to 1 and a hop or jump path without a positive peak travels flat,
// each with one log line, so that no travel divides by zero or never ends.
#pragma once

#include <string>

#include "data/GameRecords.h"
#include "engine/core/Ref.h"

class MXPath : public engine::Ref {
  public:
    // A new path from the record; null for a null record.
    static engine::Ptr<MXPath> create(const PathData* data);
    bool init(const PathData* data);

    virtual int getPeak() const { return peak; }
    virtual int getType() const { return type; }
    virtual int getSpeed() const { return speed; }
    virtual int getY2() const { return y2; }
    virtual int getY1() const { return y1; }

    const std::string& getId() const { return id; }
    int getLevel() const { return level; }
    // level = L; speed += truncation of (L^2 / (L^2 + 40)) x 150, in float. Cumulative: a second call adds
    // again.
    void setLevel(int level);

    // A height drawn uniformly in the band [y1, y2) tenths of visibleHeight: y1 x H x 0.1 + (y2 - y1) x H x
    // 0.1 x r, with r a 31-bit lrand48 draw divided by 2^31. Where enemies start and single jumps land.
    float randomHeight(float visibleHeight) const;

    // The speed bonus that setLevel adds at level L (+3 at 1, +13 at 2, +57 at 5, +107 at 10).
    static int speedBonusForLevel(int level);

  private:
    std::string id;
    int level = 0;
    int peak = 0;
    int type = 0;
    int speed = 0;
    int y2 = 0;
    int y1 = 0;
};
