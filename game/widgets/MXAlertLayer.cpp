/*
 * Builds a reusable OK-or-cancel dialog that is made hidden and toggled by its scale. init lays
 * out the dim sheet, banner, content and buttons; show and hide change the scale and switch the
 * controls; a press goes through buttonPress, which hides the alert and then reports to the
 * owner's callback. Touch priorities make the open alert modal: its own controls are asked first,
 * then the layer itself, which swallows the rest.
 */
#include "widgets/MXAlertLayer.h"

#include "app/Common.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"

namespace {

// Served before every menu (-128) and edit box, so the buttons under a shown alert cannot be pressed.
constexpr int kMenuPriority = -130;
constexpr int kFieldPriority = -130;
// Between the alert's own controls at -130 and ordinary menus at -128: a touch that misses the
// buttons stops at the layer.
constexpr int kBannerPriority = -129;
// Shared by the grow and shrink actions, so stopping this tag ends whichever is running before
// another starts to change the scale.
constexpr int kShowTag = 0x5a1e;
// 153 of 255, so the screen behind is darkened by 60 percent.
constexpr uint8_t kDimOpacity = 153;

}  // namespace

engine::Ptr<MXAlertLayer> MXAlertLayer::create(engine::Ptr<engine::Node> content, engine::Ptr<ItemData> item,
                                               engine::Ref* target, Callback callback) {
    return engine::makeRef<MXAlertLayer>(std::move(content), std::move(item), nullptr, target,
                                         std::move(callback));
}

engine::Ptr<MXAlertLayer> MXAlertLayer::createWithTextField(engine::Ptr<engine::Node> content,
                                                            engine::Ptr<engine::EditBox> field,
                                                            engine::Ref* target, Callback callback) {
    return engine::makeRef<MXAlertLayer>(std::move(content), nullptr, std::move(field), target,
                                         std::move(callback));
}

bool MXAlertLayer::init(engine::Ptr<engine::Node> content, engine::Ptr<ItemData> item,
                        engine::Ptr<engine::EditBox> field, engine::Ref* owner, Callback handler) {
    if (!Layer::init()) return false;
    itemData = std::move(item);
    textField = std::move(field);
    target = owner;
    callback = std::move(handler);
    // Has to come before the sprites below, which are looked up by frame name in the loaded
    // atlases.
    Common::loadInGame(this);
    engine::Size size = engine::Director::shared().getVisibleSize();

    // The screen behind dimmed, so that what lies under the see-through banner (the shop's cards) does not
    // show through it as part of the question.
    engine::Ptr<engine::Sprite> dim = engine::Sprite::createColorRect(size, engine::Color3B(0, 0, 0));
    dim->setOpacity(kDimOpacity);
    dim->setPosition(size.width / 2, size.height / 2);
    addChild(dim, -1);

    engine::Ptr<engine::Sprite> banner = engine::Sprite::createWithSpriteFrameName("battle_bar_bg01.png");
    banner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    banner->setPosition(size.width / 2, size.height / 2);
    addChild(banner);

    if (content) {
        content->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        content->setPosition(size.width / 4, size.height / 2);
        addChild(content);
    }

    // The alert is captured without a reference: it holds the menu and so the buttons, and a
    // counted reference back would keep all of them alive for good.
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

    if (textField) {
        textField->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        textField->setPosition(size.width / 4, size.height / 2);
        textField->setTouchPriority(kFieldPriority);
        addChild(textField);
    }

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kBannerPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setScale(0);
    setInteractive(false);
    return true;
}

// A scale of 0 leaves no sound hit test, so the hidden alert's buttons and field are switched off instead.
void MXAlertLayer::setInteractive(bool on) {
    menu->setEnabled(on);
    if (textField) textField->setEnabled(on);
}

void MXAlertLayer::show() {
    stopActionByTag(kShowTag);
    setInteractive(true);
    engine::Ptr<engine::Action> grow = engine::Sequence::create(engine::ScaleTo::create(7.0f / 24, 1.2f),
                                                                engine::ScaleTo::create(4.0f / 24, 1.0f));
    grow->setTag(kShowTag);
    runAction(grow);
}

void MXAlertLayer::hide(bool animated) {
    stopActionByTag(kShowTag);
    // Ends text input, so that the keyboard does not stay attached to a field that can no longer
    // be used.
    if (textField) textField->detachWithIME();
    setInteractive(false);
    if (!animated) {
        setScale(0);
        return;
    }
    engine::Ptr<engine::Action> shrink = engine::ScaleTo::create(0.1f, 0);
    shrink->setTag(kShowTag);
    runAction(shrink);
}

void MXAlertLayer::buttonPress(engine::MenuItem* sender) {
    engine::Ptr<MXAlertLayer> keep(this);  // the callback may remove the alert from its parent
    // Hiding comes first so that a callback may call show() again; hidden afterwards, the reopened
    // alert would vanish at once.
    hide(false);
    if (callback) callback(sender);
}

bool MXAlertLayer::touchBegan(engine::Touch*) {
    // The scale stays above 0 during the animated hide, so touches are still held back for that
    // 0.1 s although the buttons are already off.
    return isShown() && isShownWithAncestors();
}
