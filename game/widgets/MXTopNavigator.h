// MXTopNavigator: the bar along the top of every menu screen: the screen's title picture at the top left
// and the back button "btn_backmenu.png" at the top right, over the strip "title_bar.png".
//
// The owner places the navigator at (-w/2, h/2) (w, h the visible size); the menu sits at the screen's
// centre, so its origin is then the top-left corner of the screen. The title is anchored top-left at
// (designLeftPadding, 0); the back button is anchored right-middle at (w - designLeftPadding,
// -designTopPadding/2 - its height/2); the strip (depth 0, under the menu at depth 1) is anchored top-left
// at the menu's position lowered by designTopPadding. The title is a button without an action.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Node.h"

class MXTopNavigator : public engine::Node {
  public:
    using Callback = std::function<void(engine::Ref* sender)>;

    static engine::Ptr<MXTopNavigator> create(const std::string& titleFrame, engine::Ref* target,
                                              Callback back);
    bool init(const std::string& titleFrame, engine::Ref* target, Callback back);

    engine::Menu* getMenu() const { return menu.get(); }
    engine::MenuItem* getTitleButton() const { return titleButton.get(); }
    engine::MenuItem* getBackButton() const { return backButton.get(); }

  private:
    engine::Ptr<engine::Menu> menu;
    engine::Ptr<engine::MenuItem> titleButton;
    engine::Ptr<engine::MenuItem> backButton;
};
