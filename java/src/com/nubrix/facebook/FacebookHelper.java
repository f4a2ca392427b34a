package com.nubrix.facebook;

import com.nubrix.host.CallLog;

/** Facebook sessions on the host side. */
public final class FacebookHelper {
    private FacebookHelper() {}

    public static void openFBSession(boolean allowLoginUI) { CallLog.record("FacebookHelper", "openFBSession", allowLoginUI); }

    public static native void sendAccessToken(String token);
}
