/*
 * Answers host calls from tables filled in beforehand, with no JVM involved. A call first passes
 * the removal list, then the signature check; only then is it recorded and its answer looked up.
 */
#include "host/RecordingHost.h"

namespace host {

CallResult RecordingHost::callStatic(const std::string& classPath, const std::string& method,
                                     const std::string& signature, const Args& args) {
    // A removed method leaves no trace in calls_, so the record holds only calls that would have
    // reached a method.
    for (const auto& m : missing_)
        if (m.first == classPath && (m.second.empty() || m.second == method)) return CallResult::missing();
    if (!argsMatch(signature, args)) return CallResult::missing();
    calls_.push_back({classPath, method, signature, args});
    // The signature is part of the key, so overloads of one method can have different answers.
    auto it = answers_.find(std::make_tuple(classPath, method, signature));
    return it == answers_.end() ? CallResult::done() : it->second;
}

void RecordingHost::answer(const std::string& classPath, const std::string& method,
                           const std::string& signature, CallResult result) {
    answers_[std::make_tuple(classPath, method, signature)] = std::move(result);
}

void RecordingHost::remove(const std::string& classPath, const std::string& method) {
    missing_.emplace_back(classPath, method);
}

std::vector<RecordingHost::Call> RecordingHost::callsTo(const std::string& classPath,
                                                        const std::string& method) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.classPath == classPath && c.method == method) out.push_back(c);
    return out;
}

}  // namespace host
