package com.nubrix.base;

import com.nubrix.host.CallLog;

/** The Tapjoy offer wall as the publisher library opens it. */
public final class TapjoyXBridge {
    private TapjoyXBridge() {}

    public static void showOffer() { CallLog.record("base.TapjoyXBridge", "showOffer"); }
}
