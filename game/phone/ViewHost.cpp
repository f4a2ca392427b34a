/*
 * Forwards each request to a static method of kViewClass by name and JNI signature, so both
 * strings must match the Java declaration exactly; of the results, only showMessage's found flag
 * is passed back.
 */
#include "phone/ViewHost.h"

#include "host/Host.h"

namespace phone {

const char* const kViewClass = "com/zilvo/engine/EngineView";

void finish() {
    host::call(kViewClass, "finish", "()V");
}

void showKeyboard() {
    host::call(kViewClass, "showKeyboard", "()V");
}

void hideKeyboard() {
    host::call(kViewClass, "hideKeyboard", "()V");
}

bool showMessage(const std::string& title, const std::string& text) {
    return host::call(kViewClass, "showMessageBox", "(Ljava/lang/String;Ljava/lang/String;)V", {title, text})
        .found;
}

void startFailed(const std::string& reason) {
    host::call(kViewClass, "startFailed", "(Ljava/lang/String;)V", {reason});
}

}  // namespace phone
