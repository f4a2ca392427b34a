// The character attribute badges of the prepare scene's hero panel: four boards that each show one figure of
// the chosen hero. Level and hit points (MXLevelAttribute on "menu_board01e.png"), best record
// (MXRecordAttribute on "menu_board01d.png"), skill power (MXAttackAttribute on "menu_board01b.png") and
// experience towards the next level (MXExpAttribute on "menu_board01c.png", a bar without text).
//
// Each badge is a sprite whose own picture is its board. It starts fully transparent; the owner fades it in,
// and its pictures and texts fade with it (opacity cascades). A dimmed badge draws its icon and texts at
// opacity 100 (the panel lays a dimmed and a normal copy over each other). Texts use Common::getFontName()
// and the localized formats "hp", "hp_3", "level_max" and "power", filled through formatNumbers (a format
// from a file is never given to printf). A text too long for its board is drawn smaller (MXLabelFit).
// The badges do not check their input: the panel passes a hero.
// Main thread only.
#pragma once

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "widgets/ImageLabel.h"

class MXCharacter;

class MXLevelAttribute : public engine::Sprite {
  public:
    static engine::Ptr<MXLevelAttribute> create(bool dimmed);
    bool init(bool dimmed);
    // "%i" of the level below 10, else the "level_max" text; "hp_3" with the maximum hit points.
    void setCharacter(const MXCharacter* character);

    engine::Label* getLevelLabel() const { return levelLabel.get(); }
    engine::Label* getHpLabel() const { return hpLabel.get(); }

  private:
    engine::Ptr<engine::Label> levelLabel;
    engine::Ptr<engine::Label> hpLabel;
    float fontSize = 0;
};

class MXRecordAttribute : public engine::Sprite {
  public:
    static engine::Ptr<MXRecordAttribute> create(bool dimmed);
    bool init(bool dimmed);
    void setRecord(int record);

    engine::Label* getRecordLabel() const { return recordLabel.get(); }

  private:
    engine::Ptr<engine::Label> recordLabel;
    float fontSize = 0;
};

class MXAttackAttribute : public engine::Sprite {
  public:
    static engine::Ptr<MXAttackAttribute> create(bool dimmed);
    bool init(bool dimmed);
    // The skill's icon "atk_skill_<id>.png" and "power" with the skill's power at the hero's level.
    void setCharacter(const MXCharacter* character);

    ImageLabel* getImageLabel() const { return imageLabel.get(); }

  private:
    engine::Ptr<ImageLabel> imageLabel;
};

class MXExpAttribute : public engine::Sprite {
  public:
    static engine::Ptr<MXExpAttribute> create();
    bool init() override;
    // Set the next-level amount first, then the current one; each is followed by updateUI().
    void setNextExp(long next);
    void setCurrentExp(long current);
    // The fill shows current / next of the bar: empty at 0 or less, full at next (and never past it).
    void updateUI();

    engine::ClippingNode* getClipper() const { return clipper.get(); }
    engine::Sprite* getStencil() const { return stencil.get(); }
    // The share of the bar that is filled, 0..1.
    float fillFraction() const;

  private:
    engine::Ptr<engine::ClippingNode> clipper;
    engine::Ptr<engine::Sprite> stencil;
    long nextExp = 0;
    long currentExp = 0;
};
