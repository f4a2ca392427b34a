/*
 * Carries host calls into a JVM. JNI_OnLoad stores the VM and installs the host; from then on
 * callStatic() checks the arguments, obtains an environment for the current thread, finds the
 * class and method, converts the arguments, makes the call and converts the answer. The VM pointer
 * and the map of pinned classes are shared by the whole process. A failure before the call yields
 * a missing result, while a Java method that throws yields a found result with default values.
 */
#include "host/JniHost.h"

#include <map>

#include "engine/core/Log.h"
#include "host/Utf.h"

namespace host {

namespace jni {

namespace {
JavaVM* gVm = nullptr;

std::map<std::string, jclass>& pinned() {
    static std::map<std::string, jclass> classes;
    return classes;
}
}  // namespace

JavaVM* vm() {
    return gVm;
}
void setVm(JavaVM* v) {
    gVm = v;
}

JNIEnv* currentEnv() {
    if (!gVm) return nullptr;
    void* env = nullptr;
    if (gVm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

void pinClass(const std::string& classPath, jclass globalRef) {
    // Stores the reference as given and makes no global one itself; a local reference would become
    // invalid once its native method returns to Java.
    pinned()[classPath] = globalRef;
}

jclass pinnedClass(const std::string& classPath) {
    auto it = pinned().find(classPath);
    return it == pinned().end() ? nullptr : it->second;
}

std::string toUtf8(JNIEnv* env, jstring text, bool* isNull) {
    if (isNull) *isNull = (text == nullptr);
    if (!env || !text) return std::string();
    // The length counts UTF-16 units, not characters, and is passed on because GetStringChars does
    // not promise a terminating zero.
    jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    // A null here means the VM could not supply the characters; the caller gets empty text, but
    // *isNull stays false because the string itself existed.
    if (!chars) {
        env->ExceptionClear();
        return std::string();
    }
    std::string out = utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(length));
    env->ReleaseStringChars(text, chars);
    return out;
}

jstring newString(JNIEnv* env, const std::string& text) {
    std::u16string wide = utf8ToUtf16(text);
    // The explicit length lets a zero character inside the text survive.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
    if (!s) env->ExceptionClear();
    return s;
}

}  // namespace jni

namespace {

// Attaches the calling thread for the duration of one call when it is not attached yet.
class EnvScope {
  public:
    EnvScope() {
        env_ = jni::currentEnv();
        if (!env_ && jni::vm()) {
            void* env = nullptr;
            if (jni::vm()->AttachCurrentThread(&env, nullptr) == JNI_OK) {
                env_ = static_cast<JNIEnv*>(env);
                attached_ = true;
            }
        }
    }
    ~EnvScope() {
        // Only a thread attached by this scope is detached. One that was already attached may have
        // Java frames below this call or other users of its environment.
        if (attached_) jni::vm()->DetachCurrentThread();
    }
    JNIEnv* env() const { return env_; }

  private:
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

}  // namespace

CallResult JniHost::callStatic(const std::string& classPath, const std::string& method,
                               const std::string& signature, const Args& args) {
    char result;
    // This comes before any JNI work because the VM does not check jvalue arguments itself, and
    // because the string branch below assumes that whatever is neither int nor bool is text.
    if (!argsMatch(signature, args, &result)) {
        engine::log("host: call %s.%s%s does not match its arguments", classPath.c_str(), method.c_str(),
                    signature.c_str());
        return CallResult::missing();
    }
    // Declared ahead of every local reference, so the thread is detached only after they have been
    // released.
    EnvScope scope;
    JNIEnv* env = scope.env();
    if (!env) return CallResult::missing();

    // Pinned classes come first because FindClass on a thread attached from native code uses the
    // system class loader, which may not see the application's classes.
    jclass cls = jni::pinnedClass(classPath);
    bool localClass = false;
    if (!cls) {
        cls = env->FindClass(classPath.c_str());
        if (!cls) {
            env->ExceptionClear();
            return CallResult::missing();
        }
        // Remembers that this reference is ours to delete; a pinned one is global and must outlive
        // the call.
        localClass = true;
    }
    CallResult out = CallResult::missing();
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (!id) {
        env->ExceptionClear();
    } else {
        // The "A" call variants take an array of jvalue, which suits an argument count known only
        // at run time.
        std::vector<jvalue> values(args.size());
        std::vector<jstring> strings;
        bool ok = true;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (const int* v = std::get_if<int>(&args[i])) {
                values[i].i = *v;
            } else if (const bool* b = std::get_if<bool>(&args[i])) {
                values[i].z = *b ? JNI_TRUE : JNI_FALSE;
            } else {
                jstring s = jni::newString(env, std::get<std::string>(args[i]));
                // A string that could not be created cancels the call, and out stays missing. The
                // loop still goes on, so the strings that were created end up in the clean-up
                // list.
                if (!s) ok = false;
                strings.push_back(s);
                values[i].l = s;
            }
        }
        if (ok) {
            out = CallResult::done();
            switch (result) {
                case 'V':
                    env->CallStaticVoidMethodA(cls, id, values.data());
                    break;
                case 'Z':
                    out.boolValue = env->CallStaticBooleanMethodA(cls, id, values.data()) == JNI_TRUE;
                    break;
                case 'I':
                    out.intValue = env->CallStaticIntMethodA(cls, id, values.data());
                    break;
                case 'S': {
                    auto text = static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, values.data()));
                    // The exception must be cleared before toUtf8(), since most JNI functions may
                    // not be called while one is pending. The check after the switch then finds
                    // nothing, and the answer stays found with isNull true.
                    if (env->ExceptionCheck()) {
                        env->ExceptionClear();
                        if (text) env->DeleteLocalRef(text);
                        text = nullptr;
                    }
                    out.stringValue = jni::toUtf8(env, text, &out.isNull);
                    if (text) env->DeleteLocalRef(text);
                    break;
                }
                default: {
                    jobject obj = env->CallStaticObjectMethodA(cls, id, values.data());
                    if (obj) env->DeleteLocalRef(obj);
                    break;
                }
            }
            if (env->ExceptionCheck()) {
                // A host method that throws has answered nothing useful: the failure values stand.
                env->ExceptionClear();
                engine::log("host: %s.%s threw", classPath.c_str(), method.c_str());
                // A fresh result drops whatever value was read from the throwing call; found stays
                // true because the method exists and was called.
                out = CallResult::done();
            }
        }
        // Released now instead of on return to Java, because a long-running native frame could
        // otherwise fill the local reference table.
        for (jstring s : strings)
            if (s) env->DeleteLocalRef(s);
    }
    if (localClass) env->DeleteLocalRef(cls);
    return out;
}

}  // namespace host

// The VM loads the core: keep the VM and make it the process's host.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // The VM is stored before the host is installed, because JniHost reaches its environment only
    // through vm().
    host::jni::setVm(vm);
    host::install(std::make_shared<host::JniHost>());
    return JNI_VERSION_1_6;
}
