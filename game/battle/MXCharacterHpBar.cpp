/*
 * Shows the hero's hit points as a clipped fill and a text, both refreshed by updateUI after
 * either setter. The fill stays still while the stencil slides, and init makes stencil and label
 * before its first updateUI because that writes to both.
 */
#include "battle/MXCharacterHpBar.h"

#include "app/Common.h"
#include "battle/BattleText.h"

engine::Ptr<MXCharacterHpBar> MXCharacterHpBar::create() {
    return engine::makeRef<MXCharacterHpBar>();
}

bool MXCharacterHpBar::init() {
    if (!initWithSpriteFrameName("battle_bar_hp06.png")) return false;
    const engine::Size size = getContentSize();
    stencil = engine::Sprite::createWithSpriteFrameName("battle_bar_hp05.png");
    stencil->setAnchorPoint(engine::Vec2(1, 0.5f));
    engine::Ptr<engine::Sprite> fill = engine::Sprite::createWithSpriteFrameName("battle_bar_hp05.png");
    fill->setAnchorPoint(engine::Vec2(0, 0.5f));
    clipper = engine::ClippingNode::create(stencil);
    clipper->setInverted(false);
    clipper->setAnchorPoint(engine::Vec2(0, 0.5f));
    clipper->setPosition(0, size.height / 2);
    clipper->addChild(fill);
    addChild(clipper);
    label = engine::Label::create("", Common::getFontName(), 26);
    label->setAnchorPoint(engine::Vec2(0, 1));
    label->setPosition(0.1f * size.width, -1);
    addChild(label);
    updateUI();
    return true;
}

void MXCharacterHpBar::setCurrent(int value) {
    current = value;
    updateUI();
}

void MXCharacterHpBar::setMax(int value) {
    max = value;
    updateUI();
}

void MXCharacterHpBar::updateUI() {
    // The clamp is stored, so getCurrent also returns 0 after a negative value was set.
    if (current <= 0) current = 0;
    const float share = max > 0 ? float(current) / float(max) : 0.0f;
    // The stencil is anchored at its right end: with 30 of 120 points and a width of 200 that end
    // is at 50, so the fill shows from 0 to 50.
    stencil->setPositionX(share * stencil->getContentSize().width);
    label->setString(BattleText::format("hp_4", "%d/%d", {current, max}));
}
