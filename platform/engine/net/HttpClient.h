// HTTP(S) requests on libcurl. Transfers run on a worker thread; each response is handed back through the
// MainQueue and its callback runs on the main thread (the director drains it every frame). Nothing here
// blocks the frame loop.
//
// Certificates are always verified. Timeouts, the trusted CA bundle and the response size cap are
// process-wide settings; a request takes the values in force when it is sent.
//
// Contracts:
// - send() never calls the callback itself, not even for a request it rejects at once (a malformed URL,
//   a scheme other than http or https, a header with a line break): every outcome arrives through
//   MainQueue::drain(), in completion order. Several requests may be in flight at once.
// - Callbacks are created, run and destroyed on the main thread only; the worker never touches them, so
//   they may hold engine objects.
// - Redirects are not followed: a 3xx comes back as it is.
// - Only the host and the outcome of a failed exchange are logged, never the URL's path or query, the
//   headers or the body (they may carry tokens).
// - At process exit the worker is stopped and joined; transfers still running are abandoned and their
//   callbacks never run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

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

    // Timeouts in seconds; values below 1 are taken as 1 (there is no "wait forever").
    void setConnectTimeout(int seconds);  // default 30
    void setReadTimeout(int seconds);     // default 60: a transfer that stalls this long fails
    // The limit on a whole exchange, however steadily the bytes arrive. Default 300.
    void setTotalTimeout(int seconds);
    // A PEM file of trusted CAs that replaces the system bundle, "" for the system bundle.
    void setCaBundle(const std::string& path);
    // A PEM file of CAs trusted in addition to the bundle (the system's or setCaBundle's): a private CA of
    // a development server. Read at once; false (with a log line, and the previous extra CAs kept) when the
    // file cannot be read or holds no certificate. "" drops the extra CAs.
    bool setExtraCaFile(const std::string& path);
    // A larger response fails (negative status, the body dropped). Default 16 MiB.
    void setMaxResponseBytes(std::size_t bytes);

    // Starts loading the HTTP module on a worker, as the first request would (after the first frame when a
    // host holds the modules' loads), without sending anything; a no-op once it is loaded or loading. A game
    // that will talk to its services calls it at start-up, so that the module's libraries are mapped then,
    // off the first frame's path, rather than in the middle of a session at its first request, which then
    // need not wait for them either.
    void loadInBackground();
    // Queues the request; the callback runs on the main thread when the response arrives.
    void send(const HttpRequest& request, Callback callback);
    // Requests sent whose responses have not yet been handed to the MainQueue.
    int pending() const;
    // Blocks until every in-flight request has been handed to the MainQueue (tests and shutdown only).
    void waitIdle();

  private:
    HttpClient() = default;
};

}  // namespace engine
