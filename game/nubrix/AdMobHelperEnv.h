// A scope guard that yields a JNI environment for the current thread, attaching the thread to the VM for
// the guard's lifetime when it was not attached. Without a VM (the desktop game) it yields nullptr.
#pragma once

#include <jni.h>

namespace Nubrix {

class AdMobHelperEnv {
  public:
    AdMobHelperEnv();
    ~AdMobHelperEnv();
    AdMobHelperEnv(const AdMobHelperEnv&) = delete;
    AdMobHelperEnv& operator=(const AdMobHelperEnv&) = delete;

    JNIEnv* env() const { return env_; }
    bool attached() const { return attached_; }

  private:
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

}  // namespace Nubrix
