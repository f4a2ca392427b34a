#include "widgets/MXTextAlertLayer.h"

#include "app/Common.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "widgets/MXLabelFit.h"

namespace {

// Served before every menu (-128), so the buttons under the alert cannot be pressed through it.
constexpr int kMenuPriority = -130;
constexpr int kBandPriority = -129;

}  // namespace

engine::Ptr<MXTextAlertLayer> MXTextAlertLayer::create(const std::string& text, engine::Ref* target,
                                                       Callback callback) {
    return engine::makeRef<MXTextAlertLayer>(text, target, std::move(callback));
}

namespace {
// The board's frame, inside which its text and buttons keep, and the ribbon over its top edge.
constexpr float kBoardInset = 44;
constexpr float kBoardRibbon = 24;
constexpr float kButtonGap = 20;
constexpr float kTextSize = 40;
}  // namespace

bool MXTextAlertLayer::init(const std::string& text, engine::Ref* owner, Callback handler) {
    if (!Layer::init()) return false;
    target = owner;
    callback = std::move(handler);
    Common::loadInGame(this);
    engine::Size size = engine::Director::shared().getVisibleSize();

    band = engine::Sprite::createColorRect(engine::Size(1024, 385), engine::Color3B(3, 3, 3));
    band->setOpacity(153);
    band->setPosition(size.width / 2, size.height / 2);
    addChild(band, 0);

    label = engine::Label::create(text, Common::getFontName(), 40, engine::Size(size.width * 0.4f, 0),
                                  engine::TextHAlignment::Center);
    label->setPosition(size.width / 4, size.height / 2);
    addChild(label, 1);

    auto press = [this](engine::Ref* item) { buttonPress(dynamic_cast<engine::MenuItem*>(item)); };
    std::vector<engine::Ptr<engine::MenuItem>> items;
    engine::Ptr<engine::MenuItem> ok = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName("btn_ok.png"), nullptr, press);
    ok->setTag(kOkTag);
    items.push_back(ok);
    if (target && callback) {
        engine::Ptr<engine::MenuItem> cancel = engine::MenuItemSprite::create(
            engine::Sprite::createWithSpriteFrameName("btn_cancel.png"), nullptr, press);
        cancel->setTag(kCancelTag);
        items.push_back(cancel);
    }
    menu = engine::Menu::create(items);
    menu->alignItemsHorizontallyWithPadding(20);
    menu->setPosition(size.width * 3 / 4, size.height / 2);
    menu->setTouchPriority(kMenuPriority);
    addChild(menu, 1);

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kBandPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setScale(0);
    return true;
}

bool MXTextAlertLayer::setBoard(const std::string& picture) {
    engine::Ptr<engine::Sprite> board = engine::Sprite::create(picture);
    if (!board || board->getContentSize().width <= 0) return false;
    const engine::Size size = engine::Director::shared().getVisibleSize();
    // The board keeps a margin from the screen's sides on a narrow screen.
    const float most = size.width - 2 * Common::designLeftPadding;
    if (board->getContentSize().width > most) board->setScale(most / board->getContentSize().width);
    const engine::Size shown(board->getContentSize().width * board->getScale(),
                             board->getContentSize().height * board->getScale());
    board->setPosition(size.width / 2, size.height / 2);
    addChild(board, 0);
    band->setColor(engine::Color3B(0, 0, 0));
    band->setScaleY(size.height / band->getContentSize().height);  // the whole screen dimmed behind it
    // The buttons in a column of their own at the frame's right, the text wrapped in all the rest.
    float buttons = -kButtonGap;
    for (const engine::Ptr<engine::Node>& item : menu->getChildren())
        buttons += item->getContentSize().width + kButtonGap;
    const float left = size.width / 2 - shown.width / 2;
    const float inset = kBoardInset * board->getScale();
    const float textWidth = shown.width - 2 * inset - buttons - kButtonGap;
    // One line where a little shrinking allows (a short message broken in two reads oddly), else wrapped.
    label->setDimensions(engine::Size());
    fitLabelToWidth(label.get(), textWidth, 0.8f * label->getFontSize());
    if (label->getContentSize().width > textWidth + 0.5f) {
        label->setFontSize(kTextSize);
        fitLabelToBox(label.get(), engine::Size(textWidth, shown.height - 2 * inset - kBoardRibbon), 24);
    }
    label->setDimensions(engine::Size(textWidth, 0));  // as tall as its lines, centred where it is put
    label->setPosition(left + inset + textWidth / 2, size.height / 2 - kBoardRibbon / 2 + 6);
    menu->setPosition(left + shown.width - inset - buttons / 2, size.height / 2 - 6);
    return true;
}

void MXTextAlertLayer::show() {
    runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.2f), engine::ScaleTo::create(0.05f, 1.0f)));
}

void MXTextAlertLayer::buttonPress(engine::MenuItem* sender) {
    if (callback) callback(sender);
    removeFromParent();
}

bool MXTextAlertLayer::touchBegan(engine::Touch*) {
    return isShownWithAncestors();
}
