/*
 * Runs one promotion from request to close. onEnter asks the events service, and the reply handler
 * walks the elements, which lead to a banner picture, a stored touch parameter or a setting posted
 * to the game. A picture comes from a resource, a cache file or a download that ends in
 * onHttpRequestBannerCompleted. These steps share closing_: they only set or clear it, and a later
 * tick sees it and calls close(), which posts the close notification once. init has to run before
 * onEnter, because the request carries the version read there.
 */
#include "nubrix/NubrixEvent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/TextureCache.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "nubrix/EmbeddedImages.h"
#include "nubrix/NativeBridge.h"
#include "nubrix/ReplyParsers.h"
#include "nubrix/ServiceUrls.h"
#include "nubrix/TextEscape.h"
#include "nubrix/Utils.h"
#include "storekit/Store.h"

namespace Nubrix {

namespace {

constexpr const char* kTickKey = "NubrixEvent_tick";

bool startsWith(const std::string& text, const char* prefix) {
    // A text shorter than the prefix compares unequal, so "bu" does not match "buy:" and no length
    // test is needed.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The text after the first ':' ("" without one).
std::string afterColon(const std::string& text) {
    // Only the first colon splits: "buy:pack:5" gives "pack:5".
    std::size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

// A local banner location is a resource name: never an absolute path, never one that climbs with "..".
bool safeLocalName(const std::string& location) {
    if (location.empty() || location[0] == '/') return false;
    std::size_t start = 0;
    // Walks the pieces between slashes or backslashes. The <= also lets the empty piece after a
    // trailing separator through, and the loop ends once start is size + 1. "a/../b" is refused at
    // its second piece, while "a..b" passes because a piece must equal ".." as a whole.
    while (start <= location.size()) {
        std::size_t end = location.find_first_of("/\\", start);
        if (end == std::string::npos) end = location.size();
        if (location.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

engine::Ptr<NubrixEvent::Settings> NubrixEvent::Settings::create(const std::string& key,
                                                                 const std::string& value, int number) {
    engine::Ptr<Settings> settings(new Settings());
    // sizeof gives the full 100 bytes only because key and value are arrays inside the object;
    // with pointer fields the limit would be wrong.
    copyField(settings->key, sizeof settings->key, key);
    copyField(settings->value, sizeof settings->value, value);
    settings->number = number;
    return settings;
}

engine::Ptr<engine::Scene> NubrixEvent::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<NubrixEvent> layer = create();
    // Without a layer the scene is still returned, just empty.
    if (scene && layer) scene->addChild(layer);
    return scene;
}

engine::Ptr<NubrixEvent> NubrixEvent::create() {
    return engine::makeRef<NubrixEvent>();
}

void NubrixEvent::getURL(char* out, std::size_t outSize) {
    if (out) copyField(out, outSize, ServiceUrls::get(ServiceUrls::Service::Events));
}

bool NubrixEvent::init() {
    if (!engine::Layer::init()) return false;
    // Preset to empty, since getBundleString does not touch the buffer when the host lacks the
    // method.
    char version[500] = "";
    getBundleString("EventVersion", version, sizeof version);
    engine::log("NubrixEvent version %s", version);
    eventVersion_ = leadingInt(version);

    elapsed_ = 0;
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(-128);
    // Together with touchBegan returning true, this keeps touches from reaching what lies beneath
    // the layer.
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    image_[0] = '\0';
    parameter_[0] = '\0';

    engine::Director& director = engine::Director::shared();
    engine::Size visible = director.getVisibleSize();
    float contentScale = director.getContentScaleFactor();
    float longer = std::max(visible.width, visible.height);

    engine::Ptr<engine::Sprite> normal = Utils::createSpriteFromData(
        NubrixImages::close_normal, static_cast<int>(NubrixImages::close_normal_size));
    engine::Ptr<engine::Sprite> pressed = Utils::createSpriteFromData(
        NubrixImages::close_pressed, static_cast<int>(NubrixImages::close_pressed_size));
    // Tested before the size is read from normal; if either picture cannot be made, init fails.
    if (!normal || !pressed) return false;
    float buttonWidth = normal->getContentSize().width;
    float buttonHeight = normal->getContentSize().height;
    // Scales the button to 280 units on a 2048-unit longer side, in proportion for other sizes,
    // and caps the factor at 4 times the content scale. With longer = 2048, a 140-wide picture and
    // content scale 1, s = 1 * 2 * 1 = 2, so the button is 280 wide and is placed 1.5 * 2 * 140 =
    // 420 from the right edge.
    float s = std::min(longer / 2048.0f * (280.0f / buttonWidth) * contentScale, 4.0f * contentScale);
    engine::Ptr<engine::MenuItemSprite> button =
        engine::MenuItemSprite::create(normal, pressed, [this](engine::Ref*) { close(); });
    button->setScale(s);
    button->setPosition(
        engine::Vec2(visible.width - 1.5f * s * buttonWidth, visible.height - 1.5f * s * buttonHeight));
    engine::Ptr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(engine::Vec2(0, 0));
    menu->addChild(button, 0, kCloseButtonTag);
    // Hidden until showBanner has a picture to close; until then the back key can end the layer.
    menu->setVisible(false);
    addChild(menu, kCloseMenuZ, kCloseMenuTag);

    // The client is shared, so these timeouts also apply to requests made elsewhere through it.
    engine::HttpClient::shared().setConnectTimeout(5);
    engine::HttpClient::shared().setReadTimeout(5);

    engine::Ptr<engine::Sprite> spinner =
        Utils::createSpriteFromData(NubrixImages::spinner, static_cast<int>(NubrixImages::spinner_size));
    if (!spinner) return false;
    spinner->setScale(s * 0.5f);
    spinner->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0f, 360.0f)));
    addChild(spinner, kSpinnerZ, kSpinnerTag);

    schedule([this](float dt) { tick(dt); }, kTickKey);
    return true;
}

void NubrixEvent::onEnter() {
    engine::Layer::onEnter();
    char bundle[500] = "";
    getBundleId(bundle, sizeof bundle);
    // The bundle id is encoded because it becomes part of a query string; the version is a plain
    // int and needs no encoding.
    std::string query = engine::format("id=%s&platform=android&v=%d",
                                       Utils::urlEncode(std::string(bundle)).c_str(), eventVersion_);
    std::string base = ServiceUrls::get(ServiceUrls::Service::Events);
    std::string url = engine::format("%s?%s", base.c_str(), query.c_str());
    engine::HttpRequest request;
    request.url = url;
    engine::Ptr<NubrixEvent> self(this);  // held until the answer is delivered
    engine::HttpClient::shared().send(request, [self](const engine::HttpResponse& response) {
        self->onHttpRequestEventsCompleted(&engine::HttpClient::shared(), response);
    });
    engine::log("Nubrix event url = %s", base.c_str());
    engine::log("Nubrix event param = %s", query.c_str());
}

void NubrixEvent::tick(float dt) {
    elapsed_ += dt;
    // Closing is left to the tick so that a reply handler can set closing_ for one failed step and
    // clear it again when another step succeeds.
    if (closing_) close();
}

void NubrixEvent::close() {
    // Set here too, because the close button and the back key come straight to this method;
    // answers that arrive later then return at their closing_ test.
    closing_ = true;
    unscheduleAllCallbacks();
    if (closed_) return;
    // Set before posting, so an observer that leads back into close() does not cause a second
    // notification.
    closed_ = true;
    engine::log("NubrixEvent close");
    engine::NotificationCenter::shared().postNotification(kCloseNotification);
}

void NubrixEvent::keyBackClicked() {
    close();
}

bool NubrixEvent::touchBegan(engine::Touch*) {
    // Only a parameter accepted by checkParameter is stored here. One without "buy:" makes the
    // touch do nothing, though the touch is still claimed.
    std::string parameter = parameter_;
    if (startsWith(parameter, "buy:")) {
        engine::NotificationCenter::shared().postNotification(kClickNotification);
        storekit::Store::shared().buyItem(afterColon(parameter));
    }
    return true;
}

void NubrixEvent::onHttpRequestEventsCompleted(engine::HttpClient*, const engine::HttpResponse& response) {
    if (closing_) return;
    engine::SettingsStore& settings = engine::SettingsStore::shared();
    // Only a failed request falls back to the stored promotion. A reply with status 200 that
    // cannot be read closes the layer instead.
    if (response.status != 200) {
        engine::log("Can't load promotion banner data with error code %d", static_cast<int>(response.status));
        engine::log("Trying to use the old param");
        std::string url = settings.getString(kUrlKey, "");
        std::string param = settings.getString(kParamKey, "");
        if (!url.empty()) {
            if (!param.empty()) checkParameter(param);  // its verdict does not stop the banner
            // checkParameter may just have set closing_, so a banner that is shown or requested
            // has to clear it. When imageStep fails it has set closing_ itself.
            if (imageStep(url)) closing_ = false;
        } else {
            closing_ = true;
        }
        return;
    }
    engine::log("json data : %s", printableForLog(response.body.data(), response.body.size()).c_str());
    EventsReply reply = readEventsReply(response.body.data(), response.body.size());
    // Closing is the default from here on, so the early return below ends the layer; the last line
    // of the method decides again after the loop.
    closing_ = true;
    if (!reply.ok) {
        engine::log("NubrixEvent: the events reply is not a JSON array (%s)", reply.error.c_str());
        return;
    }
    bool shown = false;
    for (const EventElement& element : reply.elements) {
        if (element.hasImage() && !element.hasParam()) {
            settings.setString(kUrlKey, element.image);
            // imageStep stands left of || on purpose: with shown first, short-circuiting would
            // skip every banner after the first success.
            shown = imageStep(element.image) || shown;
        } else if (element.hasImage() && element.hasParam()) {
            settings.setString(kParamKey, element.param);
            // A refused parameter, such as an item already owned, drops the element's banner as
            // well and leaves the stored URL as it was.
            if (checkParameter(element.param)) {
                settings.setString(kUrlKey, element.image);
                shown = imageStep(element.image) || shown;
            }
        } else if (element.hasParam()) {
            settingStep(element.param, element.timeleft);
        }
    }
    // Overrides what single steps left in closing_. If the first element's banner was requested
    // and the second was refused, closing_ is true at this point but shown is true, so the layer
    // stays open. A reply with settings only closes it.
    closing_ = !shown;
}

// Decides whether a promotion may be offered and, if so, stores its parameter for touchBegan. A
// "buy:" parameter needs a known item with a purchase type; a parameter of another kind is
// accepted unchecked.
bool NubrixEvent::checkParameter(const std::string& parameter) {
    if (startsWith(parameter, "buy:")) {
        std::string itemId = afterColon(parameter);
        storekit::Store& store = storekit::Store::shared();
        storekit::VirtualItem* item = store.findItem(itemId);
        if (!item || !item->getPurchaseType()) {
            engine::log("buy item not found");
            closing_ = true;
            return false;
        }
        if (item->kind() != storekit::VirtualItem::Kind::NonConsumable) {
            engine::log("%s is a consumable item", itemId.c_str());
        } else {
            engine::log("%s is a nonconsumable item", itemId.c_str());
            // A non-consumable item is sold once, so a balance above zero refuses the promotion.
            // Consumable items skip this test and can be offered again.
            if (store.getItemBalance(itemId) > 0) {
                engine::log("Alread got the item : %s", itemId.c_str());
                closing_ = true;
                return false;
            }
        }
    }
    copyField(parameter_, sizeof parameter_, parameter);
    return true;
}

std::string NubrixEvent::cacheFileFor(const std::string& url) {
    // Only the text after the last slash counts: "ads/b.png" gives "event-b.png". Without a slash
    // the whole text is the segment.
    std::size_t slash = url.rfind('/');
    std::string segment = slash == std::string::npos ? url : url.substr(slash + 1);
    if (segment.empty()) return engine::FileUtils::shared().getWritablePath() + "event.jpg";
    if (segment == "." || segment == ".." || segment.size() > 200) return std::string();
    // The bytes are read as unsigned because a signed char would make bytes above 0x7f negative,
    // thus below 0x20, and refuse UTF-8 names.
    for (unsigned char c : segment)
        if (c < 0x20 || c == 0x7f || c == '\\') return std::string();
    return engine::FileUtils::shared().getWritablePath() + "event-" + segment;
}

// Returns true once a banner is on screen or its download has been requested, so true does not yet
// promise a picture. A download that fails later sets closing_ in onHttpRequestBannerCompleted.
bool NubrixEvent::imageStep(const std::string& location) {
    if (!startsWith(location, "http://")) {
        engine::log("loading local image %s", location.c_str());
        engine::Ptr<engine::Sprite> sprite =
            safeLocalName(location) ? engine::Sprite::create(location) : nullptr;
        if (!sprite) {
            engine::log("local image not found");
            closing_ = true;
            return false;
        }
        showBanner(sprite);
    } else {
        std::string file = cacheFileFor(location);
        if (file.empty()) {
            engine::log("NubrixEvent: the banner URL names no file that can be kept; refused");
            closing_ = true;
            return false;
        }
        // A file that exists but gives no sprite counts as not cached and is downloaded again.
        engine::Ptr<engine::Sprite> cached =
            engine::FileUtils::shared().isFileExist(file) ? engine::Sprite::create(file) : nullptr;
        if (cached) {
            engine::log("External banner in cache");
            showBanner(cached);
        } else {
            engine::log("Loading external image - %s", location.c_str());
            engine::HttpRequest request;
            request.url = location;
            engine::Ptr<NubrixEvent> self(this);  // held until the answer is delivered
            engine::HttpClient::shared().send(
                request, [self, location](const engine::HttpResponse& response) {
                    self->onHttpRequestBannerCompleted(&engine::HttpClient::shared(), response, location);
                });
        }
    }
    copyField(image_, sizeof image_, location);
    return true;
}

void NubrixEvent::onHttpRequestBannerCompleted(engine::HttpClient*, const engine::HttpResponse& response,
                                               const std::string& url) {
    engine::log("onHttpRequestBannerCompleted reponse code = %d", static_cast<int>(response.status));
    // Tested before anything is written, so an answer that comes after closing leaves the cache
    // file alone.
    if (closing_) return;
    if (response.status < 0) {
        engine::log("Can't not load banner");
        closing_ = true;
        return;
    }
    if (response.status != 200) {
        engine::log("network unknown error");
        closing_ = true;
        return;
    }
    engine::log("Banner loaded");
    std::string file = cacheFileFor(url);
    engine::log("full file length %s", file.c_str());
    engine::Ptr<engine::Sprite> sprite;
    // The order matters: the file is replaced first, then the texture kept under its path is
    // dropped, and only then is the sprite made. Without the drop, the sprite could still show the
    // old picture. An empty name or a failed write leaves sprite null and closes the layer.
    if (!file.empty() && engine::replaceFileAtomically(
                             file, file + ".tmp", std::string(response.body.begin(), response.body.end()))) {
        engine::TextureCache::shared().removeTextureForKey(
            file);  // an older banner of that name was replaced
        sprite = engine::Sprite::create(file);
    }
    if (sprite) {
        engine::log("Show the loaded banner");
        showBanner(sprite);
    } else {
        engine::log("Fteched, but can't load");
        closing_ = true;
    }
}

void NubrixEvent::showBanner(engine::Ptr<engine::Sprite> banner) {
    engine::Size visible = engine::Director::shared().getVisibleSize();
    engine::Size size = banner->getContentSize();
    // Guards the divisions below against a picture without a size.
    if (size.width <= 0 || size.height <= 0) return;
    // Fits the longer screen side and keeps the proportions, so the other side may overflow or
    // fall short. On a 1920 x 1080 screen a 960 x 640 banner gets scale 2 and becomes 1920 x 1280,
    // with 100 cut off at the top and at the bottom.
    float scale = visible.width > visible.height ? visible.width / size.width : visible.height / size.height;
    banner->setScale(scale);
    banner->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    if (getChildByTag(kBannerTag))
        removeChildByTag(kBannerTag);  // a later banner takes an earlier one's place
    // The spinner is not removed; the banner's higher z-order draws over it, and the close menu
    // lies above both.
    addChild(banner, kBannerZ, kBannerTag);
    if (engine::Node* menu = getChildByTag(kCloseMenuTag)) menu->setVisible(true);
}

void NubrixEvent::settingStep(const std::string& parameter, const std::string& timeleft) {
    if (!startsWith(parameter, "set:")) return;
    int number = leadingInt(timeleft);
    // "set:lives=3" becomes key "lives" and value "3"; "set:sound" becomes key "sound" with value
    // "1".
    std::string rest = cutText(afterColon(parameter), 199);
    std::string key, value;
    std::size_t equals = rest.find('=');
    if (equals != std::string::npos) {
        key = cutText(rest.substr(0, equals), 199);
        std::string after = rest.substr(equals + 1);
        // The value ends at a second '=', so "a=b=c" gives value "b". With an '=' present, an
        // empty key or value drops the setting without a notification.
        value = cutText(after.substr(0, after.find('=')), 199);
        if (key.empty() || value.empty()) return;
    } else {
        key = rest;
        value = "1";
    }
    engine::Ptr<Settings> settings = Settings::create(key, value, number);
    engine::NotificationCenter::shared().postNotification(kSetNotification, settings.get());
}

}  // namespace Nubrix
