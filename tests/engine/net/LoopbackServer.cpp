/*
 * Runs an HTTP server on a background thread and opens bare TCP sockets, both on loopback. Setup
 * failures are reported through the port, which then has no positive value. Each destructor
 * releases only what its constructor managed to create.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace nettest {

LoopbackServer::LoopbackServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
    if (!server_ || !server_->is_valid()) return;
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// An early return in the constructor leaves thread_ unjoinable, so a null server_ is not touched
// here. stop() must precede join(), which would otherwise wait on a running loop.
LoopbackServer::~LoopbackServer() {
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

RawSocket::RawSocket(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname() reads back below.
    address.sin_port = 0;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    if (listening && ::listen(fd_, 8) != 0) return;
    socklen_t length = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    port_ = ntohs(address.sin_port);
}

RawSocket::~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace nettest
