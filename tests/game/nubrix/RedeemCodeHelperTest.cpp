/*
 * These tests submit redeem codes to a local service and check the verdict that the helper posts.
 * submit() sends the request, the reply's HTTP status and errcode are mapped to a result code, and
 * the fixture copies each posted response into a list. Waiting with settle() lets the answer
 * arrive before the list is read. The cases cover granted and refused codes, bad replies, the
 * exact request body, and the paths on which no request is sent or no connection is made.
 */
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "nubrix/RedeemCodeHelper.h"

using Nubrix::RedeemCodeHelper;
using Nubrix::RedeemCodeResponse;

namespace {

// A copy of the posted response. The code is -1 when the posted object was not a
// RedeemCodeResponse.
struct Verdict {
    int code;
    std::string parameter;
};

class RedeemTest : public clienttest::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        Nubrix::ServiceUrls::setUrl(Nubrix::ServiceUrls::Service::Redeem,
                                    service.base() + "/ziredivizad/redeem.php");
        // Sent as v=3 in the request; without it submit() refuses to send at all.
        hostStandIn->strings["RedeemCodeVersion"] = "3";
        engine::NotificationCenter::shared().addObserver(
            this, RedeemCodeHelper::kRedeemNotification, [this](engine::Ref* object) {
                auto* response = dynamic_cast<RedeemCodeResponse*>(object);
                verdicts.push_back(response ? Verdict{response->errorCode, response->parameter}
                                            : Verdict{-1, ""});
            });
    }
    std::vector<Verdict> verdicts;
};

}  // namespace

TEST_F(RedeemTest, EachStatusMapsToItsCode) {
    const std::string longParam(600, 'p');
    // Apart from "0000", which gives 0, a known status gives its number plus one: "0002" becomes
    // 3. An empty or absent status, or a body that is not JSON, counts as an unknown code, 2. HTTP
    // 500 gives 6 although its body says granted, so the body counts only after a good HTTP
    // status. A grant of 600 characters is cut to 499.
    struct Case {
        const char* label;
        int status;
        std::string body;
        int code;  // -1: nothing posted
        std::string parameter;
    } cases[] = {
        {"granted", 200, R"({"errcode":"0000","errmsg":"OK","param":"give:cocoa_500"})", 0, "give:cocoa_500"},
        {"granted, other grant", 200, R"({"errcode":"0000","param":"set:music"})", 0, "set:music"},
        {"grant cut to 499", 200, R"({"errcode":"0000","param":")" + longParam + R"("})", 0,
         std::string(499, 'p')},
        {"unknown code", 200, R"({"errcode":"0001","param":"x"})", 2, ""},
        {"empty status", 200, R"({"errcode":""})", 2, ""},
        {"no status", 200, R"({"errmsg":"?"})", 2, ""},
        {"not JSON", 200, "<html>oops</html>", 2, ""},
        {"another game", 200, R"({"errcode":"0002"})", 3, ""},
        {"expired", 200, R"({"errcode":"0003"})", 4, ""},
        {"used", 200, R"({"errcode":"0004"})", 5, ""},
        {"undefined status", 200, R"({"errcode":"0005"})", -1, ""},
        {"HTTP 500", 500, R"({"errcode":"0000","param":"give:cocoa_500"})", 6, ""},
    };
    for (const Case& c : cases) {
        verdicts.clear();
        lines.clear();
        service.reply("/ziredivizad/redeem.php", c.status, c.body);
        RedeemCodeHelper::sharedInstance()->submit("ABCD");
        settle();
        // Silence alone could mean that no reply was handled, so the log line must show that this
        // one was read.
        if (c.code < 0) {
            EXPECT_TRUE(verdicts.empty()) << c.label;
            EXPECT_TRUE(logged("errCode 0005, param ")) << c.label;
            continue;
        }
        ASSERT_EQ(1u, verdicts.size()) << c.label;
        EXPECT_EQ(c.code, verdicts[0].code) << c.label;
        EXPECT_EQ(c.parameter, verdicts[0].parameter) << c.label;
    }
}

TEST_F(RedeemTest, RequestCarriesTheEncodedIdCodeAndVersion) {
    service.reply("/ziredivizad/redeem.php", 200, R"({"errcode":"0004"})");
    // Reserved characters are escaped byte by byte with lower-case hex: a space becomes %20 and
    // the two bytes of the accented letter become %c3%a9. Escaping & and = keeps "&x=1" inside the
    // code instead of adding a field.
    RedeemCodeHelper::sharedInstance()->submit("a b\xc3\xa9&x=1");
    settle();
    auto seen = service.seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("id=com.brightmoor.nubrix.zilvoattack&code=a%20b%c3%a9%26x%3d1&v=3&platform=android",
              seen[0].body);
    EXPECT_TRUE(logged("redeem url " + service.base() + "/ziredivizad/redeem.php"));
    EXPECT_TRUE(logged("Redeem url  : "));
    EXPECT_TRUE(logged("Redeem data : id=com.brightmoor.nubrix.zilvoattack"));
}

TEST_F(RedeemTest, WithoutVersionOrCodeNothingIsSent) {
    // A null code is dropped without a verdict, unlike an absent version, which is reported.
    RedeemCodeHelper::sharedInstance()->submit(nullptr);
    settle();
    EXPECT_TRUE(verdicts.empty());

    hostStandIn->strings.erase("RedeemCodeVersion");
    RedeemCodeHelper::sharedInstance()->submit("ABCD");
    // Checked before settle(), so the verdict must be posted from within submit() itself.
    ASSERT_EQ(1u, verdicts.size());
    EXPECT_EQ(RedeemCodeResponse::REDEEM_NO_VERSION, verdicts[0].code);
    settle();
    EXPECT_TRUE(service.seen().empty());
}

TEST_F(RedeemTest, RefusedConnectionIsANetworkError) {
    // Nothing is expected to listen on port 1 of the local machine, so the connection is refused.
    Nubrix::ServiceUrls::setUrl(Nubrix::ServiceUrls::Service::Redeem,
                                "http://127.0.0.1:1/ziredivizad/redeem.php");
    RedeemCodeHelper::sharedInstance()->submit("ABCD");
    // Waits on the verdict itself, since the test service never sees this request.
    ASSERT_TRUE(pumpUntil([&] { return !verdicts.empty(); }));
    EXPECT_EQ(RedeemCodeResponse::REDEEM_NETWORK_ERROR, verdicts[0].code);
}
