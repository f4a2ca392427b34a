// Menu: a layer that holds menu items and turns touches on them into activations.
//
// Input: a targeted, swallowing touch delegate with priority kDefaultTouchPriority (-128). The dispatcher
// serves lower numbers first and layers default to 0, so a menu sees a touch before the layers around it;
// among menus of equal priority the one that entered last (the front-most) goes first.
// - A touch is claimed when it begins on an item that is visible and enabled, in a menu that is enabled
//   and visible with every ancestor visible. Items are hit-tested front-most first (reverse child order);
//   children that are not MenuItems are ignored.
// - While the touch is held the item is selected (pressed look). Moving off it unselects it; moving back
//   selects it again. Other items are not selected by a touch that began elsewhere.
// - Releasing on the item that the touch began on activates it once; releasing anywhere else, or a
//   cancel, only unselects.
// - The menu and the item are kept alive while the item's handler runs, so a handler may remove the menu.
//
// Layout: the menu's position is the centre of the visible size and it ignores its anchor point, so its
// origin is the screen centre and items are placed relative to it. alignItems... centre the items on that
// origin (by their scaled sizes, whatever their anchors).
#pragma once

#include <vector>

#include "engine/nodes/MenuItem.h"
#include "engine/scene/Layer.h"

namespace engine {

class Menu : public Layer {
  public:
    static constexpr int kDefaultTouchPriority = -128;

    static Ptr<Menu> create();
    static Ptr<Menu> create(const std::vector<Ptr<MenuItem>>& items);
    Menu();
    bool init() override;
    bool init(const std::vector<Ptr<MenuItem>>& items);

    void addItem(Ptr<MenuItem> item) { addChild(item); }
    // When off, the menu claims no touches (and an item held at that moment is let go).
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);

    // The item under a world point that a touch could press (visible and enabled), front-most first.
    MenuItem* itemAtWorldPoint(const Vec2& worldPoint) const;
    // The item being held, or null.
    MenuItem* getSelectedItem() const { return selected_.get(); }

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

  private:
    void releaseTouch();

    bool enabled_ = true;
    Ptr<MenuItem> selected_;  // the item the current touch began on
    bool tracking_ = false;
};

}  // namespace engine
