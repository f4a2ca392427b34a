/*
 * Lays out a screen's top bar in one pass: a title picture and a back button share one menu, and a
 * strip goes under it. The only way a press reaches the owner is the callback given to create,
 * which passes through init into the back button.
 */
#include "widgets/MXTopNavigator.h"

#include "app/Common.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"

engine::Ptr<MXTopNavigator> MXTopNavigator::create(const std::string& titleFrame, engine::Ref* target,
                                                   Callback back) {
    return engine::makeRef<MXTopNavigator>(titleFrame, target, std::move(back));
}

// The target is accepted but not used, so passing another one changes nothing.
bool MXTopNavigator::init(const std::string& titleFrame, engine::Ref*, Callback back) {
    if (!Node::init()) return false;
    Common::loadInGame(this);
    engine::Size size = engine::Director::shared().getVisibleSize();

    titleButton = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(titleFrame),
                                                 nullptr, engine::MenuItem::Callback());
    titleButton->setAnchorPoint(engine::Vec2(0, 1));
    // Half the top margin down, level with the back button, so its ribbon does not touch the screen's edge.
    titleButton->setPosition(Common::designLeftPadding, -Common::designTopPadding / 2);

    backButton = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("btn_backmenu.png"),
                                                nullptr, std::move(back));
    backButton->setAnchorPoint(engine::Vec2(1, 0.5f));
    // Taking off half the height puts the button's top edge at -designTopPadding / 2, level with
    // the title's: with padding 40 and height 60, y is -50 and the top edge -20.
    backButton->setPosition(size.width - Common::designLeftPadding,
                            -Common::designTopPadding / 2 - backButton->getContentSize().height / 2);

    menu = engine::Menu::create({titleButton, backButton});
    addChild(menu, 1);

    engine::Ptr<engine::Sprite> strip = engine::Sprite::createWithSpriteFrameName("title_bar.png");
    strip->setAnchorPoint(engine::Vec2(0, 1));
    // The strip is the menu's sibling, not its child, so the menu's position must be added in by
    // hand.
    strip->setPosition(menu->getPosition().x, menu->getPosition().y - Common::designTopPadding);
    addChild(strip, 0);
    return true;
}
