/*
 * Lays out the caption, frame and clipped fill from the right edge leftwards, then shows the
 * boss's share of hit points by sliding the stencil over a fill that stays still. Either setter
 * redraws at once through updateUI, which needs the stencil that init makes.
 */
#include "battle/MXBossHpBar.h"

engine::Ptr<MXBossHpBar> MXBossHpBar::create() {
    return engine::makeRef<MXBossHpBar>();
}

bool MXBossHpBar::init() {
    if (!initWithSpriteFrameName("title_bar.png")) return false;
    const engine::Size size = getContentSize();
    engine::Ptr<engine::Sprite> caption = engine::Sprite::createWithSpriteFrameName("battle_bar_font02.png");
    caption->setAnchorPoint(engine::Vec2(1, 0.5f));
    caption->setPosition(size.width, size.height / 2);
    addChild(caption);
    engine::Ptr<engine::Sprite> frame = engine::Sprite::createWithSpriteFrameName("battle_bar_hp08.png");
    frame->setAnchorPoint(engine::Vec2(1, 0.5f));
    // The frame's right end meets the caption's left end, and the clipper below takes the same
    // point, so the fill lies over the frame.
    frame->setPosition(caption->getPositionX() - caption->getContentSize().width, caption->getPositionY());
    addChild(frame);
    stencil = engine::Sprite::createWithSpriteFrameName("battle_bar_hp07.png");
    stencil->setAnchorPoint(engine::Vec2(0, 0.5f));
    engine::Ptr<engine::Sprite> fill = engine::Sprite::createWithSpriteFrameName("battle_bar_hp07.png");
    fill->setAnchorPoint(engine::Vec2(1, 0.5f));
    clipper = engine::ClippingNode::create(stencil);
    clipper->setInverted(false);
    clipper->setAnchorPoint(engine::Vec2(1, 0.5f));
    clipper->setPosition(frame->getPosition());
    clipper->addChild(fill);
    addChild(clipper);
    updateUI();
    return true;
}

void MXBossHpBar::setCurrent(int value) {
    current = value;
    updateUI();
}

void MXBossHpBar::setMax(int value) {
    max = value;
    updateUI();
}

void MXBossHpBar::updateUI() {
    if (current < 1) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const float share = max > 0 ? float(current) / float(max) : 1.0f;
    // The fill spans -width to 0 and the stencil starts at -width * share. With 30 of 120 points
    // and a width of 200, the stencil starts at -50, so only the fill's rightmost 50 show.
    stencil->setPositionX(-stencil->getContentSize().width * share);
}
