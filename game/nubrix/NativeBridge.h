// Calls from the core to the host application: each is a static method of a host class reached through the
// host call facility (host/Host.h). A host that lacks the class or method makes the call a no-op; functions
// that answer return their failure value (false, none, output untouched).
//
// Main thread only.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace Nubrix {

// Partner-store purchases.
void buyAppotaCard(const char* card);
void buyDunia(const char* item);
void buySynapsy(const char* item, int amount);
void buyAplikazone(int amount);
void buyMobogenie(int amount);
void buyAppota();

void openURL(const char* url);
// Opens the market's search for the publisher's other applications.
void moreGames();

// The host's Facebook token, or nullptr when the host has none. The text lives in one library buffer that the
// next call overwrites. Never logged.
const char* getFacebookToken();
void loginFacebook();
void poll();
void getPoll();

void share_facebook(const char* text, const char* link);
void share_google(const char* text, const char* link);
void share();

void showFullScreenAds();
void showCBAds();
void showTJOffer();
// Reads "AdMobFsId" and hands it to the host. Called once at start-up.
void initFullScreenAds();

// Analytics events: without value, with a text value (a null value uses the one-argument form), with a
// number.
void logEvent(const char* name);
void logEvent(const char* name, const char* value);
void logEvent(const char* name, int number);

// A manifest meta-data string. False (out untouched) when the host lacks the method; otherwise out is set
// (empty first) and the result is true only for a non-empty value. out must hold outSize bytes; longer
// values are cut to fit (the historical callers pass 100 and 500 bytes).
bool getBundleString(const char* key, char* out, std::size_t outSize = 500);
// True only when the host answers true.
bool getBundleBoolean(const char* key);
// The application's bundle id into out (outSize bytes); untouched when the host lacks the method.
void getBundleId(char* out, std::size_t outSize = 500);

void showLocalNotification(const char* text, int first, int second);
void showLocalNotification(const std::string& text, int first, int second);
void cancelLocalNotification(int id);
void cancelAllLocalNotificaion();
void setPushLanguage(const char* language);
void unlockAchievement(const char* id);

// Adds a banner view (AdMob unit "AdMobId") to parent at zOrder, at the top (vertical 1) or bottom (-1).
void showAds(engine::Node* parent, int zOrder, bool top);

}  // namespace Nubrix
