/*
 * Builds the whole hero panel once in init and fills it with data later. init lays out the band,
 * rings, boards, portrait and badges from the visible size, pulling them down where the top bar
 * would cover them. setCharacter only stores the hero while the layer is off screen; onEnter then
 * calls refresh, which copies the hero and the stored record into the portrait and badges. Once
 * the layer is running, setCharacter refreshes at once. The order of circles ties init to onEnter,
 * which finds each ring's speed by its index.
 */
#include "scenes/CharacterLayer.h"

#include <algorithm>
#include <string>

#include "app/Common.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "state/MXGameConfig.h"

namespace {

constexpr float kBadgeFadeIn = 0.4f;
// The dimmed copies in front light the badges up as they appear, then give way to the normal ones.
constexpr float kDimmedFadeOut = 0.6f;

// One turning ring: it turns by `degrees` in `seconds`, over and over, and the sign gives the
// direction. -180 in 10 s is 18 degrees a second.
struct Ring {
    const char* frame;
    float degrees;
    float seconds;
};
// init creates the circles in this order, twice, and onEnter looks up the speed with i % 3, so a
// ring added here needs that 3 changed as well.
constexpr Ring kRings[] = {
    {"menu_circle01a.png", -180, 10}, {"menu_circle01b.png", 180, 6}, {"menu_circle01c.png", -180, 15}};

// A template so that each badge type can be passed as it is. The members keep their own
// references; the Ptr made here from the raw pointer is the one handed to the parent.
template <typename Badge>
void placeBadge(engine::Node* parent, Badge* badge, const engine::Vec2& anchor, const engine::Vec2& at,
                int z) {
    badge->setAnchorPoint(anchor);
    badge->setPosition(at);
    parent->addChild(engine::Ptr<engine::Node>(badge), z);
}

// Where the prepare scene's top bar ends, measured from the screen's top (its margin and its strip).
constexpr float kTopBarBottom = 100;

// A frame missing from the cache measures 0, so it drops out of the maximum below instead of
// failing. The frames must therefore be in the cache before the layout is computed.
float frameHeight(const char* frame) {
    engine::Ptr<engine::SpriteFrame> found = engine::SpriteFrameCache::shared().getSpriteFrameByName(frame);
    return found ? found->originalSize().height : 0;
}

// The tallest hero picture's half height, so that every hero stands in the same place.
float heroHalfHeight() {
    float tallest = 0;
    for (const char* id : {"01", "02", "03", "04"})
        tallest = std::max(tallest, frameHeight(("img_char_" + std::string(id) + ".png").c_str()));
    return tallest / 2;
}

// The record board is anchored at its bottom; the attack board, centred, is lower than it.
float upperBadgeHeight() {
    return frameHeight("menu_board01d.png");
}

}  // namespace

engine::Ptr<CharacterLayer> CharacterLayer::create() {
    return engine::makeRef<CharacterLayer>();
}

bool CharacterLayer::init() {
    if (!ColorLayer::init(engine::Color4B(0, 0, 0, 0))) return false;
    Common::loadInGame(this);
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const float centreY = size.height / 2;

    // A 1 x 1 rectangle stretched by its scale, so the scale factors are the band's size in units.
    // Opacity 153 of 255 is 60 percent.
    engine::Ptr<engine::Sprite> band =
        engine::Sprite::createColorRect(engine::Size(1, 1), engine::Color3B(3, 3, 3));
    band->setScaleX(1024);
    band->setScaleY(385);
    band->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    band->setOpacity(153);
    band->setPosition(size.width / 2, centreY - 20);
    addChild(band, 0);

    // The hero stands 50 above the band's centre, but on a wide (short) screen no higher than keeps its
    // picture under the top bar.
    const float heroHalf = heroHalfHeight();
    // The highest y that the hero and the upper badges may reach.
    const float heroTop = size.height - kTopBarBottom - Common::designTopPadding;
    // The wanted height is centreY + 30 (the band's -20, then +50). On a height of 640 that is
    // 350; with heroTop at 520 and a half height of 200 the limit of 320 wins.
    const engine::Vec2 ringCentre(size.width / 2, std::min(band->getPositionY() + 50, heroTop - heroHalf));
    // The first pass adds the normal rings and the second the faint ones, which gives circles the
    // order that onEnter counts on.
    for (int faint = 0; faint < 2; ++faint) {
        for (const Ring& ring : kRings) {
            engine::Ptr<engine::Sprite> circle = engine::Sprite::createWithSpriteFrameName(ring.frame);
            circle->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            circle->setPosition(ringCentre);
            if (faint) circle->setOpacity(50);
            addChild(circle, faint ? 3 : 1);
            circles.push_back(circle);
        }
    }

    struct Board {
        const char* frame;
        engine::Vec2 anchor;
        engine::Vec2 at;
    };
    // The badges keep a margin from the screen's sides, and the upper pair stays under the top bar.
    const float left = Common::designLeftPadding, right = size.width - Common::designLeftPadding;
    // The record board grows upwards from this line, so its full height is taken off the limit.
    // With centreY 320, heroTop 500 and a board 100 high, upper is min(440, 400) = 400 and middle
    // becomes min(320, 280) = 280.
    const float upper = std::min(centreY + 120, heroTop - upperBadgeHeight());
    // The middle pair moves down as far as the upper pair had to, so the two never meet.
    const float middle = std::min(centreY, upper - 120);
    const Board boards[] = {
        {"menu_board01e.png", {1, 0.5f}, {right, middle}},
        {"menu_board01c.png", {0, 0.5f}, {left, middle}},
        {"menu_board01b.png", {0, 0.5f}, {left, upper}},  // under the attack badges
        {"menu_board01d.png", {1, 0}, {right, upper}},
    };
    for (const Board& board : boards) {
        engine::Ptr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrameName(board.frame);
        sprite->setAnchorPoint(board.anchor);
        sprite->setPosition(board.at);
        addChild(sprite, 2);
    }

    // Shares depth 6 with the portrait and is added before it, which is what keeps the shadow
    // behind. Both sprites stay without a picture until refresh.
    heroShadow = engine::Sprite::create();
    heroShadow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    heroShadow->setPosition(ringCentre);
    heroShadow->setScale(1.15f);
    heroShadow->setColor(engine::Color3B(0, 0, 0));
    heroShadow->setOpacity(120);
    addChild(heroShadow, 6);
    heroPicture = engine::Sprite::create();
    heroPicture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    heroPicture->setPosition(ringCentre);
    addChild(heroPicture, 6);

    levelBadge = MXLevelAttribute::create(false);
    levelBadgeDimmed = MXLevelAttribute::create(true);
    attackBadge = MXAttackAttribute::create(false);
    attackBadgeDimmed = MXAttackAttribute::create(true);
    recordBadge = MXRecordAttribute::create(false);
    recordBadgeDimmed = MXRecordAttribute::create(true);
    expBadge = MXExpAttribute::create();
    // refresh and onEnter use the badges without a null check, so a single missing one fails the
    // whole layer.
    if (!levelBadge || !levelBadgeDimmed || !attackBadge || !attackBadgeDimmed || !recordBadge ||
        !recordBadgeDimmed || !expBadge)
        return false;
    const engine::Vec2 rightMiddle(1, 0.5f), leftMiddle(0, 0.5f), bottomRight(1, 0);
    // A dimmed badge and its normal twin get the same anchor and position, so they cover each
    // other exactly during the fade.
    placeBadge(this, levelBadgeDimmed.get(), rightMiddle, {right, middle}, 7);
    placeBadge(this, levelBadge.get(), rightMiddle, {right, middle}, 5);
    placeBadge(this, expBadge.get(), leftMiddle, {left, middle}, 7);
    placeBadge(this, attackBadgeDimmed.get(), leftMiddle, {left, upper}, 7);
    placeBadge(this, attackBadge.get(), leftMiddle, {left, upper}, 5);
    placeBadge(this, recordBadgeDimmed.get(), bottomRight, {right, upper}, 7);
    placeBadge(this, recordBadge.get(), bottomRight, {right, upper}, 5);
    return true;
}

void CharacterLayer::setCharacter(engine::Ptr<MXCharacter> hero) {
    character = std::move(hero);
    if (isRunning()) refresh();
}

// The record does not depend on the hero, so it is updated even when none is held. Without a hero
// the portrait and the other badges keep what they last showed.
void CharacterLayer::refresh() {
    const int record = MXGameConfig::getRecord();
    recordBadge->setRecord(record);
    recordBadgeDimmed->setRecord(record);
    if (!character) return;
    const std::string frame = "img_char_" + character->getId() + ".png";
    // Looked up once so that the portrait and its shadow change together or not at all.
    if (engine::Ptr<engine::SpriteFrame> picture =
            engine::SpriteFrameCache::shared().getSpriteFrameByName(frame)) {
        heroPicture->setSpriteFrame(picture);
        heroShadow->setSpriteFrame(picture);
    } else {
        heroPicture->setSpriteFrame(frame);  // logs the missing name and keeps the picture as it is
    }
    levelBadge->setCharacter(character.get());
    levelBadgeDimmed->setCharacter(character.get());
    attackBadge->setCharacter(character.get());
    attackBadgeDimmed->setCharacter(character.get());
    expBadge->setNextExp(character->getNextLvExp());
    expBadge->setCurrentExp(character->getExpAtCurrentLevel());
}

void CharacterLayer::onEnter() {
    ColorLayer::onEnter();
    refresh();
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const Ring& ring = kRings[i % 3];
        // Without this, a second entry would add another endless rotation to the first and the
        // ring would turn at twice the speed.
        circles[i]->stopAllActions();
        circles[i]->runAction(
            engine::RepeatForever::create(engine::RotateBy::create(ring.seconds, ring.degrees)));
    }
    for (engine::Node* badge :
         {static_cast<engine::Node*>(levelBadge.get()), static_cast<engine::Node*>(attackBadge.get()),
          static_cast<engine::Node*>(recordBadge.get()), static_cast<engine::Node*>(expBadge.get())}) {
        badge->stopAllActions();
        badge->runAction(engine::FadeIn::create(kBadgeFadeIn));
    }
    for (engine::Node* badge : {static_cast<engine::Node*>(levelBadgeDimmed.get()),
                                static_cast<engine::Node*>(attackBadgeDimmed.get()),
                                static_cast<engine::Node*>(recordBadgeDimmed.get())}) {
        badge->stopAllActions();
        // The dimmed copy reaches full opacity together with the normal one at 0.4 s, then fades
        // away above it and is gone at 1.0 s.
        badge->runAction(engine::Sequence::create(engine::FadeIn::create(kBadgeFadeIn),
                                                  engine::FadeOut::create(kDimmedFadeOut)));
    }
}
