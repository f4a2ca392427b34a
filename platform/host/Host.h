// The call facility to the host application: a static method is called by class path, method name and JNI
// signature. A host either answers the call or says it has no such class or method; then the call does
// nothing and the caller uses its failure value, as on a phone whose host application lacks the method.
//
// Supported signatures: parameters of I (int), Z (boolean) and Ljava/lang/String; (text); results of
// V, Z, I and Ljava/lang/String;. Texts are UTF-8 in the core; hosts convert them at their edge.
// Main thread only, like every host call of the game.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace host {

// One argument of a host call.
using Arg = std::variant<int, bool, std::string>;
using Args = std::vector<Arg>;

// The answer to a host call.
struct CallResult {
    bool found = false;       // the class and the method exist and the call was made
    bool isNull = true;       // text results: the host returned null
    bool boolValue = false;   // Z results
    int intValue = 0;         // I results
    std::string stringValue;  // Ljava/lang/String; results, when not null

    static CallResult missing() { return CallResult(); }
    static CallResult done() {
        CallResult r;
        r.found = true;
        return r;
    }
    static CallResult text(const std::string& value) {
        CallResult r = done();
        r.isNull = false;
        r.stringValue = value;
        return r;
    }
    static CallResult boolean(bool value) {
        CallResult r = done();
        r.boolValue = value;
        return r;
    }
    static CallResult integer(int value) {
        CallResult r = done();
        r.intValue = value;
        return r;
    }
};

class Host {
  public:
    virtual ~Host() = default;
    // Calls the static method classPath.method with the given signature. Returns CallResult::missing()
    // when the host has no such class or method, or when args do not match the signature.
    virtual CallResult callStatic(const std::string& classPath, const std::string& method,
                                  const std::string& signature, const Args& args) = 0;
};

// The process's host. Until one is installed it is a host that lacks every class.
Host& current();
std::shared_ptr<Host> installed();
// Installs a host (nullptr restores the empty one). JNI_OnLoad installs the JNI host.
void install(std::shared_ptr<Host> host);

// Shorthand for current().callStatic(...).
CallResult call(const std::string& classPath, const std::string& method, const std::string& signature,
                const Args& args = {});

// The class path of the host's banner class, set when the host registers it (its initJNI); empty before.
void setBannerClass(const std::string& classPath);
const std::string& bannerClass();

// Signature parsing: the parameter kinds ('I', 'Z', 'S' for a string; '?' for anything else) and the result
// kind ('V', 'I', 'Z', 'S', '?'). False when the signature is malformed.
bool parseSignature(const std::string& signature, std::string* params, char* result);
// True when args match the parameter kinds of signature; the result kind goes to result when it is given.
bool argsMatch(const std::string& signature, const Args& args, char* result = nullptr);

}  // namespace host
