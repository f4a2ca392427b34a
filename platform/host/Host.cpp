/*
 * Keeps the process's host in one slot and checks call arguments against JNI signatures. call()
 * forwards to whichever host is in the slot, and the slot starts out filled, so a call made before
 * install() gets a missing answer instead of a crash. argsMatch() relies on parseSignature(),
 * which reduces a signature to one letter per parameter plus one for the result. The banner class
 * path is stored separately and has no effect on how calls are routed.
 */
#include "host/Host.h"

#include "engine/core/Log.h"

namespace host {

namespace {

// The host of a process that no host application has loaded: it lacks every class.
class EmptyHost : public Host {
  public:
    CallResult callStatic(const std::string&, const std::string&, const std::string&, const Args&) override {
        return CallResult::missing();
    }
};

// A function-local static is built on first use, so code that runs during static initialisation
// still finds a host.
std::shared_ptr<Host>& slot() {
    static std::shared_ptr<Host> host = std::make_shared<EmptyHost>();
    return host;
}

std::string& bannerSlot() {
    static std::string path;
    return path;
}

}  // namespace

Host& current() {
    return *slot();
}
std::shared_ptr<Host> installed() {
    return slot();
}

void install(std::shared_ptr<Host> host) {
    // A null host is replaced here, so the slot is never empty and current() can dereference it
    // unchecked.
    slot() = host ? std::move(host) : std::make_shared<EmptyHost>();
}

CallResult call(const std::string& classPath, const std::string& method, const std::string& signature,
                const Args& args) {
    return current().callStatic(classPath, method, signature, args);
}

void setBannerClass(const std::string& classPath) {
    bannerSlot() = classPath;
}
const std::string& bannerClass() {
    return bannerSlot();
}

bool parseSignature(const std::string& signature, std::string* params, char* result) {
    if (signature.empty() || signature[0] != '(') return false;
    std::string kinds;
    std::size_t i = 1;
    // Reads one type at i and moves i past it. "(ILjava/lang/String;[I)Z" yields I, then S, then ?
    // for the array, so the parameters are "IS?" and the result is Z.
    auto readType = [&](char* kind) -> bool {
        if (i >= signature.size()) return false;
        char c = signature[i];
        if (c == 'L') {
            std::size_t end = signature.find(';', i);
            if (end == std::string::npos) return false;
            *kind = signature.compare(i, end - i + 1, "Ljava/lang/String;") == 0 ? 'S' : '?';
            i = end + 1;
            return true;
        }
        bool isArray = false;
        while (c == '[') {
            isArray = true;
            if (++i >= signature.size()) return false;
            c = signature[i];
        }
        if (isArray) {
            if (c == 'L') {
                std::size_t end = signature.find(';', i);
                if (end == std::string::npos) return false;
                i = end + 1;
            } else if (std::string("ZBCSIJFD").find(c) != std::string::npos) {
                ++i;
            } else {
                return false;
            }
            *kind = '?';
            return true;
        }
        if (std::string("ZBCSIJFDV").find(c) == std::string::npos) return false;
        *kind = (c == 'I' || c == 'Z' || c == 'V') ? c : '?';
        ++i;
        return true;
    };
    while (i < signature.size() && signature[i] != ')') {
        char kind;
        // readType accepts V because it is a valid result, so V as a parameter has to be refused
        // here.
        if (!readType(&kind) || kind == 'V') return false;
        kinds += kind;
    }
    if (i >= signature.size()) return false;
    ++i;  // ')'
    char ret;
    // The result type must end the signature: in "()VI" i stops at 3 while the size is 4, so it is
    // malformed.
    if (!readType(&ret) || i != signature.size()) return false;
    if (params) *params = kinds;
    if (result) *result = ret;
    return true;
}

bool argsMatch(const std::string& signature, const Args& args, char* result) {
    std::string kinds;
    // result is written as soon as the signature parses, so it may be set even when the argument
    // check below fails.
    if (!parseSignature(signature, &kinds, result)) return false;
    if (kinds.size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        switch (kinds[i]) {
            case 'I':
                if (!std::holds_alternative<int>(args[i])) return false;
                break;
            case 'Z':
                if (!std::holds_alternative<bool>(args[i])) return false;
                break;
            case 'S':
                if (!std::holds_alternative<std::string>(args[i])) return false;
                break;
            default:
                // Kind '?' has no counterpart in Arg, so a signature with such a parameter parses
                // but never matches.
                return false;
        }
    }
    return true;
}

}  // namespace host
