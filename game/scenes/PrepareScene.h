// PrepareScene: the hub between the title and the battles. The top bar shows the stamina points with the
// time to the next one, and the cocoa; the hero panel (CharacterLayer) shows the current hero; a row of
// buttons opens the hero info (1), collection (2), shop (3), leaderboard (4) and settings (5) screens. Ready
// (6) swaps the hero panel for the item view (ItemSelectionLayer); start (7) spends one stamina point,
// takes one of each selected item from the stock and opens the battle with them. Without a stamina point,
// start opens the refill alert: OK buys a full clock for 5 cocoa, or opens the shop when the cocoa is short.
//
// The stamina clock runs only here. Entering credits the wall-clock time since the scene was last left
// (MXGameConfig::secondsSinceLastRecord: a clock set back lowers the stamina clock, never below empty),
// then GameManager ticks it once a second; leaving, or the application going to the background, stops the
// tick and records the time; the foreground credits again and restarts the tick.
//
// Entering also shows an interstitial: the alternative one (Nubrix::showCBAds) on the first visit and every
// fourth after it, the full-screen one (Nubrix::showFullScreenAds) otherwise. Observers (cocoa, stamina,
// background, foreground) and the back key (to the title, no transition) live from entering to leaving.
// Depths: backgrounds 1-2, bar 3, labels 4, panels 5, buttons 7, refill alert 8. Main thread only.
#pragma once

#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "scenes/CharacterLayer.h"
#include "scenes/ItemSelectionLayer.h"
#include "widgets/ImageLabel.h"
#include "widgets/MXTextAlertLayer.h"

class PrepareScene : public engine::Layer {
  public:
    enum Tag {
        kInfoTag = 1,
        kCollectionTag = 2,
        kShopTag = 3,
        kLeaderboardTag = 4,
        kSettingsTag = 5,
        kReadyTag = 6,
        kStartTag = 7
    };
    static constexpr int kStaminaPerBattle = 300;
    static constexpr int kRefillPrice = 5;
    static constexpr int kRefillSeconds = 1500;
    static constexpr int kMaxStamina = 5;
    static constexpr int kAdCycle = 4;
    static constexpr const char* kStaminaAlertFormat =
        "You have not enought stamina.\nUsing %i cocoa can fully recover you stamina.";

    // 0 when the process starts; which interstitial the next visit shows (0: the alternative one).
    static int showCB;

    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<PrepareScene> create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void onMenuItemPressed(engine::Ref* item);
    void onReady();
    void onStartGame();
    void updateUI();
    void onStaminaAlert(engine::MenuItem* button);
    void onStaminaChanged(engine::Ref* object);
    void onCocoaChanged(engine::Ref* object);
    void appDidEnterBackground(engine::Ref* object);
    void appDidEnterForeground(engine::Ref* object);

    ImageLabel* getStaminaLabel() const { return staminaLabel.get(); }
    ImageLabel* getCocoaLabel() const { return cocoaLabel.get(); }
    engine::Label* getCountdownLabel() const { return countdownLabel.get(); }
    CharacterLayer* getCharacterLayer() const { return characterLayer.get(); }
    ItemSelectionLayer* getItemSelection() const { return itemSelection.get(); }
    MXTextAlertLayer* getStaminaAlert() const { return staminaAlert.get(); }
    engine::Menu* getButtonRow() const { return buttonRow.get(); }
    engine::Menu* getReadyMenu() const { return readyMenu.get(); }

  private:
    void creditTimeAway();
    void start();
    void openStaminaAlert();

    engine::Ptr<ImageLabel> staminaLabel;
    engine::Ptr<engine::Label> countdownLabel;
    engine::Ptr<ImageLabel> cocoaLabel;
    engine::Ptr<CharacterLayer> characterLayer;
    engine::Ptr<ItemSelectionLayer> itemSelection;
    engine::Ptr<MXTextAlertLayer> staminaAlert;
    engine::Ptr<engine::Menu> buttonRow;
    engine::Ptr<engine::Menu> readyMenu;
    engine::Ptr<engine::MenuItem> readyButton;
    engine::Ptr<engine::MenuItem> startButton;
    float countdownFontSize = 0;
};
