package com.nubrix.test;

import com.brightmoor.vadiziravudedez.TapjoyXBridge;
import com.nubrix.ads.BannerView;
import com.nubrix.base.Activity;
import com.nubrix.facebook.FacebookHelper;
import com.nubrix.host.CallLog;
import com.nubrix.sdk.DuniaPlugin;
import com.nubrix.sdk.bridge.OpenSDKJniBridge;
import com.nubrix.sdk.bridge.TransactionResult;
import java.io.File;
import java.util.Arrays;
import java.util.List;

/**
 * Loads the core into a real JVM and checks the bridge both ways: every core-to-host call arrives at the
 * host method of its class path with its arguments, and every native entry point reaches the core.
 * Arguments: the core library, the probe library, a scratch directory.
 */
public final class JvmBridgeTest {
    private static int passed = 0;
    private static int failed = 0;

    private static void check(String what, Object expected, Object actual) {
        if (expected == null ? actual == null : expected.equals(actual)) {
            passed++;
        } else {
            failed++;
            System.out.println("FAILED " + what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    /** Runs a core function and checks the host calls it made, in order. */
    private static void calls(String function, String... expected) {
        CallLog.take();
        Probe.call(function);
        check(function, Arrays.asList(expected), CallLog.take());
    }

    private static void posts(String what, String... expected) {
        check(what, Arrays.asList(expected), Arrays.asList(Probe.takePosts()));
    }

    public static void main(String[] args) {
        System.load(new File(args[0]).getAbsolutePath());
        System.load(new File(args[1]).getAbsolutePath());
        File settings = new File(args[2], "jvm_settings.xml");
        settings.delete();
        Probe.openSettings(settings.getAbsolutePath());

        // Core to host: every function of the bridge table.
        calls("buyAppotaCard", "Activity.buyAppotaCard(card-1)");
        calls("buyDunia", "DuniaPlugin.buy(dunia-1)");
        calls("buySynapsy", "SynapsyPlugin.buy(syn-1, 3)");
        calls("buyAplikazone", "AplikazonePlugin.buy(4)");
        calls("buyMobogenie", "MobogeniePlugin.buy(5)");
        calls("buyAppota", "AppotaPlugin.buy()");
        calls("openURL", "Activity.openURL(http://example.test/a b)");
        calls("moreGames", "Activity.openURL(market://search?q=pub:Nubrix&hl=en)");
        calls("loginFacebook", "Activity.loginFacebook()");
        calls("poll", "Activity.poll()");
        calls("getPoll", "Activity.getPoll()");
        calls("share_facebook", "Activity.share_facebook(best score, http://l.test)");
        calls("share_google", "Activity.share(g text, http://g.test)");
        calls("share", "Activity.share()");
        calls("showFullScreenAds", "Activity.showFullScreenAds()");
        calls("showCBAds", "Activity.showCBAds()");
        calls("showTJOffer", "base.TapjoyXBridge.showOffer()");
        calls("logEvent1", "Activity.logEvent(open_game)");
        calls("logEvent2", "Activity.logEvent(click_buy, 0.99)");
        calls("logEventNull", "Activity.logEvent(open_game)");
        calls("logEventNumber", "Activity.logEvent(end_wave_earth, 7)");
        calls("logEventThai", "Activity.logEvent(\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35)");
        calls("logEventBadUtf8", "Activity.logEvent(bad\ufffd\ufffd\ufffd\ufffd\ufffdend)");
        calls("showLocalNotification", "Activity.showLocalNotification(come back, 60, 101)");
        calls("cancelLocalNotification", "Activity.cancelLocalNotification(101)");
        calls("cancelAllLocalNotificaion", "Activity.cancelAllLocalNotification()");
        calls("setPushLanguage", "Activity.setPushLanguage(th)");
        calls("unlockAchievement", "Activity.unlockAchievement(ach_wave_10)");
        calls("openFBSession", "FacebookHelper.openFBSession(true)");
        calls("TapjoyX::onPause", "TapjoyXBridge.onPause()");
        calls("TapjoyX::onResume", "TapjoyXBridge.onResume()");
        calls("TapjoyX::showOffer", "TapjoyXBridge.showOffer()");
        calls("startPayment", "OpenSDKJniBridge.startPayment(p1, p2, p3)");
        calls("testPayment", "OpenSDKJniBridge.testPayment(t1, t2, t3, t4)");

        // Answers: configuration values, null results and the token.
        Activity.bundleStrings.put("AdMobFsId", "fs-unit-7");
        Activity.bundleStrings.put("Empty", "");
        Activity.bundleBooleans.put("IAP", true);
        calls("initFullScreenAds", "Activity.getBundleString(AdMobFsId)", "Activity.initFullScreenAds(fs-unit-7)");
        check("getBundleString hit", "true:fs-unit-7", Probe.call("getBundleString:AdMobFsId"));
        check("getBundleString miss", "false:", Probe.call("getBundleString:NoSuchKey"));
        check("getBundleString empty", "false:", Probe.call("getBundleString:Empty"));
        check("getBundleBoolean true", "true", Probe.call("getBundleBoolean:IAP"));
        check("getBundleBoolean miss", "false", Probe.call("getBundleBoolean:FbLogger"));
        check("getBundleId", "com.brightmoor.nubrix.zilvoattack", Probe.call("getBundleId"));
        Activity.bundleId = null;
        check("getBundleId null", "", Probe.call("getBundleId"));
        check("getFacebookToken null", "(none)", Probe.call("getFacebookToken"));
        Activity.facebookToken = "tok-\u00e9";
        check("getFacebookToken", "tok-\u00e9", Probe.call("getFacebookToken"));
        CallLog.take();
        check("getClassName is exported with C linkage", "exported", Probe.call("getClassName"));

        // Host to core: every native entry point.
        for (String n : new String[] {"facebook_login", "givecoin", "sponserpay_coin", "FacebookHelper_getaccesstoken"}) {
            Probe.observe(n);
        }
        Activity.notifyLoginFacebook();
        posts("notifyLoginFacebook", "facebook_login=");
        Activity.giveCoins(30);
        posts("giveCoins", "givecoin=30");
        Activity.notifySponsorPayCoinAdded(12);
        posts("notifySponsorPayCoinAdded", "sponserpay_coin=12");
        FacebookHelper.sendAccessToken("token-abc");
        posts("sendAccessToken", "FacebookHelper_getaccesstoken=token-abc");
        DuniaPlugin.notifyDuniaPurchase();
        posts("notifyDuniaPurchase");
        int before = Probe.settingInt("iapcoins");
        check("iapcoins absent", -12345, before);
        TapjoyXBridge.earnedTapPoints(10);
        TapjoyXBridge.earnedTapPoints(5);
        check("earnedTapPoints twice", 15, Probe.settingInt("iapcoins"));

        // The payment bridge: the result object's fields reach every handler.
        Probe.addPaymentHandler();
        OpenSDKJniBridge.onTransactionTriggered(new TransactionResult("Completed", "PC-99"), "custom-1");
        posts("onTransactionTriggered Completed", "pay:onTransactionComplete(PC-99,custom-1)");
        OpenSDKJniBridge.onTransactionTriggered(new TransactionResult("Pending", "PC-1"), "c");
        posts("onTransactionTriggered Pending", "pay:onTransactionPending");
        OpenSDKJniBridge.onTransactionTriggered(new TransactionResult("Fail", "PC-1"), "c");
        posts("onTransactionTriggered Fail", "pay:onTransactionFail");
        OpenSDKJniBridge.onTransactionTriggered(new TransactionResult("Refunded", "PC-1"), "c");
        posts("onTransactionTriggered other status");
        OpenSDKJniBridge.onTransactionTriggered(new TransactionResult(null, null), null);
        posts("onTransactionTriggered null fields");

        extraChecks();

        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    /** Checks that need the scene graph (the banner view) join here. */
    private static void extraChecks() {
        // Missing classes and methods are no-ops, and the JVM is left without a pending exception.
        check("missing class", "missing", Probe.call("missingClass"));
        check("missing method", "missing", Probe.call("missingMethod"));
        calls("logEvent1", "Activity.logEvent(open_game)");

        // The banner class registers itself; then every banner operation is a static call on it.
        Activity.bundleStrings.put("AdMobId", "banner-unit-3");
        BannerView.initJNI(new BannerView());
        CallLog.take();
        check("showAds top", "1", Probe.call("showAds"));
        check("banner calls", Arrays.asList("Activity.getBundleString(AdMobId)", "BannerView.nativeInit(0, banner-unit-3)",
                "BannerView.nativeSetAlignment(0, 1)", "BannerView.nativeSetParent(1)", "BannerView.nativeLoadAd()",
                "BannerView.nativeSetVisible(false)", "BannerView.nativeSetParent(0)", "BannerView.nativeDelete()"),
                CallLog.take());
    }
}
