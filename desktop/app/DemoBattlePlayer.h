// DemoBattlePlayer: how the demo plays a battle, as a fair human player would.
//
// While a battle runs it taps where an enemy is (the one closest to the home, with a small aiming error of
// a few points), at most four times a second; it uses the health item when the hero is low, releases the
// super skill when it is charged and there is something to strike, pauses once (in its first battle) and
// resumes a moment later, turns the tutorial's pages, and on the result presses next once the button is
// offered. It never taps faster than a person could and never reads anything a player could not see.
//
// It also says when a picture is worth taking: each new wave's banner, the first time each path type is on
// screen, a boss with its children and bar, the super skill, the pause menu, the sticker popup and the
// result. Outside a battle it does nothing (the demo's own tapping plays the other screens).
#pragma once

#include <string>
#include <vector>

namespace desktop {

class DemoBattlePlayer {
  public:
    // Seeds the player's own random choices (its aim and pace), which draw apart from the game's.
    static void seed(long seed);
    // One frame at game time `now`. False when no battle is showing (the caller plays the screen).
    bool step(double now);
    // The pictures asked for since the last call, as short names ("wave-03", "boss", "pause", ...).
    std::vector<std::string> takeShotRequests();

    // The highest wave seen in any battle, the best and the last battle's score.
    int wavesReached() const { return waves_; }
    int bestScore() const { return bestScore_; }
    int battles() const { return battles_; }

  private:
    struct Pending {
        double at;
        std::string name;
    };
    void request(double at, const std::string& name);
    void tap(float x, float y);

    std::vector<Pending> pending_;
    std::vector<std::string> ready_;
    std::vector<std::string> taken_;  // names asked for once per run
    const void* battle_ = nullptr;    // the battle layer being played
    double nextTap_ = 0;
    double pausedAt_ = -1;
    double resultAt_ = -1;
    double nextOfferedAt_ = -1;
    bool pausedOnce_ = false;
    bool resultPressed_ = false;
    int lastWave_ = 0;
    int tutorialPages_ = 0;
    int waves_ = 0;
    int bestScore_ = 0;
    int battles_ = 0;
};

}  // namespace desktop
