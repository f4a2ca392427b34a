// scripts/serve: nginx in front of two zilvo-services processes on one PostgreSQL database, as the README
// runs it, against the same hostile clients as the server alone.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ServiceTest.h"

namespace services_test {
namespace {

using Clock = std::chrono::steady_clock;

// Starts the serve script as a child process and tests the whole stack through its public ports:
// ordinary requests first, then hostile ones, then shutdown. Without an executable nginx at this
// path the test is skipped. It never calls startServer, so the fixture's request helpers, which go
// through server_, are not used; URLs are built by hand from the address, and the test itself has
// to stop the script. The process list and memory peaks are taken while everything still runs,
// because the shutdown check needs those pids afterwards.
bool haveNginx() {
    return ::access("/usr/sbin/nginx", X_OK) == 0;
}

TEST_F(ServiceTest, ServeRunsNginxInFrontOfSeveralProcessesAndEndsAllOfItOnSigterm) {
    if (!haveNginx()) GTEST_SKIP() << "nginx is not installed (scripts/setup)";
    std::string address = freeAddress();
    std::string log = dataDir() + ".serve.log";
    ::setenv("ZILVO_SERVICES", servicesBinary().c_str(), 1);  // this build's, whichever it is
    pid_t serve = spawnProgram(
        std::string(ZILVO_SOURCE_DIR) + "/scripts/serve",
        {"--address", address, "--data-dir", dataDir(), "--processes", "2", "--database", store().conninfo()},
        log);
    // The script's log is the readiness signal. If 30 seconds pass without it, the loop just ends
    // and the assertion after it fails with the log as its message.
    auto until = Clock::now() + std::chrono::seconds(30);
    while (readFile(log).find("serve: ready") == std::string::npos && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(readFile(log).find("serve: ready"), std::string::npos) << readFile(log);
    std::string ca = dataDir() + "/ca.pem";

    // The README's requests, through the front.
    std::string reg = std::string("game=") + kGame + "&leaderboard=" + kBoard +
                      "&score=120&displayname=Ann&email=&highToLow=1&platform=android&device=";
    Reply registered = post("https://" + address + ":10001/leaderboard/score2.php", reg, ca);
    ASSERT_EQ(registered.status, 200) << registered.body;
    // Nobody submitted 100; the rank is the place such a score would take, behind Ann's 120.
    Reply ranked = get("https://" + address + ":10001/leaderboard/leaderboard.php?func=rank&game=" + kGame +
                           "&leaderboard=" + kBoard + "&score=100&highToLow=1",
                       ca);
    EXPECT_EQ(rank(ranked), "2");
    // The command is given the data folder but not the database, and still the code it adds has to
    // be redeemable through the front.
    ASSERT_EQ(runServices({"--data-dir", dataDir(), "add-code", "FRONT1", "cocoa", "9"}), 0);
    Reply redeemed = post("http://" + address + ":10000/ziredivizad/redeem.php",
                          std::string("id=") + kAppId + "&code=FRONT1&v=1&platform=android");
    EXPECT_STREQ(json(redeemed.body)["param"].GetString(), "give:cocoa_9");
    EXPECT_EQ(post("http://" + address + ":10000/admin/reset", "").status, 404);
    EXPECT_EQ(get("http://" + address + ":10002/health").status, 200);

    // Conflicting lengths, a header flood, code guessing.
    std::string conflicting =
        "POST /ziredivizad/redeem.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: "
        "9\r\n\r\nid=";
    // The body "id=" is 3 bytes, which fits the first length and falls 6 short of the second. The
    // answer has to be a refusal, not a wait for the rest.
    EXPECT_EQ(rawExchange(address, 10000, conflicting).substr(0, 12), "HTTP/1.1 400");
    int fd = connectTcp(address, 10000, 2000);
    ASSERT_GE(fd, 0);
    // Each line is 8011 bytes. The request never gets its closing blank line, so the headers stay
    // open, and the full 200000 lines would come to about 1.6 GB.
    std::string line = "X-Flood: " + std::string(8000, 'a') + "\r\n";
    (void)::send(fd, "GET /json HTTP/1.1\r\nHost: x\r\n", 29, MSG_NOSIGNAL);
    int sent = 0;
    auto started = Clock::now();
    // Ends at the line count, after 20 seconds, or at the first failed or short send. MSG_NOSIGNAL
    // makes a closed connection show up as a failed send; without it SIGPIPE could kill the test
    // process.
    while (sent < 200000 && Clock::now() - started < std::chrono::seconds(20) &&
           ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size()))
        ++sent;
    // nginx refuses the request after a few lines and reads the rest away for a while before closing
    // (its lingering close): what matters is that nothing keeps it.
    char reply[12] = {};
    EXPECT_EQ(::recv(fd, reply, sizeof reply, 0), 12);
    EXPECT_EQ(std::string(reply, 12), "HTTP/1.1 400");
    ::close(fd);
    EXPECT_EQ(get("http://" + address + ":10002/json").status, 200);
    // Collected before SIGTERM, since the children can no longer be found through their parent
    // once it has exited.
    std::vector<pid_t> parts = descendants(serve);
    EXPECT_GE(parts.size(), 4u) << "nginx, its workers and two services processes";
    for (pid_t pid : parts) {
        // The limit is 300 MB per process, far less than the flood could have sent, so a process
        // that hoarded the headers would stand out.
        long peak = peakRssKb(pid);
        EXPECT_LT(peak, 300 * 1024) << "process " << pid;
    }
    int limited = 0;
    for (int i = 0; i < 300; ++i)
        if (post("http://" + address + ":10000/ziredivizad/redeem.php",
                 std::string("id=") + kAppId + "&code=GUESS" + std::to_string(i) + "&v=1")
                .status == 429)
            ++limited;
    // At most 49 of the 300 guesses may get past the limiter.
    EXPECT_GT(limited, 250);

    started = Clock::now();
    ::kill(serve, SIGTERM);
    // The wait allows 10 seconds but the next check demands less than 5, so a slow stop is
    // reported as slow and not as a process that never ended.
    EXPECT_EQ(waitForExit(serve, 10), 0) << readFile(log);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 5.0);
    // Signal 0 delivers nothing and only tests whether the pid exists. An exited child that nobody
    // has reaped still counts as existing, so this also requires the children to have been waited
    // for.
    for (pid_t pid : parts)
        EXPECT_NE(::kill(pid, 0), 0) << "process " << pid << " outlived serve: "
                                     << readFile("/proc/" + std::to_string(pid) + "/cmdline");
    EXPECT_NE(readFile(log).find("serve: stopped"), std::string::npos);
}

}  // namespace
}  // namespace services_test
