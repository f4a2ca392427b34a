package com.nubrix.sdk;

import com.nubrix.host.CallLog;

/** A partner store's purchase plug-in. */
public final class DuniaPlugin {
    private DuniaPlugin() {}

    public static void buy(String item) { CallLog.record("DuniaPlugin", "buy", item); }
    public static native void notifyDuniaPurchase();
}
