// MXAlertLayer: a confirmation over a banner: a content node (an item's picture, a price) on the left, OK
// (tag 1) and Cancel (tag 2) on the right, and in its edit-box form a text field where the content goes.
// Kept by its owner and shown again and again: built hidden (scale 0), show() grows it in, a press hides it
// at once and passes the pressed button to the callback; it stays in its parent.
//
// Layout, with (w, h) the visible size: the banner "battle_bar_bg01.png" at the centre, the content (and
// the edit box) centred at (w/4, h/2), the two buttons side by side with a gap of 20 at (3w/4, h/2).
// While it is shown it takes every touch, so nothing under it reacts; hidden, it takes none.
// Main thread only.
#pragma once

#include <functional>

#include "data/GameRecords.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Layer.h"

class MXAlertLayer : public engine::Layer {
  public:
    static constexpr int kOkTag = 1;
    static constexpr int kCancelTag = 2;
    // Takes the pressed button.
    using Callback = std::function<void(engine::MenuItem*)>;

    // Content and item may be null.
    static engine::Ptr<MXAlertLayer> create(engine::Ptr<engine::Node> content, ItemData* item,
                                            engine::Ref* target, Callback callback);
    // Content and edit box may be null.
    static engine::Ptr<MXAlertLayer> createWithTextField(engine::Ptr<engine::Node> content,
                                                         engine::Ptr<engine::EditBox> textField,
                                                         engine::Ref* target, Callback callback);
    bool init(engine::Ptr<engine::Node> content, ItemData* item, engine::Ptr<engine::EditBox> textField,
              engine::Ref* target, Callback callback);

    // Grows to 1.2 in 7/24 s, then settles at 1 in 4/24 s.
    void show();
    // Shrinks to nothing in 0.1 s, or at once.
    void hide(bool animated);
    void buttonPress(engine::MenuItem* sender);

    engine::EditBox* getTextField() const { return textField; }
    ItemData* getItemData() const { return itemData.get(); }
    engine::Menu* getMenu() const { return menu.get(); }
    bool isShown() const { return getScale() > 0; }

    bool touchBegan(engine::Touch* touch) override;

  private:
    engine::EditBox* textField = nullptr;  // a child of the alert
    engine::Ptr<ItemData> itemData;
    engine::Ref* target = nullptr;
    Callback callback;
    engine::Ptr<engine::Menu> menu;
};
