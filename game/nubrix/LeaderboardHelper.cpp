/*
 * Turns leaderboard operations into HTTP requests and their answers into notifications. Each
 * operation escapes its texts, builds a URL or form body and passes it to send() with the
 * completion that will read the reply. The completion first lets answered() deal with bad
 * statuses, then parses the body and posts the outcome. The identity fields tie the calls
 * together: a successful score reply fills them and saves them, and the device name it brings
 * decides which form the next submitScore() sends. The data in a notification differs by
 * operation: an array of Rank for high scores, a boxed number for a rank, null for a score.
 */
#include "nubrix/LeaderboardHelper.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/RefArray.h"
#include "engine/core/Value.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "nubrix/NativeBridge.h"
#include "nubrix/ReplyParsers.h"
#include "nubrix/ServiceUrls.h"
#include "nubrix/TextEscape.h"
#include "nubrix/Utils.h"

namespace Nubrix {

// ---- NVCSResponse, Rank ----

engine::Ptr<NVCSResponse> NVCSResponse::create(const char* message, eErrorCode code) {
    return engine::makeRef<NVCSResponse>(message, code);
}

bool NVCSResponse::init(const char* message, eErrorCode code) {
    copyField(message_, sizeof message_, message);
    errorCode_ = code;
    return true;
}

void NVCSResponse::setData(engine::Ref* data) {
    if (data_.get() == data) return;
    data_ = engine::Ptr<engine::Ref>(data);
}

engine::Ptr<Rank> Rank::create(int position, int score, const std::string& displayName) {
    return engine::makeRef<Rank>(position, score, displayName);
}

bool Rank::init(int position, int score, const std::string& displayName) {
    position_ = position;
    score_ = score;
    displayName_ = displayName;
    return true;
}

// ---- LeaderboardHelper ----

namespace {

// Starts out empty, unlike a static built with its object, so that sharedHelper() can publish the
// helper only once init() has succeeded.
engine::Ptr<LeaderboardHelper>& instance() {
    static engine::Ptr<LeaderboardHelper> helper;
    return helper;
}

// Texts that are escaped but never cut.
constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

std::string baseUrl() {
    return ServiceUrls::get(ServiceUrls::Service::Leaderboard);
}

}  // namespace

LeaderboardHelper* LeaderboardHelper::sharedHelper(const char* gameId) {
    engine::Ptr<LeaderboardHelper>& helper = instance();
    if (!helper) {
        engine::Ptr<LeaderboardHelper> made(new LeaderboardHelper());
        if (made->init(gameId)) helper = made;
    }
    return helper.get();
}

// Null selects the bundle id, but only if this call creates the instance; a helper already made
// with an explicit game id is returned as it is.
LeaderboardHelper* LeaderboardHelper::sharedHelper() {
    return sharedHelper(nullptr);
}

bool LeaderboardHelper::init(const char* gameId) {
    // Has the same size as gameId_, so a long id is cut alike on both sides of the comparison
    // below. With a larger buffer, an id that had been cut when stored would look like a different
    // game at every start.
    char current[100] = "";
    if (gameId) {
        copyField(current, sizeof current, gameId);
    } else {
        char bundle[500] = "";
        getBundleId(bundle, sizeof bundle);
        copyField(current, sizeof current, bundle);
    }
    engine::SettingsStore& settings = engine::SettingsStore::shared();
    copyField(deviceName_, sizeof deviceName_, settings.getString(kDeviceNameKey, ""));
    copyField(gameId_, sizeof gameId_, settings.getString(kGameKey, ""));
    copyField(displayName_, sizeof displayName_, settings.getString(kDisplayNameKey, ""));
    // The Facebook id has no key in the settings store; it is known only after a score reply in
    // this run has carried one.
    facebookId_[0] = '\0';
    if (std::strcmp(gameId_, current) != 0) {
        reset();
        copyField(gameId_, sizeof gameId_, current);
    }
    return true;
}

// Gives the address without a script name; the operations append "/score2.php" or
// "/leaderboard.php" themselves. A null out is ignored.
void LeaderboardHelper::getURL(char* out, std::size_t outSize) {
    if (out) copyField(out, outSize, baseUrl());
}

// Every refusal here is posted from inside the call, without a request, so a listener must be
// registered before calling. The display name is checked even for a registered device, whose form
// does not send it. A null name skips the check and is sent as an empty text, as is a null e-mail.
void LeaderboardHelper::submitScore(const char* leaderboard, int score, const char* displayName,
                                    const char* email, bool highToLow) {
    if (displayName && !string_is_valid(displayName)) {
        engine::log("submit score 0.5");
        postNotification(kPostScoreNotification, NVCSResponse::NVCS_REQUEST_FAILED, nullptr, nullptr);
        return;
    }
    FormEscaper escaper;
    if (!escaper.ok()) {
        postNotification(kPostScoreNotification, NVCSResponse::NVCS_REQUEST_FAILED, nullptr, nullptr);
        return;
    }
    std::string name = escaper.escape(displayName ? displayName : "", 199);
    std::string device = escaper.escape(deviceName_, 199);
    std::string board = escaper.escape(leaderboard, 199);
    std::string mail = escaper.escape(email ? email : "", 199);
    // This is the push id, sent as the "device" field. The device name assigned by the server
    // travels as "user" instead, so the two must not be swapped.
    std::string push = Utils::urlEncode(engine::SettingsStore::shared().getString(kPushDeviceIdKey, ""));
    std::string game = escaper.escape(gameId_, kWhole);

    std::string body;
    // A device name means the server already knows this player. A registered device "d7" scoring
    // 10 sends "score=10&user=d7", while an unregistered one sends
    // "score=10&displayname=...&email=..." in its place. The name arrives only with the reply, so
    // a second submission made before the first answer still uses the registration form.
    if (deviceName_[0] != '\0') {
        body = engine::format("game=%s&leaderboard=%s&score=%d&user=%s&highToLow=%d&platform=%s&device=%s",
                              game.c_str(), board.c_str(), score, device.c_str(), highToLow ? 1 : 0,
                              "android", push.c_str());
    } else {
        body = engine::format(
            "game=%s&leaderboard=%s&score=%d&displayname=%s&email=%s&highToLow=%d&platform=%s&device=%s",
            game.c_str(), board.c_str(), score, name.c_str(), mail.c_str(), highToLow ? 1 : 0, "android",
            push.c_str());
    }
    send(engine::HttpRequest::Method::Post, baseUrl() + "/score2.php", body,
         &LeaderboardHelper::onHttpRequestPostScoreCompleted);
}

// Shares its completion and notification name with submitScore(), so a listener cannot tell from
// the name which of the two was answered. Returning for a missing token posts nothing, so a caller
// must not wait for a notification in that case.
void LeaderboardHelper::submitScoreAndLinkToFacebook(const char* leaderboard, int score,
                                                     const char* accessToken, bool highToLow) {
    if (!accessToken || accessToken[0] == '\0') return;
    FormEscaper escaper;
    if (!escaper.ok()) {
        postNotification(kPostScoreNotification, NVCSResponse::NVCS_REQUEST_FAILED, nullptr, nullptr);
        return;
    }
    std::string device = escaper.escape(deviceName_, 199);
    std::string board = escaper.escape(leaderboard, 199);
    // Form values are escaped, the game id and token too: for the texts they are made of that changes no
    // byte, and a token with a '&' in it cannot add a field of its own.
    std::string body =
        engine::format("game=%s&leaderboard=%s&score=%d&accesstoken=%s&user=%s&highToLow=%d",
                       escaper.escape(gameId_, kWhole).c_str(), board.c_str(), score,
                       escaper.escape(accessToken, kWhole).c_str(), device.c_str(), highToLow ? 1 : 0);
    std::string url = baseUrl() + "/score2.php";
    send(engine::HttpRequest::Method::Post, url, body, &LeaderboardHelper::onHttpRequestPostScoreCompleted);
    engine::log("url %s", url.c_str());  // the body carries the token: never logged
}

void LeaderboardHelper::getHighScore(const char* leaderboard, int numOfRecords, bool highToLow,
                                     const char* accessToken) {
    FormEscaper escaper;
    if (!escaper.ok()) {
        postNotification(kHighScoreNotification, NVCSResponse::NVCS_REQUEST_FAILED, nullptr, nullptr);
        return;
    }
    std::string board = escaper.escape(leaderboard, 99);
    std::string url = engine::format("%s?func=%s&game=%s&leaderboard=%s&numOfRecords=%d&highToLow=%d",
                                     (baseUrl() + "/leaderboard.php").c_str(), "bestHighScore",
                                     escaper.escape(gameId_, kWhole).c_str(), board.c_str(), numOfRecords,
                                     highToLow ? 1 : 0);
    std::string body;
    // The query stays in the URL while the token goes into the POST body, which keeps it out of
    // the address. Without a token the request is still a POST, with an empty body and no Facebook
    // filter.
    if (accessToken && accessToken[0] != '\0') {
        url += "&filterfb=1";
        body = engine::format("accesstoken=%s", escaper.escape(accessToken, kWhole).c_str());
    }
    send(engine::HttpRequest::Method::Post, url, body,
         &LeaderboardHelper::onHttpRequestGetHighScoreCompleted);
}

// Asks where a given score would stand, without submitting it; score is the caller's number, not
// one remembered by the helper.
void LeaderboardHelper::getRank(const char* leaderboard, int score, bool highToLow) {
    FormEscaper escaper;
    if (!escaper.ok()) {
        postNotification(kRankNotification, NVCSResponse::NVCS_REQUEST_FAILED, nullptr, nullptr);
        return;
    }
    std::string board = escaper.escape(leaderboard, 99);
    std::string url = engine::format(
        "%s?func=%s&game=%s&leaderboard=%s&score=%d&highToLow=%d", (baseUrl() + "/leaderboard.php").c_str(),
        "rank", escaper.escape(gameId_, kWhole).c_str(), board.c_str(), score, highToLow ? 1 : 0);
    send(engine::HttpRequest::Method::Get, url, std::string(),
         &LeaderboardHelper::onHttpRequestGetRankCompleted);
}

// Common exit of all four operations. The completion is a member pointer, so the choice of reply
// reader is made where the request is built. A GET gets no form header, as its parameters are
// already in the URL.
void LeaderboardHelper::send(engine::HttpRequest::Method method, const std::string& url,
                             const std::string& body, Completion completion) {
    engine::HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    if (method == engine::HttpRequest::Method::Post)
        request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    // The request holds the helper until its answer is delivered.
    engine::Ptr<LeaderboardHelper> self(this);
    engine::HttpClient::shared().send(request, [self, completion](const engine::HttpResponse& response) {
        (self.get()->*completion)(&engine::HttpClient::shared(), response);
    });
}

// Runs after a successful score reply, which is when the three fields hold what the server
// answered. init() reads the same keys at the next start.
void LeaderboardHelper::save() {
    engine::SettingsStore& settings = engine::SettingsStore::shared();
    settings.setString(kGameKey, gameId_);
    settings.setString(kDeviceNameKey, deviceName_);
    settings.setString(kDisplayNameKey, displayName_);
    settings.flush();
}

void LeaderboardHelper::reset() {
    engine::SettingsStore& settings = engine::SettingsStore::shared();
    settings.setString(kGameKey, "");
    settings.setString(kDeviceNameKey, "");
    settings.setString(kDisplayNameKey, "");
    settings.flush();
}

// The response holds its own reference to data, so callers may drop theirs on return. The local
// reference to the response ends here as well: a listener that needs it later has to keep one.
void LeaderboardHelper::postNotification(const char* name, NVCSResponse::eErrorCode code, engine::Ref* data,
                                         const char*) {
    engine::Ptr<NVCSResponse> response = NVCSResponse::create(nullptr, code);
    response->setData(data);
    engine::NotificationCenter::shared().postNotification(name, response.get());
}

// Compares byte ranges rather than calling isalnum, so the result does not depend on the locale.
// Bytes from 0x80 up fall outside every range, so an accented letter in UTF-8 is refused, as are
// tabs, hyphens and underscores.
bool LeaderboardHelper::is_not_alnum_space(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    bool digit = u >= '0' && u <= '9';
    return !(letter || digit || u == ' ');
}

// Null and "" both count as valid, so an empty display name passes this check.
bool LeaderboardHelper::string_is_valid(const char* text) {
    if (!text) return true;
    for (const char* p = text; *p; ++p)
        if (is_not_alnum_space(*p)) return false;
    return true;
}

// When this returns false the notification has already been posted, and the completion must return
// at once or listeners would hear twice. failureLine is used as a format string and needs exactly
// one %d for the status.
bool LeaderboardHelper::answered(const engine::HttpResponse& response, const char* failureLine,
                                 const char* notification) {
    // Has to come before the test for 200, which would also match negative statuses and report
    // them as a refused request. So -1 gives NVCS_NETWORK_ERROR, while 0 and 404 give
    // NVCS_REQUEST_FAILED.
    if (response.status < 0) {
        engine::log(failureLine, static_cast<int>(response.status));
        postNotification(notification, NVCSResponse::NVCS_NETWORK_ERROR, nullptr, nullptr);
        return false;
    }
    if (response.status != 200) {
        postNotification(notification, NVCSResponse::NVCS_REQUEST_FAILED, nullptr, nullptr);
        return false;
    }
    return true;
}

void LeaderboardHelper::onHttpRequestPostScoreCompleted(engine::HttpClient*,
                                                        const engine::HttpResponse& response) {
    if (!answered(response, "Failed to submit score : %d", kPostScoreNotification)) return;
    engine::log("respons data %s", printableForLog(response.body.data(), response.body.size()).c_str());
    ScoreReply reply = readScoreReply(response.body.data(), response.body.size());
    if (!reply.ok) {
        // Answered, so that no scene waits for a notification that never comes.
        engine::log("GetParseError %s\n", reply.error.c_str());
        postNotification(kPostScoreNotification, NVCSResponse::NVCS_REQUEST_FAILED, nullptr, nullptr);
        return;
    }
    // Reached only with a readable reply, so a failed one leaves the identity untouched. Storing
    // comes before posting: a listener that submits again from its handler then already uses the
    // new device name. The game id is the server's too, and later requests send that one.
    copyField(gameId_, sizeof gameId_, reply.game);
    copyField(displayName_, sizeof displayName_, reply.displayName);
    copyField(deviceName_, sizeof deviceName_, reply.deviceName);
    // A reply without the id keeps the one received earlier instead of clearing it.
    if (reply.hasFacebookId) copyField(facebookId_, sizeof facebookId_, reply.facebookId);
    save();
    postNotification(kPostScoreNotification, NVCSResponse::NVCS_SUCCESS, nullptr, nullptr);
}

void LeaderboardHelper::onHttpRequestGetHighScoreCompleted(engine::HttpClient*,
                                                           const engine::HttpResponse& response) {
    if (!answered(response, "Failed to get high score : %d", kHighScoreNotification)) return;
    HighScoreReply reply = readHighScoreReply(response.body.data(), response.body.size());
    if (!reply.ok) {
        engine::log("GetParseError %s\n", reply.error.c_str());
        postNotification(kHighScoreNotification, NVCSResponse::NVCS_REQUEST_FAILED, nullptr, nullptr);
        return;
    }
    engine::Ptr<engine::RefArray> ranks = engine::RefArray::create();
    int position = 0;
    // Positions are simply the order of the reply, counted from 1, and equal scores do not share
    // one: 90, 90, 70 become 1, 2, 3. A reply with no rows is still a success and carries an empty
    // array.
    for (const HighScoreRow& row : reply.rows)
        ranks->add(Rank::create(++position, row.score, row.displayName));
    postNotification(kHighScoreNotification, NVCSResponse::NVCS_SUCCESS, ranks.get(), nullptr);
}

void LeaderboardHelper::onHttpRequestGetRankCompleted(engine::HttpClient*,
                                                      const engine::HttpResponse& response) {
    if (!answered(response, "Failed to get rank : %d", kRankNotification)) return;
    RankReply reply = readRankReply(response.body.data(), response.body.size());
    if (!reply.ok) {
        engine::log("GetParseError %s\n", reply.error.c_str());
        postNotification(kRankNotification, NVCSResponse::NVCS_REQUEST_FAILED, nullptr, nullptr);
        return;
    }
    // Notification data must be an engine::Ref, so the plain number is wrapped in an object that
    // the listener unwraps.
    engine::Ptr<engine::ValueObject> rank = engine::ValueObject::create(engine::Value(reply.rank));
    postNotification(kRankNotification, NVCSResponse::NVCS_SUCCESS, rank.get(), nullptr);
}

}  // namespace Nubrix
