package com.nubrix.sdk;

import com.nubrix.host.CallLog;

/** A partner store's purchase plug-in. */
public final class AplikazonePlugin {
    private AplikazonePlugin() {}

    public static void buy(int amount) { CallLog.record("AplikazonePlugin", "buy", amount); }
}
