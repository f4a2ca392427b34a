/*
 * Keeps an ordered set of named values and turns them into a size-limited JSON POST. init() loads
 * the saved values, submits them at once, then asks for the country when the settings store has
 * none. The country is never handed over directly: the lookup's completion writes it to the
 * settings store and submit() reads it from there, so an envelope built before the first answer
 * carries an empty country. Both requests go out through sendRequest(), which routes each answer
 * back to a member function.
 */
#include "nubrix/Analytics.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/services/Clock.h"
#include "engine/services/FileUtils.h"
#include "engine/services/PropertyList.h"
#include "engine/services/SettingsStore.h"
#include "nubrix/NativeBridge.h"
#include "nubrix/ReplyParsers.h"
#include "nubrix/ServiceUrls.h"
#include "nubrix/Utils.h"

namespace Nubrix {

namespace {

// A text as a JSON string literal, quotes included. Bytes that are not UTF-8 become '?', so the literal is
// always valid.
std::string quoted(const std::string& text) {
    rapidjson::StringBuffer buffer;
    // With the validation flag, String() returns false at a malformed sequence instead of copying
    // it through. By then the buffer may hold the start of a literal, so the retry below writes
    // into a buffer of its own.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteValidateEncodingFlag>
        writer(buffer);
    if (writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()))) return buffer.GetString();
    std::string ascii = text;
    for (char& c : ascii)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    rapidjson::StringBuffer plain;
    rapidjson::Writer<rapidjson::StringBuffer> again(plain);
    again.String(ascii.data(), static_cast<rapidjson::SizeType>(ascii.size()));
    return plain.GetString();
}

// A value as its JSON text: texts quoted, integers in decimal, reals in the stream notation (six significant
// digits: 0.1, 1e+06), non-finite reals as null.
std::string valueText(const engine::Value& value) {
    if (value.isInteger()) return std::to_string(value.asInt64());
    if (value.isReal()) {
        double d = value.asDouble();
        // The stream would print inf or nan here, and JSON has no literal for either.
        if (!std::isfinite(d)) return "null";
        std::ostringstream out;
        // For example, 1234567.0 goes out as 1.23457e+06 and 2.0 as 2.
        out << d;
        return out.str();
    }
    return quoted(value.asString());
}

void sendRequest(engine::HttpRequest request, engine::Ptr<Analytics> self,
                 void (Analytics::*completion)(engine::HttpClient*, const engine::HttpResponse&)) {
    engine::HttpClient::shared().send(request, [self, completion](const engine::HttpResponse& response) {
        (self.get()->*completion)(&engine::HttpClient::shared(), response);
    });
}

}  // namespace

Analytics* Analytics::sharedInstance() {
    static engine::Ptr<Analytics> instance = engine::makeRef<Analytics>();
    return instance.get();
}

bool Analytics::init() {
    std::string path = filePath();
    if (engine::FileUtils::shared().isFileExist(path)) {
        engine::Value stored = engine::plist::readFile(path);
        for (const auto& entry : stored.asDict()) {
            const engine::Value& v = entry.second;
            if (v.isString() || v.isInteger() || v.isReal())
                values_.set(entry.first, v);
            else
                engine::log("analytics: %s in %s is not a text or a number; left out", entry.first.c_str(),
                            kFileName);
        }
        submit();
    }
    // An empty code counts as unknown, so a lookup that failed in an earlier run is tried again at
    // the next set-up.
    std::string country = engine::SettingsStore::shared().getString(kCountryKey, "");
    if (!country.empty()) {
        engine::log("countryCode 1 %s", country.c_str());
    } else {
        engine::HttpRequest request;
        request.url = ServiceUrls::get(ServiceUrls::Service::IpGeo);
        sendRequest(request, engine::Ptr<Analytics>(this), &Analytics::onHttpRequestIpGeoCompleted);
    }
    return true;
}

std::string Analytics::filePath() const {
    return engine::FileUtils::shared().getWritablePath() + kFileName;
}

// The order matters to buildEnvelope(), which takes the values from the front: when space runs
// short, the ones set last are the likeliest to be left out.
void Analytics::set(const std::string& key, engine::Value value) {
    values_.erase(key);  // a key set again moves to the end
    values_.set(key, std::move(value));
}

void Analytics::setString(const std::string& key, const std::string& value) {
    set(key, engine::Value(value));
}

void Analytics::setInteger(const std::string& key, int value) {
    set(key, engine::Value(value));
}

void Analytics::setDouble(const std::string& key, double value) {
    set(key, engine::Value(value));
}

// Values set after the last pause() are not in the file and end with the process.
void Analytics::pause() {
    engine::plist::writeFile(engine::Value(values_), filePath());
}

void Analytics::resume() {
    engine::log("analytics resume and submit");
    submit();
}

std::string Analytics::buildEnvelope(const std::string& device, const std::string& country,
                                     const std::string& app, long long ts, const engine::ValueDict& values,
                                     std::size_t* leftOut) {
    std::string head = "{ \"device\" : " + quoted(device) +
                       ", \"platform\" : \"android\", \"country\" : " + quoted(country) +
                       ", \"app\" : " + quoted(app) + ", \"ts\" : " + std::to_string(ts) + ", \"data\" : { ";
    const std::string tail = " } }";
    std::size_t skipped = 0;
    // No value can fit beside fixed members this long, so the count reported is the whole
    // dictionary.
    if (head.size() + tail.size() > kMaxEnvelope) {
        if (leftOut) *leftOut = values.size();
        return std::string();
    }
    std::string data;
    for (const auto& entry : values) {
        std::string item = quoted(entry.first) + " : " + valueText(entry.second);
        // The 2 is the ", " separator, which the first item does not need. With a head of 200
        // characters and the tail of 4, 819 remain for data. If 800 are used, an item of 20 would
        // make 822 and is skipped, while a later one of 17 makes exactly 819 and still goes in.
        std::size_t grown = data.size() + (data.empty() ? 0 : 2) + item.size();
        if (head.size() + grown + tail.size() > kMaxEnvelope) {
            ++skipped;
            continue;
        }
        if (!data.empty()) data += ", ";
        data += item;
    }
    if (leftOut) *leftOut = skipped;
    return head + data + tail;
}

void Analytics::submit() {
    if (values_.empty()) return;
    std::string country = engine::SettingsStore::shared().getString(kCountryKey, "");
    char bundle[500] = "";
    getBundleId(bundle, sizeof bundle);
    std::string app = Utils::urlEncode(std::string(bundle));
    // The "--" fallback lets a device with no stored push id pass the emptiness check below.
    std::string device = Utils::urlEncode(engine::SettingsStore::shared().getString(kPushDeviceIdKey, "--"));
    if (app.empty() || device.empty()) {
        engine::log("analytics appid or deviceid null return (%s) (%s)", app.c_str(), device.c_str());
        return;
    }
    std::size_t leftOut = 0;
    std::string envelope = buildEnvelope(
        device, country, app, static_cast<long long>(engine::Clock::current().now()), values_, &leftOut);
    if (envelope.empty()) {
        engine::log("analytics: the device, country and app alone pass %zu characters; nothing sent",
                    kMaxEnvelope);
        return;
    }
    if (leftOut > 0)
        engine::log("analytics: %zu values left out to keep the envelope within %zu characters", leftOut,
                    kMaxEnvelope);
    engine::log("analytics data : %s", envelope.c_str());
    engine::HttpRequest request;
    request.method = engine::HttpRequest::Method::Post;
    request.url = ServiceUrls::get(ServiceUrls::Service::Analytics);
    request.body = envelope;
    request.headers.push_back("Content-Type: application/json");
    sendRequest(request, engine::Ptr<Analytics>(this), &Analytics::onHttpRequestPostCompleted);
}

// A failure is only logged and no retry is queued, but values_ still holds everything, so the next
// submit() sends it again.
void Analytics::onHttpRequestPostCompleted(engine::HttpClient*, const engine::HttpResponse& response) {
    if (response.status != 200) engine::log("analytics submit error");
}

// Both failure paths leave the country key as it was. Success does not start a submission: the
// code first reaches the service with the next submit().
void Analytics::onHttpRequestIpGeoCompleted(engine::HttpClient*, const engine::HttpResponse& response) {
    if (response.status != 200) {
        engine::log("IP GEO error");
        return;
    }
    engine::log("json data : %s", printableForLog(response.body.data(), response.body.size()).c_str());
    GeoReply reply = readGeoReply(response.body.data(), response.body.size());
    if (!reply.ok) {
        engine::log("IP GEO json error");
        return;
    }
    engine::SettingsStore::shared().setString(kCountryKey, reply.countryCode);
    engine::SettingsStore::shared().flush();
    engine::log("countryCode 2 %s", reply.countryCode.c_str());
}

}  // namespace Nubrix
