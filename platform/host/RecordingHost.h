// A host for tests: records every call and answers from a table that the test fills in.
//
// By default every class and method exists and answers its signature's default (nothing, false, 0, null);
// answer() sets a result for one method, remove() makes a class (method empty) or one method missing.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/Host.h"

namespace host {

class RecordingHost : public Host {
  public:
    struct Call {
        std::string classPath, method, signature;
        Args args;
    };

    CallResult callStatic(const std::string& classPath, const std::string& method,
                          const std::string& signature, const Args& args) override;

    void answer(const std::string& classPath, const std::string& method, const std::string& signature,
                CallResult result);
    void remove(const std::string& classPath, const std::string& method = std::string());

    const std::vector<Call>& calls() const { return calls_; }
    // Calls of one method, in order.
    std::vector<Call> callsTo(const std::string& classPath, const std::string& method) const;
    void clear() { calls_.clear(); }

  private:
    std::vector<Call> calls_;
    std::map<std::tuple<std::string, std::string, std::string>, CallResult> answers_;
    std::vector<std::pair<std::string, std::string>> missing_;
};

}  // namespace host
