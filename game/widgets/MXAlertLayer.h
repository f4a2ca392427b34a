// MXAlertLayer: a confirmation on a banner, with a content node (an item's picture, a text, an edit box)
// on the left and OK (tag 1) / Cancel (tag 2) on the right. Kept by its owner and shown again and again.
//
// Layout, with (w, h) the visible size: the banner "battle_bar_bg01.png" at (w/2, h/2); the content node
// (if any) centred at (w/4, h/2); the two buttons side by side with a gap of 20 at (3w/4, h/2); in the
// edit-box form the edit box (if any) at (w/4, h/2) as well. Built at scale 0 (hidden); show() grows it
// to 1.2 over 7/24 s and back to 1 over 4/24 s; hide(true) shrinks it to 0 over 0.1 s, hide(false) at once.
// A press hides it at once, then calls the callback (if any) with the pressed button; the alert stays in
// its parent. While it is shown (scale above 0) it takes every touch, so nothing under it reacts; hidden,
// it takes none.
// The item record is held with a reference until the alert goes. The edit box is a child (not owned
// otherwise). Main thread only.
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

    // content and item may be null.
    static engine::Ptr<MXAlertLayer> create(engine::Ptr<engine::Node> content, engine::Ptr<ItemData> item,
                                            engine::Ref* target, Callback callback);
    // content and textField may be null.
    static engine::Ptr<MXAlertLayer> createWithTextField(engine::Ptr<engine::Node> content,
                                                         engine::Ptr<engine::EditBox> textField,
                                                         engine::Ref* target, Callback callback);
    bool init(engine::Ptr<engine::Node> content, engine::Ptr<ItemData> item,
              engine::Ptr<engine::EditBox> textField, engine::Ref* target, Callback callback);

    void show();
    void hide(bool animated);
    void buttonPress(engine::MenuItem* sender);

    engine::EditBox* getTextField() const { return textField.get(); }
    ItemData* getItemData() const { return itemData.get(); }
    engine::Menu* getMenu() const { return menu.get(); }
    // True from show() until a press or hide().
    bool isShown() const { return getScale() > 0; }

    bool touchBegan(engine::Touch* touch) override;

  private:
    void setInteractive(bool on);

    engine::Ptr<engine::EditBox> textField;
    engine::Ptr<ItemData> itemData;
    engine::Ref* target = nullptr;
    Callback callback;
    engine::Ptr<engine::Menu> menu;
};
