// The JVM harness's probe into the core: a small JNI library, linked against libzilvo, through which the Java
// test drives core functions and reads what the core saw (notifications, settings, payment events).
#include <dlfcn.h>
#include <jni.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/MainQueue.h"
#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "host/Host.h"
#include "host/JniHost.h"
#include "nubrix/AdView.h"
#include "nubrix/FacebookHelper.h"
#include "nubrix/NativeBridge.h"
#include "store/OpenSdk.h"

namespace {

// The one log that observers and the payment handler append to and takePosts empties. As a
// function-local static it is built on first use, whatever the order in which libraries are
// loaded.
std::vector<std::string>& posts() {
    static std::vector<std::string> p;
    return p;
}

// Turns each payment event into one "pay:" line in the log, with the arguments in brackets where
// there are some, so the Java test can compare plain strings and their order.
class RecordingPaymentHandler : public OpenSdkEventHandler {
  public:
    void onBillingNotSupported() override { posts().push_back("pay:onBillingNotSupported"); }
    void onBillingSupported() override { posts().push_back("pay:onBillingSupported"); }
    void onTransactionComplete(std::string priceCode, std::string customString) override {
        posts().push_back("pay:onTransactionComplete(" + priceCode + "," + customString + ")");
    }
    void onTransactionPending() override { posts().push_back("pay:onTransactionPending"); }
    void onTransactionFail() override { posts().push_back("pay:onTransactionFail"); }
};

// Gives the text of a notification's object: empty for none, the value for a ValueObject, and "?"
// for another type, so an unexpected object shows up in the test instead of passing as empty.
std::string describe(engine::Ref* object) {
    if (!object) return "";
    if (auto* v = dynamic_cast<engine::ValueObject*>(object)) return v->value.asString();
    return "?";
}

jstring out(JNIEnv* env, const std::string& s) {
    return host::jni::newString(env, s);
}

}  // namespace

extern "C" {

// Subscribes to one notification name. Each post of it then adds "name=value" to the log; a post
// of "coins" without an object is logged as "coins=".
JNIEXPORT void JNICALL Java_com_nubrix_test_Probe_observe(JNIEnv* env, jclass, jstring name) {
    std::string n = host::jni::toUtf8(env, name);
    // Only the address matters: it is the observer's identity, and being static it stays valid
    // after this call returns.
    static int target;
    // The name is captured by value because the handler runs long after the local string is gone.
    engine::NotificationCenter::shared().addObserver(
        &target, n, [n](engine::Ref* object) { posts().push_back(n + "=" + describe(object)); });
}

// Hands the log over as a Java array in the order of arrival and empties it, so each entry is
// returned by one call only.
JNIEXPORT jobjectArray JNICALL Java_com_nubrix_test_Probe_takePosts(JNIEnv* env, jclass) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(posts().size()), stringClass, nullptr);
    for (std::size_t i = 0; i < posts().size(); ++i) {
        jstring s = out(env, posts()[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
        // The array keeps its own reference to the string. Without this release a long log would
        // pile up local references until the native method returns, and their table is limited.
        env->DeleteLocalRef(s);
    }
    posts().clear();
    return array;
}

JNIEXPORT void JNICALL Java_com_nubrix_test_Probe_openSettings(JNIEnv* env, jclass, jstring path) {
    engine::SettingsStore::shared().open(host::jni::toUtf8(env, path));
}

// The unusual fallback lets the test tell an absent key from a stored 0.
JNIEXPORT jint JNICALL Java_com_nubrix_test_Probe_settingInt(JNIEnv* env, jclass, jstring key) {
    return engine::SettingsStore::shared().getInt(host::jni::toUtf8(env, key), -12345);
}

JNIEXPORT void JNICALL Java_com_nubrix_test_Probe_addPaymentHandler(JNIEnv*, jclass) {
    // Built on the first call and kept for the life of the process, so the raw pointer registered
    // below stays valid and repeated calls pass the same object.
    static engine::Ptr<OpenSdkEventHandler> handler(new RecordingPaymentHandler());
    OpenSdk::sharedSdk()->addEventHandler(handler.get());
}

// Runs one core-to-host function with fixed arguments; answers the function's result as text.
JNIEXPORT jstring JNICALL Java_com_nubrix_test_Probe_call(JNIEnv* env, jclass, jstring function) {
    // The name picks one branch below. Branches that leave the result alone answer an empty
    // string, and their effect has to be checked on the Java side or through takePosts.
    std::string f = host::jni::toUtf8(env, function);
    // The preset text shows whether a bundle getter wrote to the buffer at all: an untouched
    // buffer reads "untouched", while an empty value written there reads as an empty string.
    char buffer[500] = "untouched";
    std::string result;
    if (f == "buyAppotaCard")
        Nubrix::buyAppotaCard("card-1");
    else if (f == "buyDunia")
        Nubrix::buyDunia("dunia-1");
    else if (f == "buySynapsy")
        Nubrix::buySynapsy("syn-1", 3);
    else if (f == "buyAplikazone")
        Nubrix::buyAplikazone(4);
    else if (f == "buyMobogenie")
        Nubrix::buyMobogenie(5);
    else if (f == "buyAppota")
        Nubrix::buyAppota();
    else if (f == "openURL")
        Nubrix::openURL("http://example.test/a b");
    else if (f == "moreGames")
        Nubrix::moreGames();
    else if (f == "getFacebookToken") {
        // A null token must be replaced before it reaches the string, since assigning a null
        // pointer to std::string is undefined.
        const char* t = Nubrix::getFacebookToken();
        result = t ? t : "(none)";
    } else if (f == "loginFacebook")
        Nubrix::loginFacebook();
    else if (f == "poll")
        Nubrix::poll();
    else if (f == "getPoll")
        Nubrix::getPoll();
    else if (f == "share_facebook")
        Nubrix::share_facebook("best score", "http://l.test");
    else if (f == "share_google")
        Nubrix::share_google("g text", "http://g.test");
    else if (f == "share")
        Nubrix::share();
    else if (f == "showFullScreenAds")
        Nubrix::showFullScreenAds();
    else if (f == "showCBAds")
        Nubrix::showCBAds();
    else if (f == "showTJOffer")
        Nubrix::showTJOffer();
    else if (f == "initFullScreenAds")
        Nubrix::initFullScreenAds();
    else if (f == "logEvent1")
        Nubrix::logEvent("open_game");
    else if (f == "logEvent2")
        Nubrix::logEvent("click_buy", "0.99");
    else if (f == "logEventNull")
        Nubrix::logEvent("open_game", static_cast<const char*>(nullptr));
    else if (f == "logEventNumber")
        Nubrix::logEvent("end_wave_earth", 7);
    else if (f == "getClassName") {
        // Looked up by its plain C name, as a host finds it: a C++-mangled export would be missing.
        using ClassNameQuery = void (*)(JNIEnv*, jobject);
        // The search covers the libraries loaded with global visibility, and a null result means
        // that the plain name was not found.
        auto query = reinterpret_cast<ClassNameQuery>(dlsym(RTLD_DEFAULT, "getClassName"));
        // The function returns nothing, so the answer tells only whether the symbol was found; the
        // call itself shows that it can be run with a Java string as its object.
        if (query) query(env, function);
        result = query ? "exported" : "missing";
    } else if (f == "logEventThai")
        Nubrix::logEvent("\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5");
    else if (f == "logEventBadUtf8")
        Nubrix::logEvent(
            "bad\xc0\xff\xed\xa0\x80"
            "end");
    else if (f.rfind("getBundleString:", 0) == 0) {
        // The key follows the 16 characters of the prefix: "getBundleString:level" asks for
        // "level". The answer joins the returned flag and the buffer, so a failure that still
        // wrote something is visible.
        bool ok = Nubrix::getBundleString(f.substr(16).c_str(), buffer, sizeof buffer);
        result = std::string(ok ? "true:" : "false:") + buffer;
    } else if (f.rfind("getBundleBoolean:", 0) == 0) {
        // Here the prefix has 17 characters, one more than above; the number must change together
        // with the prefix.
        result = Nubrix::getBundleBoolean(f.substr(17).c_str()) ? "true" : "false";
    } else if (f == "getBundleId") {
        Nubrix::getBundleId(buffer, sizeof buffer);
        result = buffer;
    } else if (f == "showLocalNotification")
        Nubrix::showLocalNotification("come back", 60, 101);
    else if (f == "cancelLocalNotification")
        Nubrix::cancelLocalNotification(101);
    else if (f == "cancelAllLocalNotificaion")
        Nubrix::cancelAllLocalNotificaion();
    else if (f == "setPushLanguage")
        Nubrix::setPushLanguage("th");
    else if (f == "unlockAchievement")
        Nubrix::unlockAchievement("ach_wave_10");
    else if (f == "openFBSession")
        Nubrix::FacebookHelper::sharedHelper()->openFBSession(true);
    else if (f == "TapjoyX::onPause")
        Nubrix::TapjoyX::onPause();
    else if (f == "TapjoyX::onResume")
        Nubrix::TapjoyX::onResume();
    else if (f == "TapjoyX::showOffer")
        Nubrix::TapjoyX::showOffer();
    else if (f == "startPayment")
        OpenSdk::sharedSdk()->enterPaymentProcess("p1", "p2", "p3");
    else if (f == "testPayment")
        OpenSdk::sharedSdk()->testPaymentProcess("t1", "t2", "t3", "t4");
    else if (f == "showAds") {
        // This reference keeps the parent, and with it the child read below, alive to the end of
        // the branch.
        engine::Ptr<engine::Node> parent = engine::Node::create();
        Nubrix::showAds(parent.get(), 3, true);
        // An empty child list and a first child of another type both give null here, and so both
        // answer "no view".
        auto* view = dynamic_cast<Nubrix::AdView*>(
            parent->getChildren().empty() ? nullptr : parent->getChildren()[0].get());
        result = view ? std::to_string(view->getVerticalAlignment()) : "no view";
        // The view is hidden after its alignment has been read and while its parent still exists.
        if (view) view->setVisible(false);
    } else if (f == "missingClass") {
        // Asks for a class that is meant to be absent: the lookup must come back as not found, and
        // the call must return normally for the test to get its answer.
        result = host::call("com/nubrix/NoSuchClass", "poll", "()V").found ? "found" : "missing";
    } else if (f == "missingMethod") {
        result = host::call("com/nubrix/base/Activity", "noSuchMethod", "()V").found ? "found" : "missing";
    } else if (f == "drain")
        result = std::to_string(engine::MainQueue::drain());
    else
        result = "unknown function " + f;
    return out(env, result);
}

}  // extern "C"
