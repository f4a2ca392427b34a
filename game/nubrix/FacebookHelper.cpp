/*
 * Forwards session opening and the offer bridge's calls to Java classes of the Android host
 * through host::call, returning nothing to the caller.
 */
#include "nubrix/FacebookHelper.h"

#include "host/Host.h"

namespace Nubrix {

FacebookHelper* FacebookHelper::sharedHelper() {
    static engine::Ptr<FacebookHelper> helper = engine::makeRef<FacebookHelper>();
    return helper.get();
}

void FacebookHelper::openFBSession(bool allowLoginUI) {
    // The descriptor stands for one boolean in and no result, so the argument list must hold
    // exactly one flag.
    host::call("com/nubrix/facebook/FacebookHelper", "openFBSession", "(Z)V", {allowLoginUI});
}

namespace {
const char* const kTapjoy = "com/brightmoor/vadiziravudedez/TapjoyXBridge";
}

void TapjoyX::onPause() {
    host::call(kTapjoy, "onPause", "()V");
}
void TapjoyX::onResume() {
    host::call(kTapjoy, "onResume", "()V");
}
void TapjoyX::showOffer() {
    host::call(kTapjoy, "showOffer", "()V");
}

}  // namespace Nubrix
