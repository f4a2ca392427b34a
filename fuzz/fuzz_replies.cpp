// The readers of the publisher services' replies on any bytes: none may crash, and what each keeps must fit
// the field it goes into and be safe to log.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nubrix/ReplyParsers.h"

namespace {

// Prints the broken promise before aborting, since abort does not return; the abort is what makes
// the fuzzer keep the input as a failure.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "reply reader broke its promise: %s\n", what);
        std::abort();
    }
}

// What a reader keeps fits the fixed field it is copied into.
void fits(const std::string& text, std::size_t maxBytes, const char* what) {
    // The bound is inclusive and counts bytes, not characters: with 99, a 99-byte name passes and
    // a 100-byte one aborts.
    check(text.size() <= maxBytes, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* bytes, std::size_t size) {
    // The fuzzer's buffer has no closing NUL, so the size must go with the pointer into each
    // reader.
    const char* data = reinterpret_cast<const char*>(bytes);

    Nubrix::ScoreReply score = Nubrix::readScoreReply(data, size);
    fits(score.game, 99, "score game");
    fits(score.displayName, 99, "score display name");
    fits(score.deviceName, 99, "score device name");
    fits(score.facebookId, 99, "score facebook id");
    // This holds one way only: an accepted reply may carry an error text too.
    check(score.ok || score.error.size() > 0, "a refused score reply says why");

    Nubrix::HighScoreReply high = Nubrix::readHighScoreReply(data, size);
    check(high.ok || high.rows.empty(), "a refused high-score reply has no rows");
    for (const auto& row : high.rows) fits(row.displayName, 99, "row display name");

    Nubrix::RankReply rank = Nubrix::readRankReply(data, size);
    check(rank.ok || rank.rank == 0, "a refused rank reply has no rank");

    Nubrix::RedeemReply redeem = Nubrix::readRedeemReply(data, size);
    fits(redeem.errcode, 199, "redeem status");
    fits(redeem.errmsg, 499, "redeem message");
    fits(redeem.param, 499, "redeem parameter");

    Nubrix::EventsReply events = Nubrix::readEventsReply(data, size);
    for (const auto& element : events.elements) {
        fits(element.image, 499, "event image");
        fits(element.param, 499, "event parameter");
        fits(element.timeleft, 499, "event time left");
        // The result is dropped; the call only has to survive whatever text the reader kept.
        Nubrix::leadingInt(element.timeleft);
    }

    Nubrix::GeoReply geo = Nubrix::readGeoReply(data, size);
    fits(geo.countryCode, 49, "country code");

    std::string logged = Nubrix::printableForLog(data, size, 256);
    // The limit passed is 256, and the result may run at most three bytes past it.
    check(logged.size() <= 259, "a logged body is cut");
    // The unsigned type matters: where plain char is signed, bytes from 0x80 up would be negative
    // and fail the test against 0x20.
    for (unsigned char c : logged) check(c >= 0x20 && c != 0x7f, "a logged body holds no control character");
    return 0;
}
