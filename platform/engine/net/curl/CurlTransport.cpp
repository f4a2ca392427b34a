// The HTTP module's transport on libcurl (HttpTransport.h), and the module's entry.
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/Threads.h"
#include "engine/net/HttpTransport.h"

namespace engine {

namespace {

// Certificates read from an extra CA file; shared (read-only) by every transfer that was set up with them.
class ExtraCas {
  public:
    ~ExtraCas() {
        for (X509* certificate : certificates_) X509_free(certificate);
    }
    // Every certificate in a PEM file; null when the file cannot be read or holds none.
    static std::shared_ptr<ExtraCas> read(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return nullptr;
        auto cas = std::make_shared<ExtraCas>();
        while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr))
            cas->certificates_.push_back(certificate);
        std::fclose(file);
        ERR_clear_error();  // the read that ends the loop leaves an "end of file" error behind
        return cas->certificates_.empty() ? nullptr : cas;
    }
    // Adds the certificates to the trust store of a TLS context that curl has already filled.
    void addTo(SSL_CTX* context) const {
        X509_STORE* store = SSL_CTX_get_cert_store(context);
        for (X509* certificate : certificates_) X509_STORE_add_cert(store, certificate);
        ERR_clear_error();  // a certificate already in the store is not a failure
    }

  private:
    std::vector<X509*> certificates_;
};

// curl calls this for each new TLS context, after loading the bundle and before the handshake.
CURLcode addExtraCas(CURL*, void* context, void* user) {
    static_cast<const ExtraCas*>(user)->addTo(static_cast<SSL_CTX*>(context));
    return CURLE_OK;
}

// A request as the worker sees it: no callback, only the id that finds it again on the main thread.
struct Job {
    std::uint64_t id = 0;
    HttpRequest request;
    HttpSettings settings;
};

// One easy handle and everything it points at; lives on the heap so curl's pointers stay valid.
struct Transfer {
    std::uint64_t id = 0;
    std::string tag;
    std::string host;
    std::string body;
    std::shared_ptr<const ExtraCas> extraCas;  // kept alive for curl's TLS callback
    CURL* easy = nullptr;
    CURLU* url = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> received;
    std::size_t cap = 0;
    bool overCap = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (url) curl_url_cleanup(url);
        if (headers) curl_slist_free_all(headers);
    }
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (transfer->received.size() + bytes > transfer->cap) {
        transfer->overCap = true;
        return 0;  // anything short of `bytes` makes curl abort the transfer
    }
    transfer->received.insert(transfer->received.end(), data, data + bytes);
    return bytes;
}

bool hasLineBreakOrNul(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool hasControlOrSpace(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::string overCapText(std::size_t cap) {
    char text[64];
    std::snprintf(text, sizeof text, "response larger than %zu bytes", cap);
    return text;
}

class CurlTransport : public HttpTransport {
  public:
    explicit CurlTransport(Delivery delivery) : delivery_(std::move(delivery)) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }

    ~CurlTransport() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        if (multi_) curl_multi_wakeup(multi_);
        if (worker_.joinable()) worker_.join();
        if (multi_) curl_multi_cleanup(multi_);
        curl_global_cleanup();
    }

    void send(std::uint64_t id, HttpRequest request, HttpSettings settings) override {
        Job job;
        job.id = id;
        const std::string tag = request.tag;
        job.request = std::move(request);
        job.settings = std::move(settings);
        std::string refused;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;  // the process is exiting: nothing would be delivered
            // Without a worker the request fails at once; the next one asks for the worker again.
            if (multi_ && !worker_.joinable() &&
                !startThread(
                    &worker_, [this] { run(); }, &refused))
                refused = "no thread for the HTTP worker (" + refused + ")";
            else if (multi_)
                incoming_.push_back(std::move(job));
        }
        if (multi_ && refused.empty()) {
            curl_multi_wakeup(multi_);
        } else {
            HttpResponse response;
            response.tag = tag;
            response.error = multi_ ? refused : "the HTTP library could not start";
            deliver(id, std::string(), std::move(response));
        }
    }

    std::shared_ptr<const void> readCaFile(const std::string& path) override { return ExtraCas::read(path); }

  private:
    void run() {
        std::list<std::unique_ptr<Transfer>> active;
        for (;;) {
            std::vector<Job> jobs;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) break;
                jobs.swap(incoming_);
            }
            for (Job& job : jobs) {
                std::unique_ptr<Transfer> transfer = start(job);
                if (transfer) active.push_back(std::move(transfer));
            }

            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(active.begin(), active.end(),
                                       [&](const auto& t) { return t->easy == message->easy_handle; });
                if (it == active.end()) continue;
                CURLcode result = message->data.result;
                curl_multi_remove_handle(multi_, (*it)->easy);
                finish(**it, result);
                active.erase(it);
            }
            // Returns at once when a send() or the shutdown woke it since the last poll.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        for (auto& transfer : active) curl_multi_remove_handle(multi_, transfer->easy);
    }

    // Sets up the easy handle, or delivers the failure at once when the request cannot be sent.
    std::unique_ptr<Transfer> start(Job& job) {
        auto transfer = std::make_unique<Transfer>();
        transfer->id = job.id;
        transfer->tag = job.request.tag;
        transfer->cap = job.settings.maxResponseBytes;
        std::string problem = check(job.request, *transfer);
        if (problem.empty()) problem = configure(job, *transfer);
        if (!problem.empty()) {
            HttpResponse response;
            response.tag = transfer->tag;
            response.error = problem;
            deliver(transfer->id, transfer->host, std::move(response));
            return nullptr;
        }
        return transfer;
    }

    // Parses the URL (keeping its host for the log) and refuses what curl must not be handed.
    static std::string check(const HttpRequest& request, Transfer& transfer) {
        if (request.url.empty()) return "empty URL";
        if (hasControlOrSpace(request.url)) return "URL holds spaces or control characters";
        transfer.url = curl_url();
        if (!transfer.url) return "out of memory";
        if (curl_url_set(transfer.url, CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK) {
            return "malformed URL";
        }
        char* part = nullptr;
        if (curl_url_get(transfer.url, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            transfer.host = part;
        }
        curl_free(part);
        part = nullptr;
        std::string scheme;
        if (curl_url_get(transfer.url, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) scheme = part;
        curl_free(part);
        if (scheme != "http" && scheme != "https") return "only http and https URLs are allowed";
        for (const std::string& header : request.headers) {
            if (hasLineBreakOrNul(header)) return "header holds a line break";
            if (header.find(':') == std::string::npos) return "header without a name";
        }
        return std::string();
    }

    std::string configure(Job& job, Transfer& transfer) {
        const HttpSettings& settings = job.settings;
        transfer.easy = curl_easy_init();
        if (!transfer.easy) return "out of memory";
        CURL* easy = transfer.easy;
        curl_easy_setopt(easy, CURLOPT_CURLU, transfer.url);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, settings.connectTimeout);
        // A read timeout in curl's terms: fewer than 1 byte a second for that many seconds.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings.readTimeout);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, settings.totalTimeout);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings.caBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caBundle.c_str());
        if (settings.extraCas) {
            transfer.extraCas = std::static_pointer_cast<const ExtraCas>(settings.extraCas);
            // A cached store would be shared with transfers set up without the extra CAs, or with others.
            curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, addExtraCas);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, const_cast<ExtraCas*>(transfer.extraCas.get()));
        }
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxResponseBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receive);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);

        bool callerSetExpect = false;
        for (const std::string& header : job.request.headers) {
            if (startsWithNoCase(header, "expect:")) callerSetExpect = true;
            curl_slist* grown = curl_slist_append(transfer.headers, header.c_str());
            if (!grown) return "out of memory";
            transfer.headers = grown;
        }
        if (job.request.method == HttpRequest::Method::Post) {
            transfer.body = std::move(job.request.body);
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(transfer.body.size()));
            // curl would otherwise wait for a "100 Continue" before sending larger bodies.
            if (!callerSetExpect) {
                curl_slist* grown = curl_slist_append(transfer.headers, "Expect:");
                if (!grown) return "out of memory";
                transfer.headers = grown;
            }
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        if (transfer.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return "could not start the transfer";
        return std::string();
    }

    void finish(Transfer& transfer, CURLcode result) {
        HttpResponse response;
        response.tag = transfer.tag;
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            response.status = status > 0 ? status : -1;
            response.body = std::move(transfer.received);
            if (status <= 0) response.error = "no HTTP status in the reply";
        } else {
            response.status = -1;
            if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED) {
                response.error = overCapText(transfer.cap);
            } else if (transfer.errorText[0] != '\0') {
                response.error = transfer.errorText;
            } else {
                response.error = curl_easy_strerror(result);
            }
        }
        deliver(transfer.id, transfer.host, std::move(response));
    }

    void deliver(std::uint64_t id, std::string host, HttpResponse response) {
        delivery_(id, std::move(host), std::move(response));
    }

    Delivery delivery_;
    std::mutex mutex_;
    std::vector<Job> incoming_;
    bool stopping_ = false;
    CURLM* multi_ = nullptr;
    std::thread worker_;
};

}  // namespace

}  // namespace engine

extern "C" __attribute__((visibility("default"))) bool zilvo_net_open(
    int version, engine::HttpTransport::Delivery delivery,
    std::unique_ptr<engine::HttpTransport>* transport) {
    if (version != engine::kNetModuleVersion || !transport || !delivery) return false;
    transport->reset(new engine::CurlTransport(std::move(delivery)));
    return true;
}
