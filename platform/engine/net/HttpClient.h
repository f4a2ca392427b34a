// HTTP(S) requests on libcurl. Transfers run on a worker thread; each response is handed back through the
// MainQueue and its callback runs on the main thread (the director drains it every frame). Nothing here
// blocks the frame loop.
//
// Certificates are always verified. Timeouts and the trusted CA bundle are process-wide settings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // POST body
    std::string tag;                   // the caller's own label, handed back in the response
};

struct HttpResponse {
    // The HTTP status; negative when the exchange failed without one (refused, timed out, TLS refused).
    long status = -1;
    std::vector<char> body;
    std::string error;  // empty on success
    std::string tag;
    bool succeeded() const { return status >= 200 && status < 300; }
    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    static HttpClient& shared();

    void setConnectTimeout(int seconds);  // default 30
    void setReadTimeout(int seconds);     // default 60: a transfer that stalls this long fails
    // A PEM file of trusted CAs, "" for the system bundle.
    void setCaBundle(const std::string& path);

    // Queues the request; the callback runs on the main thread when the response arrives.
    void send(const HttpRequest& request, Callback callback);
    // Requests still in flight.
    int pending() const;
    // Blocks until every in-flight request has been handed to the MainQueue (tests and shutdown only).
    void waitIdle();
};

}  // namespace engine
