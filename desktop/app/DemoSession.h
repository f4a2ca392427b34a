// DemoSession: how the demo plays the screens around the battle, as a player would on a phone: the title
// and its daily reward, the prepare hub, the items taken into a battle, the battle (played by
// DemoBattlePlayer) and back, the shop (the cocoa pack, a video, a redeem code), the heroes (a hero
// unlocked when the cocoa allows), the sticker album's two pages, the leaderboard (a name when it asks for
// one), the settings with the sound switched off and on and a language changed, and again from the title.
//
// It works through a tour of steps, one step at most every 0.6 s of game time (a person's pace): tap the
// picture named, tap it only if it is shown, tap a point, type into the focused field, wait, wait for a
// screen, or wait for the replies of the network. A step that cannot be done in time (its picture never
// shows) is skipped with one log line, so a screen that looks different never stalls the session, and the
// player then closes what is in front and goes back one screen (the back key) to find its way again; a battle
// is left to DemoBattlePlayer until the prepare scene returns. Each round of the tour changes the language to
// the next one with a button. With ZILVO_DEMO_TRACE set in the environment, every step done is logged (the
// step, its time, the screen).
#pragma once

#include <string>
#include <vector>

namespace desktop {

class DesktopGame;

class DemoSession {
  public:
    // headless: a wait for the network blocks until the replies are in (frames there outrun any reply).
    // Typing goes through the game, which records it when a recording runs.
    DemoSession(DesktopGame& game, bool headless) : game_(game), headless_(headless) {}

    // One frame at game time `now`. False when a battle is showing (the battle player plays it).
    bool step(double now);

    int rounds() const { return round_; }
    int skippedSteps() const { return skipped_; }

  private:
    enum class Kind {
        TapFrame,
        TapFrameIfShown,
        TapPoint,
        Type,
        KeyReturn,
        KeyBack,
        Wait,
        WaitScreen,
        WaitNetwork
    };
    struct Step {
        Kind kind;
        std::string text;  // a frame, a text to type or a screen
        float x = 0, y = 0;
        double seconds = 0;  // how long a step may take, or a wait
    };
    void buildRound();
    void tap(float x, float y);

    DesktopGame& game_;
    bool headless_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    double stepStartedAt_ = -1;
    double nextActionAt_ = 0;
    int round_ = 0;
    int skipped_ = 0;
};

}  // namespace desktop
