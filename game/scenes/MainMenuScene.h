// The title screen: the title animation over the menu music, then a blinking "touch to start" prompt; a
// touch anywhere then opens the prepare scene. Entering it grants the daily cocoa (10), at most once per
// calendar day of the wall clock. The back key ends the application.
//
// Two layers in one scene, bottom first: MenuBackgroundLayer (the title armature and its own atlas)
// and MainMenuScene (the prompt, the invisible full-screen button, the daily alert, the back key).
//
// Entering: back key on, the menu music, the title animation (its completion builds the prompt), the daily
// check. The check runs on every entry, not only at launch. Leaving: back key off.
// A missing "menu.json" leaves the title without its animation, and then without the prompt, so the
// screen would lock the player in; the prompt is built at once instead, with one log line.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class MenuBackgroundLayer : public engine::Layer {
  public:
    static constexpr const char* kArmatureFile = "menu.json";
    static constexpr const char* kArmatureName = "menu";
    static constexpr const char* kArmatureAtlas = "ani_menu";
    static constexpr const char* kSkyBone = "sky";

    static engine::Ptr<MenuBackgroundLayer> create();
    bool init() override;

    // Plays the title; completion is run once, as an action on this layer, when its movement completes.
    // False when the armature could not be loaded (completion is then never run).
    bool animate(std::function<void()> completion);
    void armatureAnimationCompleted(engine::Armature* armature, engine::MovementEventType type,
                                    const std::string& movementId);

    engine::Armature* getArmature() const { return armature_.get(); }
    // The widest a text centred on the screen at height y (world points) may be without running over the
    // hero or a monster standing at that height, as they stand once the title has played; 0 without an
    // armature.
    float clearWidthAt(float y, float height) const;

  private:
    engine::Ptr<engine::Armature> armature_;
    std::function<void()> completion_;
};

class MainMenuScene : public engine::Layer {
  public:
    static constexpr int kDailyCocoa = 10;
    static constexpr float kPromptFontSize = 60;
    // The room the prompt keeps from the hero and the monsters beside it.
    static constexpr float kPromptGap = 12;

    // A new scene with both layers.
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<MainMenuScene> create(MenuBackgroundLayer* background);
    bool init(MenuBackgroundLayer* background);

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    // Builds the start prompt (once).
    void animateCompletion();
    // Opens the prepare scene.
    void onScreenTouch();
    // The daily reward: true when it was granted now.
    bool checkLaunchAppEveryDay();
    // The picture files the title's first frame shows: its own atlas, and on a day's first launch the
    // daily alert's (read from the settings and the clock as checkLaunchAppEveryDay will read them).
    static std::vector<std::string> picturesShownFirst();

    engine::Label* getPromptLabel() const { return prompt_.get(); }
    engine::Menu* getTouchMenu() const { return touchMenu_.get(); }

  private:
    engine::Size visibleSize_;
    MenuBackgroundLayer* background_ = nullptr;  // a sibling in the same scene
    engine::Ptr<engine::Label> prompt_;
    engine::Ptr<engine::Menu> touchMenu_;
};
