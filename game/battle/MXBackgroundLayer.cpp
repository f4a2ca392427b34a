/*
 * Shows the battle's backdrop and the home picture, and plays the feedback when the home is hit.
 * init prepares one shake action, and each hit runs a copy of it. setBackground may be called
 * again: it replaces both pictures and records the rest position to which a shake returns.
 */
#include "battle/MXBackgroundLayer.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"

engine::Ptr<MXBackgroundLayer> MXBackgroundLayer::create() {
    return engine::makeRef<MXBackgroundLayer>();
}

bool MXBackgroundLayer::init() {
    if (!Layer::init()) return false;
    std::vector<engine::Ptr<engine::FiniteTimeAction>> moves;
    // Each offset is followed by its reverse, so a run ends where it began: 8 moves of 0.02 s take
    // 0.16 s, and 4 repeats 0.64 s.
    const engine::Vec2 deltas[] = {{5, 5}, {-5, -5}, {5, -5}, {-5, 5}};
    for (const engine::Vec2& delta : deltas) {
        engine::Ptr<engine::MoveBy> move = engine::MoveBy::create(0.02f, delta);
        moves.push_back(move);
        moves.push_back(engine::ptr_cast<engine::FiniteTimeAction>(move->reverse()));
    }
    shakeAction = engine::Repeat::create(engine::Sequence::create(moves), 4);
    return true;
}

void MXBackgroundLayer::setBackground(int n) {
    if (background && background->getParent() == this) removeChild(background);
    if (home && home->getParent() == this) removeChild(home);
    // Cleared before loading, so a missing picture leaves null, which shake and homeDidAttacked
    // test for.
    background.reset();
    home.reset();

    engine::Size size = engine::Director::shared().getVisibleSize();
    char file[64];
    std::snprintf(file, sizeof file, "background_%02d.jpg", n);
    background = engine::Sprite::create(file);
    if (background) {
        const engine::Size& picture = background->getContentSize();
        restPosition = engine::Vec2(size.width / 2, size.height / 2);
        background->setPosition(restPosition);
        if (picture.width > 0 && picture.height > 0) {
            // The extra tenth hides the shake: a picture stretched for a width of 640 becomes 704
            // wide, leaving room for moves of 5 units.
            background->setScaleX(size.width / picture.width * 1.1f);
            background->setScaleY(size.height / picture.height * 1.1f);
        }
        addChild(background);
    } else {
        engine::log("MXBackgroundLayer: no picture %s", file);
    }

    home = engine::Sprite::create("takt_V2.png");
    if (home) {
        home->setAnchorPoint(engine::Vec2(0.4f, 0.6f));
        home->setScale(0.5f);
        // With the anchor at 0.4 of the width and x at 0, two fifths of the picture lie beyond the
        // left edge.
        home->setPosition(0, size.height / 2);
        addChild(home);
    } else {
        engine::log("MXBackgroundLayer: no picture takt_V2.png");
    }
}

void MXBackgroundLayer::shake() {
    if (!background || !shakeAction) return;
    // Moves that overlap do not add up exactly, so each shake ends by putting the picture back in place.
    background->runAction(
        engine::Sequence::create(engine::ptr_cast<engine::FiniteTimeAction>(shakeAction->clone()),
                                 engine::Place::create(restPosition)));
}

void MXBackgroundLayer::homeDidAttacked() {
    if (home) {
        // The flashes end on 255, 255, 255, so the red does not stay after 0.4 s.
        home->runAction(engine::Sequence::create(
            {engine::TintTo::create(0.1f, 255, 0, 0), engine::TintTo::create(0.1f, 255, 255, 255),
             engine::TintTo::create(0.1f, 255, 0, 0), engine::TintTo::create(0.1f, 255, 255, 255)}));
    }
    shake();
}
