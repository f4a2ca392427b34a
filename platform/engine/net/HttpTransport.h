// The HTTP module (libzilvo_net.so): the exchanges themselves, on libcurl with OpenSSL and the twenty-odd
// libraries they bring (TLS, Kerberos, LDAP, SSH, HTTP/2, IDN...), kept out of the process until the HTTP
// client sends its first request (HttpClient.h). The module knows nothing of the engine: it hands each
// outcome to the delivery it was opened with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

namespace engine {

// The process-wide settings in force when a request was sent (HttpClient.h).
struct HttpSettings {
    long connectTimeout = 30;
    long readTimeout = 60;
    long totalTimeout = 300;
    std::string caBundle;
    std::shared_ptr<const void> extraCas;  // from HttpTransport::readCaFile
    std::size_t maxResponseBytes = 16u * 1024u * 1024u;
};

class HttpTransport {
  public:
    // Runs on the transport's worker (or inside send() for a request it cannot start): the request's id, its
    // host for the log ("" when unknown) and its outcome. Exactly once a request, unless the transport is
    // destroyed first.
    using Delivery = std::function<void(std::uint64_t id, std::string host, HttpResponse response)>;

    // Stops and joins the worker; exchanges still running are abandoned and never delivered.
    virtual ~HttpTransport() = default;
    // Starts an exchange (the checks of HttpClient.h's contracts included).
    virtual void send(std::uint64_t id, HttpRequest request, HttpSettings settings) = 0;
    // The certificates of a PEM file, for HttpSettings::extraCas; null when it cannot be read or holds none.
    virtual std::shared_ptr<const void> readCaFile(const std::string& path) = 0;
};

constexpr const char* kNetModuleFile = "libzilvo_net.so";
constexpr const char* kNetModuleEntry = "zilvo_net_open";
constexpr int kNetModuleVersion = 1;
// The module's entry: a transport that delivers through `delivery`; false when the version differs.
using NetModuleOpen = bool (*)(int version, HttpTransport::Delivery delivery,
                               std::unique_ptr<HttpTransport>* transport);

}  // namespace engine
