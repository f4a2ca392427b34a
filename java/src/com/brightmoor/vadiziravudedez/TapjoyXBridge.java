package com.brightmoor.vadiziravudedez;

import com.nubrix.host.CallLog;

/** The game's Tapjoy bridge. */
public final class TapjoyXBridge {
    private TapjoyXBridge() {}

    public static void onPause() { CallLog.record("TapjoyXBridge", "onPause"); }
    public static void onResume() { CallLog.record("TapjoyXBridge", "onResume"); }
    public static void showOffer() { CallLog.record("TapjoyXBridge", "showOffer"); }

    public static native void earnedTapPoints(int points);
}
