/*
 * Carries payments between the game and the host's Java side. A payment starts with a call by
 * class and method name and returns nothing; the outcome arrives separately in the native entry
 * point at the end, which reads the Java result, maps its status to an event name and hands it to
 * the shared OpenSdk. That object calls its registered handlers one after the other. OpenSdkBridge
 * stands apart from this path and moves work from any thread to the main loop.
 */
#include "store/OpenSdk.h"

#include <jni.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "host/EntryPoints.h"
#include "host/Host.h"
#include "host/JniHost.h"

namespace {
const char* const kBridgeClass = "com/nubrix/sdk/OpenSDKJniBridge";
}

void OpenSdkEventHandler::onBillingNotSupported() {
    engine::log("onBillingNotSupported");
}
void OpenSdkEventHandler::onBillingSupported() {
    engine::log("onBillingSupported");
}
void OpenSdkEventHandler::onTransactionComplete(std::string, std::string) {
    engine::log("onTransactionComplete");
}
void OpenSdkEventHandler::onTransactionPending() {
    engine::log("onTransactionPending");
}
void OpenSdkEventHandler::onTransactionFail() {
    engine::log("onTransactionFail");
}

OpenSdk* OpenSdk::sharedSdk() {
    static engine::Ptr<OpenSdk> sdk = engine::makeRef<OpenSdk>();
    return sdk.get();
}

void OpenSdk::addEventHandler(OpenSdkEventHandler* handler) {
    // A null handler is ignored. emplace leaves an existing entry alone, so a handler added twice
    // still needs only one removal.
    if (handler) handlers_.emplace(handler, engine::Ptr<OpenSdkEventHandler>(handler));
}

void OpenSdk::removeEventHandler(OpenSdkEventHandler* handler) {
    // Erasing drops the set's reference, which may be the last one; an address that is not in the
    // set changes nothing.
    handlers_.erase(handler);
}

void OpenSdk::enterPaymentProcess(const std::string& a, const std::string& b, const std::string& c) {
    // The signature must name as many strings as the list passes, in the Java method's order:
    // three here, four for testPayment.
    host::call(kBridgeClass, "startPayment", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
               {a, b, c});
}

void OpenSdk::testPaymentProcess(const std::string& a, const std::string& b, const std::string& c,
                                 const std::string& d) {
    host::call(kBridgeClass, "testPayment",
               "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {a, b, c, d});
}

void OpenSdk::transactionCallBack(const std::string& eventName, const engine::ValueDict& transaction) {
    engine::log("transactionCallBack called");
    // A snapshot that holds every handler: one may remove itself (or another) while it runs.
    std::vector<engine::Ptr<OpenSdkEventHandler>> handlers;
    // Because the copy is fixed here, a handler removed during the dispatch still gets this event,
    // and one added during it first hears the next.
    for (const auto& entry : handlers_) handlers.push_back(entry.second);
    auto each = [&](const std::function<void(OpenSdkEventHandler*)>& f) {
        for (const auto& h : handlers) f(h.get());
    };
    if (eventName == "onBillingNotSupported") {
        each([](OpenSdkEventHandler* h) { h->onBillingNotSupported(); });
    } else if (eventName == "onBillingSupported") {
        each([](OpenSdkEventHandler* h) { h->onBillingSupported(); });
    } else if (eventName == "onTransactionComplete") {
        engine::log("transactionCallBack completed");
        std::string priceCode = transaction.get("priceCode").asString();
        std::string customString = transaction.get("customString").asString();
        each([&](OpenSdkEventHandler* h) { h->onTransactionComplete(priceCode, customString); });
    } else if (eventName == "onTransactionPending") {
        each([](OpenSdkEventHandler* h) { h->onTransactionPending(); });
    } else if (eventName == "onTransactionFail") {
        each([](OpenSdkEventHandler* h) { h->onTransactionFail(); });
    }
    engine::log("transactionCallBack done");
}

void OpenSdkBridge::runOnUIThread(engine::Ptr<engine::Ref>&& node,
                                  std::function<void(engine::Ref*)> callback) {
    // Everything is moved, never copied: a copy of the handle would retain on this (possibly foreign)
    // thread. Without a callback the node is still handed over, so it is released on the main thread too.
    engine::MainQueue::post([keep = std::move(node), callback = std::move(callback)]() {
        // A null node is let through: the callback then runs with null and has to check for it.
        if (callback) callback(keep.get());
    });
}

namespace {

// A text field of a Java object; empty when the field is missing or null.
std::string stringField(JNIEnv* env, jobject object, const char* name) {
    if (!object) return std::string();
    jclass cls = env->GetObjectClass(object);
    if (!cls) {
        env->ExceptionClear();
        return std::string();
    }
    std::string out;
    jfieldID id = env->GetFieldID(cls, name, "Ljava/lang/String;");
    if (!id) {
        // A failed GetFieldID leaves a Java exception pending, and with one pending the next field
        // lookup would not be allowed.
        env->ExceptionClear();
        engine::log("OpenSdk: the result object has no text field %s", name);
    } else {
        auto value = static_cast<jstring>(env->GetObjectField(object, id));
        out = host::jni::toUtf8(env, value);
        if (value) env->DeleteLocalRef(value);
    }
    env->DeleteLocalRef(cls);
    return out;
}

}  // namespace

// Writes the Java class name of object to the log.
extern "C" JNIEXPORT void JNICALL getClassName(JNIEnv* env, jobject object) {
    if (!env || !object) return;
    jclass cls = env->GetObjectClass(object);
    jclass classClass = cls ? env->FindClass("java/lang/Class") : nullptr;
    // getName belongs to java.lang.Class, so it is looked up there and then called on cls as the
    // object; for a string it gives java.lang.String. Each lookup is skipped when the one before
    // it failed, and the single ExceptionClear below covers them all.
    jmethodID getName =
        classClass ? env->GetMethodID(classClass, "getName", "()Ljava/lang/String;") : nullptr;
    if (getName) {
        auto name = static_cast<jstring>(env->CallObjectMethod(cls, getName));
        if (!env->ExceptionCheck())
            engine::log("\nCalling class is: %s\n", host::jni::toUtf8(env, name).c_str());
        if (name) env->DeleteLocalRef(name);
    }
    env->ExceptionClear();
    if (classClass) env->DeleteLocalRef(classClass);
    if (cls) env->DeleteLocalRef(cls);
}

// The exported name spells out the Java package, class and method by JNI's naming rule, so
// renaming one of them in Java means renaming this function too.
extern "C" JNIEXPORT void JNICALL Java_com_nubrix_sdk_bridge_OpenSDKJniBridge_onTransactionTriggered(
    JNIEnv* env, jclass, jobject result, jstring customString) {
    std::string status = stringField(env, result, "status");
    std::string priceCode = stringField(env, result, "priceCode");
    std::string custom = host::jni::toUtf8(env, customString);
    engine::log("result status = %s", status.c_str());
    engine::log("result priceCode = %s", priceCode.c_str());
    engine::log("customString = %s", custom.c_str());
    engine::ValueDict transaction;
    transaction.set("priceCode", priceCode);
    transaction.set("customString", custom);
    // The match is exact and case-sensitive. Completed becomes onTransactionComplete with both
    // texts; Pending and Fail reach the handlers without them. A null result reads as an empty
    // status, so it is logged but calls no handler.
    if (status == "Completed")
        OpenSdk::sharedSdk()->transactionCallBack("onTransactionComplete", transaction);
    else if (status == "Pending")
        OpenSdk::sharedSdk()->transactionCallBack("onTransactionPending", transaction);
    else if (status == "Fail")
        OpenSdk::sharedSdk()->transactionCallBack("onTransactionFail", transaction);
}
