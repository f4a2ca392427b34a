// The engine's view's native entry points: each checks what the host handed it (null strings and arrays,
// arrays of different lengths) and hands it to PhoneView, which checks the rest.
#include <vector>

#include "engine/core/Log.h"
#include "host/EntryPoints.h"
#include "host/JniHost.h"
#include "phone/PhoneView.h"

namespace {

using phone::PhoneView;

// A refusal reaches the host only as JNI_FALSE; the reason stays in the log line written where the
// call was refused.
jboolean answer(bool ok) {
    return ok ? JNI_TRUE : JNI_FALSE;
}

// Common path of the four touch entry points, which differ only in the phase they pass. The checks
// run in a fixed order, null arrays, then equal lengths, then the number of fingers, because each
// relies on the one before. A refused event is dropped whole, so the view sees either all its
// fingers or none.
jboolean touches(JNIEnv* env, phone::TouchPhase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    if (!ids || !xs || !ys) {
        engine::log("phone view: a touch event without its ids or positions; ignored");
        return JNI_FALSE;
    }
    // JNI does not allow GetArrayLength on a null array, so this has to come after the null check.
    const jsize count = env->GetArrayLength(ids);
    // The same count is used to read all three arrays. With 2 ids but a single x, the region copy
    // would run past the end of xs and leave a Java exception pending.
    if (env->GetArrayLength(xs) != count || env->GetArrayLength(ys) != count) {
        engine::log("phone view: a touch event whose ids and positions differ in number; ignored");
        return JNI_FALSE;
    }
    // Checked before the buffers are sized, so their length stays between 1 and kMaxTouches and
    // points.data() below refers to at least one element.
    if (count < 1 || count > PhoneView::kMaxTouches) {
        engine::log("phone view: a touch event of %d fingers; 1 to %d are taken", int(count),
                    PhoneView::kMaxTouches);
        return JNI_FALSE;
    }
    // The Get...ArrayRegion calls copy into these vectors, so no array elements are pinned and
    // nothing has to be released on the way out.
    std::vector<jint> id(static_cast<std::size_t>(count));
    std::vector<jfloat> x(id.size()), y(id.size());
    env->GetIntArrayRegion(ids, 0, count, id.data());
    env->GetFloatArrayRegion(xs, 0, count, x.data());
    env->GetFloatArrayRegion(ys, 0, count, y.data());
    std::vector<phone::TouchInput> points(id.size());
    // Entry i of each array describes the same finger: ids {4, 7}, xs {10, 200}, ys {20, 300}
    // become {4, 10, 20} and {7, 200, 300}. The values follow the field order of TouchInput.
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = {int(id[i]), float(x[i]), float(y[i])};
    // The points live in a local vector, so the pointer is good only for the duration of this
    // call.
    return answer(PhoneView::shared().touches(phase, points.data(), int(count)));
}

}  // namespace

extern "C" {

// The exported name follows the JNI naming scheme for a static method surfaceCreated of
// com.zilvo.engine.EngineView, as do the names below it, so a rename here has to go together with
// one on the Java side.
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_surfaceCreated(JNIEnv* env, jclass, jint width,
                                                                           jint height, jstring resources,
                                                                           jstring writable,
                                                                           jint maxTextureSize) {
    return answer(PhoneView::shared().surfaceCreated(width, height, host::jni::toUtf8(env, resources),
                                                     host::jni::toUtf8(env, writable), maxTextureSize));
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_surfaceChanged(JNIEnv*, jclass, jint width,
                                                                           jint height) {
    return answer(PhoneView::shared().surfaceChanged(width, height));
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_frame(JNIEnv*, jclass, jdouble elapsed) {
    return answer(PhoneView::shared().frame(elapsed));
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_touchesBegan(JNIEnv* env, jclass, jintArray ids,
                                                                         jfloatArray xs, jfloatArray ys) {
    return touches(env, phone::TouchPhase::Began, ids, xs, ys);
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_touchesMoved(JNIEnv* env, jclass, jintArray ids,
                                                                         jfloatArray xs, jfloatArray ys) {
    return touches(env, phone::TouchPhase::Moved, ids, xs, ys);
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_touchesEnded(JNIEnv* env, jclass, jintArray ids,
                                                                         jfloatArray xs, jfloatArray ys) {
    return touches(env, phone::TouchPhase::Ended, ids, xs, ys);
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_touchesCancelled(JNIEnv* env, jclass,
                                                                             jintArray ids, jfloatArray xs,
                                                                             jfloatArray ys) {
    return touches(env, phone::TouchPhase::Cancelled, ids, xs, ys);
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_backKey(JNIEnv*, jclass) {
    return answer(PhoneView::shared().backKey());
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_insertText(JNIEnv* env, jclass, jstring text) {
    // Starts as true, so the text counts as absent unless toUtf8 reports otherwise. The flag tells
    // a null string from an empty one: null is refused here, while an empty text goes on to the
    // view.
    bool isNull = true;
    const std::string utf8 = host::jni::toUtf8(env, text, &isNull);
    if (isNull) {
        engine::log("phone view: insertText without a text; ignored");
        return JNI_FALSE;
    }
    return answer(PhoneView::shared().insertText(utf8));
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_deleteBackward(JNIEnv*, jclass) {
    return answer(PhoneView::shared().deleteBackward());
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_returnKey(JNIEnv*, jclass) {
    return answer(PhoneView::shared().returnKey());
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_pause(JNIEnv*, jclass) {
    return answer(PhoneView::shared().pause());
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_resume(JNIEnv*, jclass) {
    return answer(PhoneView::shared().resume());
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_surfaceLost(JNIEnv*, jclass) {
    return answer(PhoneView::shared().surfaceLost());
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_surfaceRecreated(JNIEnv*, jclass, jint width,
                                                                             jint height) {
    return answer(PhoneView::shared().surfaceRecreated(width, height));
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_destroy(JNIEnv*, jclass) {
    return answer(PhoneView::shared().destroy());
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_lowMemory(JNIEnv*, jclass) {
    return answer(PhoneView::shared().lowMemory());
}

// The pixels are drawn into a buffer of our own first and copied to Java only on success, so a
// refused call leaves the host's array as it was.
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_readFrame(JNIEnv* env, jclass, jintArray argb) {
    if (!argb) {
        engine::log("phone view: readFrame without an array; ignored");
        return JNI_FALSE;
    }
    // The array's length is the only size the host gives. It has to equal the frame's width times
    // height, for example 2073600 for 1080 x 1920; the view does that comparison.
    const std::size_t count = std::size_t(env->GetArrayLength(argb));
    std::vector<uint32_t> pixels(count);
    if (!PhoneView::shared().readFrame(pixels.data(), count)) return JNI_FALSE;
    // uint32_t and jint have the same width, so the cast keeps every bit: opaque black,
    // 0xFF000000, arrives in Java as -16777216, which is the same ARGB value.
    env->SetIntArrayRegion(argb, 0, jsize(count), reinterpret_cast<const jint*>(pixels.data()));
    return JNI_TRUE;
}

// long has 32 bits on a 32-bit ABI and 64 on a 64-bit Android one, so a seed that fits in 32 bits
// gives the same draws on both.
JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_debugSeed(JNIEnv*, jclass, jlong seed) {
    return answer(PhoneView::shared().debugSeed(long(seed)));
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_debugFixClock(JNIEnv*, jclass, jlong epoch) {
    return answer(PhoneView::shared().debugFixClock(int64_t(epoch)));
}

JNIEXPORT jboolean JNICALL Java_com_zilvo_engine_EngineView_debugAdvanceClock(JNIEnv*, jclass,
                                                                              jdouble seconds) {
    return answer(PhoneView::shared().debugAdvanceClock(seconds));
}

// Answers with text instead of a jboolean, so whatever string the view returns is passed on as it
// is.
JNIEXPORT jstring JNICALL Java_com_zilvo_engine_EngineView_debugRunningScreen(JNIEnv* env, jclass) {
    return host::jni::newString(env, PhoneView::shared().debugRunningScreen());
}

}  // extern "C"
