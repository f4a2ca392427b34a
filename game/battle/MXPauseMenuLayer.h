// MXPauseMenuLayer: the overlay of a paused battle (battle depth 6): a dark gradient and band with three
// buttons in a row: home (tag 1), resume (tag 2) and sound (tag 3). Every press plays the button sound and
// posts kButtonClickNotification with the pressed button; the battle resumes on tag 2. Home asks first, in
// an MXTextAlertLayer ("warning"): OK leaves the battle for the prepare scene without a result; Cancel
// leaves it paused. While the question is open the three buttons are hidden (it is drawn where they are).
// Sound flips the saved switch and the button's picture.
//
// It stays in the battle scene and is only shown or hidden. Hiding it also closes an open confirmation, so
// a battle resumed by the back key never runs under a question.
// Main thread only.
#pragma once

#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Layer.h"
#include "widgets/MXTextAlertLayer.h"

class MXPauseMenuLayer : public engine::Layer {
  public:
    static constexpr const char* kButtonClickNotification = "MXPauseMenuButtonClickNotification";
    static constexpr int kHomeTag = 1;
    static constexpr int kResumeTag = 2;
    static constexpr int kSoundTag = 3;

    static engine::Ptr<MXPauseMenuLayer> create();
    bool init() override;

    void show();
    void hide();
    void onItemClicked(engine::Ref* sender);
    void alertButtonCallback(engine::MenuItem* button);

    MXTextAlertLayer* getAlert() const { return alert.get(); }
    engine::MenuItemSprite* getButton(int tag) const;
    engine::Menu* getMenu() const { return menu.get(); }

  private:
    void showSoundState();

    engine::Ptr<MXTextAlertLayer> alert;
    engine::Ptr<engine::MenuItemSprite> homeButton;
    engine::Ptr<engine::MenuItemSprite> resumeButton;
    engine::Ptr<engine::MenuItemSprite> soundButton;
    engine::Ptr<engine::Menu> menu;
};
