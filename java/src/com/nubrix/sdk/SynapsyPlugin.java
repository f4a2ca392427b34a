package com.nubrix.sdk;

import com.nubrix.host.CallLog;

/** A partner store's purchase plug-in. */
public final class SynapsyPlugin {
    private SynapsyPlugin() {}

    public static void buy(String item, int amount) { CallLog.record("SynapsyPlugin", "buy", item, amount); }
}
