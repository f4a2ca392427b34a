// Facebook glue: the session is opened by the host; the rest does nothing on this platform.
#pragma once

#include "engine/core/Ref.h"

namespace Nubrix {

class FacebookHelper : public engine::Ref {
  public:
    static FacebookHelper* sharedHelper();
    virtual bool init() { return true; }

    // Passes the flag to the host's openFBSession.
    void openFBSession(bool allowLoginUI);
    void resume() {}
    void terminate() {}
    void handleURL(const char* url, const char* source) {}
};

// The Tapjoy bridge of the host.
class TapjoyX {
  public:
    static void onPause();
    static void onResume();
    static void showOffer();
};

}  // namespace Nubrix
