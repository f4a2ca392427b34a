package com.nubrix.sdk;

import com.nubrix.host.CallLog;

/** A partner store's purchase plug-in. */
public final class AppotaPlugin {
    private AppotaPlugin() {}

    public static void buy() { CallLog.record("AppotaPlugin", "buy"); }
}
