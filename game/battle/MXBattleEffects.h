// MXBattleEffects: the battle's feedback, a layer over the shots (battle depth 3): a spark where a shot
// hits an enemy, a burst where an enemy is destroyed with the points it gave rising from it, and a
// stopwatch where a tap lands while the skill cools down, shrinking away as the cooldown runs out.
//
// Every effect is a node built with the layer and reused (the oldest of its kind when all are busy), and
// every effect runs one action kept with its node and restarted in place: moves, scales, rotations and
// delays only, so each runs on the action manager's sealed path and a kill or a hit builds nothing. A
// node waits at scale 0, which the renderer skips. Labels change text only when a score differs from the
// one they last showed.
//
// It knows nothing of the battle's rules: the enemy layer reports hits and kills to it (setEffects), the
// battle scene reports refused taps. Positions are in the layer's (the screen's) coordinates.
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Geometry.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Layer.h"

class MXBattleEffects : public engine::Layer {
  public:
    // How many of each effect can be on screen at once.
    static constexpr int kSparks = 16;
    static constexpr int kBursts = 10;
    static constexpr int kPoints = 10;

    static engine::Ptr<MXBattleEffects> create();
    bool init() override;

    // A spark on an enemy that a shot or the super skill hit.
    void hitAt(const engine::Vec2& where);
    // A burst (a bigger one for a boss) and "+points" rising from where an enemy was destroyed.
    void destroyedAt(const engine::Vec2& where, int points, bool boss);
    // A tap while the skill cools down: the stopwatch pops up there and shrinks over `remaining` seconds.
    void coolingAt(const engine::Vec2& where, float remaining);

    // ---- read by tests ----
    const std::vector<engine::Ptr<engine::Sprite>>& getSparks() const { return sparks; }
    const std::vector<engine::Ptr<engine::Sprite>>& getBursts() const { return bursts; }
    const std::vector<engine::Ptr<engine::Label>>& getPoints() const { return points; }
    engine::Sprite* getCooling() const { return cooling.get(); }

  private:
    struct Effect {
        engine::Node* node;
        engine::Ptr<engine::Action> action;
    };
    // Places the effect's node and restarts its action.
    static void play(const Effect& effect, const engine::Vec2& where);

    std::vector<engine::Ptr<engine::Sprite>> sparks, bursts;
    std::vector<engine::Ptr<engine::Label>> points;
    std::vector<int> shownPoints;
    std::vector<Effect> sparkEffects, burstEffects, pointEffects;
    engine::Ptr<engine::Sprite> bossBurst, cooling;
    Effect bossBurstEffect{nullptr, nullptr};
    std::size_t nextSpark = 0, nextBurst = 0, nextPoints = 0;
    float coolingDuration = -1;  // the shrink time the cue's action was built for
    engine::Ptr<engine::Action> coolingAction;
};
