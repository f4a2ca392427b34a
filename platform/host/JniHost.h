// The host that a JVM provides: real JNI calls when a JVM has loaded the core.
//
// JNI_OnLoad (exported by the core library) keeps the VM and installs a JniHost as the process's host.
// Every call looks its class and static method up anew; a failed look-up clears the pending Java exception
// and the call does nothing. Local references made by a call (class, strings, result) are released before it
// returns. Texts cross as UTF-16 (NewString / GetStringChars), so no byte sequence from either side can trip
// the VM's modified-UTF-8 handling.
#pragma once

#include <jni.h>

#include <string>

#include "host/Host.h"

namespace host {

class JniHost : public Host {
  public:
    CallResult callStatic(const std::string& classPath, const std::string& method,
                          const std::string& signature, const Args& args) override;
};

namespace jni {

// The VM kept by JNI_OnLoad, or nullptr when no VM loaded the core.
JavaVM* vm();
void setVm(JavaVM* vm);

// The current thread's environment, or nullptr when the thread is not attached (or there is no VM).
JNIEnv* currentEnv();

// Registers a global class reference under its class path; calls to that path use it instead of FindClass
// (the host's banner class arrives this way, through its initJNI). The reference is kept for the process.
void pinClass(const std::string& classPath, jclass globalRef);

// A Java string as UTF-8; empty and *isNull = true for null.
std::string toUtf8(JNIEnv* env, jstring text, bool* isNull = nullptr);
// A new local Java string from UTF-8 (invalid bytes become U+FFFD). nullptr only when the VM is out of
// memory.
jstring newString(JNIEnv* env, const std::string& text);

}  // namespace jni

}  // namespace host
