// MXPageControl: the pair of page arrows of a paged screen, "btn_back2.png" at the left edge and
// "btn_next2.png" at the right edge, each Common::designLeftPadding in from its edge and vertically centred
// when the control sits at the origin. The owner hides either button at the ends of its page range.
// Main thread only.
#pragma once

#include <functional>

#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Node.h"

class MXPageControl : public engine::Node {
  public:
    using Callback = std::function<void(engine::Ref* sender)>;

    static engine::Ptr<MXPageControl> create(engine::Ref* target, Callback previous, Callback next);
    bool init(engine::Ref* target, Callback previous, Callback next);

    engine::Menu* getMenu() const { return menu.get(); }
    engine::MenuItem* getPreviousButton() const { return previousButton.get(); }
    engine::MenuItem* getNextButton() const { return nextButton.get(); }

  private:
    engine::Ptr<engine::Menu> menu;
    engine::Ptr<engine::MenuItem> previousButton;
    engine::Ptr<engine::MenuItem> nextButton;
};
