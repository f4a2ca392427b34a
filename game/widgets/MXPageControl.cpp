/*
 * Loads the atlas first, because both arrows look up their pictures by frame name, then joins them
 * in one menu whose padding spreads them across the visible width.
 */
#include "widgets/MXPageControl.h"

#include "app/Common.h"
#include "engine/scene/Director.h"

engine::Ptr<MXPageControl> MXPageControl::create(engine::Ref* target, Callback previous, Callback next) {
    return engine::makeRef<MXPageControl>(target, std::move(previous), std::move(next));
}

bool MXPageControl::init(engine::Ref*, Callback previous, Callback next) {
    if (!Node::init()) return false;
    Common::loadInGame(this);
    engine::Size size = engine::Director::shared().getVisibleSize();

    auto arrow = [](const char* frame, Callback callback) -> engine::Ptr<engine::MenuItem> {
        return engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(frame),
                                              engine::Sprite::createWithSpriteFrameName(frame),
                                              std::move(callback));
    };
    previousButton = arrow("btn_back2.png", std::move(previous));
    nextButton = arrow("btn_next2.png", std::move(next));
    menu = engine::Menu::create({previousButton, nextButton});
    float buttonWidth = previousButton->getContentSize().width;
    // The padding is the room left between two equally wide buttons: at width 1024, with buttons
    // of 100 and margins of 20, it is 784, so the row spans 984 and leaves 20 at each side.
    menu->alignItemsHorizontallyWithPadding(size.width - 2 * buttonWidth - 2 * Common::designLeftPadding);
    addChild(menu);
    return true;
}
