/*
 * Turns text callbacks from the video-ads manager into notifications for the game. init creates
 * the single listener and registers a lambda per event name, and each lambda passes its text to a
 * handler. Depending on the event, a handler only logs, posts a plain notification, or posts an
 * amount through postCoins.
 */
#include "nubrix/PokktListener.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/core/Value.h"
#include "engine/services/NotificationCenter.h"
#include "videoads/PokktManager.h"

namespace Nubrix {

// Keeps the listener alive: the lambdas registered in init hold only a raw pointer to it, so it
// must not be released while they can still be called.
engine::Ptr<PokktListener> PokktListener::inst;

namespace {

void postCoins(int coins) {
    engine::Ptr<engine::ValueObject> object = engine::ValueObject::create(engine::Value(coins));
    engine::NotificationCenter::shared().postNotification(PokktListener::kCoinNotification, object.get());
}

// Splits at commas; empty pieces (a comma right after a separator) do not count.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == ',') {
            // Skipping empty pieces shifts later ones forward: "50,,tr9" gives "50" and "tr9", so
            // a position counts filled pieces, not commas.
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

}  // namespace

void PokktListener::init() {
    // A second call returns here, so the listeners are not registered twice.
    if (inst) return;
    inst = engine::Ptr<PokktListener>(new PokktListener());
    PokktListener* self = inst.get();
    videoads::PokktManager& pokkt = videoads::PokktManager::shared();
    pokkt.registerListener("coinResponse", self,
                           [self](const std::string& t) { self->handleCoinResponse(t); });
    pokkt.registerListener("coinResponseWithTrId", self,
                           [self](const std::string& t) { self->handleCoinResponseWithTrId(t); });
    pokkt.registerListener("videoGratified", self,
                           [self](const std::string& t) { self->handleVideoGratified(t); });
    pokkt.setAutoCaching(true);
    pokkt.startCaching();
    pokkt.setSkipEnabled(false);
    pokkt.setDebug(false);
}

void PokktListener::handleCoinResponse(const std::string& text) {
    engine::log("Pokkt: coins earned from the offer wall: %s", text.c_str());
}

void PokktListener::handleCoinResponseWithTrId(const std::string& text) {
    std::vector<std::string> pieces = splitAtCommas(text);
    if (pieces.size() < 2) {
        engine::log("Pokkt: error receiving coins with a transaction id");
        return;
    }
    const std::string& amount = pieces[0];
    // An amount of "-1" posts no coins but is still logged with its transaction id.
    if (amount != "-1") {
        // A whole number as the plug-in writes it; a piece that does not start with one counts as 0.
        errno = 0;
        long coins = std::strtol(amount.c_str(), nullptr, 10);
        // errno catches what does not fit a long, and the int limits catch the rest where long is
        // wider than int. "99999999999" therefore counts as 0 either way, and a notification with
        // 0 is still posted.
        if (errno != 0 || coins > INT_MAX || coins < INT_MIN) coins = 0;
        postCoins(static_cast<int>(coins));
    }
    engine::log("Pokkt: coins %s with transaction id %s", amount.c_str(), pieces[1].c_str());
}

void PokktListener::handleVideoGratified(const std::string& text) {
    engine::log("Pokkt: coins earned from the video: %s", text.c_str());
    // The text is only logged; observers get no object and so no amount.
    engine::NotificationCenter::shared().postNotification(kVideoDoneNotification);
}

void PokktListener::handleDownloadCompleted(const std::string& text) {
    float value = videoads::PokktManager::shared().getVideoCurrencyValue();
    engine::log("Pokkt: video downloaded, currency value %f", value);
    // The plug-in's value is outside input: a NaN or negative value gives no coins.
    int coins = std::max(0, engine::saturate<int>(std::ceil(static_cast<double>(value))));
    // The value was rounded up, so 2.3 posts 3 coins and 0.2 posts 1; a result of 0 posts nothing.
    if (coins > 0) postCoins(coins);
}

}  // namespace Nubrix
