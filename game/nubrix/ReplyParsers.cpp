/*
 * Turns untrusted reply bytes into plain structs through one shared path. Each reader parses into
 * a local document, checks the shape it needs, copies members out with textOf() and sets ok last,
 * so an early return leaves ok false with error filled in. Nothing in a returned struct points
 * into the document, which dies with the reader. cutText() and leadingInt() do the trimming and
 * number reading for the readers, while printableForLog() serves callers that log raw bodies.
 */
#include "nubrix/ReplyParsers.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cctype>
#include <climits>
#include <cstdint>

#include "engine/core/Saturate.h"

namespace Nubrix {

namespace {

// Iterative: a reply of a million '[' costs heap, not stack.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

// Null data is read as empty input, which RapidJSON reports as a parse error, so null and empty
// bodies both fail here with a reason.
bool parse(rapidjson::Document& document, const char* data, std::size_t size, std::string& error) {
    if (!data) size = 0;
    document.Parse<kParseFlags>(data ? data : "", size);
    if (document.HasParseError()) {
        error = rapidjson::GetParseError_En(document.GetParseError());
        return false;
    }
    return true;
}

// A member's text, or "" when absent or not a text. Numbers are taken as their decimal text too: the
// service sends texts, but a number where a number is meant is no reason to drop the reply.
std::string textOf(const rapidjson::Value& object, const char* name, std::size_t maxBytes) {
    // FindMember may be called on an object only; RapidJSON asserts otherwise. This test lets
    // callers pass a row or a root of any type.
    if (!object.IsObject()) return std::string();
    auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return std::string();
    const rapidjson::Value& v = it->value;
    if (v.IsString()) return cutText(std::string(v.GetString(), v.GetStringLength()), maxBytes);
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    // Reached for integers above the int64 range. Fractions, booleans and null fall through to "".
    // Numbers are not cut, but at most 20 characters fit each limit used here.
    if (v.IsUint64()) return std::to_string(v.GetUint64());
    return std::string();
}

// Accepts the same types as textOf(), so true means that textOf() will read the member. An empty
// string counts as present.
bool hasText(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return false;
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && (it->value.IsString() || it->value.IsInt64() || it->value.IsUint64());
}

// The pointer leads into the document and is valid only while that lives.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace

// For example, "aé" is the bytes 61 C3 A9. With maxBytes 2 the cut falls before A9, a continuation
// byte, so start backs up to C3 at index 1 and the result is "a". With maxBytes 1 the cut falls
// before C3, a character start, and nothing more is dropped. Reading text[maxBytes] is in range
// because the text is longer than that.
std::string cutText(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    // Back up over continuation bytes to the start of the character the cut falls in, then keep that
    // character only if it fits whole.
    std::size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (start < end || (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end = start;
    return text.substr(0, end);
}

int leadingInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Held in 64 bits and clamped after each digit, so the next multiplication by ten cannot
    // overflow. The clamp is INT_MAX + 1 rather than INT_MAX so that "-2147483648" comes out
    // exact, while "2147483648" saturates to 2147483647.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;  // saturated; later digits change nothing
    }
    return engine::saturate<int>(negative ? -value : value);
}

std::string printableForLog(const char* data, std::size_t size, std::size_t maxBytes) {
    if (!data) return std::string();
    std::size_t shown = size < maxBytes ? size : maxBytes;
    std::string out;
    out.reserve(shown + 3);
    for (std::size_t i = 0; i < shown; ++i) {
        // Unsigned, so that bytes from 0x80 up are not taken for control characters where char is
        // signed. UTF-8 text passes unchanged; "ab\ncd" with maxBytes 3 gives "ab?...".
        unsigned char c = static_cast<unsigned char>(data[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (shown < size) out += "...";
    return out;
}

ScoreReply readScoreReply(const char* data, std::size_t size) {
    ScoreReply reply;
    rapidjson::Document document;
    if (!parse(document, data, size, reply.error)) return reply;
    const rapidjson::Value* body = member(document, "data");
    if (!body || !body->IsObject() || !hasText(*body, "game") || !hasText(*body, "displayname") ||
        !hasText(*body, "devicename")) {
        reply.error = "the reply has no data object with game, displayname and devicename";
        return reply;
    }
    reply.game = textOf(*body, "game", 99);
    reply.displayName = textOf(*body, "displayname", 99);
    reply.deviceName = textOf(*body, "devicename", 99);
    // Kept apart from the text, so that an empty facebookid can be told from an absent one.
    reply.hasFacebookId = hasText(*body, "facebookid");
    if (reply.hasFacebookId) reply.facebookId = textOf(*body, "facebookid", 99);
    reply.ok = true;
    return reply;
}

HighScoreReply readHighScoreReply(const char* data, std::size_t size) {
    HighScoreReply reply;
    rapidjson::Document document;
    if (!parse(document, data, size, reply.error)) return reply;
    const rapidjson::Value* rows = member(document, "data");
    if (!rows || !rows->IsArray()) {
        reply.error = "the reply has no data array";
        return reply;
    }
    reply.rows.reserve(rows->Size());
    // A malformed row is not skipped: it becomes an empty name with score 0, so row positions
    // still match the reply.
    for (const rapidjson::Value& row : rows->GetArray()) {
        HighScoreRow out;
        out.displayName = textOf(row, "displayname", 99);
        out.score = leadingInt(textOf(row, "score", 99));
        reply.rows.push_back(std::move(out));
    }
    reply.ok = true;
    return reply;
}

RankReply readRankReply(const char* data, std::size_t size) {
    RankReply reply;
    rapidjson::Document document;
    if (!parse(document, data, size, reply.error)) return reply;
    const rapidjson::Value* body = member(document, "data");
    if (!body || !hasText(*body, "rank")) {
        reply.error = "the reply has no data object with a rank";
        return reply;
    }
    // A rank without leading digits reads as 0 and the reply still counts as ok.
    reply.rank = leadingInt(textOf(*body, "rank", 99));
    reply.ok = true;
    return reply;
}

RedeemReply readRedeemReply(const char* data, std::size_t size) {
    RedeemReply reply;
    rapidjson::Document document;
    if (!parse(document, data, size, reply.error)) return reply;
    // No member is required here. Valid JSON that is not an object gives empty texts with ok true,
    // so callers must look at errcode as well.
    reply.errcode = textOf(document, "errcode", 199);
    reply.errmsg = textOf(document, "errmsg", 499);
    reply.param = textOf(document, "param", 499);
    reply.ok = true;
    return reply;
}

EventsReply readEventsReply(const char* data, std::size_t size) {
    EventsReply reply;
    rapidjson::Document document;
    if (!parse(document, data, size, reply.error)) return reply;
    if (!document.IsArray()) {
        reply.error = "the reply is not an array";
        return reply;
    }
    reply.elements.reserve(document.Size());
    for (const rapidjson::Value& element : document.GetArray()) {
        EventElement out;
        out.image = textOf(element, "image", 499);
        out.param = textOf(element, "param", 499);
        out.timeleft = textOf(element, "timeleft", 499);
        reply.elements.push_back(std::move(out));
    }
    reply.ok = true;
    return reply;
}

GeoReply readGeoReply(const char* data, std::size_t size) {
    GeoReply reply;
    rapidjson::Document document;
    if (!parse(document, data, size, reply.error)) return reply;
    // False for a root that is not an object too, so one test covers both cases. An empty
    // countryCode passes.
    if (!hasText(document, "countryCode")) {
        reply.error = "the reply has no countryCode";
        return reply;
    }
    reply.countryCode = textOf(document, "countryCode", 49);
    reply.ok = true;
    return reply;
}

}  // namespace Nubrix
