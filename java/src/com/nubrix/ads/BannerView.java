package com.nubrix.ads;

import com.nubrix.host.CallLog;

/** The banner ad view; it hands itself to the core with initJNI, and the core drives it statically. */
public final class BannerView {
    public static void nativeInit(int size, String unitId) { CallLog.record("BannerView", "nativeInit", size, unitId); }
    public static void nativeDelete() { CallLog.record("BannerView", "nativeDelete"); }
    public static void nativeSetParent(int attached) { CallLog.record("BannerView", "nativeSetParent", attached); }
    public static void nativeSetVisible(boolean visible) { CallLog.record("BannerView", "nativeSetVisible", visible); }
    public static void nativeSetAlignment(int h, int v) { CallLog.record("BannerView", "nativeSetAlignment", h, v); }
    public static void nativeLoadAd() { CallLog.record("BannerView", "nativeLoadAd"); }
    public static void nativeUseLocation(int mode) { CallLog.record("BannerView", "nativeUseLocation", mode); }

    public static native void initJNI(Object banner);
}
