#include "widgets/MXAlertLayer.h"

#include "app/Common.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"

namespace {

// Served before every menu (-128), so the buttons under a shown alert cannot be pressed through it.
constexpr int kMenuPriority = -130;
constexpr int kBandPriority = -129;

}  // namespace

engine::Ptr<MXAlertLayer> MXAlertLayer::create(engine::Ptr<engine::Node> content, ItemData* item,
                                               engine::Ref* target, Callback callback) {
    return engine::makeRef<MXAlertLayer>(std::move(content), item, nullptr, target, std::move(callback));
}

engine::Ptr<MXAlertLayer> MXAlertLayer::createWithTextField(engine::Ptr<engine::Node> content,
                                                            engine::Ptr<engine::EditBox> field,
                                                            engine::Ref* target, Callback callback) {
    return engine::makeRef<MXAlertLayer>(std::move(content), nullptr, std::move(field), target,
                                         std::move(callback));
}

bool MXAlertLayer::init(engine::Ptr<engine::Node> content, ItemData* item, engine::Ptr<engine::EditBox> field,
                        engine::Ref* owner, Callback handler) {
    if (!Layer::init()) return false;
    itemData = item;
    target = owner;
    callback = std::move(handler);
    Common::loadInGame(this);
    engine::Size size = engine::Director::shared().getVisibleSize();

    engine::Ptr<engine::Sprite> banner = engine::Sprite::createWithSpriteFrameName("battle_bar_bg01.png");
    banner->setPosition(size.width / 2, size.height / 2);
    addChild(banner);
    if (content) {
        content->setPosition(size.width / 4, size.height / 2);
        addChild(content);
    }

    auto press = [this](engine::Ref* item) { buttonPress(dynamic_cast<engine::MenuItem*>(item)); };
    engine::Ptr<engine::MenuItem> ok = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName("btn_ok.png"), nullptr, press);
    ok->setTag(kOkTag);
    engine::Ptr<engine::MenuItem> cancel = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName("btn_cancel.png"), nullptr, press);
    cancel->setTag(kCancelTag);
    menu = engine::Menu::create({ok, cancel});
    menu->alignItemsHorizontallyWithPadding(20);
    menu->setPosition(size.width * 3 / 4, size.height / 2);
    menu->setTouchPriority(kMenuPriority);
    addChild(menu);

    if (field) {
        field->setPosition(size.width / 4, size.height / 2);
        textField = field.get();
        addChild(field);
    }

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kBandPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setScale(0);
    return true;
}

void MXAlertLayer::show() {
    stopAllActions();
    runAction(engine::Sequence::create(engine::ScaleTo::create(7.0f / 24, 1.2f),
                                       engine::ScaleTo::create(4.0f / 24, 1.0f)));
}

void MXAlertLayer::hide(bool animated) {
    stopAllActions();
    if (animated) {
        runAction(engine::ScaleTo::create(0.1f, 0));
    } else {
        setScale(0);
    }
}

void MXAlertLayer::buttonPress(engine::MenuItem* sender) {
    hide(false);
    if (callback) callback(sender);
}

bool MXAlertLayer::touchBegan(engine::Touch*) {
    return isShown() && isShownWithAncestors();
}
