// CharacterLayer: the prepare scene's hero panel: the current hero's portrait on three turning rings over a
// dark band, with the attribute badges around it (level and hit points at the right edge, experience at the
// left edge, skill power above it, best record above the level).
//
// Layout, with (w, h) the visible size: the band (1024 x 385, colour (3, 3, 3), opacity 153) at
// (w/2, h/2 - 20), depth 0; the rings "menu_circle01a/b/c.png" 50 above the band's centre at depth 1, and a
// faint copy (opacity 50) at depth 3; the boards at depth 2; the portrait "img_char_<id>.png" with a black
// copy at scale 1.15 and opacity 120 behind it, depth 6. Each badge is built twice: the dimmed copy at
// depth 7 and the normal copy at depth 5 (the experience badge once, at depth 7). The badges fade in.
//
// Entering fills the badges from the hero and the stored best score and starts the rings turning
// (a: -180 degrees every 10 s, b: +180 every 6 s, c: -180 every 15 s), forever.
// Holds one reference to the hero. Main thread only.
#pragma once

#include <vector>

#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Sprite.h"
#include "state/MXCharacter.h"
#include "widgets/MXAttributes.h"

class CharacterLayer : public engine::ColorLayer {
  public:
    static engine::Ptr<CharacterLayer> create();
    bool init() override;
    void onEnter() override;

    // Replaces the held hero (null keeps none) and refreshes the portrait and badges when shown.
    void setCharacter(engine::Ptr<MXCharacter> character);
    MXCharacter* getCharacter() const { return character.get(); }

    engine::Sprite* getHeroPicture() const { return heroPicture.get(); }
    MXLevelAttribute* getLevelBadge() const { return levelBadge.get(); }
    MXRecordAttribute* getRecordBadge() const { return recordBadge.get(); }
    MXAttackAttribute* getAttackBadge() const { return attackBadge.get(); }
    MXExpAttribute* getExpBadge() const { return expBadge.get(); }

  private:
    void refresh();

    engine::Ptr<MXCharacter> character;
    engine::Ptr<engine::Sprite> heroPicture;
    engine::Ptr<engine::Sprite> heroShadow;
    std::vector<engine::Ptr<engine::Sprite>> circles;  // a, b, c, then their faint copies
    engine::Ptr<MXLevelAttribute> levelBadge, levelBadgeDimmed;
    engine::Ptr<MXAttackAttribute> attackBadge, attackBadgeDimmed;
    engine::Ptr<MXRecordAttribute> recordBadge, recordBadgeDimmed;
    engine::Ptr<MXExpAttribute> expBadge;
};
