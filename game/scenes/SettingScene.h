// The settings screen: four language buttons and the sound switch, under the top navigator.
//
// Built per visit inside its own scene. Entering shows the current language's button selected (none for
// language 4, which has no button and is reached only through the settings store) and the sound button in
// the saved switch's picture. A language button stores its language, reloads the texts and opens the
// title without a transition; the sound button clicks (heard only while sound was on) and toggles the
// switch. The back button and the back key click and slide the prepare scene in from the top (0.2 s).
//
// A language change takes hold before the next screen is built: the text table and the static texts are
// reloaded, and the old language atlas's frames leave the sprite-frame cache (a name already cached keeps
// its first frame, so the next screen would otherwise show the old language's words). The rest of the cache
// stays: the next screen is built before this one leaves, and emptying the cache under it would leave the
// pictures it makes later (alerts, popups) without frames. Leaving by any path rebuilds the text table from
// the saved language and gives up the back key.
// Main thread only.
#pragma once

#include <vector>

#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class SettingScene : public engine::Layer {
  public:
    static constexpr float kLanguageGap = 14;
    static constexpr float kSlideSeconds = 0.2f;

    // The languages that have a button, left to right, with their pictures.
    struct LanguageButton {
        int language;
        const char* normalFrame;
        const char* selectedFrame;
    };
    static const std::vector<LanguageButton>& languageButtons();

    static constexpr const char* kSoundOnFrame = "btn_setting_soundon.png";
    static constexpr const char* kSoundOffFrame = "btn_setting_soundoff.png";

    // A new scene holding a new settings layer.
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<SettingScene> create();
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void languageButtonPress(engine::Ref* sender);
    void soundButtonPress(engine::Ref* sender);
    void backButtonPress(engine::Ref* sender);

    engine::MenuItemSprite* getLanguageButton(int language) const;
    engine::MenuItemSprite* getSoundButton() const { return soundButton_.get(); }

  private:
    void showSoundSwitch();
    void showSelectedLanguage(int language);

    std::vector<engine::Ptr<engine::MenuItemSprite>> languageButtons_;
    engine::Ptr<engine::MenuItemSprite> soundButton_;
};
