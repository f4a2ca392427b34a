// The readers of the publisher services' reply bodies, one per reply kind. Pure functions of the bytes:
// the clients call them from their completions, the fuzz target calls them directly.
//
// Every reader takes any bytes (not zero-terminated, any size the HTTP client let through) and never
// throws or crashes; nesting depth costs no stack (the JSON parser runs iteratively). A reply that is not
// JSON, or lacks what the reader needs, comes back with ok false and the reason in error. Texts are cut to
// the sizes their fields keep, and only whole UTF-8 characters are kept at a cut.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Nubrix {

// The leaderboard's identity reply: {"data": {"game", "displayname", "devicename", ["facebookid"]}}.
struct ScoreReply {
    bool ok = false;
    std::string error;
    std::string game, displayName, deviceName, facebookId;  // at most 99 bytes each
    bool hasFacebookId = false;
};
ScoreReply readScoreReply(const char* data, std::size_t size);

// {"data": [{"displayname", "score"}, ...]}, in reply order; a row's score is read as atoi reads text.
struct HighScoreRow {
    std::string displayName;
    int score = 0;
};
struct HighScoreReply {
    bool ok = false;
    std::string error;
    std::vector<HighScoreRow> rows;
};
HighScoreReply readHighScoreReply(const char* data, std::size_t size);

// {"data": {"rank": "12"}}.
struct RankReply {
    bool ok = false;
    std::string error;
    int rank = 0;
};
RankReply readRankReply(const char* data, std::size_t size);

// {"errcode", "errmsg", "param"}: members that are missing (or the whole reply, when it is not JSON) read as
// empty; ok tells whether it parsed.
struct RedeemReply {
    bool ok = false;
    std::string error;
    std::string errcode;  // at most 199 bytes
    std::string errmsg;   // at most 499 bytes
    std::string param;    // at most 499 bytes
};
RedeemReply readRedeemReply(const char* data, std::size_t size);

// [{"image", "param", "timeleft"}, ...]: members that are missing or not texts read as empty.
struct EventElement {
    std::string image, param, timeleft;  // at most 499 bytes each
    bool hasImage() const { return !image.empty(); }
    bool hasParam() const { return !param.empty(); }
};
struct EventsReply {
    bool ok = false;
    std::string error;
    std::vector<EventElement> elements;
};
EventsReply readEventsReply(const char* data, std::size_t size);

// {"countryCode": "TH"}.
struct GeoReply {
    bool ok = false;
    std::string error;
    std::string countryCode;  // at most 49 bytes
};
GeoReply readGeoReply(const char* data, std::size_t size);

// Decimal text read as atoi reads it (leading blanks, a sign, digits; 0 when none), saturating at the int
// range instead of overflowing.
int leadingInt(const std::string& text);

// text cut to at most maxBytes, dropping a UTF-8 character that the cut would split.
std::string cutText(const std::string& text, std::size_t maxBytes);

// A reply body as it may go into a log line: control characters shown as '?' (a body cannot start a forged
// line of its own) and cut to maxBytes with "..." after.
std::string printableForLog(const char* data, std::size_t size, std::size_t maxBytes = 2048);

}  // namespace Nubrix
