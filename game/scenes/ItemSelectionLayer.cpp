/*
 * Builds the item view from the GameData records and keeps no stock of its own: counts live in
 * MXGameConfig and are copied into the two buttons by updateUI. A click goes through onClickItem,
 * which fills the description panel, toggles the button and, with no stock, opens the alert. The
 * alert's answer comes back through purchase, which writes cocoa and stock to MXGameConfig; the
 * change notification then refreshes the buttons. Order matters there: a button accepts a
 * selection only after setCount has given it a count above 0.
 */
#include "scenes/ItemSelectionLayer.h"

#include "app/Common.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/NativeBridge.h"
#include "state/MXGameConfig.h"
#include "state/Sound.h"
#include "widgets/MXLabelFit.h"
#include "widgets/MXTextFormat.h"

namespace {

constexpr int kVietnamese = 4;
// Button pictures are tinted with the two stock colours below: white leaves the picture as drawn,
// 50 of 255 keeps about a fifth of its brightness.
const engine::Color3B kOfferColour(255, 205, 39);
const engine::Color3B kInStock(255, 255, 255);
const engine::Color3B kOutOfStock(50, 50, 50);
// The description's text box, and the offer's in the purchase alert.
const engine::Size kBox(350, 200);
const engine::Size kOfferBox(300, 260);

// The shared atlases' frames must be in the cache before an item's picture is made.
void loadFrames() {
    // The node is a throwaway that loadInGame needs as its argument; only the cached frames
    // matter, and it is released on return.
    engine::Ptr<engine::Node> loader = engine::Node::create();
    Common::loadInGame(loader);
}

}  // namespace

// ---- MXSelectionItem ----

engine::Ptr<MXSelectionItem> MXSelectionItem::create(engine::Ptr<ItemData> record, engine::Ref* target,
                                                     Callback callback) {
    return engine::makeRef<MXSelectionItem>(std::move(record), target, std::move(callback));
}

// Fails on a null record, which is how ItemSelectionLayer::init learns that an item is missing.
// The picture must be set through MenuItemSprite::init before anything is placed, because the
// labels and the mark are positioned from the resulting content size.
bool MXSelectionItem::init(engine::Ptr<ItemData> record, engine::Ref*, Callback callback) {
    if (!record) return false;
    loadFrames();
    // The record is moved from here, so everything below reads it through data.
    data = std::move(record);
    id = data->id;
    name = data->name;
    price = data->price;
    type = data->type;
    engine::Ptr<engine::Sprite> picture = engine::Sprite::createWithSpriteFrameName("item_" + id + ".png");
    if (!MenuItemSprite::init(picture, nullptr, nullptr, std::move(callback))) return false;
    // Passes the menu's fade on to the count, price and mark, which are children of this button;
    // without it they would show while the menu is still transparent.
    setCascadeOpacityEnabled(true);
    const engine::Size size = getContentSize();

    countLabel = engine::Label::create("", Common::getFontName(), 50);
    countLabel->setAnchorPoint(engine::Vec2(0, 1));
    countLabel->setPosition(0, size.height);
    addChild(countLabel, 2);

    priceLabel = ImageLabel::create("item_cocoa.png");
    if (!priceLabel) return false;
    priceLabel->setCount(price, false);
    priceLabel->setText(std::to_string(price));
    priceLabel->setPosition(0, 0);
    addChild(priceLabel, 2);
    engine::log("item price %d", price);

    mark = engine::Sprite::createWithSpriteFrameName("item_" + id + "a.png");
    mark->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    mark->setPosition(size.width / 2, size.height / 2);
    mark->setVisible(false);
    addChild(mark, 1);
    return true;
}

// Works from the count alone: 1 or more hides the price and lights the picture, 0 or less does the
// reverse. The selection is left untouched.
void MXSelectionItem::setCount(int n) {
    count = n;
    countLabel->setString(std::to_string(n));
    priceLabel->setVisible(n < 1);
    if (engine::Node* picture = getNormalImage()) picture->setColor(n > 0 ? kInStock : kOutOfStock);
}

void MXSelectionItem::setSelected(bool s) {
    if (s) Sound::playSFX(Sound::SFX_BUTTON);
    // A request to select is dropped at count 0, so callers that have just raised the stock must
    // let setCount run first.
    selectedFlag = s && count > 0;
    updateAppearence();
}

void MXSelectionItem::updateAppearence() {
    mark->setVisible(selectedFlag);
}

// ---- MXItemDescription ----

engine::Ptr<MXItemDescription> MXItemDescription::create(const engine::Size& size) {
    return engine::makeRef<MXItemDescription>(size);
}

bool MXItemDescription::init(const engine::Size& size) {
    if (!Node::init()) return false;
    setContentSize(size);
    loadFrames();
    icon = engine::Sprite::create();
    icon->setAnchorPoint(engine::Vec2(0, 0.5f));
    addChild(icon);
    nameLabel = engine::Label::create("", Common::getFontName(), 20);
    nameLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    addChild(nameLabel);
    descriptionLabel = engine::Label::create("", Common::getFontName(), 20, engine::Size(350, 200),
                                             engine::TextHAlignment::Left);
    descriptionLabel->setAnchorPoint(engine::Vec2(0, 1));
    addChild(descriptionLabel);
    return true;
}

// Null keeps the item shown before. The layout is redone last because it depends on the size of
// the new icon.
void MXItemDescription::setItemData(const ItemData* item) {
    if (!item) return;
    const std::string frame = "item_" + item->id + "_icon.png";
    if (engine::Ptr<engine::SpriteFrame> picture =
            engine::SpriteFrameCache::shared().getSpriteFrameByName(frame))
        icon->setSpriteFrame(picture);
    else
        icon->setSpriteFrame(frame);  // logs the missing name
    nameLabel->setString(item->name);
    const std::string key = "item_desc_" + item->id;
    descriptionLabel->setString(MXGameConfig::localizedText(key.c_str()));
    updateUI();
}

// Lays everything out from the icon's size. For a 50 x 50 icon the name starts at x 50 with font
// size 40 and has 300 of the 350 width left; the description's top is at y -50 with font size 30,
// or 20 in Vietnamese. Each font size is set before its fit, which has to judge the text at that
// size.
void MXItemDescription::updateUI() {
    const engine::Size iconSize = icon->getContentSize();
    icon->setPosition(0, 0);
    nameLabel->setPosition(iconSize.width, icon->getPositionY());
    // An icon without a picture has height 0, which would give a font size of 0; the previous size
    // is kept instead.
    if (iconSize.height > 0) nameLabel->setFontSize(iconSize.height * 0.8f);
    fitLabelToWidth(nameLabel.get(), kBox.width - iconSize.width);
    descriptionLabel->setPosition(0, icon->getPositionY() - iconSize.height);
    const bool vietnamese = MXGameConfig::getCurrentLanguage() == kVietnamese;
    if (iconSize.height > 0) descriptionLabel->setFontSize(iconSize.height * (vietnamese ? 0.4f : 0.6f));
    fitLabelToBox(descriptionLabel.get(), kBox);
}

// ---- ItemSelectionLayer ----

engine::Ptr<ItemSelectionLayer> ItemSelectionLayer::create() {
    return engine::makeRef<ItemSelectionLayer>();
}

bool ItemSelectionLayer::init() {
    if (!Layer::init()) return false;
    Common::loadInGame(this);
    const engine::Size size = engine::Director::shared().getVisibleSize();

    band = engine::Sprite::createColorRect(engine::Size(2, 2), engine::Color3B(3, 3, 3));
    band->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Scales the 2 x 2 square to 1024 x 386. Its half height is therefore 193, the amount added
    // below to find the band's top edge: on a screen 768 high the centre is at 364 and the top at
    // 557.
    band->setScaleX(512);
    band->setScaleY(193);
    band->setOpacity(0);
    band->setPosition(size.width / 2, size.height / 2 - 20);
    addChild(band, 0);
    const float bandTop = band->getPositionY() + 193;

    // The title is optional, so each use checks for null; the two item buttons are not, and init
    // fails without them.
    titleStrip = MXTrotting::create("item_title_roll.png");
    if (titleStrip) {
        titleStrip->setPosition(size.width / 2, bandTop - 30);
        titleStrip->setVisible(false);
        addChild(titleStrip, 3);
        titleStrip->trotting();
    }

    GameData* data = GameData::sharedGameData();
    auto click = [this](engine::Ref* sender) { onClickItem(sender); };
    // Without game data a null record is passed on, so that case ends in the same check as a
    // missing record.
    first = MXSelectionItem::create(data ? data->getItemDataWithKey("01") : nullptr, this, click);
    second = MXSelectionItem::create(data ? data->getItemDataWithKey("02") : nullptr, this, click);
    if (!first || !second) {
        engine::log("prepare: the item records \"01\" and \"02\" are needed for the item view");
        return false;
    }
    menu = engine::Menu::create({first, second});
    menu->alignItemsHorizontallyWithPadding(25);
    menu->setPosition(size.width * 0.3f, band->getPositionY());
    // Opacity 0 on the menu hides the buttons only because it cascades; fadeMoveIn later raises
    // this one value for both.
    menu->setCascadeOpacityEnabled(true);
    menu->setOpacity(0);
    addChild(menu, 2);

    description = MXItemDescription::create(engine::Size(350, 200));
    description->setPosition(size.width * 0.6f, size.height / 2 * 1.2f);
    addChild(description, 2);
    // Fills in the stock now, since notifications are followed only from onEnter on.
    updateUI(nullptr);
    return true;
}

// The observer captures this layer, so it must be removed again before the layer goes away; onExit
// does that.
void ItemSelectionLayer::onEnter() {
    Layer::onEnter();
    engine::NotificationCenter::shared().addObserver(this, MXGameConfig::kItemCountChangedNotification,
                                                     [this](engine::Ref* object) { updateUI(object); });
}

void ItemSelectionLayer::onExit() {
    // Harmless when stopObserving was already called before the battle. The selection flags read
    // below are not changed by it.
    stopObserving();
    if (first->isSelected()) Nubrix::logEvent(kUseItemEvent, kHealthPackEventValue);
    if (second->isSelected()) Nubrix::logEvent(kUseItemEvent, kSuperSkillEventValue);
    Layer::onExit();
}

void ItemSelectionLayer::stopObserving() {
    engine::NotificationCenter::shared().removeAllObservers(this);
}

// The notification's object is ignored and both counts are read again, which is why init can pass
// null.
void ItemSelectionLayer::updateUI(engine::Ref*) {
    first->setCount(MXGameConfig::getItemCount(first->getId().c_str()));
    second->setCount(MXGameConfig::getItemCount(second->getId().c_str()));
}

// Runs three actions over the same 0.3 s: the band fades to 153 of 255 (60 %), the buttons to full
// opacity, and the whole layer moves to point. The title is switched on at once, as it was hidden
// by visibility and not by opacity.
void ItemSelectionLayer::fadeMoveIn(const engine::Vec2& point) {
    if (titleStrip) titleStrip->setVisible(true);
    band->runAction(engine::FadeTo::create(0.3f, 153));
    menu->runAction(engine::FadeTo::create(0.3f, 255));
    runAction(engine::MoveTo::create(0.3f, point));
}

GameManager::ItemList ItemSelectionLayer::getSelectedItems() const {
    GameManager::ItemList items;
    GameData* data = GameData::sharedGameData();
    for (const MXSelectionItem* item : {first.get(), second.get()}) {
        if (!item->isSelected() || !data) continue;
        // A selected item whose record is not found is left out, so the list can be shorter than
        // the selection.
        if (ItemData* record = data->getItemDataWithKey(item->getId().c_str())) items.push_back(record);
    }
    return items;
}

void ItemSelectionLayer::onClickItem(engine::Ref* sender) {
    auto* item = dynamic_cast<MXSelectionItem*>(sender);
    if (!item) return;
    description->setItemData(item->getData());
    // Out of stock the flag is false and stays false after this toggle, so the click goes on to
    // the offer below.
    if (item->getType() == ITEM_HEALTH_PACK || item->getType() == ITEM_SUPER_SKILL)
        item->setSelected(!item->isSelected());
    if (item->getCount() > 0 || purchaseAlert) return;
    const std::string text =
        formatNumbersAndTexts(MXGameConfig::localizedText("use_cocoa", "Use %d cocoa to buy %s?"),
                              {item->getPrice()}, {item->getName()});
    const bool healthPack = item->getType() == ITEM_HEALTH_PACK;
    if (!healthPack && item->getType() != ITEM_SUPER_SKILL)
        return;  // no offer for an item the battle cannot use
    // The item kind is captured by value because the callback runs after this method has returned.
    purchaseAlert = createAlert(text, item->getData(), this, [this, healthPack](engine::MenuItem* button) {
        if (healthPack)
            onHealthPackAlert(button);
        else
            onSuperSkillAlert(button);
    });
    // With no alert made, purchaseAlert stays null and a later click can try again.
    if (!purchaseAlert) return;
    // Depth 4 puts the alert above the title (3), the buttons and the panel (2).
    addChild(purchaseAlert, 4);
    purchaseAlert->show();
}

engine::Ptr<MXAlertLayer> ItemSelectionLayer::createAlert(const std::string& text, engine::Ptr<ItemData> item,
                                                          engine::Ref* target,
                                                          MXAlertLayer::Callback callback) {
    // Wrapped at 300 wide with no height given; the fit below then holds a long translation to 300
    // x 260.
    engine::Ptr<engine::Label> label = engine::Label::create(
        text, Common::getFontName(), 40, engine::Size(300, 0), engine::TextHAlignment::Left);
    label->setColor(kOfferColour);
    fitLabelToBox(label.get(), kOfferBox);
    engine::Ptr<engine::MenuItemLabel> content = engine::MenuItemLabel::create(label);
    return MXAlertLayer::create(content, std::move(item), target, std::move(callback));
}

void ItemSelectionLayer::onHealthPackAlert(engine::MenuItem* button) {
    purchase(button, first.get(), kHealthPackEventValue);
}

void ItemSelectionLayer::onSuperSkillAlert(engine::MenuItem* button) {
    purchase(button, second.get(), kSuperSkillEventValue);
}

// Shared end of both alerts; any button closes the offer, only OK can buy. With 100 cocoa, price
// 30 and stock 0, OK leaves 70 cocoa and stock 1. With 20 cocoa nothing is written and the item
// stays unselected.
void ItemSelectionLayer::purchase(engine::MenuItem* button, MXSelectionItem* item, const char* eventValue) {
    engine::Ptr<MXAlertLayer> alert = purchaseAlert;  // kept alive until this handler returns
    if (button && button->getTag() == MXAlertLayer::kOkTag && alert && alert->getItemData()) {
        const ItemData* record = alert->getItemData();
        const int cocoa = MXGameConfig::getCocoaCount();
        const int cost = record->price;
        engine::log("cocoaCount %i, cost %i", cocoa, cost);
        // Cocoa is read at the moment of the answer, not when the offer opened. A negative price
        // is refused because subtracting it would add cocoa.
        if (cost < 0 || cocoa < cost) {
            engine::log("Not enough money");
        } else {
            MXGameConfig::setCocoaCount(cocoa - cost);
            const int stock = MXGameConfig::getItemCount(record->id.c_str());
            if (stock < INT32_MAX) MXGameConfig::setItemCount(record->id.c_str(), stock + 1);
            Nubrix::logEvent(kUseItemEvent, eventValue);
        }
    }
    if (alert) alert->removeFromParent();
    // Clearing the member is what lets onClickItem open another offer.
    purchaseAlert = nullptr;
    // Comes after the stock was written, so that the notification has already raised the button's
    // count; after a refused purchase the count is still 0 and the selection does not take.
    if (button && button->getTag() == MXAlertLayer::kOkTag) item->setSelected(true);
}
