// Every native function that the core exports for the host application, under its JNI symbol name, with C
// linkage: the symbols are the wire format, so they are declared once here and each definition includes this
// header (a signature that drifts from its declaration fails to compile instead of exporting a second,
// mangled symbol). The definitions live with the code they feed: the publisher library's entry points in
// nubrix/NativeEntryPoints.cpp, the payment bridge's in store/OpenSdk.cpp.
//
// The host calls them on the engine's main thread.
#pragma once

#include <jni.h>

extern "C" {

// Publisher library.
JNIEXPORT void JNICALL Java_com_nubrix_base_Activity_notifyLoginFacebook(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_nubrix_base_Activity_giveCoins(JNIEnv* env, jclass cls, jint coins);
JNIEXPORT void JNICALL Java_com_nubrix_base_Activity_notifySponsorPayCoinAdded(JNIEnv* env, jclass cls,
                                                                               jint coins);
JNIEXPORT void JNICALL Java_com_nubrix_sdk_DuniaPlugin_notifyDuniaPurchase(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_nubrix_facebook_FacebookHelper_sendAccessToken(JNIEnv* env, jclass cls,
                                                                               jstring token);
JNIEXPORT void JNICALL Java_com_brightmoor_vadiziravudedez_TapjoyXBridge_earnedTapPoints(JNIEnv* env,
                                                                                         jclass cls,
                                                                                         jint points);
JNIEXPORT void JNICALL Java_com_nubrix_ads_BannerView_initJNI(JNIEnv* env, jclass cls, jobject banner);

// Payment bridge.
JNIEXPORT void JNICALL Java_com_nubrix_sdk_bridge_OpenSDKJniBridge_onTransactionTriggered(
    JNIEnv* env, jclass cls, jobject result, jstring customString);
// A diagnostic for the host: writes the Java class name of object to the log ("\nCalling class is: %s\n").
JNIEXPORT void JNICALL getClassName(JNIEnv* env, jobject object);

}  // extern "C"
