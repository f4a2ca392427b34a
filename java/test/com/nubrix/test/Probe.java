package com.nubrix.test;

/** Natives of the harness's probe library: drive the core and read what it saw. */
public final class Probe {
    private Probe() {}

    public static native void observe(String notification);
    public static native String[] takePosts();
    public static native void openSettings(String path);
    public static native int settingInt(String key);
    public static native void addPaymentHandler();
    public static native String call(String function);
}
