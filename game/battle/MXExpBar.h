// MXExpBar: the hero's experience bar on the result, which fills with the battle's experience and shows
// each level-up on the way (a turning badge, a 1.5 s rest, the bar refilled from empty with the next
// level's need and the new level number).
//
// The fill is "exp_bar01b.png" inside an inverted clipping node whose stencil "exp_bar01da.png" slides
// right: the visible fill ends at the stencil's x, which is current / next of the stencil's width. Filling
// to a point short of the end takes (width - x) / 200 s, measured to the end of the bar. A hero at the top
// level (need 1, progress INT_MAX) rests 0.5 s and finishes. Past level 10 the bar refills with the last
// interval. The bar only shows: the caller credits the experience when the completion runs.
// Main thread only.
#pragma once

#include <functional>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "state/MXCharacter.h"

class MXExpBar : public engine::Sprite {
  public:
    using Completion = std::function<void()>;

    static engine::Ptr<MXExpBar> create(MXCharacter* character);
    bool init(MXCharacter* character);

    // Shows the hero's level and progress (holding the hero).
    void setCharacter(MXCharacter* character);
    // Animates amount more experience, then runs the completion.
    void addExp(int amount, Completion completion);

    int getLevel() const { return level; }
    int getCurrent() const { return current; }
    int getNext() const { return next; }
    int getNonadd() const { return nonadd; }
    engine::Sprite* getStencil() const { return stencil.get(); }
    engine::Sprite* getBadge() const { return badge.get(); }
    engine::Label* getLevelLabel() const { return levelLabel.get(); }
    // The level text, right-aligned under the bar's end, shrinks to at most this width (the bar's own
    // width less a small margin unless narrower).
    void fitLevelTo(float width);
    int getLevelUps() const { return levelUps; }

    void checkUpdate();
    void levelup();
    void refillExp();

  private:
    void showLevel();
    float stencilWidth() const;

    engine::Ptr<MXCharacter> character;
    int next = 1;
    int current = 0;
    int nonadd = 0;
    int level = 1;
    int levelUps = 0;
    Completion completion;
    engine::Ptr<engine::Sprite> stencil;
    engine::Ptr<engine::Sprite> fill;
    engine::Ptr<engine::ClippingNode> clip;
    engine::Ptr<engine::Sprite> badge;
    engine::Ptr<engine::Label> levelLabel;
    float levelWidth = 0;
};
