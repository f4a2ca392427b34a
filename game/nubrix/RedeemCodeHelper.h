// The client of the publisher's redeem service: sends a code that the player typed and posts the verdict as a
// RedeemCodeResponse under "RedeemCodeHelper_redeem". The service's "param" (what the code grants) is passed
// on unread.
//
// Ownership: one instance for the process (sharedInstance), stateless between submissions. Each request
// holds a reference to it until the answer is delivered; several may be in flight.
//
// Posted once per submission, except without a code, and for a four-digit status the service does not
// define (logged only). Main thread only.
#pragma once

#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"

namespace Nubrix {

class RedeemCodeResponse : public engine::Ref {
  public:
    enum ErrorCode {
        REDEEM_SUCCESS = 0,
        REDEEM_NO_VERSION = 1,
        REDEEM_ERROR_0001 = 2,
        REDEEM_ERROR_0002 = 3,
        REDEEM_ERROR_0003 = 4,
        REDEEM_ALREADY_USED = 5,
        REDEEM_NETWORK_ERROR = 6,
    };

    // A zero-filled response with the code and text (null as "", at most 499 bytes kept).
    static engine::Ptr<RedeemCodeResponse> create(ErrorCode code, const char* parameter);

    char parameter[500];
    ErrorCode errorCode;

  private:
    RedeemCodeResponse();
};

class RedeemCodeHelper : public engine::Ref {
  public:
    static constexpr const char* kRedeemNotification = "RedeemCodeHelper_redeem";

    static RedeemCodeHelper* sharedInstance();
    bool init() { return true; }

    // The redeem URL ("http://<host>:10000/ziredivizad/redeem.php") into out (outSize bytes, cut to fit).
    static void getURL(char* out, std::size_t outSize = 500);
    // Sends the code; null sends nothing and posts nothing.
    void submit(const char* code);
    void onHttpRequestPostCompleted(engine::HttpClient* client, const engine::HttpResponse& response);

  private:
    void post(RedeemCodeResponse::ErrorCode code, const char* parameter);
};

}  // namespace Nubrix
