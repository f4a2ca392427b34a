/*
 * Asks the VM for the thread's environment and attaches the thread only if that fails. The
 * destructor undoes just its own attachment, so a guard nested inside another leaves the thread
 * attached for the outer one.
 */
#include "nubrix/AdMobHelperEnv.h"

#include "engine/core/Log.h"
#include "host/JniHost.h"

namespace Nubrix {

AdMobHelperEnv::AdMobHelperEnv() {
    JavaVM* vm = host::jni::vm();
    if (!vm) return;
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) {
        env_ = static_cast<JNIEnv*>(env);
        return;
    }
    engine::log("AdMobHelperEnv: JavaVM::GetEnv failed, assuming native thread");
    if (vm->AttachCurrentThread(&env, nullptr) == JNI_OK) {
        env_ = static_cast<JNIEnv*>(env);
        attached_ = true;
    } else {
        engine::log("AdMobHelperEnv: failed to attach current thread");
    }
}

AdMobHelperEnv::~AdMobHelperEnv() {
    if (attached_) host::jni::vm()->DetachCurrentThread();
}

}  // namespace Nubrix
