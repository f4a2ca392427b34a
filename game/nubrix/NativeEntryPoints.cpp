// The host's calls into the core, exported under their JNI symbol names. Each turns a host event into an
// engine notification or a settings change, on the thread the host calls it on (the engine's main thread).
#include <jni.h>
#include <algorithm>
#include <cstdint>

#include "nubrix/NativeEntryPoints.h"

#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/core/Value.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "host/DesktopHost.h"
#include "host/EntryPoints.h"
#include "host/Host.h"
#include "host/JniHost.h"

namespace {

void postInteger(const char* name, int value) {
    engine::Ptr<engine::ValueObject> object = engine::ValueObject::create(engine::Value(value));
    engine::NotificationCenter::shared().postNotification(name, object.get());
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_nubrix_base_Activity_notifyLoginFacebook(JNIEnv*, jclass) {
    engine::log("JNI facebook logged in");
    engine::NotificationCenter::shared().postNotification(
        Nubrix::NativeEntryPoints::kFacebookLoginNotification);
}

JNIEXPORT void JNICALL Java_com_nubrix_base_Activity_giveCoins(JNIEnv*, jclass, jint coins) {
    postInteger(Nubrix::NativeEntryPoints::kGiveCoinNotification, coins);
}

JNIEXPORT void JNICALL Java_com_nubrix_base_Activity_notifySponsorPayCoinAdded(JNIEnv*, jclass, jint coins) {
    engine::log("JNI sponsorpay coins");
    postInteger(Nubrix::NativeEntryPoints::kSponsorPayCoinNotification, coins);
}

JNIEXPORT void JNICALL Java_com_nubrix_sdk_DuniaPlugin_notifyDuniaPurchase(JNIEnv*, jclass) {
    engine::log("JNI dunia coin done");
}

JNIEXPORT void JNICALL Java_com_nubrix_facebook_FacebookHelper_sendAccessToken(JNIEnv* env, jclass,
                                                                               jstring token) {
    // The token is handed on, never logged.
    std::string text = host::jni::toUtf8(env, token);
    engine::Ptr<engine::ValueObject> object = engine::ValueObject::create(engine::Value(text));
    engine::NotificationCenter::shared().postNotification(Nubrix::NativeEntryPoints::kAccessTokenNotification,
                                                          object.get());
}

JNIEXPORT void JNICALL Java_com_brightmoor_vadiziravudedez_TapjoyXBridge_earnedTapPoints(JNIEnv*, jclass,
                                                                                         jint points) {
    engine::log("JNI %d", points);
    engine::SettingsStore& settings = engine::SettingsStore::shared();
    // The host's number is outside input: the running total saturates instead of wrapping.
    const int64_t total = int64_t(settings.getInt("iapcoins", 0)) + int64_t(points);
    settings.setInt("iapcoins", engine::saturate<int>(total));
}

// The banner class registers itself: keep its class (for every banner call) and the banner object.
JNIEXPORT void JNICALL Java_com_nubrix_ads_BannerView_initJNI(JNIEnv* env, jclass, jobject banner) {
    if (!env || !banner) {
        engine::log("AdView: initJNI without a banner object");
        return;
    }
    static jobject bannerObject = nullptr;
    jclass local = env->GetObjectClass(banner);
    if (!local) {
        env->ExceptionClear();
        return;
    }
    host::jni::pinClass(host::kBannerClassPath, static_cast<jclass>(env->NewGlobalRef(local)));
    env->DeleteLocalRef(local);
    if (bannerObject) env->DeleteGlobalRef(bannerObject);
    bannerObject = env->NewGlobalRef(banner);
    host::setBannerClass(host::kBannerClassPath);
}

}  // extern "C"
