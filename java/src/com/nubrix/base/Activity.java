package com.nubrix.base;

import com.nubrix.host.CallLog;
import java.util.HashMap;
import java.util.Map;

/** The host activity's side of the bridge: the static methods the core calls and the natives it exports. */
public final class Activity {
    /** Answers of the configuration calls; a missing key answers null (strings) or false (booleans). */
    public static final Map<String, String> bundleStrings = new HashMap<>();
    public static final Map<String, Boolean> bundleBooleans = new HashMap<>();
    public static String bundleId = "com.brightmoor.nubrix.zilvoattack";
    public static String facebookToken = null;

    private Activity() {}

    private static void record(String method, Object... args) { CallLog.record("Activity", method, args); }

    public static void buyAppotaCard(String card) { record("buyAppotaCard", card); }
    public static void openURL(String url) { record("openURL", url); }
    public static String getFacebookToken() { record("getFacebookToken"); return facebookToken; }
    public static void loginFacebook() { record("loginFacebook"); }
    public static void poll() { record("poll"); }
    public static void getPoll() { record("getPoll"); }
    public static void share_facebook(String text, String link) { record("share_facebook", text, link); }
    public static void share(String text, String link) { record("share", text, link); }
    public static void share() { record("share"); }
    public static void showFullScreenAds() { record("showFullScreenAds"); }
    public static void showCBAds() { record("showCBAds"); }
    public static void initFullScreenAds(String unitId) { record("initFullScreenAds", unitId); }
    public static void logEvent(String name) { record("logEvent", name); }
    public static void logEvent(String name, String value) { record("logEvent", name, value); }
    public static String getBundleString(String key) { record("getBundleString", key); return bundleStrings.get(key); }
    public static boolean getBundleBoolean(String key) {
        record("getBundleBoolean", key);
        Boolean b = bundleBooleans.get(key);
        return b != null && b;
    }
    public static String getBundleId() { record("getBundleId"); return bundleId; }
    public static void showLocalNotification(String text, int first, int second) {
        record("showLocalNotification", text, first, second);
    }
    public static void cancelLocalNotification(int id) { record("cancelLocalNotification", id); }
    public static void cancelAllLocalNotification() { record("cancelAllLocalNotification"); }
    public static void setPushLanguage(String language) { record("setPushLanguage", language); }
    public static void unlockAchievement(String id) { record("unlockAchievement", id); }

    public static native void notifyLoginFacebook();
    public static native void giveCoins(int coins);
    public static native void notifySponsorPayCoinAdded(int coins);
}
