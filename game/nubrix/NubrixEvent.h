// The promotion layer: a full-screen layer that asks the publisher's events service what to show, downloads
// and caches the banner picture, shows it with a close button and, when a banner that sells a store item is
// touched, starts the purchase. A promotion without a banner may carry a setting for the game instead, which
// is posted as "NubrixEvent_set". When there is nothing to show, or anything fails, the layer posts
// "NubrixEvent_close" (once); whoever shows it listens for that and removes it.
//
// Children (z-order, tag): spinner (1000, 1003), banner (1001, 1000), close menu (1002, 1001) with the close
// button (tag 1002). The last promotion is kept in the settings store ("event-url", "event-param") and its
// downloaded banner as "event-<last path segment>" (or "event.jpg") in the writable folder: the fallback
// when the service cannot be reached.
//
// Safety: a banner location from the service is only ever a name inside the writable folder (downloads) or
// a resource name: one that is an absolute path or names ".." is refused and the layer closes.
//
// Ownership: each request holds a reference to the layer until its answer is delivered; once closing is set,
// later answers change nothing. Main thread only.
#pragma once

#include <string>

#include "engine/net/HttpClient.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
class Sprite;
}

namespace Nubrix {

class NubrixEvent : public engine::Layer {
  public:
    static constexpr const char* kCloseNotification = "NubrixEvent_close";
    static constexpr const char* kClickNotification = "NubrixEvent_click";
    static constexpr const char* kSetNotification = "NubrixEvent_set";
    static constexpr const char* kUrlKey = "event-url";
    static constexpr const char* kParamKey = "event-param";

    static constexpr int kSpinnerTag = 1003, kBannerTag = 1000, kCloseMenuTag = 1001, kCloseButtonTag = 1002;
    static constexpr int kSpinnerZ = 1000, kBannerZ = 1001, kCloseMenuZ = 1002;

    // The object of "NubrixEvent_set": a setting for the game (texts of at most 99 bytes).
    class Settings : public engine::Ref {
      public:
        static engine::Ptr<Settings> create(const std::string& key, const std::string& value, int number);
        char key[100] = {};
        char value[100] = {};
        int number = 0;
    };

    // A new scene holding a new layer.
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<NubrixEvent> create();
    bool init() override;

    // The events URL ("https://<host>:10001/ziredivizad/events.php") into out (outSize bytes, cut to fit).
    static void getURL(char* out, std::size_t outSize = 500);

    void onEnter() override;
    bool touchBegan(engine::Touch* touch) override;
    void keyBackClicked() override;

    void onHttpRequestEventsCompleted(engine::HttpClient* client, const engine::HttpResponse& response);
    void onHttpRequestBannerCompleted(engine::HttpClient* client, const engine::HttpResponse& response,
                                      const std::string& url);

    float getElapsed() const { return elapsed_; }
    const char* getImage() const { return image_; }
    const char* getParameter() const { return parameter_; }
    int getEventVersion() const { return eventVersion_; }
    bool isClosing() const { return closing_; }

    // The cache file for a banner URL: the writable folder + "event-" + its last path segment, or
    // "event.jpg" when it ends in '/'; "" when the segment is not a plain file name ("..", control bytes).
    static std::string cacheFileFor(const std::string& url);

  private:
    void tick(float dt);
    void close();
    bool checkParameter(const std::string& parameter);
    bool imageStep(const std::string& location);
    void settingStep(const std::string& parameter, const std::string& timeleft);
    void showBanner(engine::Ptr<engine::Sprite> banner);

    float elapsed_ = 0;
    char image_[500] = {};
    char parameter_[500] = {};
    int eventVersion_ = 0;
    bool closing_ = false;
    bool closed_ = false;  // "NubrixEvent_close" has been posted
};

}  // namespace Nubrix
