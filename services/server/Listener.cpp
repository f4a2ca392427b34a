/*
 * Accepts connections on a TCP or Unix socket and serves their HTTP requests with one waiting
 * thread and a fixed number of workers. The waiting thread runs epoll, TLS handshakes, timeouts
 * and closing; it buffers a request until it can be served, then queues its connection. A worker
 * lets httplib read the request from that buffer and write the reply, then hands the connection
 * back through `returned_` and wakes the waiter. A connection belongs to one thread at a time, and
 * the mutex around the two lists is the handover point. One of the bind methods must succeed
 * before start().
 */
#include "services/server/Listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unordered_set>

#include "services/server/RequestContext.h"

namespace services {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as "wait for ever"; a deadline already
// past gives 0, a check without blocking.
int msUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

// True also covers an error or hang-up on the descriptor, which the caller's next read or write
// then reports. A signal restarts the wait with the time that is left, not the full time.
bool waitFd(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, msUntil(deadline));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

void setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Case-insensitive: does the header line start with `name:`?
bool headerNamed(const char* line, size_t length, const char* name) {
    // `name` must be given in lower case, since only the line's letters are folded. The length
    // test comes first so that line[n] lies inside the line.
    size_t n = std::strlen(name);
    if (length <= n || line[n] != ':') return false;
    for (size_t i = 0; i < n; ++i) {
        char a = line[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != name[i]) return false;
    }
    return true;
}

// For "Content-Length: 12\r" and a name length of 14, b starts at 15, just past the colon, and the
// result is "12".
std::string trimmedValue(const char* line, size_t length, size_t nameLength) {
    size_t b = nameLength + 1, e = length;
    while (b < e && (line[b] == ' ' || line[b] == '\t')) ++b;
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t' || line[e - 1] == '\r')) --e;
    return std::string(line + b, e - b);
}

}  // namespace

// State of one client between and during requests. While `inWorker` is set, the waiting thread
// leaves everything else here alone; `inWorker` itself is touched only by that thread. `closeNow`
// is a request to close, carried out later by the waiting thread, which alone frees connections.
struct Listener::Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    bool handshaken = false;
    bool inWorker = false;
    bool closeNow = false;
    bool requestStarted = false;  // bytes of the next request have arrived
    int requests = 0;
    std::string peerIp, localIp;
    int peerPort = 0, localPort = 0;
    std::string buffer;  // bytes read from the socket (or decrypted) and not yet consumed
    size_t offset = 0;
    Clock::time_point deadline;

    size_t pending() const { return buffer.size() - offset; }
    // Consumed bytes are dropped for free once the buffer is used up. Otherwise the remainder is
    // moved only after more than 64 KiB has been consumed, because httplib takes small pieces and
    // shifting the buffer for each would be slow.
    void compact() {
        if (offset == buffer.size()) {
            buffer.clear();
            offset = 0;
        } else if (offset > 64 * 1024) {
            buffer.erase(0, offset);
            offset = 0;
        }
    }
};

namespace {

// What a worker reads a request from and writes its reply to: the connection's buffer first, then the
// socket (or TLS), never past the request's deadline; header lines and bytes counted against the limits.
class ConnectionStream : public httplib::Stream {
  public:
    ConnectionStream(Listener::Connection& c, const ListenerLimits& limits)
        : c_(c), limits_(limits), deadline_(Clock::now() + std::chrono::milliseconds(limits.ioTimeoutMs)) {}

    bool failed() const { return failed_; }

    bool is_readable() const override {
        // Bytes already decrypted inside the SSL object do not show up in poll(), so they are
        // asked for first.
        if (c_.pending() > 0 || (c_.ssl && SSL_pending(c_.ssl) > 0)) return true;
        return waitFd(c_.fd, POLLIN, deadline_);
    }
    bool is_writable() const override { return waitFd(c_.fd, POLLOUT, deadline_); }

    // Returns 0 when the peer ended the stream in order and -1 on an error, a timeout or a header
    // past its limits; `failed_` tells the two apart for serveConnection. Body bytes are no longer
    // counted once the blank line has been seen.
    ssize_t read(char* ptr, size_t size) override {
        if (c_.pending() == 0 && !fill()) return failed_ ? -1 : 0;
        size_t n = std::min(size, c_.pending());
        std::memcpy(ptr, c_.buffer.data() + c_.offset, n);
        c_.offset += n;
        c_.compact();
        if (inHeader_ && !countHeader(ptr, n)) {
            failed_ = true;
            return -1;
        }
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        size_t sent = 0;
        while (sent < size) {
            ssize_t r;
            if (c_.ssl) {
                // After a "want" result the loop calls again with the same pointer and length, as
                // OpenSSL demands for a retried write; `sent` moves only on success. The 1 MiB cap
                // keeps the length within an int.
                r = SSL_write(c_.ssl, ptr + sent, static_cast<int>(std::min<size_t>(size - sent, 1 << 20)));
                if (r <= 0) {
                    int e = SSL_get_error(c_.ssl, static_cast<int>(r));
                    short wait = e == SSL_ERROR_WANT_READ ? POLLIN : e == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
                    if (!wait || !waitFd(c_.fd, wait, writeDeadline())) return fail();
                    continue;
                }
            } else {
                // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
                // SIGPIPE that would end the process.
                r = ::send(c_.fd, ptr + sent, size - sent, MSG_NOSIGNAL);
                if (r < 0) {
                    if (errno == EINTR) continue;
                    if (errno != EAGAIN && errno != EWOULDBLOCK) return fail();
                    if (!waitFd(c_.fd, POLLOUT, writeDeadline())) return fail();
                    continue;
                }
            }
            sent += static_cast<size_t>(r);
            lastWrite_ = Clock::now();
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.peerIp;
        port = c_.peerPort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.localIp;
        port = c_.localPort;
    }
    socket_t socket() const override { return c_.fd; }

  private:
    ssize_t fail() {
        failed_ = true;
        return -1;
    }
    // A reply that keeps moving is not cut off: each write has the whole write timeout.
    Clock::time_point writeDeadline() const {
        // A default time_point means nothing has been sent yet, so the first wait counts from now
        // and later ones from the last progress.
        return (lastWrite_ == Clock::time_point{} ? Clock::now() : lastWrite_) +
               std::chrono::milliseconds(limits_.ioTimeoutMs);
    }

    // Adds one chunk of up to 16 KiB to the connection's buffer, however little the caller wants;
    // bytes beyond this request stay there for the next one. False with `failed_` unset means an
    // orderly end. Waits share the deadline set when the stream was made, so a slow sender cannot
    // stretch it byte by byte.
    bool fill() {
        char chunk[16 * 1024];
        for (;;) {
            ssize_t r;
            if (c_.ssl) {
                r = SSL_read(c_.ssl, chunk, sizeof chunk);
                if (r <= 0) {
                    int e = SSL_get_error(c_.ssl, static_cast<int>(r));
                    if (e == SSL_ERROR_ZERO_RETURN) return false;
                    // TLS may need to write in the middle of a read, so the wait follows what
                    // OpenSSL asks for, not the direction of the call.
                    short wait = e == SSL_ERROR_WANT_READ ? POLLIN : e == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
                    if (!wait || !waitFd(c_.fd, wait, deadline_)) {
                        failed_ = true;
                        return false;
                    }
                    continue;
                }
            } else {
                r = ::recv(c_.fd, chunk, sizeof chunk, 0);
                if (r == 0) return false;
                if (r < 0) {
                    if (errno == EINTR) continue;
                    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFd(c_.fd, POLLIN, deadline_)) {
                        failed_ = true;
                        return false;
                    }
                    continue;
                }
            }
            c_.buffer.append(chunk, static_cast<size_t>(r));
            return true;
        }
    }

    // Counts the bytes httplib consumed while reading the header block; false past a limit.
    bool countHeader(const char* data, size_t n) {
        for (size_t i = 0; i < n && inHeader_; ++i) {
            ++headerBytes_;
            if (data[i] == '\n') {
                ++headerLines_;
                // An empty line ends the header only after a first line. "GET / HTTP/1.1", "Host:
                // a" and the blank line make three lines and, with their CRLFs, 27 bytes.
                if (lineLength_ == 0 && headerLines_ > 1) inHeader_ = false;
                lineLength_ = 0;
            } else if (data[i] != '\r') {
                ++lineLength_;
            }
        }
        // The 2 extra lines are the request line and the closing blank line.
        return headerBytes_ <= limits_.maxHeaderBytes && headerLines_ <= limits_.maxHeaderLines + 2;
    }

    Listener::Connection& c_;
    const ListenerLimits& limits_;
    Clock::time_point deadline_;
    Clock::time_point lastWrite_{};
    bool failed_ = false;
    bool inHeader_ = true;
    size_t headerBytes_ = 0, headerLines_ = 0, lineLength_ = 0;
};

// A reply the listener sends itself, to a request it refuses before any worker sees it.
void refuse(int fd, int status, const char* reason, const char* message) {
    // `message` goes into the JSON unescaped, so it must not contain quotes, backslashes or
    // control characters.
    std::string body = std::string("{\"error\":\"") + message + "\"}";
    std::string reply =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    // Best effort on a non-blocking socket: a client that does not read gets nothing.
    (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
}

// Wait: more bytes are needed. Ready: a worker can take it. Refused: an error reply was already
// sent and the connection must close.
enum class Verdict { Wait, Ready, Refused };

}  // namespace

// A null `tls` makes this a plain listener. The context is not freed here, so it must outlive the
// listener and stays the caller's to release.
Listener::Listener(RequestServer& server, ListenerLimits limits, SSL_CTX* tls)
    : server_(server), limits_(limits), tls_(tls) {}

// The threads use all three descriptors, so they are stopped and joined before anything is closed.
// After a normal run listenFd_ is already -1, as waitLoop closes it.
Listener::~Listener() {
    stop();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (epollFd_ >= 0) ::close(epollFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool Listener::bindTcp(const std::string& address, int port, std::string* why) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    // Quick restarts, but no port sharing: a second server on the same address fails to bind.
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(listenFd_, 1024) != 0) {
        if (why) *why = std::strerror(errno);
        ::close(listenFd_);
        // Reset so that the destructor does not close the number again, which might by then belong
        // to another descriptor.
        listenFd_ = -1;
        return false;
    }
    return true;
}

bool Listener::bindUnix(const std::string& path, std::string* why) {
    sockaddr_un sa{};
    // `>=` keeps room for the terminating zero, which the zeroed `sa` supplies after the copy.
    if (path.size() >= sizeof sa.sun_path) {
        if (why) *why = "socket path too long";
        return false;
    }
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());  // a socket left by a server that was killed
    // Made owner-only from the start: no moment where another user could connect.
    mode_t old = ::umask(0077);
    // The umask belongs to the whole process, so a file created by another thread at this moment
    // would get the narrow mode too; it is put back right after bind.
    bool ok = listenFd_ >= 0 && ::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::umask(old);
    if (!ok || ::chmod(path.c_str(), 0600) != 0 || ::listen(listenFd_, 64) != 0) {
        if (why) *why = std::strerror(errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // Set only on success, since waitLoop removes this path when it ends.
    unixPath_ = path;
    return true;
}

// Needs a bound socket and a non-null `why`, which is written without a check when a thread cannot
// be created.
bool Listener::start(std::string* why) {
    setNonBlocking(listenFd_);
    server_.setListening(listenFd_);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    // The addresses of the two members serve as tags that waitLoop tells apart from Connection
    // pointers, so the listener must stay at the same address while it runs.
    ev.data.ptr = &listenFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    ev.data.ptr = &wakeFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    try {
        waiter_ = std::thread([this] { waitLoop(); });
        for (size_t i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { workLoop(); });
    } catch (const std::system_error& refused) {
        *why = refused.what();
        stop();  // the threads already started end and are joined
        return false;
    }
    return true;
}

bool Listener::startAll(const std::vector<std::unique_ptr<Listener>>& listeners) {
    for (const auto& listener : listeners) {
        std::string why;
        if (!listener->start(&why)) {
            std::fprintf(stderr, "zilvo-services: cannot start the threads that serve requests: %s\n",
                         why.c_str());
            // Covers the whole list: stop() returns at once for a listener whose waiting thread
            // does not exist.
            for (const auto& started : listeners) started->stop();
            return false;
        }
    }
    return true;
}

// May be called repeatedly, since after the first join the thread is no longer joinable.
// `stopping_` is set before the wake-up so that the woken loop sees it. waitLoop normally joins
// the workers itself, which leaves the loop here with an empty list.
void Listener::stop() {
    if (!waiter_.joinable()) return;
    stopping_ = true;
    uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    ready_.notify_all();
    waiter_.join();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

// Each round handles socket events, then connections coming back from workers, then expired ones.
// Connections are freed only after the event batch is done, so no event still points at a deleted
// one. `open` owns every connection, including those a worker holds.
void Listener::waitLoop() {
    std::unordered_set<Connection*> open;
    auto lastSweep = Clock::now();
    epoll_event events[64];
    while (!stopping_) {
        // The 200 ms limit makes the sweep below run even when no socket has anything to report.
        int n = ::epoll_wait(epollFd_, events, 64, 200);
        for (int i = 0; i < n && !stopping_; ++i) {
            void* tag = events[i].data.ptr;
            if (tag == &wakeFd_) {
                uint64_t count;
                (void)!::read(wakeFd_, &count, sizeof count);
                continue;
            }
            if (tag == &listenFd_) {
                // Takes all waiting clients until accept4 finds none, which needs the listening
                // socket to be non-blocking.
                for (;;) {
                    sockaddr_storage peer{};
                    socklen_t length = sizeof peer;
                    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                                       SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0) break;
                    // Over the limit, a client is accepted and closed at once; left in the
                    // backlog, it would make epoll report the listening socket again without
                    // pause.
                    if (open.size() >= limits_.maxConnections) {
                        ::close(fd);
                        continue;
                    }
                    auto* c = new Connection;
                    c->fd = fd;
                    if (peer.ss_family == AF_INET) {
                        int yes = 1;
                        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                        char text[INET_ADDRSTRLEN];
                        auto* in = reinterpret_cast<sockaddr_in*>(&peer);
                        c->peerIp = ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
                        c->peerPort = ntohs(in->sin_port);
                        sockaddr_in local{};
                        socklen_t localLength = sizeof local;
                        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength);
                        c->localIp = ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
                        c->localPort = ntohs(local.sin_port);
                    } else {
                        c->peerIp = c->localIp = "unix";
                    }
                    c->deadline = Clock::now() + std::chrono::milliseconds(limits_.headerTimeoutMs);
                    open.insert(c);
                    epoll_event ev{};
                    // One-shot: after one event the socket stays silent until rearm(), so nothing
                    // is reported for a connection while a worker has it.
                    ev.events = EPOLLIN | EPOLLONESHOT;
                    ev.data.ptr = c;
                    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
                }
                continue;
            }
            readable(static_cast<Connection*>(tag));
        }

        std::vector<Connection*> back;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Swapping keeps the lock short; the connections are then handled without holding up
            // the workers.
            back.swap(returned_);
        }
        for (Connection* c : back) {
            c->inWorker = false;
            if (c->closeNow) {
                open.erase(c);
                closeConnection(c);
                continue;
            }
            // Leftover bytes already belong to the next request, so it gets the header timeout;
            // otherwise the connection may stay idle for the idle timeout.
            c->requestStarted = c->pending() > 0;
            c->deadline = Clock::now() + std::chrono::milliseconds(c->requestStarted ? limits_.headerTimeoutMs
                                                                                     : limits_.idleTimeoutMs);
            if (c->pending() > 0 || (c->ssl && SSL_pending(c->ssl) > 0))
                readable(c);  // a pipelined request, or TLS bytes already decrypted and waiting
            else
                rearm(c);
        }

        auto now = Clock::now();
        if (now - lastSweep > std::chrono::milliseconds(200)) {
            lastSweep = now;
            for (auto it = open.begin(); it != open.end();) {
                Connection* c = *it;
                // A connection with a worker is skipped even past its deadline, as the worker
                // still uses it. This is also where connections that readable() marked `closeNow`
                // are closed, as they were not rearmed.
                if (!c->inWorker && (c->closeNow || c->deadline < now)) {
                    it = open.erase(it);
                    closeConnection(c);
                } else {
                    ++it;
                }
            }
        }
    }
    // Long replies still streaming stop at their next piece.
    server_.setListening(INVALID_SOCKET);
    ::close(listenFd_);
    listenFd_ = -1;
    if (!unixPath_.empty()) ::unlink(unixPath_.c_str());
    // Workers finish the request they are on; then every connection closes.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Requests queued but not yet started are dropped. Their connections are still in `open`
        // and close below.
        queue_.clear();
    }
    ready_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    // Comes after the joins, because a worker holds a plain pointer to its connection until it
    // ends.
    for (Connection* c : open) closeConnection(c);
}

// epoll checks the socket again on this call, so bytes that arrived since the last read raise an
// event at once and are not lost.
void Listener::rearm(Connection* c) {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLONESHOT;
    ev.data.ptr = c;
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, c->fd, &ev);
}

// Frees `c`, so callers take it out of `open` first, or, at the end of waitLoop, no longer use
// that set.
void Listener::closeConnection(Connection* c) {
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, c->fd, nullptr);
    if (c->ssl) SSL_free(c->ssl);
    ::close(c->fd);
    delete c;
}

void Listener::dispatch(Connection* c) {
    // Set before the push: once the connection is queued, a worker may have it at any moment.
    c->inWorker = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(c);
    }
    ready_.notify_one();
}

void Listener::readable(Connection* c) {
    // Read what has arrived, up to one request's worth. TLS is driven here too, without blocking: the
    // handshake, then decrypted bytes into the same buffer, so a TLS request reaches a worker only once
    // complete, as a plain one does.
    size_t cap = limits_.maxHeaderBytes + limits_.maxBody + 1;
    // Only noted here, since a client may send a complete request and then end its side; that
    // request is still served below.
    bool peerClosed = false;
    if (tls_ && !c->handshaken) {
        if (!c->ssl) {
            c->ssl = SSL_new(tls_);
            if (!c->ssl || SSL_set_fd(c->ssl, c->fd) != 1) {
                c->closeNow = true;
                return;
            }
        }
        int r = SSL_accept(c->ssl);
        if (r != 1) {
            int e = SSL_get_error(c->ssl, r);
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return rearm(c);
            c->closeNow = true;
            return;
        }
        c->handshaken = true;
    }
    // The cap holds the largest header plus the largest body and one byte more, so a full buffer
    // always leads to a decision below and never to waiting for bytes that would not be read.
    while (c->pending() < cap) {
        char chunk[16 * 1024];
        int want = static_cast<int>(std::min(sizeof chunk, cap - c->pending()));
        ssize_t r;
        if (c->ssl) {
            r = SSL_read(c->ssl, chunk, want);
            if (r <= 0) {
                int e = SSL_get_error(c->ssl, static_cast<int>(r));
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) peerClosed = true;
                break;
            }
        } else {
            r = ::recv(c->fd, chunk, static_cast<size_t>(want), 0);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) peerClosed = true;
                break;
            }
        }
        c->buffer.append(chunk, static_cast<size_t>(r));
    }
    // The clock starts with the first bytes and later ones do not extend it, so a request
    // trickling in must be complete, declared body included, within the header timeout.
    if (c->pending() > 0 && !c->requestStarted) {
        c->requestStarted = true;
        c->deadline = Clock::now() + std::chrono::milliseconds(limits_.headerTimeoutMs);
    }

    // Find the end of the header block, counting its lines.
    const char* data = c->buffer.data() + c->offset;
    size_t size = c->pending();
    size_t lines = 0, lineStart = 0, headerEnd = 0;
    std::string contentLength;
    bool chunked = false;
    Verdict verdict = Verdict::Wait;
    for (size_t i = 0; i < size && verdict == Verdict::Wait; ++i) {
        if (data[i] != '\n') continue;
        size_t length = i - lineStart;
        const char* line = data + lineStart;
        if (length > 0 && line[length - 1] == '\r') --length;
        ++lines;
        if (length == 0 && lines > 1) {
            headerEnd = i + 1;
            verdict = Verdict::Ready;
        } else if (headerNamed(line, length, "content-length")) {
            std::string value = trimmedValue(line, length, 14);
            // Repeated equal values pass, 5 and 5 for example, but 5 and 6 are refused, because
            // the end of the body would be ambiguous.
            if (!contentLength.empty() && value != contentLength) {
                refuse(c->fd, 400, "Bad Request", "conflicting Content-Length headers");
                verdict = Verdict::Refused;
            }
            contentLength = value;
        } else if (headerNamed(line, length, "transfer-encoding")) {
            chunked = true;
        }
        if (lines > limits_.maxHeaderLines + 1 || i + 1 > limits_.maxHeaderBytes) {
            refuse(c->fd, 431, "Request Header Fields Too Large", "request headers too large");
            verdict = Verdict::Refused;
        }
        lineStart = i + 1;
    }
    // Catches a header that has outgrown the limit without its blank line, even when it holds no
    // newline for the loop to check.
    if (verdict == Verdict::Wait && size > limits_.maxHeaderBytes) {
        refuse(c->fd, 431, "Request Header Fields Too Large", "request headers too large");
        verdict = Verdict::Refused;
    }
    if (verdict == Verdict::Refused) {
        std::fprintf(stderr, "zilvo-services: %s refused a request: headers too large or conflicting\n",
                     c->peerIp.c_str());
        c->closeNow = true;
        return;
    }
    // A chunked request goes to a worker as soon as its header is complete, and the stream reads
    // the rest of the body from the socket.
    if (verdict == Verdict::Ready && !chunked && !contentLength.empty()) {
        char* end = nullptr;
        unsigned long long length = std::strtoull(contentLength.c_str(), &end, 10);
        // With a header of 100 bytes and a length of 50, 120 buffered bytes mean waiting and 150
        // mean ready. A length that is no number is left to httplib, and one too big for the type
        // becomes the maximum and so exceeds maxBody.
        bool number = !contentLength.empty() && *end == '\0' && contentLength[0] != '-';
        // A body too large goes on to httplib, which answers 413 without reading it.
        if (number && length <= limits_.maxBody && size < headerEnd + length) verdict = Verdict::Wait;
    }
    if (verdict == Verdict::Ready) return dispatch(c);
    if (peerClosed) {
        c->closeNow = true;
        return;
    }
    rearm(c);
}

void Listener::workLoop() {
    for (;;) {
        Connection* c = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends with an empty queue only when stopping, so this is the workers' way
            // out.
            if (queue_.empty()) return;
            c = queue_.back();
            queue_.pop_back();
        }
        serveConnection(c);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // From here on the connection is the waiter's again and must not be touched. The
            // wake-up follows the push, so the waiter finds the connection without sitting out its
            // 200 ms.
            returned_.push_back(c);
        }
        uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
    }
}

void Listener::serveConnection(Connection* c) {
    ConnectionStream stream(*c, limits_);
    RequestContext::begin();
    // The thousandth request on a connection is its last, and so is one that begins while the
    // listener is stopping.
    bool closeAfter = stopping_ || ++c->requests >= 1000;
    bool closed = false;
    bool ok = server_.processOne(stream, closeAfter, closed);
    // The RequestContext flag is read after processOne, on the thread that ran it, so it can be
    // set while the request is handled. Any failure closes too, since the position in the byte
    // stream is then uncertain.
    if (!ok || closed || closeAfter || stream.failed() || RequestContext::current().closeConnection)
        c->closeNow = true;
}

}  // namespace services
