// GameApplication: the game's application object. The host makes one and drives it through the engine's
// lifecycle (engine::Application): launch, background, foreground.
//
// Launch, in this order:
//   1. the store package: the catalogue (IAPStore) with {"androidPublicKey": the build's billing key},
//      logging "store step 1", "store step 2", "store step 3"; then the store event handler is added to the
//      store's event dispatcher;
//   2. the director: design resolution 1024 x 800, fixed width, on the frame size the host set; one frame
//      every 1/60 s;
//   3. the resource set from the frame size and the driver's maximum texture size
//   (Common::chooseResourceSet);
//   4. the saved language's text table (MXGameConfig::loadTextTable);
//   5. the full-screen ads and the rewarded-video listener;
//   6. the splash as the first scene (unless setShowsSplash(false)); "SplashMenu_end" (observed for the
//      object's life) opens the title (SceneFlow::kMenu) and reports the analytics event "open_game" each
//      time it is posted; the title's pictures (setPicturesAfterSplash) start decoding on workers once the
//      splash is up (kDecodeTitleAfter of its time, after the purge that follows its first frame), so the
//      title's first frame does not stop the frames to decode them;
//   7. the saved sound switch (Sound::setSoundOn with MXGameConfig::isSoundOn).
// The static game data is not loaded here; its first reader loads it.
//
// Background: the frame loop stops, the music pauses, kEnterBackgroundNotification is posted.
// Foreground: the frame loop restarts, the pending local notification 101 is cancelled, the music resumes,
// kEnterForegroundNotification is posted.
//
// Lives as long as the process; the store event handler as long as it does (removed from the dispatcher
// when it is destroyed). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Application.h"

class EventHandler;
class IAPStore;

class GameApplication : public engine::Application, public engine::Ref {
  public:
    static constexpr const char* kEnterBackgroundNotification = "ApplicationEnterBackgroundNotification";
    static constexpr const char* kEnterForegroundNotification = "ApplicationEnterForegroundNotification";
    // The local notification the game schedules to call the player back; the return cancels it.
    static constexpr int kComeBackNotificationId = 101;
    static constexpr double kAnimationInterval = 1.0 / 60;
    // Splash time after which the title's pictures start decoding ahead.
    static constexpr float kDecodeTitleAfter = 0.5f;

    GameApplication();
    ~GameApplication() override;
    bool init() { return true; }

    // Observer of "SplashMenu_end" (the object is ignored).
    void splashSceneDidEnd(engine::Ref* object);

    EventHandler* getEventHandler() const { return eventHandler_.get(); }

    // Whether launch puts up the splash (default true). A development host that opens another screen first
    // (`--start`) turns it off before launch, so that no splash is built only to be replaced.
    void setShowsSplash(bool shows) { showsSplash_ = shows; }
    // The picture files the title after the splash shows first (GameScenes::picturesShownFirst); set
    // before launch. None by default: nothing is decoded ahead.
    void setPicturesAfterSplash(std::vector<std::string> pictures) {
        picturesAfterSplash_ = std::move(pictures);
    }

  protected:
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

  private:
    engine::Ptr<EventHandler> eventHandler_;
    engine::Ptr<IAPStore> store_;
    bool showsSplash_ = true;
    std::vector<std::string> picturesAfterSplash_;
};
