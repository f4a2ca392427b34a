// Test harness for zilvo-services: starts real server processes on a loopback address of their own, talks
// to them with libcurl and with the curl program, and gives each test a fresh store (a SQLite folder, or a
// new database in the run's throwaway PostgreSQL cluster).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace services_test {

enum class StoreKind { Sqlite, Postgres };

// A temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A fresh, empty store for one test: the connection string is empty for SQLite.
class TestStore {
  public:
    explicit TestStore(StoreKind kind);
    ~TestStore();
    StoreKind kind() const { return kind_; }
    const std::string& conninfo() const { return conninfo_; }
    // "--postgres CONNINFO", or nothing for SQLite.
    std::vector<std::string> args() const;

  private:
    StoreKind kind_;
    std::string adminConninfo_, database_, conninfo_;
};

// The connection string of the run's PostgreSQL cluster (from ZILVO_TEST_PG_STATE), or empty.
std::string clusterConninfo();

// Holds a loopback address for this test across processes (an flock on a file in /tmp), so that two test
// runs on one machine (two build trees, say) take turns on an address instead of failing to bind it.
class AddressLock {
  public:
    explicit AddressLock(const std::string& address, double seconds = 180);
    ~AddressLock();
    AddressLock(const AddressLock&) = delete;
    AddressLock& operator=(const AddressLock&) = delete;

  private:
    int fd_ = -1;
};

// One zilvo-services process. `start` waits until its three ports accept connections.
class ServerProcess {
  public:
    ServerProcess(std::string address, std::string dataDir, std::vector<std::string> extraArgs = {});
    ~ServerProcess();  // SIGKILL when still running
    // With `waitWhileBusy`, a port held by a server outside this test is waited for (up to 30 s).
    bool start(std::string* why = nullptr, bool waitWhileBusy = true);
    // SIGTERM (or another signal) and wait; returns the exit status, or -1 when it did not end in `seconds`.
    int stop(int signal = 15, double seconds = 10);
    bool running() const { return pid_ > 0; }
    const std::string& address() const { return address_; }
    std::string log() const;
    std::string caFile() const { return dataDir_ + "/ca.pem"; }
    std::string leaderboardUrl(const std::string& rest) const;  // https://ADDRESS:10001/leaderboard/...
    std::string secureUrl(const std::string& path) const;       // https://ADDRESS:10001 + path
    std::string plainUrl(const std::string& path) const;        // http://ADDRESS:10000 + path
    std::string analyticsUrl(const std::string& path) const;    // http://ADDRESS:10002 + path
    std::string adminSocket() const { return dataDir_ + "/admin.sock"; }
    pid_t pid() const { return pid_; }

  private:
    std::string address_, dataDir_;
    std::vector<std::string> extraArgs_;
    pid_t pid_ = -1;
};

// Starts a program with stdout and stderr appended to `logPath` (killed when the test process dies).
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& logPath);
// Waits for a process; its exit status (128 + signal when killed), or -1 when it did not end in `seconds`.
int waitForExit(pid_t pid, double seconds);
// Every process below `pid` (children, their children, ...).
std::vector<pid_t> descendants(pid_t pid);

// Runs `zilvo-services ARGS...`; returns the exit status and collects its output.
int runServices(const std::vector<std::string>& args, std::string* output = nullptr);

struct Reply {
    int curlCode = 0;  // CURLE_OK when the exchange completed
    long status = 0;
    std::string body;
};

struct Request {
    std::string url;
    std::string body;  // sent as a form POST when `post`
    bool post = false;
    std::string ca;  // the CA file for HTTPS
    long timeoutMs = 5000;
};
// With `unixSocket`, talks to that socket instead of the URL's host.
Reply fetch(const Request& request, const std::string& unixSocket = "");
Reply get(const std::string& url, const std::string& ca = "");
Reply post(const std::string& url, const std::string& body, const std::string& ca = "");

// Admin requests, on the server's admin socket.
Reply adminGet(const ServerProcess& server, const std::string& path);
Reply adminPost(const ServerProcess& server, const std::string& path, const std::string& body);

// Runs the curl program with these arguments (no shell); returns its exit status, stdout in `output`.
int runCurl(const std::vector<std::string>& args, std::string* output);

// A loopback address for one test that nothing listens on (a random 127.x.y.z whose service ports bind),
// held for the test's process by a lock file so that two tests never draw the same one.
std::string freeAddress();
// The same for a test of either store (the arguments are kept for the callers that name them).
std::string testAddress(StoreKind kind, int index);

// A blocking TCP connection to address:port with send and receive timeouts; -1 when it cannot connect.
int connectTcp(const std::string& address, int port, int timeoutMs = 3000);
// Sends raw bytes on a new connection and returns what comes back until the peer closes or the time ends.
std::string rawExchange(const std::string& address, int port, const std::string& bytes, int timeoutMs = 3000);
// The peak resident memory of a process in KiB (VmHWM), or -1.
long peakRssKb(pid_t pid);

std::string readFile(const std::string& path);
std::string servicesBinary();

}  // namespace services_test
