// MXShootAction: one shot of the hero's skill: a sprite that plays the skill's hit animation once where the
// player touched, scaled so that its picture covers the skill's area at the hero's level.
//
// It carries what a hit needs (power, kind of area, radius, and the scaled bounding box of the node), but
// resolves no hits itself: the enemy layer tests the enemies against it. The hero (MXCharacter) owns five
// of them and hands them out in turn; the battle places the one it gets, adds it to its shot layer and
// calls shoot(), which removes it from there when the animation ends.
//
// Area: anchor at the centre, so the area is centred on the position. Kind 0 is a circle of radius
// getRadius() (half the scaled width); any other kind the scaled bounding box (getBoundingBox()).
// With no "skill_hit_<id>" animation the shot has no picture: its content size is then the area itself
// (scale 1), so hits are unchanged, and shoot() removes it at once.
// It overrides none of Sprite's frame setters, so its animation's frame changes are made as on a plain
// Sprite (Sprite::showsFrameLooks). Main thread only.
#pragma once

#include <string>

#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"

class MXSkill;

class MXShootAction : public engine::Sprite {
  public:
    // A shot of that skill at that level (1..10); null for a null skill. Logs "skillId %s" with the
    // animation's name.
    static engine::Ptr<MXShootAction> create(const MXSkill* skill, int level);
    bool init(const MXSkill* skill, int level);

    // Damage per hit: the skill's power at the level, at least 1.
    virtual int getPower() const { return power; }
    // The skill's kind: 0 circular area, otherwise rectangular.
    virtual int getType() const { return type; }

    // Plays the shot sound ("slash.mp3" for skill 2, "shoot.mp3" for every other) and the hit animation
    // once, then removes the shot from its parent. A shot still playing from its previous turn is stopped
    // first, so it plays once, from its first frame.
    void shoot();
    // Half of the width of the scaled area.
    float getRadius() const;
    const std::string& getSkillId() const { return skillId; }
    // The animation's name ("skill_hit_<id>").
    const std::string& getAnimationName() const { return animationName; }

  private:
    engine::Ptr<engine::Animation> animation;
    int power = 1;
    int type = 0;
    std::string skillId;
    std::string animationName;
};
