// Every native function that the core exports for the host application, under its JNI symbol name, with C
// linkage: the symbols are the wire format, so they are declared once here and each definition includes this
// header (a signature that drifts from its declaration fails to compile instead of exporting a second,
// mangled symbol). The definitions live with the code they feed: the publisher library's entry points in
// nubrix/NativeEntryPoints.cpp, the payment bridge's in store/OpenSdk.cpp, the engine's view's in
// phone/ViewEntryPoints.cpp.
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

// The engine's view (com.zilvo.engine.EngineView; phone/PhoneView.h has what each does and when it is
// refused). Each returns JNI_FALSE when it is refused. Positions are pixels, origin top left; the three
// touch arrays are one entry per finger.
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_surfaceCreated(JNIEnv* env, jclass cls,
                                                                           jint width, jint height,
                                                                           jstring resources,
                                                                           jstring writable,
                                                                           jint maxTextureSize);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_surfaceChanged(JNIEnv* env, jclass cls,
                                                                           jint width, jint height);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_frame(JNIEnv* env, jclass cls, jdouble elapsed);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_touchesBegan(JNIEnv* env, jclass cls,
                                                                         jintArray ids, jfloatArray xs,
                                                                         jfloatArray ys);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_touchesMoved(JNIEnv* env, jclass cls,
                                                                         jintArray ids, jfloatArray xs,
                                                                         jfloatArray ys);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_touchesEnded(JNIEnv* env, jclass cls,
                                                                         jintArray ids, jfloatArray xs,
                                                                         jfloatArray ys);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_touchesCancelled(JNIEnv* env, jclass cls,
                                                                             jintArray ids, jfloatArray xs,
                                                                             jfloatArray ys);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_backKey(JNIEnv* env, jclass cls);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_insertText(JNIEnv* env, jclass cls, jstring text);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_deleteBackward(JNIEnv* env, jclass cls);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_returnKey(JNIEnv* env, jclass cls);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_pause(JNIEnv* env, jclass cls);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_resume(JNIEnv* env, jclass cls);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_surfaceLost(JNIEnv* env, jclass cls);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_surfaceRecreated(JNIEnv* env, jclass cls,
                                                                             jint width, jint height);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_destroy(JNIEnv* env, jclass cls);
// The system's low-memory warning: pictures that nothing shows are released.
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_lowMemory(JNIEnv* env, jclass cls);
// The frame as ARGB, one int per pixel, rows from the top; the array holds width * height ints.
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_readFrame(JNIEnv* env, jclass cls,
                                                                      jintArray argb);
// Debug and query calls for tests and tools.
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_debugSeed(JNIEnv* env, jclass cls, jlong seed);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_debugFixClock(JNIEnv* env, jclass cls,
                                                                          jlong epoch);
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_debugAdvanceClock(JNIEnv* env, jclass cls,
                                                                              jdouble seconds);
JNIEXPORT jstring JNICALL Java_com_zilvo_engine_EngineView_debugRunningScreen(JNIEnv* env, jclass cls);

}  // extern "C"
