/*
 * Sells, redeems and rewards cocoa, and shows the count. init builds the cards, the count and the
 * alert; onEnter fills in the stored count and starts listening. Presses reach
 * shopItemButtonPress, which picks the action by tag, while results come back later as
 * notifications. The saved count in MXGameConfig is the one that matters: grants made here are
 * added to it and saved before setCocoaCount refreshes the label, and cocoaCount_ merely mirrors
 * what is shown. Opening the redeem alert disables the item menu, and closing it must enable the
 * menu again.
 */
#include "scenes/ShopScene.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "app/Common.h"
#include "app/SceneFlow.h"
#include "data/MXStaticData.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/NativeBridge.h"
#include "nubrix/PokktListener.h"
#include "nubrix/RedeemCodeHelper.h"
#include "state/MXGameConfig.h"
#include "store/EventHandler.h"
#include "storekit/Store.h"
#include "videoads/PokktManager.h"

namespace {

constexpr const char* kEnablePurchaseTimer = "shop.enablePurchase";
constexpr float kButtonGap = 16;
const engine::Color3B kCocoaColor{242, 192, 15};

// The cocoa that a granted parameter names: the leading decimal digits after the prefix, 0 without any,
// INT_MAX for a number past the int range.
int grantedCocoa(const char* parameter, std::size_t prefixLength) {
    // Wider than int so that the step past the limit can be seen: n is at most INT_MAX before a
    // turn, and ten times that plus 9 still fits. "120x" runs through 1, 12 and 120 and stops at
    // the x; the closing zero byte stops the loop as well.
    long long n = 0;
    // isdigit is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (const char* p = parameter + prefixLength; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        n = n * 10 + (*p - '0');
        if (n > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(n);
}

// Adds in long long, as int overflow is undefined. 2147483600 + 50 would be 2147483650 and is
// returned as 2147483647.
int addSaturating(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace

engine::Ptr<engine::Scene> ShopScene::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<ShopScene> layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

engine::Ptr<ShopScene> ShopScene::create() {
    engine::Ptr<ShopScene> layer(new ShopScene());
    return layer->init() ? layer : nullptr;
}

bool ShopScene::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    Common::loadInGame(this);
    setKeypadEnabled(true);

    engine::Ptr<engine::Sprite> background = engine::Sprite::create("menu_bg02.jpg");
    if (background) {
        background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background);
    }
    engine::Ptr<MXTopNavigator> navigator = MXTopNavigator::create(
        "shop_title.png", this, [this](engine::Ref* sender) { backButtonPress(sender); });
    if (navigator) {
        navigator->setPosition(-visible.width / 2, visible.height / 2);
        addChild(navigator, 3);
    }
    engine::Ptr<engine::Sprite> band =
        engine::Sprite::createColorRect(engine::Size(1, 1), engine::Color3B(3, 3, 3));
    // The band is a unit square stretched to 1024 by 385, and an opacity of 153 out of 255 leaves
    // it 60 percent opaque.
    band->setScaleX(1024);
    band->setScaleY(385);
    band->setOpacity(153);
    band->setPosition(visible.width / 2, visible.height / 2);
    addChild(band);

    buildButtons(visible);
    buildCount(visible);
    buildRedeemAlert(visible);
    engine::NotificationCenter::shared().addObserver(this, Nubrix::RedeemCodeHelper::kRedeemNotification,
                                                     [this](engine::Ref* o) { onRedeemResult(o); });
    return true;
}

void ShopScene::buildButtons(const engine::Size& visible) {
    // One handler serves the three cards; the tag set on a card tells shopItemButtonPress which
    // was pressed, so the tags must match its switch.
    auto press = [this](engine::Ref* sender) { shopItemButtonPress(sender); };
    auto frame = [](const char* name) { return engine::Sprite::createWithSpriteFrameName(name); };
    engine::Ptr<engine::MenuItemSprite> buy =
        engine::MenuItemSprite::create(frame("shop_itembg02.png"), frame("shop_itembg02a.png"), press);
    buy->setTag(kBuyTag);
    engine::Ptr<engine::MenuItemSprite> redeem =
        engine::MenuItemSprite::create(frame("shop_itembg03.png"), frame("shop_itembg03a.png"), press);
    redeem->setTag(kRedeemTag);
    // The third picture is for the disabled state: without a video the card shows its pressed
    // look.
    engine::Ptr<engine::MenuItemSprite> video = engine::MenuItemSprite::create(
        frame("shop_itembg01.png"), frame("shop_itembg01a.png"), frame("shop_itembg01a.png"), press);
    video->setTag(kVideoTag);
    // Asked once: a video that becomes available later waits for the next visit.
    video->setEnabled(videoads::PokktManager::shared().isVideoAvailable());

    itemMenu_ = engine::Menu::create({buy, redeem, video});
    itemMenu_->alignItemsHorizontallyWithPadding(kButtonGap);
    itemMenu_->setPosition(0.75f * visible.width / 2, visible.height / 2);
    // Three cards are wider than the space left of the count on a 4:3 screen: shrink them to keep the
    // row inside the screen's margin.
    const float rowWidth = 3 * buy->getContentSize().width + 2 * kButtonGap;
    // The row is centred on its position, so the room is twice the distance to the left margin. On
    // a 1024-wide screen the centre is 384; with a padding of 20 the room is 728, and cards 250
    // wide need 782, giving a scale of about 0.93.
    const float room = 2 * (itemMenu_->getPositionX() - Common::designLeftPadding);
    if (rowWidth > room && rowWidth > 0) itemMenu_->setScale(room / rowWidth);
    addChild(itemMenu_);
}

void ShopScene::buildCount(const engine::Size& visible) {
    countLabel_ = engine::Label::create("x0", Common::getFontName(), 50);
    countLabel_->setColor(kCocoaColor);
    countItem_ = engine::MenuItemLabel::create(countLabel_);
    engine::Ptr<engine::MenuItemSprite> icon = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName("shop_item_cocoa.png"), nullptr);
    countMenu_ = engine::Menu::create({icon, countItem_});
    countMenu_->alignItemsHorizontally();
    countMenu_->setPosition(1.7f * visible.width / 2 + 10, visible.height / 2);
    // A menu is used here for its row layout alone; disabled, it takes no presses.
    countMenu_->setEnabled(false);
    addChild(countMenu_);
}

void ShopScene::buildRedeemAlert(const engine::Size& visible) {
    const float fontSize = MXGameConfig::getCurrentLanguage() == 4 ? 30 : 40;
    engine::Ptr<engine::Label> prompt =
        engine::Label::create(MXGameConfig::localizedText("redeem_input"), Common::getFontName(), fontSize);
    engine::Ptr<engine::MenuItemLabel> promptItem = engine::MenuItemLabel::create(prompt);
    promptItem->setPosition(0, 40);
    // A long prompt is shrunk into the banner's left half.
    const float maxWidth = 0.45f * visible.width;
    // On a 1024-wide screen the limit is 460.8, so a 600-wide prompt is scaled to 0.768.
    if (prompt->getContentSize().width > maxWidth)
        promptItem->setScale(maxWidth / prompt->getContentSize().width);
    engine::Ptr<engine::Menu> content = engine::Menu::create({promptItem});
    content->setEnabled(false);

    redeemField_ =
        engine::EditBox::create(engine::Size(400, 70), "text_bar.png", engine::Rect(0, 0, 520, 81));
    redeemField_->setFont(Common::getFontName(), 50);
    redeemField_->setFontColor(kCocoaColor);
    redeemField_->setReturnType(engine::KeyboardReturnType::Done);
    redeemField_->setInputMode(engine::EditBoxInputMode::Any);
    redeemField_->setDelegate(this);

    redeemAlert_ = MXAlertLayer::createWithTextField(
        content, redeemField_, this, [this](engine::MenuItem* b) { onRedeemAlertPressed(b); });
    // Hangs from its top edge below the prompt.
    redeemField_->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    addChild(redeemAlert_, 10);
}

void ShopScene::onEnter() {
    engine::Layer::onEnter();
    setKeypadEnabled(true);
    setCocoaCount(MXGameConfig::getCocoaCount());
    purchaseEnabled_ = true;
    engine::NotificationCenter& center = engine::NotificationCenter::shared();
    center.addObserver(this, EventHandler::kCurrencyBalanceChangedNotification,
                       [this](engine::Ref* o) { updateCococaCount(o); });
    center.addObserver(this, Nubrix::PokktListener::kVideoDoneNotification,
                       [this](engine::Ref* o) { onVideoDone(o); });
}

void ShopScene::onExit() {
    setKeypadEnabled(false);
    // The callbacks hold a bare this; left registered, they could run on a destroyed scene. One
    // call covers the observers from both init and onEnter.
    engine::NotificationCenter::shared().removeAllObservers(this);
    engine::Layer::onExit();
}

void ShopScene::keyBackClicked() {
    backButtonPress(nullptr);
}

void ShopScene::backButtonPress(engine::Ref*) {
    SceneFlow::replaceWith(SceneFlow::kPrepare,
                           [](engine::Ptr<engine::Scene> next) -> engine::Ptr<engine::Scene> {
                               return engine::TransitionFlipX::create(0.2f, next);
                           });
}

// Changes just the screen; saving through MXGameConfig is left to the callers. The row is aligned
// again because the text's width changes with the number of digits, as from x950 to x1000.
void ShopScene::setCocoaCount(int n) {
    engine::log("setcocoa %d", n);
    cocoaCount_ = n;
    countItem_->setString("x" + std::to_string(n));
    countMenu_->alignItemsHorizontally();
}

void ShopScene::shopItemButtonPress(engine::Ref* sender) {
    engine::Node* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    engine::log("mi tag = %i", item->getTag());
    switch (item->getTag()) {
        case kBuyTag:
            if (!purchaseEnabled_) return;
            // Locked before the store is called, so a second press cannot start another purchase
            // meanwhile. The timer, not the purchase's outcome, lifts the lock.
            purchaseEnabled_ = false;
            storekit::Store::shared().buyItem(kCocoaPackId);
            schedule([this](float) { enablePurchase(); }, kPurchaseLockSeconds, kEnablePurchaseTimer);
            Nubrix::logEvent("click_buy", "0.99");
            break;
        case kRedeemTag:
            // Keeps the cards behind the alert from reacting; onRedeemAlertPressed undoes this.
            itemMenu_->setEnabled(false);
            redeemAlert_->show();
            break;
        case kVideoTag:
            engine::log("play video");
            videoads::PokktManager::shared().showVideo(kVideoScreenName);
            break;
        default:
            break;
    }
}

void ShopScene::enablePurchase() {
    purchaseEnabled_ = true;
}

void ShopScene::editBoxTextChanged(engine::EditBox*, const std::string& text) {
    engine::log("editBoxTextChanged text = %s", text.c_str());
    redeemText_ = text;
}

// Runs for OK and Cancel alike, and a null button counts as Cancel. The code must be submitted
// before the field and redeemText_ are emptied.
void ShopScene::onRedeemAlertPressed(engine::MenuItem* button) {
    if (button && button->getTag() == MXAlertLayer::kOkTag && !redeemText_.empty())
        Nubrix::RedeemCodeHelper::sharedInstance()->submit(redeemText_.c_str());
    redeemAlert_->hide(true);
    redeemField_->setText("");
    // Cleared by hand, so the next opening does not depend on setText reporting its change through
    // the delegate.
    redeemText_.clear();
    itemMenu_->setEnabled(true);
}

void ShopScene::showMessage(const char* key) {
    const char* text = MXGameConfig::localizedText(key);
    engine::showMessageBox(text, text);
}

void ShopScene::onRedeemResult(engine::Ref* object) {
    auto* response = dynamic_cast<Nubrix::RedeemCodeResponse*>(object);
    if (!response) return;
    switch (response->errorCode) {
        case Nubrix::RedeemCodeResponse::REDEEM_SUCCESS: {
            const std::size_t prefix = std::strlen(kRedeemGrantPrefix);
            // grantedCocoa skips these 11 characters unseen, so the prefix is checked first; a
            // match also proves that the text is at least that long. With 300 saved,
            // "give:cocoa_120" leaves 420.
            if (std::strncmp(response->parameter, kRedeemGrantPrefix, prefix) != 0) return;
            const int cocoa =
                addSaturating(MXGameConfig::getCocoaCount(), grantedCocoa(response->parameter, prefix));
            MXGameConfig::setCocoaCount(cocoa);
            setCocoaCount(cocoa);
            showMessage("redeem_success");
            return;
        }
        case Nubrix::RedeemCodeResponse::REDEEM_ERROR_0003: {
            const MXStaticData* texts = MXStaticData::sharedData();
            const char* message = texts ? texts->stringFromKey("alert_message_failed_redeem") : nullptr;
            const char* title = texts ? texts->stringFromKey("alert_title_failed_redeem") : nullptr;
            // Either lookup can end in null, and an empty text then takes its place.
            engine::showMessageBox(title ? title : "", message ? message : "");
            return;
        }
        case Nubrix::RedeemCodeResponse::REDEEM_ALREADY_USED:
            showMessage("redeem_used");
            return;
        default:
            engine::log("RedeemCodeResponse error Code = %i", static_cast<int>(response->errorCode));
            showMessage("redeem_fail");
            return;
    }
}

// The value carried by the notification is checked for its type but not shown: the number comes
// from the saved count, so the label cannot drift from it.
void ShopScene::updateCococaCount(engine::Ref* object) {
    engine::log("updateCococaCount step 1");
    auto* value = dynamic_cast<engine::ValueObject*>(object);
    if (value && value->value.isInteger()) setCocoaCount(MXGameConfig::getCocoaCount());
    engine::log("updateCococaCount step 2");
}

// With 300 saved the reward makes 350. It is saved first, so a later onEnter shows the same
// number.
void ShopScene::onVideoDone(engine::Ref*) {
    const int cocoa = addSaturating(MXGameConfig::getCocoaCount(), kVideoCocoa);
    MXGameConfig::setCocoaCount(cocoa);
    setCocoaCount(cocoa);
}
