// One benchmark thread's connection to the services: a curl handle kept across requests, so TLS is
// negotiated once, trusting the given CA; no proxy, no signals. Not thread-safe: one per thread.
#pragma once

#include <curl/curl.h>

#include <string>

namespace bench_services {

class KeptAliveConnection {
  public:
    KeptAliveConnection(const std::string& ca, long timeoutMs) : curl_(curl_easy_init()) {
        curl_easy_setopt(curl_, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    }
    ~KeptAliveConnection() { curl_easy_cleanup(curl_); }
    KeptAliveConnection(const KeptAliveConnection&) = delete;
    KeptAliveConnection& operator=(const KeptAliveConnection&) = delete;

    // A GET, or a form POST when `form` is given; the HTTP status, 0 when the exchange failed.
    long send(const std::string& url, const std::string* form) {
        body_.clear();
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        if (form) {
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, form->c_str());
        } else {
            curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
        }
        if (curl_easy_perform(curl_) != CURLE_OK) return 0;
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
    // The last reply's body.
    std::string& body() { return body_; }

  private:
    static size_t collect(char* data, size_t size, size_t count, void* body) {
        static_cast<std::string*>(body)->append(data, size * count);
        return size * count;
    }

    CURL* curl_;
    std::string body_;
};

}  // namespace bench_services
