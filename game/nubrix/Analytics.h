// Named values (texts, integers, reals) collected in memory and sent together to the publisher's analytics
// service in one JSON envelope that also names the device, the platform, the player's country and the app.
// The country comes from the IP-geolocation service, asked once per install and then kept in the settings
// store ("nubrix_analytics_ip_geo"). pause() writes the values to "nubrix_analytics" in the writable folder;
// set-up reads them back and sends them again.
//
// The envelope is real JSON: every text in it is escaped, a real that is not finite is sent as null, and an
// envelope that would pass 1,023 characters leaves whole values out (never cuts one), so that the service
// always receives valid JSON. Values stay after they are sent; setting a key again moves it to the end.
//
// Ownership: one instance for the process; each request holds a reference to it until its answer is
// delivered. Main thread only.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/net/HttpClient.h"

namespace Nubrix {

class Analytics : public engine::Ref {
  public:
    static constexpr const char* kFileName = "nubrix_analytics";
    static constexpr const char* kCountryKey = "nubrix_analytics_ip_geo";
    static constexpr const char* kPushDeviceIdKey = "serverpush_dev_id";
    static constexpr std::size_t kMaxEnvelope = 1023;

    // Made and set up on the first call: reads the file (and submits what it held), then looks the country
    // up unless it is known.
    static Analytics* sharedInstance();
    bool init();

    void setString(const std::string& key, const std::string& value);
    void setInteger(const std::string& key, int value);
    void setDouble(const std::string& key, double value);
    // Writes the values to the file.
    void pause();
    // Logs "analytics resume and submit" and submits.
    void resume();
    // Sends every value in one envelope; nothing when there are none.
    void submit();

    void onHttpRequestPostCompleted(engine::HttpClient* client, const engine::HttpResponse& response);
    void onHttpRequestIpGeoCompleted(engine::HttpClient* client, const engine::HttpResponse& response);

    const engine::ValueDict& values() const { return values_; }
    // The envelope for these values at time ts (what submit sends); "" when even the fixed members pass the
    // limit. Exposed for tests.
    static std::string buildEnvelope(const std::string& device, const std::string& country,
                                     const std::string& app, long long ts, const engine::ValueDict& values,
                                     std::size_t* leftOut = nullptr);

  private:
    void set(const std::string& key, engine::Value value);
    std::string filePath() const;

    engine::ValueDict values_;
};

}  // namespace Nubrix
