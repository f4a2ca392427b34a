package com.nubrix.sdk;

import com.nubrix.host.CallLog;

/** The payment SDK's entry: payments that the core starts. */
public final class OpenSDKJniBridge {
    private OpenSDKJniBridge() {}

    public static void startPayment(String a, String b, String c) { CallLog.record("OpenSDKJniBridge", "startPayment", a, b, c); }
    public static void testPayment(String a, String b, String c, String d) {
        CallLog.record("OpenSDKJniBridge", "testPayment", a, b, c, d);
    }
}
