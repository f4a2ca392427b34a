// The server's own behaviour that does not depend on the store: malformed requests, faults, HTTPS with its
// private CA, and stopping on signals.
#include <signal.h>

#include <chrono>
#include <thread>

#include "ServiceTest.h"

namespace services_test {
namespace {

// Exercises one server process over its HTTP and HTTPS ports and checks status codes, curl exit
// codes, files on disk and log text. Tests use the fixture's server where one is enough, and start
// further processes themselves to try shared folders, given certificates or a taken address.
// Several tests share a pattern: provoke an error, then read the leaderboard or redeem a code to
// show that the error changed nothing. Where a test restarts the server, the old process is
// stopped first, because the new one takes the same address.
TEST_F(ServiceTest, MalformedRequestsGetAClear400) {
    startServer(5);
    std::string game = std::string("game=") + kGame;
    std::string good =
        game + "&leaderboard=b&score=5&displayname=Ann&email=&highToLow=1&platform=android&device=";
    // Proves that the well-formed request is accepted, so the refusals below come from what is
    // wrong in each case. It also leaves Ann:5 as the one row that the final check expects.
    ASSERT_EQ(post(server().leaderboardUrl("score2.php"), good, server().caFile()).status, 200);

    struct Case {
        const char* what;
        std::string path;  // on the HTTPS port unless it starts with "plain:"
        std::string body;  // POSTed when not empty
        long status;
    };
    // Hides the fixture's rank() within this test. It ends in an open "score=", so a case can use
    // it as it is for an empty score or append a bad one.
    const std::string rank = "leaderboard.php?func=rank&" + game + "&leaderboard=b&highToLow=1&score=";
    // Some values sit right at an edge: 2147483648 is one more than a 32-bit int holds, %C3 opens
    // a two-byte UTF-8 sequence that never continues, and A%2 is an escape cut short. The SQL text
    // decodes to x' OR '1'='1 and has to be looked up as a plain user name, hence 404 for an
    // unknown user and not 400.
    const Case cases[] = {
        {"no score", "score2.php", game + "&leaderboard=b&displayname=Ann", 400},
        {"score not a number", "score2.php", game + "&leaderboard=b&score=5x&displayname=Ann", 400},
        {"score out of range", "score2.php", game + "&leaderboard=b&score=2147483648&displayname=Ann", 400},
        {"no leaderboard", "score2.php", game + "&score=5&displayname=Ann", 400},
        {"no identity at all", "score2.php", game + "&leaderboard=b&score=5", 400},
        {"highToLow not a flag", "score2.php", game + "&leaderboard=b&score=5&displayname=A&highToLow=yes",
         400},
        {"display name too long", "score2.php",
         game + "&leaderboard=b&score=5&displayname=" + std::string(100, 'a'), 400},
        {"control character", "score2.php", game + "&leaderboard=b&score=5&displayname=A%0AB", 400},
        {"broken UTF-8", "score2.php", game + "&leaderboard=b&score=5&displayname=%C3", 400},
        {"broken escape", "score2.php", game + "&leaderboard=b&score=5&displayname=A%2", 400},
        {"parameter twice", "score2.php", game + "&leaderboard=b&score=5&score=6&displayname=A", 400},
        {"SQL in a text is only text", "score2.php",
         game + "&leaderboard=b&score=5&user=x%27%20OR%20%271%27%3D%271", 404},
        {"unknown func", "leaderboard.php?func=drop&" + game, "", 400},
        {"rank without score", rank, "", 400},
        {"rank of a word", rank + "high", "", 400},
        {"negative record count",
         "leaderboard.php?func=bestHighScore&" + game + "&leaderboard=b&numOfRecords=-1", "", 400},
        {"redeem without code", "plain:/ziredivizad/redeem.php", "id=x&v=1", 400},
        {"events without game", "/ziredivizad/events.php?platform=android", "", 400},
        {"unknown endpoint", "nothing.php", "", 404},
    };
    for (const Case& c : cases) {
        std::string url;
        // rfind with position 0 is a starts-with test. The marker goes to the plain port without
        // its six characters, a leading slash means a full path on the HTTPS port, and anything
        // else is relative to the leaderboard folder.
        if (c.path.rfind("plain:", 0) == 0)
            url = server().plainUrl(c.path.substr(6));
        else if (c.path[0] == '/')
            url = server().secureUrl(c.path);
        else
            url = server().leaderboardUrl(c.path);
        // An empty body makes the request a GET, which is how the leaderboard.php cases send all
        // their parameters in the URL.
        Reply reply = fetch({url, c.body, !c.body.empty(), server().caFile()});
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        // A 400 must also explain itself in JSON; for the 404 cases only the status is checked.
        if (c.status == 400) {
            EXPECT_TRUE(json(reply.body).IsObject() && json(reply.body).HasMember("error")) << c.what;
        }
    }
    // Both bodies have to be refused, so the limit on this path lies below 70 KiB. The 2 MiB one
    // shows that a far larger body still gets a proper 413 reply.
    EXPECT_EQ(post(server().analyticsUrl("/analytics"), std::string(70 * 1024, 'x')).status, 413);
    EXPECT_EQ(post(server().analyticsUrl("/analytics"), std::string(2 * 1024 * 1024, 'x')).status, 413);
    EXPECT_EQ(rows(topScores(5, true, "b")), (std::vector<std::string>{"Ann:5"}));  // nothing else got in
}

// Sets one fault at a time through the admin interface, sends the matching request and checks how
// it fails as the client sees it. Afterwards the code must still be redeemable and the board
// empty, which shows that a faulted request has no effect.
TEST_F(ServiceTest, FaultsPlayEveryFailureKindAndDoNotAct) {
    ASSERT_EQ(command({"add-code", "KEEP", "cocoa", "5"}), 0);
    startServer(6, {"--fault", "redeem=status500"});
    // A failed ASSERT returns from the lambda only, so the test carries on with the next request.
    auto setFault = [&](const std::string& endpoint, const std::string& kind) {
        Reply r = adminPost(server(), "/admin/fault", "endpoint=" + endpoint + "&kind=" + kind);
        ASSERT_EQ(r.status, 200) << r.body;
    };
    EXPECT_EQ(redeem("KEEP").status, 500);  // from the command line

    // One fault per case; the stall is cut short by a one-second client timeout.
    ASSERT_EQ(adminPost(server(), "/admin/stall", "ms=3000").status, 200);
    // curlCode is curl's own result: 0 for a complete transfer, 18 for one that ended early, 28
    // for a timeout. The status is compared only when curlCode is 0, so in the "close" and "stall"
    // rows it has no effect.
    struct Case {
        const char* endpoint;
        const char* kind;
        int curlCode;
        long status;
    };
    const Case cases[] = {
        {"redeem", "notjson", 0, 200},   {"rank", "status500", 0, 500}, {"rank", "huge", 0, 200},
        {"highscore", "close", 18, 200}, {"score", "stall", 28, 0},     {"geo", "notjson", 0, 200},
    };
    for (const Case& c : cases) {
        setFault(c.endpoint, c.kind);
        Request request;
        request.ca = server().caFile();
        request.timeoutMs = 1000;
        std::string ep = c.endpoint;
        if (ep == "redeem") {
            // Replaces the whole request, including the CA and timeout set above, so the timeout
            // is given again. The CA is empty because this is the plain port.
            request = {server().plainUrl("/ziredivizad/redeem.php"),
                       "id=" + std::string(kAppId) + "&code=KEEP&v=1", true, "", 1000};
        } else if (ep == "rank") {
            request.url =
                server().leaderboardUrl("leaderboard.php?func=rank&game=g&leaderboard=b&score=1&highToLow=1");
        } else if (ep == "highscore") {
            request.url = server().leaderboardUrl(
                "leaderboard.php?func=bestHighScore&game=g&leaderboard=b&numOfRecords=5&highToLow=1");
            // The body stays empty, so the flag is what makes this a POST.
            request.post = true;
        } else if (ep == "score") {
            request.url = server().leaderboardUrl("score2.php");
            request.body = "game=g&leaderboard=b&score=1&displayname=Ann";
            request.post = true;
        } else {
            request.url = server().analyticsUrl("/json");
        }
        auto started = std::chrono::steady_clock::now();
        Reply reply = fetch(request);
        EXPECT_EQ(reply.curlCode, c.curlCode) << c.endpoint << " " << c.kind;
        if (c.curlCode == 0) {
            EXPECT_EQ(reply.status, c.status) << c.endpoint << " " << c.kind;
        }
        // The body must arrive in full, 20971520 bytes, so the oversized reply is a complete
        // transfer and not a broken one.
        if (std::string(c.kind) == "huge") {
            EXPECT_EQ(reply.body.size(), 20u * 1024 * 1024);
        }
        if (std::string(c.kind) == "notjson") {
            EXPECT_TRUE(json(reply.body).HasParseError()) << reply.body;
        }
        // The time limit lies between the client's 1000 ms and the server's 3000 ms, so passing
        // means that the client gave up and did not sit out the stall.
        if (std::string(c.kind) == "stall") {
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
        }
        // Cleared after each case so that faults do not pile up. The first case also clears the
        // redeem fault from the command line, which is why the list below can be empty and KEEP
        // can be redeemed at the end.
        setFault(c.endpoint, "none");
    }
    Reply listed = adminGet(server(), "/admin/faults");
    EXPECT_EQ(listed.body, "{}");
    EXPECT_EQ(adminPost(server(), "/admin/fault", "endpoint=nowhere&kind=close").status, 400);
    EXPECT_EQ(adminPost(server(), "/admin/fault", "endpoint=rank&kind=explode").status, 400);

    // Neither the 500 nor the not-JSON reply spent the code, and the stalled submission stored nothing.
    EXPECT_STREQ(json(redeem("KEEP").body)["param"].GetString(), "give:cocoa_5");
    // rows() returns "not json" for a reply it can't read, so an empty list here means a valid
    // reply with no scores.
    EXPECT_EQ(
        rows(post(server().leaderboardUrl(
                      "leaderboard.php?func=bestHighScore&game=g&leaderboard=b&numOfRecords=5&highToLow=1"),
                  "", server().caFile())),
        std::vector<std::string>{});
}

// Runs curl with and without the CA file to see who accepts the server's certificate, then repeats
// it after a restart and with the certificate handed over explicitly.
TEST_F(ServiceTest, HttpsUsesItsPrivateCaAndKeepsItAcrossRestarts) {
    startServer(7);
    std::string url =
        server().leaderboardUrl("leaderboard.php?func=rank&game=g&leaderboard=b&score=1&highToLow=1");
    std::string out;
    EXPECT_EQ(runCurl({"--cacert", server().caFile(), url}, &out), 0);
    // On an empty board nobody is better, so any score ranks first.
    EXPECT_EQ(out, "{\"data\":{\"rank\":\"1\"}}");
    // Exit code 60 is curl's failure to verify the server's certificate, so the connection was
    // reached and refused for the right reason.
    EXPECT_EQ(runCurl({url}, &out), 60) << "the system trust store must not know the private CA";
    // The address is in the certificate: the same server under another name fails verification.
    EXPECT_NE(
        runCurl(
            {"--cacert", server().caFile(), "--connect-to",
             "localhost:10001:" + server().address() + ":10001",
             "https://localhost:10001/leaderboard/leaderboard.php?func=rank&game=g&leaderboard=b&score=1"},
            &out),
        0);

    std::string ca = readFile(server().caFile());
    ASSERT_EQ(server().stop(), 0);
    // The index no longer matters here: a restart reuses the old server's address, so url stays
    // valid.
    startServer(7);
    // Clients keep a copy of the CA file, so a new CA at each start would lock them out.
    EXPECT_EQ(readFile(server().caFile()), ca);
    EXPECT_EQ(runCurl({"--cacert", server().caFile(), url}, &out), 0);

    // A certificate of one's own: here the one the server made, given explicitly from another folder.
    std::string cert = dataDir() + "/server-" + server().address() + ".pem";
    std::string key = dataDir() + "/server-" + server().address() + "-key.pem";
    // The next server listens on the same address, so this one has to be gone first.
    ASSERT_EQ(server().stop(), 0);
    TempDir other;
    ServerProcess own(server().address(), other.path() + "/data", {"--cert", cert, "--key", key});
    std::string why;
    ASSERT_TRUE(own.start(&why)) << why;
    // Verified with the first folder's CA, since that is the one that issued the certificate now
    // being served.
    EXPECT_EQ(runCurl({"--cacert", dataDir() + "/ca.pem", url}, &out), 0);
    EXPECT_EQ(readFile(other.path() + "/data/ca.pem"), "");  // with a certificate given, it makes no CA
    EXPECT_EQ(own.stop(), 0);
}

// Lets three processes race to create the CA in one empty folder, three times over. If two of them
// each made a CA, the file could match just one, and the other's certificate would fail against
// it.
TEST_F(ServiceTest, ServersStartingTogetherOnAFreshFolderServeCertificatesThatVerify) {
    for (int round = 0; round < 3; ++round) {
        TempDir shared;
        std::string data = shared.path() + "/data";
        // Started at once, from this thread (a server's life is tied to the thread that started it).
        std::vector<std::string> addresses;
        std::vector<pid_t> pids;
        for (int i = 0; i < 3; ++i) {
            addresses.push_back(freeAddress());
            pids.push_back(spawnProgram(servicesBinary(), {"--address", addresses.back(), "--data-dir", data},
                                        shared.path() + "/log" + std::to_string(i)));
        }
        // The wait begins only once all three are running, so their startups can overlap. On a
        // timeout the loop falls through to curl, whose failure then prints that server's log.
        for (size_t i = 0; i < pids.size(); ++i) {
            std::string log = shared.path() + "/log" + std::to_string(i);
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (readFile(log).find("zilvo-services: serving") == std::string::npos &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::string out;
            EXPECT_EQ(
                runCurl({"--cacert", data + "/ca.pem",
                         "https://" + addresses[i] +
                             ":10001/leaderboard/leaderboard.php?func=rank&game=g&leaderboard=b&score=1"},
                        &out),
                0)
                << "round " << round << ", server " << i << ": " << readFile(log);
        }
        for (pid_t pid : pids) {
            ::kill(pid, SIGTERM);
            EXPECT_EQ(waitForExit(pid, 10), 0);
        }
    }
}

// Stops the server with each signal while a request hangs in a 60-second stall. The exit must be
// clean and take under 3 seconds, which is possible only if the stop does not wait for the stall.
TEST_F(ServiceTest, StopsCleanlyOnSigtermAndSigintEvenWithAStalledReply) {
    for (int signal : {SIGTERM, SIGINT}) {
        startServer(8, {"--fault", "rank=stall", "--stall-ms", "60000"});
        std::thread stalled([&] {
            fetch({server().leaderboardUrl("leaderboard.php?func=rank&game=g&leaderboard=b&score=1"), "",
                   false, server().caFile(), 20000});
        });
        // Gives the request time to reach the server and start stalling before the signal is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(server().stop(signal, 5), 0) << "signal " << signal << ": " << server().log();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        // Joined before the next round, because startServer replaces the server object that the
        // thread uses. The client's own 20-second timeout bounds this wait.
        stalled.join();
        EXPECT_NE(server().log().find("zilvo-services: stopped"), std::string::npos);
    }
}

TEST_F(ServiceTest, FacebookLinksNeedAnAcceptedTokenAndFilterTheTopList) {
    ASSERT_EQ(command({"add-facebook-token", "tok-ann", "fb1001"}), 0);
    // The write-ahead log is read too, because SQLite can keep a fresh write there until it is
    // copied into the main file.
    std::string dbFile =
        readFile(dataDir() + "/services.sqlite") + readFile(dataDir() + "/services.sqlite-wal");
    EXPECT_EQ(dbFile.find("tok-ann"), std::string::npos) << "tokens are kept as digests only";
    startServer(12);
    Player ann = registered("Ann", 10);
    registered("Bob", 50);
    // Sends a score together with a token, so one request both links the account and raises Ann
    // from 10 to 20.
    auto link = [&](const std::string& token) {
        return post(server().leaderboardUrl("score2.php"),
                    std::string("game=") + kGame + "&leaderboard=" + kBoard +
                        "&score=20&accesstoken=" + token + "&user=" + ann.devicename + "&highToLow=1",
                    server().caFile());
    };
    EXPECT_EQ(link("tok-guess").status, 401);
    Reply linked = link("tok-ann");
    ASSERT_EQ(linked.status, 200) << linked.body;
    EXPECT_STREQ(json(linked.body)["data"]["facebookid"].GetString(), "fb1001");
    // Sent without a token, so the id has to come from the stored link. The score of 1 must not
    // replace the 20 that the lists below expect.
    EXPECT_STREQ(json(submit(ann.devicename, 1).body)["data"]["facebookid"].GetString(), "fb1001");

    std::string query = std::string("leaderboard.php?func=bestHighScore&game=") + kGame +
                        "&leaderboard=" + kBoard + "&numOfRecords=5&highToLow=1";
    EXPECT_EQ(rows(post(server().leaderboardUrl(query), "", server().caFile())),
              (std::vector<std::string>{"Bob:50", "Ann:20"}));
    // Bob scores higher but has no linked account, so the filter leaves only Ann.
    EXPECT_EQ(
        rows(post(server().leaderboardUrl(query + "&filterfb=1"), "accesstoken=tok-ann", server().caFile())),
        std::vector<std::string>{"Ann:20"});
    // An unknown token is refused with 401, while a missing one is a malformed request and gets
    // 400.
    EXPECT_EQ(post(server().leaderboardUrl(query + "&filterfb=1"), "accesstoken=tok-guess", server().caFile())
                  .status,
              401);
    EXPECT_EQ(post(server().leaderboardUrl(query + "&filterfb=1"), "", server().caFile()).status, 400);
    EXPECT_EQ(server().log().find("tok-ann"), std::string::npos) << "tokens never reach the log";
}

// The second server has a data folder of its own, so the address is the one thing the two share.
// The message must name that address.
TEST_F(ServiceTest, ASecondServerOnTheSameAddressRefusesToStart) {
    startServer(9);
    TempDir other;
    ServerProcess second(server().address(), other.path() + "/data");
    std::string why;
    EXPECT_FALSE(second.start(&why, false));
    EXPECT_NE(why.find("cannot listen on " + server().address()), std::string::npos) << why;
}

}  // namespace
}  // namespace services_test
