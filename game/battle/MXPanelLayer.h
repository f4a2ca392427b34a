// MXPanelLayer: the battle's heads-up display and command bar (battle depth 4): the title bar, the counter
// of enemies the wave has still to send, the hero's and the boss's hit-point bars, the pause button and the
// super-skill button, the super skill's charge and its animation.
//
// It reports to the battle by notification only: kPanelDidClickButtonNotification (object = a menu item,
// tag 2 pause, tag 1 super skill) and kPanelSuperSkillCompleteNotification (no object) when the super
// skill's animation has ended. Both buttons act only while the panel is enabled (setEnable).
//
// The super-skill button slides in at the left edge when the charge reaches the hero's threshold and out
// when pressed; it always slides to a fixed place, so a press during the slide-in cannot leave it half on
// screen. A hero whose super kind has no animation reports completion at once, so the battle never stays
// paused. The item icons are a menu that the battle adds to this layer. Main thread only.
#pragma once

#include <string>

#include "battle/MXBossHpBar.h"
#include "battle/MXCharacterHpBar.h"
#include "battle/MXPanelScoreNode.h"
#include "engine/armature/Armature.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Layer.h"

class MXCharacter;
class MXBoss;

class MXPanelLayer : public engine::Layer {
  public:
    static constexpr const char* kPanelDidClickButtonNotification = "PanelDidClickButtonNotification";
    static constexpr const char* kPanelSuperSkillCompleteNotification = "PanelSuperSkillCompleteNotification";
    static constexpr int kSuperSkillTag = 1;
    static constexpr int kPauseTag = 2;

    static engine::Ptr<MXPanelLayer> create();
    bool init() override;
    ~MXPanelLayer() override;

    // Holds the hero, fills the hero bar and picks the super button's picture and animation.
    void setupCharacter(MXCharacter* character);
    void updateCharacterHp(int hp);
    void setupBoss(MXBoss* boss);
    void updateBossHp(int hp);
    // Counts destroyed enemies towards the super skill; slides the button in at the hero's threshold.
    void chargeup(int n);
    void setEnemiesNumber(int n);
    void setEnable(bool enable);
    bool isEnable() const { return enable; }
    int getCharge() const { return charge; }

    // The pause button's action.
    void onPause(engine::Ref* item);
    // The super button's action; the battle calls it with null when the super-skill item is used (then the
    // charge and the button stay as they are).
    void onSuperSkill(engine::Ref* item);
    void armatureCallback(engine::Armature* armature, engine::MovementEventType type,
                          const std::string& movementId);

    MXCharacterHpBar* getCharacterHpBar() const { return heroBar.get(); }
    MXBossHpBar* getBossHpBar() const { return bossBar.get(); }
    MXPanelScoreNode* getScoreNode() const { return counter.get(); }
    engine::MenuItemSprite* getSuperButton() const { return superButton.get(); }
    engine::MenuItemSprite* getPauseButton() const { return pauseButton.get(); }
    engine::Armature* getSuperAnimation() const { return superAnimation.get(); }
    // True between a release and the end of its animation.
    bool isSuperSkillPlaying() const { return superPlaying; }

  private:
    void slideSuperButton(bool in, float duration);
    void finishSuperSkill();

    bool enable = true;
    int charge = 0;
    bool superPlaying = false;
    engine::Ptr<MXCharacter> character;
    engine::Ptr<engine::Armature> superAnimation;
    engine::Ptr<MXCharacterHpBar> heroBar;
    engine::Ptr<MXBossHpBar> bossBar;
    engine::Ptr<MXPanelScoreNode> counter;
    engine::Ptr<engine::MenuItemSprite> superButton;
    engine::Ptr<engine::MenuItemSprite> pauseButton;
    // Stands for the super button when the item releases the super skill; made once and reused.
    engine::Ptr<engine::MenuItem> itemStandIn;
};
