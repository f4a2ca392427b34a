// The notifications that the host's calls into the core post (NativeEntryPoints.cpp, exported under their JNI
// symbol names). Nobody in this game observes them; a host or a screen that wants them registers by these
// names.
#pragma once

namespace Nubrix {

struct NativeEntryPoints {
    // No object.
    static constexpr const char* kFacebookLoginNotification = "facebook_login";
    // The coins as an int ValueObject.
    static constexpr const char* kGiveCoinNotification = "givecoin";
    static constexpr const char* kSponsorPayCoinNotification = "sponserpay_coin";
    // The token as a string ValueObject (never logged).
    static constexpr const char* kAccessTokenNotification = "FacebookHelper_getaccesstoken";
};

}  // namespace Nubrix
