// The server against hostile clients: idle, slow and flooding connections, conflicting lengths, guessing.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "ServiceTest.h"

namespace services_test {
namespace {

using Clock = std::chrono::steady_clock;

// Puts a real server process under load or feeds it malformed requests over raw sockets, then
// checks the status it returns or that ordinary requests still succeed. Every test starts its
// server before connecting, and stored codes are added before that. Raw replies are judged by
// their first 12 characters, which hold "HTTP/1.1 " and the three status digits. Times come from a
// steady clock, so a change of the system time cannot disturb the limits.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST_F(ServiceTest, IdleAndSlowConnectionsDoNotHoldUpANormalRequest) {
    startServer(0);
    const std::string& a = server().address();
    std::vector<int> idle, slow;
    // Ten silent connections on each port, kept open until the end of the test so that they are
    // there during the timed requests.
    for (int i = 0; i < 20; ++i) idle.push_back(connectTcp(a, i % 2 ? 10001 : 10000));
    // Slow: a request line, then a header line now and then (plain); half a TLS record (HTTPS).
    for (int i = 0; i < 100; ++i) {
        int fd = connectTcp(a, i % 2 ? 10001 : 10000);
        ASSERT_GE(fd, 0);
        // A TLS record header has five bytes, so four leave the server waiting for more. None of
        // them is zero, so strlen below counts all four.
        const char* start = i % 2 ? "\x16\x03\x01\x02" : "POST /ziredivizad/redeem.php HTTP/1.1\r\n";
        (void)::send(fd, start, std::strlen(start), MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // Ten rounds of 300 ms last about 3 s, long enough to go on beside the timed requests;
        // `done` ends them sooner.
        for (int round = 0; round < 10 && !done; ++round) {
            // Even indexes are the connections to port 10000; the step of 2 leaves the half-sent
            // TLS records as they are.
            for (size_t i = 0; i < slow.size(); i += 2) (void)::send(slow[i], "X-A: b\r\n", 8, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    // Gives the server time to take up the slow connections before anything is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int round = 0; round < 3; ++round) {
        auto started = Clock::now();
        Reply ranked = get(server().leaderboardUrl("leaderboard.php?func=rank&game=g&leaderboard=b&score=1"),
                           server().caFile());
        EXPECT_EQ(ranked.status, 200);
        Reply redeemed = redeem("NOSUCH");
        EXPECT_EQ(redeemed.status, 200);
        // The limit covers both requests of the round together, one over HTTPS and one over plain
        // HTTP.
        EXPECT_LT(secondsSince(started), 1.0) << "round " << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    done = true;
    // The thread must end before the sockets are closed, or it could send on a descriptor number
    // that is already closed or used again.
    trickle.join();
    for (int fd : idle) ::close(fd);
    for (int fd : slow) ::close(fd);
}

TEST_F(ServiceTest, AHeaderFloodIsCutOffAndTheServerStaysSmall) {
    startServer(1);
    for (int port : {10000, 10002}) {
        int fd = connectTcp(server().address(), port, 2000);
        ASSERT_GE(fd, 0);
        std::string line = "X-Flood: " + std::string(8000, 'a') + "\r\n";
        std::string head = "GET /json HTTP/1.1\r\nHost: x\r\n";
        (void)::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        int sent = 0;
        auto started = Clock::now();
        // Each line is 8011 bytes, so 200000 of them come to about 1.6 GB. The loop should end
        // early through a failed or short send; the 20 s bound only keeps the test from hanging.
        while (sent < 200000 && secondsSince(started) < 20) {
            if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
                break;
            ++sent;
        }
        ::close(fd);
        EXPECT_LT(sent, 200000) << "the server kept reading a flood of headers on port " << port;
    }
    // The peak is a high-water mark, so reading it after the floods still shows memory that was
    // released in the meantime.
    long peak = peakRssKb(server().pid());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 300 * 1024) << "peak resident KiB";
    EXPECT_EQ(get(server().analyticsUrl("/json")).status, 200);

    // Too many header lines, however short.
    std::string many = "GET /json HTTP/1.1\r\nHost: x\r\n";
    // These 150 lines come to only 1390 bytes, so a limit on size alone would let them pass; it is
    // their number that must be refused.
    for (int i = 0; i < 150; ++i) many += "X-" + std::to_string(i) + ": y\r\n";
    EXPECT_EQ(rawExchange(server().address(), 10002, many + "\r\n").substr(0, 12), "HTTP/1.1 431");
}

TEST_F(ServiceTest, ConflictingContentLengthsAreRefused) {
    startServer(2);
    const std::string body = "id=x&code=y&v=1";
    auto request = [&](const std::string& first, const std::string& second) {
        return "POST /ziredivizad/redeem.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
               "application/x-www-form-urlencoded\r\nContent-Length: " +
               first + "\r\nContent-Length: " + second + "\r\n\r\n" + body;
    };
    std::string size = std::to_string(body.size());
    // Both orders are tried, because a server that simply took the first or the last length would
    // accept one of them. The true size is 15.
    EXPECT_EQ(rawExchange(server().address(), 10000, request(size, "5")).substr(0, 12), "HTTP/1.1 400");
    EXPECT_EQ(rawExchange(server().address(), 10000, request("5", size)).substr(0, 12), "HTTP/1.1 400");
    // The same length twice says one thing: served.
    std::string same = rawExchange(server().address(), 10000, request(size, size), 1500);
    EXPECT_EQ(same.substr(0, 12), "HTTP/1.1 200") << same;
}

TEST_F(ServiceTest, GuessingCodesAndRegisteringInBulkMeet429) {
    ASSERT_EQ(command({"add-code", "REAL1", "cocoa", "5"}), 0);
    startServer(3, {"--register-limit", "5"});
    int answered = 0, limited = 0;
    for (int i = 0; i < 300; ++i) {
        long status = redeem("GUESS" + std::to_string(i)).status;
        if (status == 200) ++answered;
        if (status == 429) ++limited;
    }
    // A wrong code is still answered with 200. The first 20 guesses get that, and the other 280 of
    // the 300 get 429.
    EXPECT_EQ(answered, 20);
    EXPECT_EQ(limited, 280);
    std::string form = "id=a&code=REAL1&v=1";
    // Sent raw because Reply carries no headers and Retry-After must be seen. REAL1 exists, yet it
    // gets 429 too, so past the limit a right guess looks like a wrong one.
    std::string reply = rawExchange(server().address(), 10000,
                                    "POST /ziredivizad/redeem.php HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                        std::to_string(form.size()) + "\r\nConnection: close\r\n\r\n" + form);
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 429") << reply;
    EXPECT_NE(reply.find("Retry-After: "), std::string::npos) << reply;

    Player first = registered("P0", 0);
    // P0 to P4 use up the limit of 5 given at the start, so P5 is the first to be refused.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(registerPlayer("P" + std::to_string(i), i).status, 200);
    EXPECT_EQ(registerPlayer("P5", 5).status, 429);
    // A registered device's submissions are not registrations: they go on.
    EXPECT_EQ(submit(first.devicename, 50).status, 200);
    // Five rows: the refused P5 left no entry on the board.
    EXPECT_EQ(rows(topScores(10, true)).size(), 5u);
}

}  // namespace
}  // namespace services_test
