/*
 * Wires the game's services together at launch and then passes the host's background and
 * foreground events on to the director, the music and the notification observers. Launch leads to
 * the splash, whose end notification comes back here and opens the title. The scheduler, the
 * notification center and the store dispatcher are shared objects that refer back to this one, so
 * the destructor withdraws from each.
 */
#include "app/GameApplication.h"

#include "app/Common.h"
#include "app/SceneFlow.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/nodes/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/NativeBridge.h"
#include "nubrix/PokktListener.h"
#include "nubrix/SplashMenu.h"
#include "state/MXGameConfig.h"
#include "state/Sound.h"
#include "store/EventHandler.h"
#include "store/IAPStore.h"
#include "storekit/Store.h"
#include "storekit/StoreEvents.h"

namespace {
constexpr const char* kOpenGameEvent = "open_game";
}

GameApplication::GameApplication() : eventHandler_(EventHandler::create()) {
    engine::log("new event handler");
}

GameApplication::~GameApplication() {
    // The scheduled decode and the splash observer both capture this, so neither may outlive the
    // object.
    engine::Director::shared().getScheduler().unscheduleAllForTarget(this);
    engine::NotificationCenter::shared().removeAllObservers(this);
    // The dispatcher was given a raw pointer, so the handler is withdrawn here, before the
    // member's own reference is released after this body.
    if (eventHandler_) storekit::StoreEventDispatcher::shared().removeEventHandler(eventHandler_.get());
}

bool GameApplication::didFinishLaunching() {
    // 1. The store package.
    engine::log("store step 1");
    engine::ValueDict storeSettings;
    storeSettings.set("androidPublicKey", IAPStore::billingPublicKey());
    engine::log("store step 2");
    store_ = IAPStore::create();
    storekit::Store::shared().initialize(store_.get(), storeSettings);
    engine::log("store step 3");
    storekit::StoreEventDispatcher::shared().addEventHandler(eventHandler_.get());

    // 2. The director, on the frame the host attached.
    engine::Director& director = engine::Director::shared();
    director.setDesignResolutionSize(float(Common::designWidth), float(Common::designHeight),
                                     engine::ResolutionPolicy::FixedWidth);
    director.setAnimationInterval(kAnimationInterval);

    // 3. The resource set.
    Common::chooseResourceSet(director.getFrameSize(), director.getMaxTextureSize());

    // 4. The saved language's words.
    MXGameConfig::loadTextTable();

    // 5. Services that must exist before any scene.
    Nubrix::initFullScreenAds();
    Nubrix::PokktListener::init();

    // 6. The splash, and the title after it.
    if (showsSplash_) {
        director.runWithScene(Nubrix::SplashMenu::scene());
        // An empty list schedules nothing. The task is registered with this as its target, which
        // is how the destructor cancels it if it is still waiting.
        if (!picturesAfterSplash_.empty())
            director.getScheduler().scheduleOnce(
                [this](float) { engine::TextureCache::shared().decodeAhead(picturesAfterSplash_); }, this,
                kDecodeTitleAfter, "decode the title ahead");
    }
    // Added even when the splash is turned off, so a later post of the notification still opens
    // the title.
    engine::NotificationCenter::shared().addObserver(
        this, Nubrix::SplashMenu::kEndNotification,
        [this](engine::Ref* object) { splashSceneDidEnd(object); });

    // 7. The saved sound switch.
    Sound::setSoundOn(MXGameConfig::isSoundOn());
    // No step above ends the launch early, so the host is always told that it succeeded.
    return true;
}

void GameApplication::splashSceneDidEnd(engine::Ref*) {
    SceneFlow::replaceWith(SceneFlow::kMenu);
    Nubrix::logEvent(kOpenGameEvent);
}

void GameApplication::didEnterBackground() {
    // The post comes last, so observers run with the frame loop already told to stop and the music
    // told to pause.
    engine::Director::shared().stopAnimation();
    engine::AudioEngine::shared().pauseBackgroundMusic();
    engine::NotificationCenter::shared().postNotification(kEnterBackgroundNotification);
}

void GameApplication::willEnterForeground() {
    engine::Director::shared().startAnimation();
    Nubrix::cancelLocalNotification(kComeBackNotificationId);
    engine::AudioEngine::shared().resumeBackgroundMusic();
    // Posted after the music resumes, so an observer that wants silence can pause it again and
    // have the last word.
    engine::NotificationCenter::shared().postNotification(kEnterForegroundNotification);
}
