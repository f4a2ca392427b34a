// A PostgreSQL that stops answering: requests get 503 within the statement timeout, and a stop still ends
// the server quickly. The database sits behind a small proxy of the test's that can freeze: connections
// stay open, nothing comes back (what a hung server or a dead network path looks like).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "ServiceTest.h"

namespace services_test {
namespace {

using Clock = std::chrono::steady_clock;

// Puts a freezable proxy between a server process and PostgreSQL, to see what the server does when
// its database falls silent. One thread accepts TCP connections, and each gets a thread of its own
// that copies bytes to and from the database's Unix socket. The flags for freezing and stopping
// are atomic and are polled by these threads, so a change takes effect within about 100 ms. The
// tests point the server at the proxy through a rewritten connection string, freeze it during use
// or before the start, and time the reply and the exit.
class FreezingProxy {
  public:
    // Listens on address:5432 and forwards each connection to the Unix socket `target`.
    FreezingProxy(const std::string& address, std::string target) : target_(std::move(target)) {
        // Close-on-exec keeps the listening socket out of the server processes that the test
        // starts.
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(5432);
        inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        // When the address cannot be bound, no thread starts and ok() stays false, which the tests
        // check before going on.
        ok_ = ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(listen_, 64) == 0;
        if (ok_) acceptor_ = std::thread([this] { acceptLoop(); });
    }
    // The order matters: the acceptor is joined first because it is what adds to pumps_, so the
    // list can no longer grow while its threads are joined. Pumps see stop_ even when frozen, so
    // the joins end.
    ~FreezingProxy() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        ::close(listen_);
        for (std::thread& t : pumps_) t.join();
    }
    bool ok() const { return ok_; }
    // Nothing sets the flag back, so a frozen proxy stays frozen. New connections are still
    // accepted, but no bytes pass through them.
    void freeze() { frozen_ = true; }

  private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // The 100 ms limit brings the loop back to look at stop_ when nobody connects.
            if (::poll(&p, 1, 100) <= 0) continue;
            int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0) continue;
            int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un sa{};
            sa.sun_family = AF_UNIX;
            // Copies one byte less than the array holds; the zeroed struct then supplies the
            // ending null. A longer path would be cut, so the socket's folder needs a short name.
            std::strncpy(sa.sun_path, target_.c_str(), sizeof sa.sun_path - 1);
            if (::connect(server, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            // From here the pump owns both descriptors and closes them when it ends.
            pumps_.emplace_back([this, client, server] { pump(client, server); });
        }
    }
    // Copies both ways until either side closes or the proxy ends; frozen, it reads nothing more.
    void pump(int a, int b) {
        char buffer[16384];
        while (!stop_) {
            // Not reading leaves sent bytes in the kernel's buffers and both connections open, so
            // neither side sees an error or an end.
            if (frozen_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 100) <= 0) continue;
            bool closed = false;
            // frozen_ is looked at again before each direction, so a freeze between the two stops
            // the second copy.
            for (int i = 0; i < 2 && !frozen_; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
                // Index 1 - i is the opposite end: what is read from a goes to b and the reverse.
                // A partial send also ends the connection, since dropping the remaining bytes
                // would corrupt the stream.
                if (n <= 0 || ::send(p[1 - i].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                    closed = true;
            }
            if (closed) break;
        }
        ::close(a);
        ::close(b);
    }

    std::string target_;
    int listen_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false}, frozen_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> pumps_;
};

// "host=/tmp/zilvo-pg.X user=postgres dbname=D" -> the socket path and the rest
std::string socketOf(const std::string& conninfo) {
    size_t at = conninfo.find("host=");
    // In the example the space is at 20, so 20 - 0 - 5 = 15 characters are taken:
    // "/tmp/zilvo-pg.X". PostgreSQL names its socket in that folder after the port.
    std::string host = conninfo.substr(at + 5, conninfo.find(' ', at) - at - 5);
    return host + "/.s.PGSQL.5432";
}

std::string databaseOf(const std::string& conninfo) {
    size_t at = conninfo.find("dbname=");
    // When dbname comes last, find returns npos and the count is huge; substr then stops at the
    // end of the string, giving "D".
    return conninfo.substr(at + 7, conninfo.find(' ', at) - (at + 7));
}

TEST_F(ServiceTest, ADatabaseThatStopsAnsweringGives503InTimeAndTheStopStillEndsQuickly) {
    std::string proxyAddress = freeAddress();
    FreezingProxy proxy(proxyAddress, socketOf(store().conninfo()));
    ASSERT_TRUE(proxy.ok());
    std::string conninfo =
        "host=" + proxyAddress + " port=5432 user=postgres dbname=" + databaseOf(store().conninfo());
    std::string address = freeAddress();
    TempDir data;
    // Declared after the proxy and so destroyed before it: the server is gone by the time the
    // proxy shuts down.
    ServerProcess behind(address, data.path() + "/data", {"--postgres", conninfo});
    std::string why;
    ASSERT_TRUE(behind.start(&why)) << why;
    std::string rankUrl = behind.leaderboardUrl("leaderboard.php?func=rank&game=g&leaderboard=b&score=1");
    // A success before the freeze proves that the way through the proxy works, so the later 503
    // can be put down to the freeze.
    ASSERT_EQ(get(rankUrl, behind.caFile()).status, 200);
    EXPECT_EQ(get(behind.secureUrl("/health"), behind.caFile()).status, 200);

    proxy.freeze();
    auto started = Clock::now();
    // Waits 10 s instead of the usual 5 s, so that the server's own timeout ends the request and
    // not curl's.
    Request request{rankUrl, "", false, behind.caFile(), 10000};
    Reply stuck = fetch(request);
    double waited = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_EQ(stuck.status, 503) << stuck.body;
    EXPECT_LT(waited, 4.5) << "the statement timeout is 3 s";
    // The health page depends on the store as well: 200 before the freeze, 503 now.
    EXPECT_EQ(fetch({behind.secureUrl("/health"), "", false, behind.caFile(), 10000}).status, 503);

    // A request on the way to the store when the stop comes does not hold the stop up.
    std::thread pending([&] { fetch(request); });
    // 300 ms lets the request reach the store but stays well below the 3 s timeout, so it is still
    // waiting when the signal comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    started = Clock::now();
    int status = behind.stop(SIGTERM, 10);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 5.0);
    // stop gives -1 when the process outlives its 10 s; any real exit status is accepted here.
    EXPECT_GE(status, 0);
    // The thread uses `request` by reference, so it has to end before the test returns.
    pending.join();
}

TEST_F(ServiceTest, ASigtermWhileTheStoreOpensEndsTheServer) {
    std::string proxyAddress = freeAddress();
    FreezingProxy proxy(proxyAddress, socketOf(store().conninfo()));
    ASSERT_TRUE(proxy.ok());
    // Frozen before the server starts, so its connection is accepted but the database's first
    // answer never arrives.
    proxy.freeze();
    TempDir data;
    // With connect_timeout=60 the client library would keep waiting for a minute, so an exit
    // within 2 s must come from the signal.
    std::string conninfo = "host=" + proxyAddress +
                           " port=5432 user=postgres dbname=" + databaseOf(store().conninfo()) +
                           " connect_timeout=60";
    // spawnProgram returns at once, while ServerProcess::start would wait for the ports; the
    // signal can thus arrive while the store is still opening.
    pid_t pid = spawnProgram(
        servicesBinary(),
        {"--address", freeAddress(), "--data-dir", data.path() + "/data", "--postgres", conninfo},
        data.path() + "/log");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto started = Clock::now();
    ::kill(pid, SIGTERM);
    // 128 + 15 = 143 means that SIGTERM itself ended the process, not an exit of its own.
    EXPECT_EQ(waitForExit(pid, 5), 128 + SIGTERM) << readFile(data.path() + "/log");
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 2.0);
}

}  // namespace
}  // namespace services_test
