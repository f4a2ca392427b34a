// MXResultLayer: the end of a battle (battle depth 6): wave, score, best and experience over a board with
// the hero's portrait, the experience bar filling through any level-ups, then the next and share buttons.
//
// Order: the battle creates it, sets the hero and the result, adds it (entering fills the texts, sends the
// end-of-battle event "end_wave_<element>" with the wave and reports every wave achievement passed), and
// calls show(), which starts the bar (a show asked for before the layer entered the scene waits for it). When
// the bar is done the hero's experience is credited and saved (once), and the buttons fade in: next (tag 1)
// saves the hero again and opens the prepare scene; share (tag 3) shares the wave and score. Until then the
// buttons cannot be pressed. The drifting "battle over" banner shows at every result, however the battle
// ended. Localized formats are filled with formatNumbers (MXTextFormat.h), never printf. Main thread only.
#pragma once

#include "battle/MXExpBar.h"
#include "battle/MXResult.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Layer.h"
#include "state/MXCharacter.h"
#include "widgets/MXTrotting.h"

class MXResultLayer : public engine::Layer {
  public:
    static constexpr int kNextTag = 1;
    static constexpr int kShareTag = 3;
    // The share's fixed parts (publisher settings).
    static constexpr const char* kShareTitle = "Zilvo Attacks";
    static constexpr const char* kShareDescription =
        "Tap to blast the monsters before they reach your home! A free defence game for your phone.";
    static constexpr const char* kShareIconUrl = "https://zilvo.example/icon.png";
    static constexpr const char* kStoreUrl = "https://zilvo.example/store/zilvo-attack";

    static engine::Ptr<MXResultLayer> create();
    bool init() override;

    void setCharacter(MXCharacter* character);
    void setResult(MXResult* result);
    void onEnter() override;
    void show();
    void onMenuItemClicked(engine::Ref* item);
    void onCompleteAnimation();

    MXExpBar* getExpBar() const { return expBar.get(); }
    engine::Menu* getMenu() const { return menu.get(); }
    engine::Label* getWaveLabel() const { return waveLabel.get(); }
    engine::Label* getScoreLabel() const { return scoreLabel.get(); }
    engine::Label* getBestLabel() const { return bestLabel.get(); }
    engine::Label* getExpLabel() const { return expLabel.get(); }
    bool isCredited() const { return credited; }
    MXTrotting* getBanner() const { return banner.get(); }

    // The element name of a hero id for the analytics events ("" for an id outside "01".."04").
    static const char* elementOf(const std::string& id);

  private:
    engine::Ptr<MXResult> result;
    engine::Ptr<MXCharacter> character;
    engine::Ptr<engine::Label> waveLabel, scoreLabel, bestLabel, expLabel;
    engine::Ptr<engine::MenuItemSprite> nextButton;
    engine::Ptr<engine::Menu> menu;
    engine::Ptr<MXTrotting> banner;
    engine::Ptr<MXExpBar> expBar;
    engine::Ptr<engine::Sprite> board;
    bool filled = false;
    bool credited = false;
    bool showRequested = false;
};
