// The client of the publisher's online leaderboard: registers the player on the first score submission,
// submits scores, fetches the top entries and asks for the rank of a score. Every answer is posted on the
// notification centre as a new NVCSResponse under the operation's name, so that any scene can listen.
//
// The player's identity (game id, the device name that the server assigns, the display name) is kept in the
// settings store under "leaderboard_game", "leaderboard_devicename" and "leaderboard_displayname".
//
// Ownership: one instance for the process (sharedHelper), never destroyed. Each request holds a reference
// to the instance until its answer is delivered. Several requests may be in flight; their notifications
// arrive in completion order.
//
// Failures are result codes: NVCS_NETWORK_ERROR when the exchange failed without a status,
// NVCS_REQUEST_FAILED for any status but 200, a reply that is not what the operation reads, an invalid
// display name, or an escaping facility that does not start. Every answer posts exactly once; the access
// token and the bodies that carry it are never logged. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"

namespace Nubrix {

class NVCSResponse : public engine::Ref {
  public:
    enum eErrorCode { NVCS_SUCCESS = 0, NVCS_NETWORK_ERROR = 1, NVCS_REQUEST_FAILED = 2 };

    // message is copied (at most 199 bytes kept); null gives "".
    static engine::Ptr<NVCSResponse> create(const char* message, eErrorCode code);
    bool init(const char* message, eErrorCode code);

    virtual eErrorCode getErrorCode() const { return errorCode_; }
    virtual engine::Ref* getData() const { return data_.get(); }
    // Holds the new object (null allowed) and drops the old one; the same object again changes nothing.
    virtual void setData(engine::Ref* data);
    const char* getMessage() const { return message_; }

  private:
    char message_[200] = {};
    eErrorCode errorCode_ = NVCS_SUCCESS;
    engine::Ptr<engine::Ref> data_;
};

// One row of a high-score list.
class Rank : public engine::Ref {
  public:
    static engine::Ptr<Rank> create(int position, int score, const std::string& displayName);
    bool init(int position, int score, const std::string& displayName);
    int getPosition() const { return position_; }
    int getScore() const { return score_; }
    const std::string& getDisplayName() const { return displayName_; }

  private:
    int position_ = 0;
    int score_ = 0;
    std::string displayName_;
};

class LeaderboardHelper : public engine::Ref {
  public:
    static constexpr const char* kPostScoreNotification = "LeaderboardHelper_postscore";
    static constexpr const char* kHighScoreNotification = "LeaderboardHelper_gethighscore";
    static constexpr const char* kRankNotification = "LeaderboardHelper_getrank";

    static constexpr const char* kGameKey = "leaderboard_game";
    static constexpr const char* kDeviceNameKey = "leaderboard_devicename";
    static constexpr const char* kDisplayNameKey = "leaderboard_displayname";
    static constexpr const char* kPushDeviceIdKey = "serverpush_dev_id";

    // Made and set up on the first call, with gameId (cut to 100 bytes) or, when null, the host's bundle id;
    // later calls return the same instance and ignore the argument.
    static LeaderboardHelper* sharedHelper(const char* gameId);
    static LeaderboardHelper* sharedHelper();

    virtual bool init(const char* gameId);
    virtual std::vector<engine::Ptr<engine::Ref>> getItems() const { return items_; }
    virtual void setItems(std::vector<engine::Ptr<engine::Ref>> items) { items_ = std::move(items); }

    // The base URL ("https://<host>:10001/leaderboard") into out (outSize bytes, cut to fit).
    static void getURL(char* out, std::size_t outSize = 500);

    // Registers (first submission: display name and e-mail) or submits for the registered device name.
    void submitScore(const char* leaderboard, int score, const char* displayName, const char* email,
                     bool highToLow);
    // Submits for the registered device and links it to the token's Facebook account. Nothing happens
    // without a token. The token is never logged.
    void submitScoreAndLinkToFacebook(const char* leaderboard, int score, const char* accessToken,
                                      bool highToLow);
    void getHighScore(const char* leaderboard, int numOfRecords, bool highToLow, const char* accessToken);
    void getRank(const char* leaderboard, int score, bool highToLow);

    // Writes game id, device name and display name to their keys and flushes.
    void save();
    // Writes "" to the three keys and flushes; the fields in memory stay.
    void reset();
    // Posts a new NVCSResponse (code, data) under name; the message is not passed on.
    void postNotification(const char* name, NVCSResponse::eErrorCode code, engine::Ref* data,
                          const char* message);

    static bool string_is_valid(const char* text);
    static bool is_not_alnum_space(char c);

    // Completions (the request's response target; main thread).
    void onHttpRequestPostScoreCompleted(engine::HttpClient* client, const engine::HttpResponse& response);
    void onHttpRequestGetRankCompleted(engine::HttpClient* client, const engine::HttpResponse& response);
    void onHttpRequestGetHighScoreCompleted(engine::HttpClient* client, const engine::HttpResponse& response);

    const char* getGameId() const { return gameId_; }
    // Empty until the server has registered this device.
    const char* getDeviceName() const { return deviceName_; }
    const char* getDisplayName() const { return displayName_; }
    const char* getFacebookId() const { return facebookId_; }

  private:
    using Completion = void (LeaderboardHelper::*)(engine::HttpClient*, const engine::HttpResponse&);
    void send(engine::HttpRequest::Method method, const std::string& url, const std::string& body,
              Completion completion);
    // Classifies the outcome; true when the status is 200 and the body is to be read.
    bool answered(const engine::HttpResponse& response, const char* failureLine, const char* notification);

    char gameId_[100] = {};
    char deviceName_[100] = {};
    char displayName_[100] = {};
    char facebookId_[100] = {};
    std::vector<engine::Ptr<engine::Ref>> items_;
};

}  // namespace Nubrix
