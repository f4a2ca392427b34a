/*
 * Turns a redeem code into a form POST and the service's answer into a notification. submit()
 * gathers the bundle id and the build's redeem version, encodes them with the code and sends the
 * request; the completion lambda hands the answer to onHttpRequestPostCompleted(), which maps the
 * status text to an ErrorCode. Local failures, network failures and verdicts all leave through
 * post(), so observers see one kind of object.
 */
#include "nubrix/RedeemCodeHelper.h"

#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/NativeBridge.h"
#include "nubrix/ReplyParsers.h"
#include "nubrix/ServiceUrls.h"
#include "nubrix/TextEscape.h"
#include "nubrix/Utils.h"

namespace Nubrix {

RedeemCodeResponse::RedeemCodeResponse() : errorCode(REDEEM_SUCCESS) {
    std::memset(parameter, 0, sizeof parameter);
}

engine::Ptr<RedeemCodeResponse> RedeemCodeResponse::create(ErrorCode code, const char* text) {
    engine::Ptr<RedeemCodeResponse> response(new RedeemCodeResponse());
    response->errorCode = code;
    copyField(response->parameter, sizeof response->parameter, text);
    return response;
}

RedeemCodeHelper* RedeemCodeHelper::sharedInstance() {
    static engine::Ptr<RedeemCodeHelper> helper = engine::makeRef<RedeemCodeHelper>();
    return helper.get();
}

void RedeemCodeHelper::getURL(char* out, std::size_t outSize) {
    if (out) copyField(out, outSize, ServiceUrls::get(ServiceUrls::Service::Redeem));
}

void RedeemCodeHelper::submit(const char* code) {
    char bundle[500] = "";
    getBundleId(bundle, sizeof bundle);
    std::string id = Utils::urlEncode(std::string(bundle));
    // Has to come before the next line, since building a std::string from a null pointer is
    // undefined.
    if (!code) return;
    std::string encodedCode = Utils::urlEncode(std::string(code));
    char version[500] = "";
    // Without a version nothing is sent, and the observers are told from inside this call, before
    // submit() returns.
    if (!getBundleString("RedeemCodeVersion", version, sizeof version)) {
        post(RedeemCodeResponse::REDEEM_NO_VERSION, "");
        return;
    }
    // The values are encoded because a raw '&' or '=' would break the form apart: a typed "A&v=9"
    // would end the code field at "A" and add a second v.
    std::string body = engine::format("id=%s&code=%s&v=%s&platform=android", id.c_str(), encodedCode.c_str(),
                                      Utils::urlEncode(std::string(version)).c_str());
    std::string url = ServiceUrls::get(ServiceUrls::Service::Redeem);
    engine::log("redeem url %s", url.c_str());
    engine::log("redeem data %s", body.c_str());

    engine::HttpRequest request;
    request.method = engine::HttpRequest::Method::Post;
    request.url = url;
    request.body = body;
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    engine::Ptr<RedeemCodeHelper> self(this);  // held until the answer is delivered
    engine::HttpClient::shared().send(request, [self](const engine::HttpResponse& response) {
        self->onHttpRequestPostCompleted(&engine::HttpClient::shared(), response);
    });
    engine::log("Redeem url  : %s", url.c_str());
    engine::log("Redeem data : %s", body.c_str());
}

void RedeemCodeHelper::onHttpRequestPostCompleted(engine::HttpClient*, const engine::HttpResponse& response) {
    // Any status but 200 counts as a network error, and its body is not read.
    if (response.status != 200) {
        post(RedeemCodeResponse::REDEEM_NETWORK_ERROR, "");
        return;
    }
    engine::log("data %s", printableForLog(response.body.data(), response.body.size()).c_str());
    RedeemReply reply = readRedeemReply(response.body.data(), response.body.size());
    if (!reply.ok) engine::log("GetParseError %s\n", reply.error.c_str());

    const std::string& status = reply.errcode;
    bool known = true;
    RedeemCodeResponse::ErrorCode code = RedeemCodeResponse::REDEEM_ERROR_0001;
    const char* parameter = "";
    // An empty status covers a body that is not JSON as well as a reply without errcode, so an
    // HTML page served with status 200 ends as REDEEM_ERROR_0001.
    if (status.empty() || status == "0001")
        code = RedeemCodeResponse::REDEEM_ERROR_0001;
    else if (status == "0002")
        code = RedeemCodeResponse::REDEEM_ERROR_0002;
    else if (status == "0003")
        code = RedeemCodeResponse::REDEEM_ERROR_0003;
    else if (status == "0004")
        code = RedeemCodeResponse::REDEEM_ALREADY_USED;
    else if (status == "0000") {
        code = RedeemCodeResponse::REDEEM_SUCCESS;
        // Points into reply, which outlives the post() below; create() copies the text into the
        // response's own array.
        parameter = reply.param.c_str();
    } else
        known = false;
    engine::log("errCode %s, param %s", printableForLog(status.data(), status.size()).c_str(),
                printableForLog(reply.param.data(), reply.param.size()).c_str());
    if (known) post(code, parameter);
}

void RedeemCodeHelper::post(RedeemCodeResponse::ErrorCode code, const char* parameter) {
    engine::Ptr<RedeemCodeResponse> response = RedeemCodeResponse::create(code, parameter);
    engine::NotificationCenter::shared().postNotification(kRedeemNotification, response.get());
}

}  // namespace Nubrix
