/*
 * Starts the zilvo-services program for the tests and talks to it, with helpers for child
 * processes, loopback addresses, throwaway databases and requests over libcurl, raw sockets or the
 * curl program. A typical path takes an address from freeAddress, gives it to a ServerProcess with
 * a data folder and the arguments of a TestStore, calls start and then sends requests to the URLs
 * the process object builds. Cleanup sits in destructors, so declare the server after the store
 * and the folder it uses: it is then killed first.
 */
#include "Harness.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace services_test {

namespace {

// Gives an empty string on success and a message otherwise.
std::string removeTree(const std::string& path) {
    std::string command = "rm -rf '" + path + "'";  // our own mkdtemp path: no quote in it
    return std::system(command.c_str()) == 0 ? "" : "cannot remove " + path;
}

namespace {
// An IPv4 socket address for a dotted address and a port.
sockaddr_in socketAddress(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    // Takes dotted numbers only; no host name is looked up.
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    return sa;
}
}  // namespace

bool portOpen(const std::string& address, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const sockaddr_in sa = socketAddress(address, port);
    // A completed connect means that something listens there. The socket is closed again without
    // sending a byte.
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}

// The write callback for libcurl, which may call it several times for one body, hence the append.
// Returning anything but the number of bytes handed over would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& logPath) {
    // Built before the fork, so that the child need not allocate: another thread of the parent may
    // hold the allocator's lock at that moment. The pointers reach into `program` and `args`,
    // which the child has in its own copy of the memory.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    // On Linux the death signal fires when the thread that forked ends, not only when the whole
    // process does, and the setting survives execv. A thread that starts a server therefore has to
    // outlive it.
    if (pid == 0) {
        // A test or bench that dies takes its servers with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Appends, so a second run with the same log path adds to what the first one wrote.
        int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        // The test runner may block signals; the server expects the defaults.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // This is -1 if the fork failed. A program that could not be executed shows up later, as exit
    // status 127 from waitFor.
    return pid;
}

// Polls every 10 ms, since waitpid has no time limit of its own. Gives the exit code, or 128 plus
// the signal for a killed child, so SIGKILL (9) gives 137, or -1 when the time runs out. Once a
// status is returned the child has been reaped and its pid may be reused, so callers must forget
// it.
int waitFor(pid_t pid, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Looks up key=value in the file the environment variable names; the first match wins. A missing
// variable, file or key gives an empty string. Searching backwards from position 0 can match only
// at the start of the line, so "conninfo" does not match "old_conninfo=...".
std::string stateValue(const std::string& key) {
    const char* state = std::getenv("ZILVO_TEST_PG_STATE");
    if (!state) return "";
    std::ifstream in(state);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

void adminCommand(const std::string& conninfo, const std::string& sql) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the connection and the text it owns. A failed
        // connection has to be finished as well.
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot reach the test cluster: " + message);
    }
    PGresult* res = PQexec(conn, sql.c_str());
    // This status belongs to commands that return no rows, so a SELECT passed in here would throw.
    bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    std::string message = PQerrorMessage(conn);
    PQclear(res);
    PQfinish(conn);
    if (!ok) throw std::runtime_error(sql + ": " + message);
}

}  // namespace

std::string servicesBinary() {
    return std::string(ZILVO_BINARY_DIR) + "/zilvo-services";
}

// A file that cannot be opened gives an empty string. ServerProcess::start relies on this when it
// reads the log before the child has created it.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TempDir::TempDir() {
    char pattern[] = "/tmp/zilvo-services-test.XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The message is dropped, because a destructor has no caller to hand it to.
    removeTree(path_);
}

std::string clusterConninfo() {
    return stateValue("conninfo");
}

TestStore::TestStore(StoreKind kind) : kind_(kind) {
    // Nothing is created for this kind. The names stay empty, which makes args() empty and the
    // destructor do nothing.
    if (kind == StoreKind::Sqlite) return;
    std::string cluster = clusterConninfo();
    if (cluster.empty()) throw std::runtime_error("no PostgreSQL test cluster (ZILVO_TEST_PG_STATE)");
    static int counter = 0;
    // The pid keeps processes running side by side apart and the counter the stores within one:
    // the second store of process 4711 is t4711_2. Lower-case letters, digits and underscores need
    // no quoting in SQL.
    database_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    // Creating and dropping go through the postgres database, as a session cannot drop the
    // database it is connected to.
    adminConninfo_ = cluster + " dbname=postgres";
    adminCommand(adminConninfo_, "CREATE DATABASE " + database_);
    conninfo_ = cluster + " dbname=" + database_;
}

TestStore::~TestStore() {
    if (database_.empty()) return;
    try {
        // FORCE ends sessions still open on the database, which would otherwise make the drop
        // fail. An exception leaving a destructor would end the whole test program, so it is
        // caught here.
        adminCommand(adminConninfo_, "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster goes away with the run anyway.
    }
}

std::vector<std::string> TestStore::args() const {
    if (conninfo_.empty()) return {};
    return {"--postgres", conninfo_};
}

namespace {
// The probe socket is closed again, so the answer holds only for the moment of the call.
bool bindable(const std::string& address, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const sockaddr_in sa = socketAddress(address, port);
    bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

std::string freeAddress() {
    static std::mt19937 random(
        static_cast<unsigned>(::getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static std::vector<int> held;  // lock files kept open for the life of the test process
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string address = "127." + std::to_string(64 + random() % 160) + "." +
                              std::to_string(random() % 256) + "." + std::to_string(1 + random() % 254);
        std::string path = "/tmp/zilvo-services-test-" + address + ".lock";
        // Without O_CLOEXEC a spawned server would inherit the descriptor and keep the lock after
        // the test process had ended.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        // Does not wait: an address held by another process is passed over and a new one drawn.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        if (bindable(address, 10000) && bindable(address, 10001) && bindable(address, 10002) &&
            !portOpen(address, 10000)) {
            ::unlink(path.c_str());  // the open descriptor keeps the lock; no file is left behind
            held.push_back(fd);
            return address;
        }
        ::close(fd);
    }
    throw std::runtime_error("no free loopback address");
}

// Neither the store kind nor the number has any effect; each call draws a fresh address.
std::string testAddress(StoreKind, int) {
    return freeAddress();
}

// Only stores its arguments; no process runs until start().
ServerProcess::ServerProcess(std::string address, std::string dataDir, std::vector<std::string> extraArgs)
    : address_(std::move(address)), dataDir_(std::move(dataDir)), extraArgs_(std::move(extraArgs)) {}

ServerProcess::~ServerProcess() {
    // The check matters: pid_ is set to -1 once the child has been reaped, and kill with -1 would
    // signal every process the user may reach.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitFor(pid_, 10);
    }
}

// Waits up to `seconds` for the lock. When the time is up the object exists without it, just as
// when the file cannot be opened.
AddressLock::AddressLock(const std::string& address, double seconds) {
    std::string path = "/tmp/zilvo-services-test-" + address + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;  // no lock to be had: the bind retry below still copes
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

AddressLock::~AddressLock() {
    // Closing the descriptor releases the lock; O_CLOEXEC keeps spawned programs from holding on
    // to it.
    if (fd_ >= 0) ::close(fd_);
}

// Starts the server and polls until it is ready. On failure it returns false and, if `why` is
// given, puts the reason and the log there.
bool ServerProcess::start(std::string* why, bool waitWhileBusy) {
    std::vector<std::string> args{"--address", address_, "--data-dir", dataDir_};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    pid_ = spawn(servicesBinary(), args, dataDir_ + ".log");
    auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Two limits work together: each try gets 15 seconds and a new try starts that count again,
    // while busyUntil allows new tries only within 30 seconds of the first.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped, so its pid must not be signalled later by stop() or the
            // destructor.
            pid_ = -1;
            std::string output = log();
            if (waitWhileBusy && output.find("cannot listen") != std::string::npos &&
                std::chrono::steady_clock::now() < busyUntil) {
                // Another run's server on this address: try again once it has gone.
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                ::truncate((dataDir_ + ".log").c_str(), 0);
                // The log was emptied first; otherwise the old "cannot listen" would be taken for
                // the answer of this new try.
                pid_ = spawn(servicesBinary(), args, dataDir_ + ".log");
                until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
                continue;
            }
            if (why) *why = "zilvo-services ended at start: " + output;
            return false;
        }
        // Ready once it says so: open ports alone might belong to another server on this address.
        if (log().find("zilvo-services: serving") != std::string::npos && portOpen(address_, 10000) &&
            portOpen(address_, 10001) && portOpen(address_, 10002))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The child may still be running here. pid_ stays set, so stop() or the destructor can end it.
    if (why) *why = "zilvo-services did not open its ports: " + log();
    return false;
}

int ServerProcess::stop(int signal, double seconds) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    int status = waitFor(pid_, seconds);
    // After a timeout pid_ is kept, so the caller can try again with a stronger signal or leave it
    // to the destructor.
    if (status >= 0) pid_ = -1;
    return status;
}

std::string ServerProcess::log() const {
    return readFile(dataDir_ + ".log");
}

// Port 10001 is addressed with https, 10000 and 10002 with plain http; start() waits until all
// three accept connections.
std::string ServerProcess::leaderboardUrl(const std::string& rest) const {
    return "https://" + address_ + ":10001/leaderboard/" + rest;
}
std::string ServerProcess::secureUrl(const std::string& path) const {
    return "https://" + address_ + ":10001" + path;
}
std::string ServerProcess::plainUrl(const std::string& path) const {
    return "http://" + address_ + ":10000" + path;
}
std::string ServerProcess::analyticsUrl(const std::string& path) const {
    return "http://" + address_ + ":10002" + path;
}

int connectTcp(const std::string& address, int port, int timeoutMs) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. On Linux
    // the send timeout also limits the connect below.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and has to close it.
    return fd;
}

std::string rawExchange(const std::string& address, int port, const std::string& bytes, int timeoutMs) {
    // Sends the bytes just as given, so a test can also send what no HTTP library would. A failed
    // connection and a silent server both give an empty string.
    int fd = connectTcp(address, port, timeoutMs);
    if (fd < 0) return "";
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string reply;
    // Checked only between reads, and each recv may itself wait for timeoutMs, so the reading can
    // last about twice that long.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[4096];
    while (std::chrono::steady_clock::now() < until) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        reply.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return reply;
}

// Reads the peak resident size from a line such as "VmHWM:    5120 kB": six characters are
// skipped, strtol passes over the blanks and stops at the unit, giving 5120. The process must
// still exist; otherwise the result is -1.
long peakRssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& logPath) {
    return spawn(program, args, logPath);
}

int waitForExit(pid_t pid, double seconds) {
    return waitFor(pid, seconds);
}

std::vector<pid_t> descendants(pid_t pid) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // (process, parent)
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        // Entries named with digits only are processes; the rest of /proc is skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = readFile("/proc/" + name + "/stat");
        // The program name stands in brackets and may itself hold blanks or a closing bracket, so
        // the fields are counted from the last one: "12 (a) b) S 7" gives state S and parent 7.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            parents.emplace_back(static_cast<pid_t>(std::stol(name)), static_cast<pid_t>(parent));
    }
    std::vector<pid_t> found{pid};
    // The list grows while it is walked, so children of children are found too. It is walked by
    // index because push_back may move the elements. Processes started after the snapshot above
    // are missed.
    for (size_t i = 0; i < found.size(); ++i)
        for (const auto& [child, parent] : parents)
            if (parent == found[i]) found.push_back(child);
    found.erase(found.begin());
    return found;
}

int runServices(const std::vector<std::string>& args, std::string* output) {
    TempDir temp;
    std::string logPath = temp.path() + "/out";
    pid_t pid = spawn(servicesBinary(), args, logPath);
    int status = waitFor(pid, 30);
    // Read before the function returns, since the temporary folder goes away with it.
    if (output) *output = readFile(logPath);
    return status;
}

Reply fetch(const Request& request, const std::string& unixSocket) {
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    if (!request.ca.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.ca.c_str());
    if (!unixSocket.empty()) curl_easy_setopt(curl, CURLOPT_UNIX_SOCKET_PATH, unixSocket.c_str());
    if (request.post) {
        // libcurl keeps only the pointer, so the body has to live until the transfer is done. With
        // the size given, zero bytes in the body are sent too and do not end it.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    reply.curlCode = curl_easy_perform(curl);
    // Stays 0 when no response arrived, so look at curlCode to tell a failed transfer from a
    // server's answer.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

Reply adminGet(const ServerProcess& server, const std::string& path) {
    // The connection goes over the server's Unix socket, so the host in the URL only completes its
    // form.
    return fetch({"http://localhost" + path, "", false, "", 5000}, server.adminSocket());
}
Reply adminPost(const ServerProcess& server, const std::string& path, const std::string& body) {
    return fetch({"http://localhost" + path, body, true, "", 5000}, server.adminSocket());
}

Reply get(const std::string& url, const std::string& ca) {
    return fetch({url, "", false, ca});
}
Reply post(const std::string& url, const std::string& body, const std::string& ca) {
    return fetch({url, body, true, ca});
}

int runCurl(const std::vector<std::string>& args, std::string* output) {
    TempDir temp;
    std::string outPath = temp.path() + "/out";
    // No shell is involved, so the star reaches curl as it is and turns off proxies set in the
    // environment.
    std::vector<std::string> all{"-sS", "--noproxy", "*", "-o", outPath};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    static char name[] = "curl";
    argv.push_back(name);
    // The pointers reach into `all`, which must not change from here on.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        ::execvp("curl", argv.data());
        ::_exit(127);
    }
    // This is curl's own exit code, or 127 if the curl program could not be executed.
    int status = waitFor(pid, 30);
    if (output) *output = readFile(outPath);
    return status;
}

}  // namespace services_test
