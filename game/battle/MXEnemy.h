// MXEnemy: one monster of the battlefield: an animated picture that travels from the right edge to the home
// (x = 90) along its own MXPath, with hit points, score and damage from its EnemyData record.
//
// Ownership: the enemy layer (MXEnemyLayer) is its parent and keeps it in its registry; the enemy holds its
// path, its animation and its picture (a child sprite). Order of use: create, place, setLevel (once), move.
//
// Lifecycle: travelling (pause / resume freeze and restart it) until either a shot or the super skill
// destroys it (the layer stops its actions and removes it) or it arrives: then it removes itself from its
// parent and runs the arrival call with itself. Removing it from its parent stops its travel.
//
// Geometry: the node's anchor is its centre and its content size is the picture's size, so the picture
// covers the node exactly; pictures numbered 25 and below are drawn 1.2 times larger, pictures above 25 at
// their size. The hit box (getBoundingBox) is the unscaled picture around the position.
//
// Bad input: a missing animation ("animation null") or path record fails the build (null, one log line);
// hit points below 1 in the record are raised to 1 (one log line), so no enemy is born dead.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "battle/MXPath.h"
#include "data/GameRecords.h"
#include "engine/core/Geometry.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

class MXEnemy;

// What an enemy runs when it has reached the home (the battle scene's didAttacked).
using MXArrivalCall = std::function<void(MXEnemy*)>;

class MXEnemy : public engine::Node {
  public:
    // The home's x: where every travel ends.
    static constexpr float kHomeX = 90;
    // Action tags on the node (travel) and on the picture (frame animation, hit flash).
    static constexpr int kTravelTag = 4201;
    static constexpr int kAnimationTag = 4202;
    static constexpr int kFlashTag = 4203;

    // From a record, with the path the record names in GameData's paths table. Null when the record is
    // null, or its animation or path is missing.
    static engine::Ptr<MXEnemy> create(const EnemyData* data);
    // From a record and a given path record (for records that are not in the tables).
    static engine::Ptr<MXEnemy> create(const EnemyData* data, const PathData* path);
    bool init(const EnemyData* data, const PathData* path);
    ~MXEnemy() override;

    virtual int getHp() const { return hp; }
    virtual void setHp(int value) { hp = value; }
    virtual int getScore() const { return score; }
    virtual int getType() const { return type; }
    virtual MXPath* getPath() const { return path.get(); }
    virtual int getDamage() const { return damage; }
    // Starts the travel to the home (Travel in MXEnemy.cpp); on arrival removes the enemy from its parent,
    // then runs arrival (when not null) with the enemy. A second call replaces the travel from where the
    // enemy is.
    virtual void move(MXArrivalCall arrival);
    // Flashes the picture, takes d hit points (hp may go below 0) and plays the minion sound.
    virtual void gotDamage(int d);
    // level = L; hp += truncation of (L^2 / (L^2 + 40)) x 4, and the path's setLevel. Once per enemy.
    virtual void setLevel(int level);
    // Also sets the picture's anchor, so the picture keeps covering the node.
    void setAnchorPoint(const engine::Vec2& anchor) override;
    // The hit box: the picture's unscaled size around the position, placed by the anchor point. Hides
    // Node::getBoundingBox (the scaled, drawn box) on purpose: hits use the picture as drawn at scale 1.
    engine::Rect getBoundingBox() const {
        const engine::Vec2& anchor = getAnchorPoint();
        const engine::Vec2& p = getPosition();
        return engine::Rect(p.x - pictureSize.width * anchor.x, p.y - pictureSize.height * anchor.y,
                            pictureSize.width, pictureSize.height);
    }

    const std::string& getId() const { return id; }
    int getLevel() const { return level; }
    // Dead when hp < 1.
    bool isDead() const { return hp < 1; }
    // Whether the enemy has a parent (it is on the battlefield): getParent() != null.
    bool isOnField() const { return onField; }
    // Half of the smaller side of the hit box.
    float getRadius() const { return std::min(pictureSize.width, pictureSize.height) / 2; }
    // Freezes the travel and the node's timers, and stops the frame animation.
    void pause();
    // Resumes them and starts the frame animation again from its first frame.
    void resume();

    engine::Sprite* getPicture() const { return picture; }
    const engine::Size& getVisibleSize() const { return visibleSize; }

    // The hit-point bonus that setLevel adds at level L (+0 at 1, +1 at 4, +2 at 7, +3 at 20).
    static int hpBonusForLevel(int level);
    // The travel speed at level L: path speed + 0.6 x L^2 / (5 - L^2), the fraction in float, the product in
    // double, narrowed to float (+0.15 at 1, +2.4 at 2, -1.35 at 3).
    static float travelSpeed(int pathSpeed, int level);
    // The leading decimal number of a picture text ("26" -> 26, "07b" -> 7, "x" -> 0).
    static int pictureNumber(const std::string& img);

  protected:
    void setParent(engine::Node* parent) override;
    // hp - d, clamped to the int range instead of wrapping (a huge power on an enemy already far below 0).
    static int takeHitPoints(int hp, int d);
    void flash();
    void startAnimation();

    // What a shot reads of every enemy besides its position, together on one line: the picture's content
    // size (mirrored by the picture, Sprite::mirrorContentSize), the hit points, whether it has a parent.
    engine::Size pictureSize;
    engine::Sprite* picture = nullptr;  // a child: held by the node's children
    int hp = 0;
    bool onField = false;
    engine::Size visibleSize;
    std::string id;
    engine::Ptr<engine::Animation> animation;
    engine::Ptr<engine::Action> flashAction;  // built at the first hit, restarted at each later one
    int level = 0;
    int score = 0;
    int type = 0;
    engine::Ptr<MXPath> path;
    int damage = 0;
};
