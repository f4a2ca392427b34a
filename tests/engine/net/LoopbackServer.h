// Servers on 127.0.0.1 with ephemeral ports for the HTTP client tests: a cpp-httplib server (plain or TLS)
// running on its own thread, and raw sockets that refuse or stall.
#pragma once

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace nettest {

// Serves the routes set on `server` until destroyed.
class LoopbackServer {
  public:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    bool ok() const { return port_ > 0; }
    int port() const { return port_; }

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
};

// A TCP socket bound to 127.0.0.1. With `listening`, connections complete in the kernel's backlog but are
// never accepted or answered (a stalled server); without it, connections are refused.
class RawSocket {
  public:
    explicit RawSocket(bool listening);
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = -1;
};

}  // namespace nettest
