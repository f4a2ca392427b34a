/*
 * Forwards calls from the game to methods of Java classes, naming each by class path, method name
 * and JNI signature, with the arguments as a list of values. Text that comes in as a pointer is
 * turned into a std::string first, so null reaches the host as empty text. Functions that answer
 * with text read the CallResult in a fixed order: found, then isNull, and only then the value.
 * Such text goes back through a caller's buffer filled by copyOut or, for the Facebook token,
 * through a static string.
 */
#include "nubrix/NativeBridge.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "host/Host.h"

namespace Nubrix {

namespace {

const char* const kActivity = "com/nubrix/base/Activity";
// JNI finds a method by name and signature together, so a signature must match the Java
// declaration exactly; with a mismatch the method is not found.
const char* const kVoidString = "(Ljava/lang/String;)V";
const char* const kVoidTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";

// Building a std::string from a null pointer is undefined behaviour, so null is mapped to empty
// text here.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

// Copies value into a caller buffer of size bytes, always terminated.
void copyOut(const std::string& value, char* out, std::size_t size) {
    // Size 0 must be refused before the next line, where size - 1 would wrap to the largest
    // size_t. With size 500, a 600-byte value gives n = 499 and the terminator lands in out[499].
    if (!out || size == 0) return;
    std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
}

}  // namespace

void buyAppotaCard(const char* card) {
    host::call(kActivity, "buyAppotaCard", kVoidString, {text(card)});
}
void buyDunia(const char* item) {
    host::call("com/nubrix/sdk/DuniaPlugin", "buy", kVoidString, {text(item)});
}
void buySynapsy(const char* item, int amount) {
    host::call("com/nubrix/sdk/SynapsyPlugin", "buy", "(Ljava/lang/String;I)V", {text(item), amount});
}
void buyAplikazone(int amount) {
    host::call("com/nubrix/sdk/AplikazonePlugin", "buy", "(I)V", {amount});
}
void buyMobogenie(int amount) {
    host::call("com/nubrix/sdk/MobogeniePlugin", "buy", "(I)V", {amount});
}
void buyAppota() {
    host::call("com/nubrix/sdk/AppotaPlugin", "buy", "()V");
}

void openURL(const char* url) {
    host::call(kActivity, "openURL", kVoidString, {text(url)});
}

void moreGames() {
    host::call(kActivity, "openURL", kVoidString, {std::string("market://search?q=pub:Nubrix&hl=en")});
}

const char* getFacebookToken() {
    // Static so that the returned pointer outlives the call. A missing or null answer returns
    // before the assignment and leaves the earlier text in place.
    static std::string token;
    host::CallResult r = host::call(kActivity, "getFacebookToken", "()Ljava/lang/String;");
    if (!r.found || r.isNull) return nullptr;
    token = r.stringValue;
    return token.c_str();
}

void loginFacebook() {
    host::call(kActivity, "loginFacebook", "()V");
}
void poll() {
    host::call(kActivity, "poll", "()V");
}
void getPoll() {
    host::call(kActivity, "getPoll", "()V");
}

void share_facebook(const char* t, const char* link) {
    host::call(kActivity, "share_facebook", kVoidTwoStrings, {text(t), text(link)});
}
void share_google(const char* t, const char* link) {
    // The Java method has the same name as the one share() calls; only the two-string signature
    // tells the two overloads apart.
    host::call(kActivity, "share", kVoidTwoStrings, {text(t), text(link)});
}
void share() {
    host::call(kActivity, "share", "()V");
}

void showFullScreenAds() {
    host::call(kActivity, "showFullScreenAds", "()V");
}
void showCBAds() {
    host::call(kActivity, "showCBAds", "()V");
}
void showTJOffer() {
    host::call("com/nubrix/base/TapjoyXBridge", "showOffer", "()V");
}

void initFullScreenAds() {
    engine::log("Full screen step 1");
    // Starts empty because getBundleString leaves the buffer untouched when the host lacks the
    // method; the host is then handed an empty id.
    char unitId[500] = "";
    getBundleString("AdMobFsId", unitId, sizeof unitId);
    engine::log("Full screen step 2 %s", unitId);
    host::call(kActivity, "initFullScreenAds", kVoidString, {std::string(unitId)});
    engine::log("Full screen step 3");
}

void logEvent(const char* name) {
    host::call(kActivity, "logEvent", kVoidString, {text(name)});
}

void logEvent(const char* name, const char* value) {
    // Null has to be caught before the std::string is built from value below.
    if (!value) {
        logEvent(name);
        return;
    }
    host::call(kActivity, "logEvent", kVoidTwoStrings, {text(name), std::string(value)});
}

void logEvent(const char* name, int number) {
    char buffer[500];
    // The longest int, -2147483648, takes 12 bytes with its terminator, so the text is never cut.
    // The host receives the number as text: 25 arrives as "25".
    std::snprintf(buffer, sizeof buffer, "%d", number);
    logEvent(name, buffer);
}

bool getBundleString(const char* key, char* out, std::size_t outSize) {
    engine::log("Nubrix-Base getBundleString 1 %s ", key ? key : "");
    host::CallResult r =
        host::call(kActivity, "getBundleString", "(Ljava/lang/String;)Ljava/lang/String;", {text(key)});
    engine::log("Nubrix-Base getBundleString 2 %s ", key ? key : "");
    if (!r.found) return false;
    // Clearing comes after the found test, so a missing method leaves out untouched, and before
    // the null test, so a null answer leaves empty text rather than the buffer's old content.
    copyOut(std::string(), out, outSize);
    engine::log("getBundleString 3");
    if (r.isNull) return false;
    copyOut(r.stringValue, out, outSize);
    return !r.stringValue.empty();
}

bool getBundleBoolean(const char* key) {
    host::CallResult r = host::call(kActivity, "getBundleBoolean", "(Ljava/lang/String;)Z", {text(key)});
    return r.found && r.boolValue;
}

void getBundleId(char* out, std::size_t outSize) {
    engine::log("getBundleId 1");
    host::CallResult r = host::call(kActivity, "getBundleId", "()Ljava/lang/String;");
    engine::log("getBundleId 2");
    // There is no result to tell a missing method from an answer, so callers preset the buffer, as
    // NubrixEvent::onEnter does.
    if (!r.found) return;
    copyOut(std::string(), out, outSize);
    engine::log("getBundleId 3");
    if (!r.isNull) copyOut(r.stringValue, out, outSize);
}

void showLocalNotification(const char* t, int first, int second) {
    host::call(kActivity, "showLocalNotification", "(Ljava/lang/String;II)V", {text(t), first, second});
}
void showLocalNotification(const std::string& t, int first, int second) {
    showLocalNotification(t.c_str(), first, second);
}
void cancelLocalNotification(int id) {
    host::call(kActivity, "cancelLocalNotification", "(I)V", {id});
}
void cancelAllLocalNotificaion() {
    host::call(kActivity, "cancelAllLocalNotification", "()V");
}

void setPushLanguage(const char* language) {
    engine::log("Set remote push to %s", language ? language : "");
    host::call(kActivity, "setPushLanguage", kVoidString, {text(language)});
}

void unlockAchievement(const char* id) {
    host::call(kActivity, "unlockAchievement", kVoidString, {text(id)});
}

}  // namespace Nubrix
