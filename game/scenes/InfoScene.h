// The hero screen: every playable hero on a panel of its own, paged with two arrows, with its statistics, the
// choice of the hero for the next battle and the unlocking of a locked hero with cocoa. Reached from the
// prepare scene and always returns there.
//
// InfoScene (the layer, keypad on) owns the panels (one MXCharacterInfo per hero, in id order "01", "02",
// ...), the arrows, and the select and unlock buttons, which share one place: select shows for an unlocked
// hero, unlock for a locked one. Entering shows the saved current hero; the back button saves the selected
// hero and leaves, select saves the shown hero and leaves, the back key leaves without saving anything.
//
// Unlocking asks first ("confirm", with the hero's name and price) or says "no_cocoa"; OK takes the price
// only if the cocoa (read again) still covers it, saves the hero as unlocked, logs "unlock_character" and
// reports the hero's achievement ("01", "03", "04"; "02" is the free starter and reports nothing).
//
// MXCharacterInfo (1024 x 299, opacity cascades) shows one hero: its picture and shadow always, its
// statistics when unlocked, its price when locked. The panels slide in from either side and fade out in
// 0.3 s (a faded-out panel is hidden). MXExpInfo is the experience bar inside it: "exp_bar01d.png" with the
// fill "exp_bar01b.png" showing left of a sliding stencil, and "current/next" (or "max" at the top level) on
// it. A clipping node does not fade with its parent, so a panel hides the bar's clipping when it fades out.
//
// Labels that would end past the panel's right edge (a long translation) shrink to end there.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "state/MXCharacter.h"
#include "widgets/ImageLabel.h"

class MXExpInfo : public engine::Sprite {
  public:
    static engine::Ptr<MXExpInfo> create();
    bool init() override;

    void setNextExp(long next);
    void setCurrentExp(long current);
    // Moves the stencil to current / next of its width (kept within the bar) and writes the label.
    void updateUI();
    void showClipping();
    void hideClipping();

    long getNextExp() const { return nextExp; }
    long getCurrentExp() const { return currentExp; }
    engine::Label* getLabel() const { return label.get(); }
    engine::Sprite* getStencil() const { return stencil.get(); }
    engine::ClippingNode* getClipping() const { return clipping.get(); }

  private:
    engine::Ptr<engine::Label> label;
    engine::Ptr<engine::ClippingNode> clipping;
    engine::Ptr<engine::Sprite> stencil;
    long nextExp = 0;
    long currentExp = 0;
};

class MXCharacterInfo : public engine::Node {
  public:
    static constexpr float kWidth = 1024;
    static constexpr float kHeight = 299;
    static constexpr float kFadeSeconds = 0.3f;
    // Room kept free at the panel's right edge.
    static constexpr float kMargin = 20;
    // Text is never drawn smaller than this share of its size on the design.
    static constexpr float kReadableShare = 0.6f;
    // The base plate's drawn part, as shares of its height from the top and the bottom, and the room text
    // keeps inside it.
    static constexpr float kPlateTop = 20.0f / 300;
    static constexpr float kPlateBottom = 18.0f / 300;
    static constexpr float kTextInset = 8;

    // A panel of kWidth by height (at least kHeight), whose texts fit that height.
    static engine::Ptr<MXCharacterInfo> create(float height = kHeight);
    using engine::Node::init;
    bool init(float height);
    float getPanelHeight() const { return panelHeight; }

    // Shows c (held until replaced); null leaves the panel as it is.
    void setCharacter(MXCharacter* character);
    MXCharacter* getCharacter() const { return character.get(); }

    void fadeInFromLeft();
    void fadeInFromRight();
    void fadeOut();

    engine::Sprite* getPicture() const { return picture.get(); }
    engine::Sprite* getShadow() const { return shadow.get(); }
    engine::Label* getNameLabel() const { return nameLabel.get(); }
    engine::Label* getLevelLabel() const { return levelLabel.get(); }
    engine::Label* getHpLabel() const { return hpLabel.get(); }
    engine::Label* getExpLabel() const { return expLabel.get(); }
    engine::Label* getSkillLabel() const { return skillLabel.get(); }
    engine::Label* getAttackLabel() const { return attackLabel.get(); }
    engine::Label* getSuperLabel() const { return superLabel.get(); }
    engine::Label* getSuperDescription() const { return superDescription.get(); }
    engine::Sprite* getSkillIcon() const { return skillIcon.get(); }
    MXExpInfo* getExpInfo() const { return expInfo.get(); }
    ImageLabel* getPriceLabel() const { return priceLabel.get(); }

  private:
    engine::Ptr<engine::Label> makeLabel(const std::string& text, float size, bool shadowed);
    // Sets the text and shrinks the label, when needed, so that its right end stays left of rightLimit.
    void setText(engine::Label* label, const std::string& text, float rightLimit = kWidth - kMargin);
    void setDescription(const std::string& text);
    float lineHeight(float size) const;
    void fadeIn(float fromX);

    float panelHeight = kHeight;
    float baseSize = 40;  // the rows' size on the design: 40, 30 in Vietnamese
    float rowSize = 40;   // what the panel's height allows of it
    float descriptionBottom = 0;
    engine::Size descriptionBox;

    engine::Ptr<engine::Sprite> picture;
    engine::Ptr<engine::Sprite> shadow;
    engine::Ptr<engine::Label> nameLabel;
    engine::Ptr<engine::Label> levelLabel;
    engine::Ptr<engine::Label> hpLabel;
    engine::Ptr<engine::Label> expLabel;
    engine::Ptr<engine::Label> skillLabel;
    engine::Ptr<engine::Label> attackLabel;
    engine::Ptr<engine::Label> superLabel;
    engine::Ptr<engine::Label> superDescription;
    engine::Ptr<engine::Sprite> skillIcon;
    engine::Ptr<MXExpInfo> expInfo;
    engine::Ptr<ImageLabel> priceLabel;
    engine::Ptr<MXCharacter> character;
};

class InfoScene : public engine::Layer {
  public:
    static constexpr int kNavigatorDepth = 5;
    static constexpr int kRingDepth = 2;
    static constexpr int kPanelDepth = 3;
    static constexpr int kMenuDepth = 5;
    static constexpr int kAlertDepth = 6;
    // The panel's room: the top bar's, the buttons' row at the bottom (a margin and their height), the gap
    // kept from each, the tallest the panel grows, half a button's height.
    static constexpr float kTopBarRoom = 100;
    static constexpr float kButtonRoom = 12 + 90;
    static constexpr float kGap = 8;
    static constexpr float kPanelMost = 420;
    static constexpr float kButtonHalf = 45;
    // The analytics event of an unlock; its value names the hero's element.
    static constexpr const char* kUnlockEvent = "unlock_character";

    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<InfoScene> create();
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void onNext(engine::Ref* sender);
    void onPrevious(engine::Ref* sender);
    void onSelect(engine::Ref* sender);
    void onUnlock(engine::Ref* sender);
    void onBackButton(engine::Ref* sender);
    void onAlert(engine::MenuItem* button);
    void showCharacter(int index);

    int getCurrent() const { return current; }
    int getSelected() const { return selected; }
    const std::vector<engine::Ptr<MXCharacterInfo>>& getPanels() const { return panels; }
    engine::MenuItemSprite* getNextButton() const { return nextButton.get(); }
    engine::MenuItemSprite* getPreviousButton() const { return previousButton.get(); }
    engine::MenuItemSprite* getSelectButton() const { return selectButton.get(); }
    engine::MenuItemSprite* getUnlockButton() const { return unlockButton.get(); }

  private:
    MXCharacter* currentCharacter() const;
    void refreshSelectPicture();
    void reportUnlock(const std::string& id);

    std::vector<engine::Ptr<engine::Sprite>> rings;
    std::vector<engine::Ptr<MXCharacterInfo>> panels;
    engine::Ptr<engine::MenuItemSprite> nextButton;
    engine::Ptr<engine::MenuItemSprite> previousButton;
    engine::Ptr<engine::MenuItemSprite> selectButton;
    engine::Ptr<engine::MenuItemSprite> unlockButton;
    int current = 0;
    int selected = 0;
    float panelHeight = MXCharacterInfo::kHeight;
    float panelBottom = 0;
};
