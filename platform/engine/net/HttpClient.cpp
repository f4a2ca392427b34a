#include "engine/net/HttpClient.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Modules.h"
#include "engine/core/Threads.h"
#include "engine/net/HttpTransport.h"

namespace engine {

namespace {

const char* const kNoLibrary = "the HTTP library could not start";

// A request waiting for the HTTP module to load.
struct Waiting {
    std::uint64_t id = 0;
    HttpRequest request;
    HttpSettings settings;
};

// Everything behind the shared client: the callbacks, the settings and the module's transport, which is
// opened on a worker at loadInBackground or the first request (or at once by setExtraCaFile, which needs it
// to read the file).
// Constructed on the first HttpClient::shared(), destroyed at exit.
void endTransportAtExit();

class ClientState {
  public:
    ~ClientState() {
        modules::stopLoads();  // the process is ending: a load not begun gives up, one under way ends first
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        if (loader_.joinable()) loader_.join();
        transport_.reset();  // joins the module's worker; transfers still running are abandoned
    }

    // At exit, before the TLS library's own exit handler, which was registered while the module opened and
    // so runs after this one: the module's worker is stopped and joined while that library is still whole,
    // so that its per-thread state is freed with the thread.
    void endTransport() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        if (loader_.joinable() && loader_.get_id() != std::this_thread::get_id()) loader_.join();
        transport_.reset();
    }

    template <class Change>
    void changeSettings(Change change) {
        std::lock_guard<std::mutex> lock(mutex_);
        change(settings_);
    }

    // The module's transport, loaded on this thread if no one has begun to; null when it cannot load.
    HttpTransport* transportNow() {
        std::call_once(loaded_, [this] { load(); });
        return transport_.get();
    }

    void loadInBackground() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || ready_) return;
        startLoaderLocked();
    }

    void send(const HttpRequest& request, HttpClient::Callback callback) {
        Waiting job;
        job.request = request;
        bool ready = false;
        bool loadHere = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;  // the process is exiting: no new worker, and callbacks would never run
            job.id = ++lastId_;
            job.settings = settings_;
            callbacks_[job.id] = std::move(callback);
            ++pending_;
            ready = ready_;
            if (!ready) {
                waiting_.push_back(std::move(job));
                loadHere = !startLoaderLocked();
            }
        }
        if (ready) hand(std::move(job));
        // No worker to load the module on: it loads here, and hands over what waits, this request among them.
        if (loadHere) transportNow();
    }

    int pending() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_;
    }

    bool loaded() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return ready_;
    }

    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

    // Any thread: hands the response to the main thread.
    void deliver(std::uint64_t id, std::string host, HttpResponse response) {
        MainQueue::post([this, id, host = std::move(host), response = std::move(response)] {
            if (response.status < 0) {
                log("HttpClient: request to %s failed: %s", host.empty() ? "(no host)" : host.c_str(),
                    response.error.c_str());
            }
            HttpClient::Callback callback;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto it = callbacks_.find(id);
                if (it == callbacks_.end()) return;
                callback = std::move(it->second);
                callbacks_.erase(it);
            }
            if (callback) callback(response);
        });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --pending_;
        }
        idle_.notify_all();
    }

  private:
    // With mutex_ held: the worker that loads the module once the first frame is drawn, unless one runs.
    // False when the system gives no thread for it (said once in the log): the module then loads on the
    // thread of the first request that needs it.
    bool startLoaderLocked() {
        if (loader_.joinable()) return true;
        modules::beginLoad();
        std::string reason;
        const bool started = startThread(
            &loader_,
            [this] {
                if (modules::waitWhileHeld()) transportNow();  // else the process is ending
                modules::endLoad();
            },
            &reason);
        if (!started) {
            modules::endLoad();
            if (!loaderRefused_) {
                loaderRefused_ = true;
                MainQueue::post([reason] {
                    log("HttpClient: no thread to load the HTTP module on (%s); it loads with the first "
                        "request",
                        reason.c_str());
                });
            }
        }
        return started;
    }

    void load() {
        std::string reason;
        void* entry = modules::openEntry(kNetModuleFile, kNetModuleEntry, &reason);
        std::unique_ptr<HttpTransport> transport;
        if (entry) {
            auto delivery = [this](std::uint64_t id, std::string host, HttpResponse response) {
                deliver(id, std::move(host), std::move(response));
            };
            if (!reinterpret_cast<NetModuleOpen>(entry)(kNetModuleVersion, delivery, &transport)) {
                reason = "the module was built for another version of the game";
                transport.reset();
            }
        }
        if (!transport) {
            // Said on the main thread, where the log's sink lives, before the requests' own failures.
            MainQueue::post([reason] {
                log("HttpClient: cannot load the HTTP module %s (%s); no request can be sent", kNetModuleFile,
                    reason.c_str());
            });
        }
        std::vector<Waiting> waiting;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            transport_ = std::move(transport);
            ready_ = true;
            if (transport_) std::atexit(endTransportAtExit);
            waiting.swap(waiting_);
        }
        for (Waiting& job : waiting) hand(std::move(job));
    }

    void hand(Waiting job) {
        if (transport_) {
            transport_->send(job.id, std::move(job.request), std::move(job.settings));
            return;
        }
        HttpResponse response;
        response.tag = job.request.tag;
        response.error = kNoLibrary;
        deliver(job.id, std::string(), std::move(response));
    }

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    HttpSettings settings_;
    std::unordered_map<std::uint64_t, HttpClient::Callback> callbacks_;
    std::uint64_t lastId_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
    std::once_flag loaded_;
    bool ready_ = false;          // the load has finished (transport_ is set, or null for good)
    bool loaderRefused_ = false;  // the system gave no thread for the load once (logged)
    std::vector<Waiting> waiting_;
    std::unique_ptr<HttpTransport> transport_;
    std::thread loader_;
};

ClientState& state() {
    // The main queue's own statics are made first so that they outlive the workers, which post into them
    // until they are joined.
    static const std::size_t queueReady = MainQueue::pending();
    (void)queueReady;
    static ClientState instance;
    return instance;
}

void endTransportAtExit() {
    state().endTransport();
}

long atLeastOne(int seconds) {
    return seconds < 1 ? 1L : static_cast<long>(seconds);
}

}  // namespace

HttpClient& HttpClient::shared() {
    state();
    static HttpClient client;
    return client;
}

void HttpClient::setConnectTimeout(int seconds) {
    state().changeSettings([&](HttpSettings& s) { s.connectTimeout = atLeastOne(seconds); });
}

void HttpClient::setReadTimeout(int seconds) {
    state().changeSettings([&](HttpSettings& s) { s.readTimeout = atLeastOne(seconds); });
}

void HttpClient::setTotalTimeout(int seconds) {
    state().changeSettings([&](HttpSettings& s) { s.totalTimeout = atLeastOne(seconds); });
}

void HttpClient::setCaBundle(const std::string& path) {
    state().changeSettings([&](HttpSettings& s) { s.caBundle = path; });
}

bool HttpClient::setExtraCaFile(const std::string& path) {
    std::shared_ptr<const void> cas;
    if (!path.empty()) {
        HttpTransport* transport = state().transportNow();
        cas = transport ? transport->readCaFile(path) : nullptr;
        if (!cas) {
            log("HttpClient: no CA certificate could be read from %s", path.c_str());
            return false;
        }
    }
    state().changeSettings([&](HttpSettings& s) { s.extraCas = cas; });
    return true;
}

void HttpClient::setMaxResponseBytes(std::size_t bytes) {
    state().changeSettings([&](HttpSettings& s) { s.maxResponseBytes = bytes; });
}

void HttpClient::loadInBackground() {
    state().loadInBackground();
}

void HttpClient::send(const HttpRequest& request, Callback callback) {
    state().send(request, std::move(callback));
}

bool HttpClient::moduleLoaded() const {
    return state().loaded();
}

int HttpClient::pending() const {
    return state().pending();
}

void HttpClient::waitIdle() {
    state().waitIdle();
}

}  // namespace engine
