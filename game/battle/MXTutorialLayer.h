// MXTutorialLayer: the two tutorial pages before the first battle of a run (battle depth 7). Page 1 lies on
// page 2; a tap anywhere takes page 1 away, a second tap removes the layer and runs the completion (the
// battle's first wave). A blinking hint ("touch_to_next") sits at the bottom, clear of the panel's bars at
// the top; a dim veil covers the battle.
//
// The page pictures are files named by the text table ("tutorial_1", "tutorial_2"), so each language has
// its own; a name that is not a bare file name (a path) is refused like a missing picture. The pages take
// the room above the hint, shrinking to it on a short screen. A page whose picture is missing is
// left out (one log line), so the tutorial never hangs: with no page at all the first tap starts the battle.
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"

class MXTutorialLayer : public engine::Layer {
  public:
    using Completion = std::function<void()>;

    static engine::Ptr<MXTutorialLayer> create(Completion completion);
    bool init(Completion completion);

    // One tap: the next page, or the end of the tutorial.
    void next();

    // Pages still shown, the top one last.
    const std::vector<engine::Ptr<engine::Sprite>>& getPages() const { return pages; }
    engine::Label* getHint() const { return hint.get(); }

  private:
    Completion completion;
    std::vector<engine::Ptr<engine::Sprite>> pages;
    engine::Ptr<engine::Label> hint;
    bool finished = false;
};
