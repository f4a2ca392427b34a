// What the publisher clients' tests share: a fake service on 127.0.0.1 (cpp-httplib on a port of its own)
// that records each request and answers what the test sets, a host that answers configuration values by key,
// fresh settings and writable folders (removed after each test), the log, and a main loop that runs until
// the answers are in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "host/Host.h"
#include "nubrix/ServiceUrls.h"

namespace clienttest {

// Configuration values by key, as a manifest holds them; every other host method is missing.
class KeyedHost : public host::Host {
  public:
    std::string bundleId = "com.brightmoor.nubrix.zilvoattack";
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> booleans;

    host::CallResult callStatic(const std::string&, const std::string& method, const std::string&,
                                const host::Args& args) override {
        std::string key = args.empty() ? std::string() : std::get<std::string>(args[0]);
        if (method == "getBundleId") return host::CallResult::text(bundleId);
        if (method == "getBundleString") {
            auto it = strings.find(key);
            return it == strings.end() ? host::CallResult::done() : host::CallResult::text(it->second);
        }
        if (method == "getBundleBoolean") {
            auto it = booleans.find(key);
            return host::CallResult::boolean(it != booleans.end() && it->second);
        }
        return host::CallResult::missing();
    }
};

struct Seen {
    std::string method, path, query, body;
};

// The fake service: every request is recorded; the reply for a path is what reply() last set (default 200
// "{}").
class FakeService {
  public:
    struct Reply {
        int status = 200;
        std::string body = "{}";
        std::string contentType = "application/json";
    };

    FakeService() {
        auto server = std::make_unique<httplib::Server>();
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            Reply reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back({request.method, request.path, rawQuery(request.target), request.body});
                auto it = replies_.find(request.path);
                if (it != replies_.end()) reply = it->second;
            }
            response.status = reply.status;
            response.set_content(reply.body, reply.contentType.c_str());
        };
        server->set_keep_alive_max_count(1);  // one request a connection: stopping never waits on an idle one
        server->Get(".*", handler);
        server->Post(".*", handler);
        server_ = std::make_unique<nettest::LoopbackServer>(std::move(server));
    }
    bool ok() const { return server_->ok(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }
    void reply(const std::string& path, int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = Reply{status, body, "application/json"};
    }
    void replyBytes(const std::string& path, const std::string& body, const std::string& type) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = Reply{200, body, type};
    }
    std::vector<Seen> seen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

  private:
    static std::string rawQuery(const std::string& target) {
        std::size_t q = target.find('?');
        return q == std::string::npos ? std::string() : target.substr(q + 1);
    }
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    std::map<std::string, Reply> replies_;
    std::unique_ptr<nettest::LoopbackServer> server_;
};

class ClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A parameterised test's name has a slash in it ("Name/param"): one folder level, so that the
        // removal at the end takes all of it.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder = ::testing::TempDir() + "nubrix-clients-" + std::to_string(::getpid()) + "-" + name;
        std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "/writable'").c_str());
        engine::FileUtils::shared().setWritablePath(folder + "/writable");
        engine::SettingsStore::shared().open(folder + "/settings.xml");
        hostStandIn = std::make_shared<KeyedHost>();
        host::install(hostStandIn);
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
        engine::HttpClient& client = engine::HttpClient::shared();
        client.setConnectTimeout(5);
        client.setReadTimeout(5);
        ASSERT_TRUE(service.ok());
    }
    void TearDown() override {
        engine::HttpClient::shared().waitIdle();
        engine::MainQueue::drain();
        engine::NotificationCenter::shared().removeAllObservers(this);
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        host::install(nullptr);
        Nubrix::ServiceUrls::reset();
        // The store is closed first, so nothing it flushes later can bring the folder back.
        engine::SettingsStore::shared().close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the main loop's part until done() or 30 s.
    bool pumpUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::MainQueue::drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Every answer so far delivered.
    void settle() {
        engine::HttpClient::shared().waitIdle();
        engine::MainQueue::drain();
    }
    bool logged(const std::string& piece) const {
        for (const std::string& line : lines)
            if (line.find(piece) != std::string::npos) return true;
        return false;
    }
    // The form body's or query's value of name ("" with found false when absent).
    static std::string field(const std::string& form, const std::string& name, bool* found = nullptr) {
        std::size_t start = 0;
        while (start <= form.size()) {
            std::size_t end = form.find('&', start);
            if (end == std::string::npos) end = form.size();
            std::string pair = form.substr(start, end - start);
            if (pair.compare(0, name.size() + 1, name + "=") == 0) {
                if (found) *found = true;
                return pair.substr(name.size() + 1);
            }
            start = end + 1;
        }
        if (found) *found = false;
        return std::string();
    }

    std::string folder;
    std::shared_ptr<KeyedHost> hostStandIn;
    std::vector<std::string> lines;
    FakeService service;
};

}  // namespace clienttest
