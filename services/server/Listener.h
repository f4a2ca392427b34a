// Listener: the front door of one httplib server. It accepts connections itself and hands a worker only a
// request that has fully arrived, so that idle, slow and flooding clients never hold the workers.
//
// - One thread waits on every open connection (epoll). A connection goes to a worker once its whole header
//   block and body (up to `maxBody`) are buffered; for TLS the same thread does the handshake and
//   decrypts, without blocking.
// - Header limits: at most `maxHeaderLines` lines and `maxHeaderBytes` bytes (431 otherwise, and closed);
//   two different Content-Length headers are refused with 400 and the connection closed.
// - Time limits: a connection that sends no complete request within `headerTimeoutMs`, or stays idle
//   between requests longer than `idleTimeoutMs`, is closed. A worker's reads and writes end at a deadline.
// - After a reply the connection goes back to the waiting thread (keep-alive) instead of holding a worker.
// - TCP (an IPv4 address and port) or a Unix socket (a path, made with mode 0600).
//
// It does not route, parse bodies or log: the httplib server does that (see Routes and Service).
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace services {

struct ListenerLimits {
    size_t maxHeaderLines = 100;
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxBody = 64 * 1024 + 1024;
    int headerTimeoutMs = 5000;
    int idleTimeoutMs = 5000;
    int ioTimeoutMs = 5000;  // a worker's reads (TLS handshake, body) and writes
    size_t workers = 16;
    size_t maxConnections = 4096;
};

// httplib::Server with its request processing open to the listener.
class RequestServer : public httplib::Server {
  public:
    bool processOne(httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
        return process_request(stream, closeConnection, connectionClosed, nullptr);
    }
    // httplib streams long replies only while it believes its own socket open: the listener's stands in.
    void setListening(socket_t fd) { svr_sock_ = fd; }
};

class Listener {
  public:
    // `tls` (may be null) is owned by the caller and outlives the listener.
    Listener(RequestServer& server, ListenerLimits limits, SSL_CTX* tls = nullptr);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds and listens; false with `why` set when it cannot.
    bool bindTcp(const std::string& address, int port, std::string* why);
    bool bindUnix(const std::string& path, std::string* why);
    // Starts the waiting thread and the workers; false with `why` set when the system gives no thread for
    // one of them (those already started are stopped again).
    bool start(std::string* why);
    // Starts every listener; when the system refuses a thread, says so on stderr, stops them all again and
    // returns false.
    static bool startAll(const std::vector<std::unique_ptr<Listener>>& listeners);
    // Stops accepting, closes waiting connections, lets workers finish their request, joins every thread.
    void stop();

    struct Connection;

  private:
    void waitLoop();
    void workLoop();
    void serveConnection(Connection* c);
    void closeConnection(Connection* c);
    void rearm(Connection* c);
    // Reads what has arrived; true when the connection is ready for a worker (or was closed).
    void readable(Connection* c);
    void dispatch(Connection* c);

    RequestServer& server_;
    ListenerLimits limits_;
    SSL_CTX* tls_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::string unixPath_;
    std::atomic<bool> stopping_{false};
    std::thread waiter_;
    std::vector<std::thread> workers_;

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Connection*> queue_;        // ready for a worker
    std::vector<Connection*> returned_;     // back from a worker, to wait again
    std::vector<Connection*> connections_;  // every open connection the waiting thread owns
};

}  // namespace services
