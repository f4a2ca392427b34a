package com.nubrix.sdk;

import com.nubrix.host.CallLog;

/** A partner store's purchase plug-in. */
public final class MobogeniePlugin {
    private MobogeniePlugin() {}

    public static void buy(int amount) { CallLog.record("MobogeniePlugin", "buy", amount); }
}
