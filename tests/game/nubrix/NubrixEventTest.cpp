/*
 * These tests show the promotion layer against a local web service, a fake shop market and a small
 * catalogue. show() sets the events reply, runs the layer's scene and alternates waiting for
 * answers with running frames, so that the layer can fetch its event list and then a picture. The
 * outcome is read from the notifications counted by the fixture, the log, the requests the service
 * saw and the product ids the market was asked for. Store, director, settings and notification
 * centre are shared objects, so what one showing stores can affect the next within a test.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"
#include "nubrix/EmbeddedImages.h"
#include "nubrix/NubrixEvent.h"
#include "storekit/Store.h"

using Nubrix::NubrixEvent;

namespace {

// A market that records what it was asked to sell and leaves the purchase pending.
class RecordingMarket : public storekit::Market {
  public:
    bool billingSupported() const override { return true; }
    // The callback is dropped, so no outcome ever reaches the store and a test sees only the
    // request.
    void purchase(const std::string& productId, std::function<void(storekit::MarketOutcome)>) override {
        asked.push_back(productId);
    }
    std::vector<std::string> asked;
};

// A non-consumable item, so that once it has been given the layer finds it already owned and
// refuses to sell it again.
class NoAds : public storekit::VirtualItem {
  public:
    NoAds() : VirtualItem(Kind::NonConsumable, "No ads", "", "noads") {
        setPurchaseType(storekit::PurchaseType::withMarket("com.test.noads", 0.99));
    }
};

// The catalogue holds its items: the store hands out plain pointers to them.
class Catalogue : public storekit::StoreAssets {
  public:
    int getVersion() override { return 1; }
    storekit::ItemArray getCurrencies() override { return {}; }
    storekit::ItemArray getCurrencyPacks() override { return {}; }
    storekit::ItemArray getGoods() override { return goods_; }
    storekit::ItemArray getCategories() override { return {}; }
    storekit::ItemArray getNonConsumableItems() override { return nonConsumables_; }

  private:
    storekit::ItemArray goods_{storekit::VirtualGood::create(
        "Gem", "", "gem", storekit::PurchaseType::withMarket("com.test.gem", 1))};
    storekit::ItemArray nonConsumables_{engine::Ptr<storekit::VirtualItem>(new NoAds())};
};

// Uses an embedded picture as a real, decodable PNG. The size is passed explicitly because PNG
// data contains zero bytes, at which a plain C string would end.
std::string pngBytes() {
    return std::string(reinterpret_cast<const char*>(NubrixImages::spinner), NubrixImages::spinner_size);
}

class NubrixEventTest : public clienttest::ClientTest {
  protected:
    void SetUp() override {
        // The base fixture goes first, since the lines below use its service, host and folder.
        ClientTest::SetUp();
        Nubrix::ServiceUrls::setUrl(Nubrix::ServiceUrls::Service::Events,
                                    service.base() + "/ziredivizad/events.php");
        // Comes back as v=7 in the events request and from getEventVersion().
        hostStandIn->strings["EventVersion"] = "7";
        market = std::make_shared<RecordingMarket>();
        storekit::Store::shared().setMarket(market);
        engine::ValueDict settings;
        settings.set("storageDirectory", folder);
        ASSERT_TRUE(storekit::Store::shared().initialize(&catalogue, settings));
        // Three kinds of picture answer: one that decodes, one that fails with 404, and one that
        // succeeds but whose body is no picture.
        service.replyBytes("/banners/promo.png", pngBytes(), "image/png");
        service.reply("/banners/missing.png", 404, "{}");
        service.replyBytes("/banners/notimage.png", "<html>not a picture</html>", "text/html");
        engine::Director& d = engine::Director::shared();
        // Frame and design size are equal, so touch points need no scaling, and (500, 400) lies
        // near the middle of the screen, on the banner.
        d.setFrameSize(1024, 800);
        d.setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::ExactFit);
        for (const char* name : {NubrixEvent::kCloseNotification, NubrixEvent::kClickNotification}) {
            std::string n = name;
            engine::NotificationCenter::shared().addObserver(this, n,
                                                             [this, n](engine::Ref*) { ++posts[n]; });
        }
        // The fields are copied into one string at once, such as "volume|3|60", so nothing of the
        // posted object has to outlive the callback.
        engine::NotificationCenter::shared().addObserver(
            this, NubrixEvent::kSetNotification, [this](engine::Ref* o) {
                auto* s = dynamic_cast<NubrixEvent::Settings*>(o);
                if (s)
                    settingsPosted.push_back(std::string(s->key) + "|" + s->value + "|" +
                                             std::to_string(s->number));
            });
    }
    void TearDown() override {
        // Lets outstanding answers come in while the layer and the store still exist; the resets
        // below take both away.
        settle();
        engine::Director::shared().resetForTests();
        storekit::Store::shared().reset();
        storekit::Store::shared().setMarket(nullptr);
        ClientTest::TearDown();
    }
    // Shows the layer with the events service answering body, and runs frames until every answer is in.
    NubrixEvent* show(const std::string& body, int status = 200) {
        service.reply("/ziredivizad/events.php", status, body);
        engine::Ptr<engine::Scene> scene = NubrixEvent::scene();
        // The layer is expected as the first child of the scene. The plain pointer stays usable
        // while the director keeps that scene, and the next show() replaces it.
        layer = dynamic_cast<NubrixEvent*>(scene->getChildren().at(0).get());
        engine::Director::shared().runWithScene(scene);
        frames(1);
        // One round is not enough: the events answer may start a picture download, whose own
        // answer needs another round. The frames after each wait give the layer time to act on
        // what arrived.
        for (int i = 0; i < 3; ++i) {
            settle();
            frames(2);
        }
        return layer;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::shared().step(1.0f / 60);
    }
    // Needs a layer, so show() must have run before.
    bool bannerShown() const { return layer->getChildByTag(NubrixEvent::kBannerTag) != nullptr; }
    int requestsTo(const std::string& path) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. Requests are counted from the start
        // of the test, across all showings.
        for (const auto& s : service.seen()) n += s.path == path;
        return n;
    }
    std::string url(const std::string& path) const { return service.base() + path; }

    Catalogue catalogue;
    std::shared_ptr<RecordingMarket> market;
    NubrixEvent* layer = nullptr;
    // Reading a name that was never posted creates it with 0, so a test can expect zero without a
    // check.
    std::map<std::string, int> posts;
    std::vector<std::string> settingsPosted;
};

}  // namespace

// An empty list gives the layer nothing to show, so it closes itself. The ten extra frames would
// reveal a second close post.
TEST_F(NubrixEventTest, EmptyReplyClosesOnceAtTheNextFrame) {
    show("[]");
    EXPECT_TRUE(layer->isClosing());
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);
    frames(10);
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);
    auto seen = service.seen().at(0);
    EXPECT_EQ("id=com.brightmoor.nubrix.zilvoattack&platform=android&v=7", seen.query);
    EXPECT_EQ(7, layer->getEventVersion());
    EXPECT_TRUE(logged("Nubrix event url = " + url("/ziredivizad/events.php")));
}

TEST_F(NubrixEventTest, DownloadedBannerIsCachedShownAndUsedAgain) {
    // The raw string is broken off to insert the address, because the service's base is known only
    // at run time.
    const std::string reply = R"([{"image":")" + url("/banners/promo.png") + R"("}])";
    show(reply);
    ASSERT_TRUE(bannerShown());
    EXPECT_FALSE(layer->isClosing());
    EXPECT_TRUE(layer->getChildByTag(NubrixEvent::kCloseMenuTag)->isVisible());
    EXPECT_EQ(1001, layer->getChildByTag(NubrixEvent::kBannerTag)->getLocalZOrder());
    EXPECT_EQ(0, posts[NubrixEvent::kCloseNotification]);
    // The cache name is the last part of the address with "event-" before it, and the file must
    // hold the downloaded bytes unchanged.
    std::ifstream cached(engine::FileUtils::shared().getWritablePath() + "event-promo.png", std::ios::binary);
    std::stringstream bytes;
    bytes << cached.rdbuf();
    EXPECT_EQ(pngBytes(), bytes.str());
    EXPECT_EQ(url("/banners/promo.png"), engine::SettingsStore::shared().getString("event-url"));

    // A later showing takes the picture from the cache.
    show(reply);
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(logged("External banner in cache"));
    // Still one request after two showings, so the second picture cannot have come from the
    // network.
    EXPECT_EQ(1, requestsTo("/banners/promo.png"));

    // The close button closes at once.
    auto* menu = layer->getChildByTag(NubrixEvent::kCloseMenuTag);
    auto* button = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(NubrixEvent::kCloseButtonTag));
    ASSERT_NE(nullptr, button);
    // No frame runs between this and the check, so the close post has to come from within the
    // button's own handler.
    button->activate();
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);
}

// Only the text after the last slash is used: promo.png becomes event-promo.png, and an address
// ending in a slash becomes event.jpg. Names made of dots, or holding a backslash or a line break,
// give an empty string, which means no cache file.
TEST_F(NubrixEventTest, CacheFileIsAPlainNameInTheWritableFolder) {
    const std::string w = engine::FileUtils::shared().getWritablePath();
    struct Case {
        const char* url;
        std::string file;
    } cases[] = {
        {"http://h/a/promo.png", w + "event-promo.png"},
        {"http://h/a/", w + "event.jpg"},
        {"http://h/a/..", ""},
        {"http://h/a/.", ""},
        {"http://h/a\\..\\..\\x", ""},
        {"http://h/a/x\ny", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.file, NubrixEvent::cacheFileFor(c.url)) << c.url;
}

// Each image fails at a different stage: finding a local file, downloading, decoding, or naming
// the cache file. The last address ends in "..", for which cacheFileFor gives an empty name.
// Whatever the stage, the layer shows no banner and closes exactly once.
TEST_F(NubrixEventTest, BannersThatCannotBeShownCloseTheLayer) {
    struct Case {
        std::string image;
        const char* line;
    } cases[] = {
        {"https://127.0.0.1/x.png", "local image not found"},  // not http://: a local name, and there is none
        {"/etc/hostname", "local image not found"},            // absolute: refused
        {"../../secrets.png", "local image not found"},        // climbs out: refused
        {url("/banners/missing.png"), "network unknown error"},
        {url("/banners/notimage.png"), "Fteched, but can't load"},
        {url("/banners/.."), "refused"},
    };
    for (const Case& c : cases) {
        // Counts and log lines belong to one case; old ones could satisfy the checks for the next.
        posts.clear();
        lines.clear();
        show(R"([{"image":")" + c.image + R"("}])");
        EXPECT_FALSE(bannerShown()) << c.image;
        EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]) << c.image;
        EXPECT_TRUE(logged(c.line)) << c.image;
    }
}

TEST_F(NubrixEventTest, BuyBannersSellOnlyWhatThePlayerCanStillBuy) {
    const std::string banner = url("/banners/promo.png");
    // Makes the player own the item before the layer looks at the offer.
    storekit::Store::shared().giveItem("noads", 1);
    show(R"([{"image":")" + banner + R"(","param":"buy:noads"}])");
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(logged("Alread got the item : noads"));
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);

    posts.clear();
    show(R"([{"image":")" + banner + R"(","param":"buy:nothing"}])");
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(logged("buy item not found"));

    posts.clear();
    show(R"([{"image":")" + banner + R"(","param":"buy:gem"}])");
    ASSERT_TRUE(bannerShown());
    EXPECT_TRUE(logged("gem is a consumable item"));
    // A touch that begins and ends at the same point, under the same id, counts as a tap on the
    // banner.
    engine::Director::shared().dispatchTouchBegan(1, engine::Vec2(500, 400));
    engine::Director::shared().dispatchTouchEnded(1, engine::Vec2(500, 400));
    frames(1);
    EXPECT_EQ(1, posts[NubrixEvent::kClickNotification]);
    // The market is asked for the product id com.test.gem, not for the item id gem that the
    // parameter names.
    EXPECT_EQ(std::vector<std::string>{"com.test.gem"}, market->asked);

    // A banner whose parameter is not a purchase sells nothing when touched.
    posts.clear();
    show(R"([{"image":")" + banner + R"(","param":"open:news"}])");
    ASSERT_TRUE(bannerShown());
    engine::Director::shared().dispatchTouchBegan(2, engine::Vec2(500, 400));
    engine::Director::shared().dispatchTouchEnded(2, engine::Vec2(500, 400));
    frames(1);
    EXPECT_EQ(0, posts[NubrixEvent::kClickNotification]);
    // The list is not cleared between showings, so 1 means that only the earlier gem tap reached
    // the market.
    EXPECT_EQ(1u, market->asked.size());
}

// "set:volume=3" posts its value and time left. "set:music" has no equals sign, so its value
// defaults to "1" and its number to 0. An empty value, an empty name, another parameter or an
// empty element posts nothing. With no banner among the elements, the layer then closes.
TEST_F(NubrixEventTest, SettingPromotionsArePostedForTheGame) {
    show(R"([{"param":"set:volume=3","timeleft":"60"},{"param":"set:music"},{"param":"set:x="},)"
         R"({"param":"set:=v"},{"param":"other"},{}])");
    EXPECT_EQ((std::vector<std::string>{"volume|3|60", "music|1|0"}), settingsPosted);
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);
}

TEST_F(NubrixEventTest, UnreachableServiceShowsTheLastPromotionAgain) {
    const std::string banner = url("/banners/promo.png");
    show(R"([{"image":")" + banner + R"(","param":"buy:gem"}])");
    ASSERT_TRUE(bannerShown());
    EXPECT_EQ("buy:gem", engine::SettingsStore::shared().getString("event-param"));

    // The service fails, so the layer falls back on the address and parameter that the first
    // showing stored in the settings.
    show("", 500);
    EXPECT_TRUE(logged("Can't load promotion banner data with error code 500"));
    EXPECT_TRUE(bannerShown());
    EXPECT_STREQ("buy:gem", layer->getParameter());

    // With no stored address there is nothing to fall back on, and the same failure closes the
    // layer instead.
    engine::SettingsStore::shared().setString("event-url", "");
    posts.clear();
    show("", 500);
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);
}

TEST_F(NubrixEventTest, RepliesAfterClosingChangeNothing) {
    show("not json");
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);
    engine::HttpResponse late;
    late.status = 200;
    std::string body = R"([{"image":")" + url("/banners/promo.png") + R"("}])";
    late.body.assign(body.begin(), body.end());
    // Handed to the handler directly, after the layer has closed. The reply is valid and names a
    // real picture, so only the closed state can keep the layer from requesting it.
    layer->onHttpRequestEventsCompleted(&engine::HttpClient::shared(), late);
    settle();
    frames(3);
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(0, requestsTo("/banners/promo.png"));
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);
}

TEST_F(NubrixEventTest, BackKeyClosesAtOnce) {
    service.reply("/ziredivizad/events.php", 200, "[]");
    // show() is not used here because it would wait for the events answer, and the key has to come
    // before that.
    engine::Director::shared().runWithScene(NubrixEvent::scene());
    frames(1);
    engine::Director::shared().dispatchKeyBack();
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);
    // The empty list would itself close the layer; arriving after the key, it must not post a
    // second time.
    settle();
    frames(3);
    EXPECT_EQ(1, posts[NubrixEvent::kCloseNotification]);
}
