/*
 * Reads the running scene by name: runningScreen takes the scene from shownScene and passes its
 * last child to classNameOf, which names the object's dynamic type through typeid.
 */
#include "engine/scene/NodeClass.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"

namespace engine {

std::string classNameOf(const Node* node) {
    if (!node) return "";
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc, so it is freed here once name holds a copy;
    // free accepts the null of a failed call.
    std::free(demangled);
    return name;
}

Scene* shownScene() {
    Scene* scene = Director::shared().getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) return transition->getInScene();
    return scene;
}

std::string runningScreen() {
    Scene* scene = shownScene();
    if (!scene || scene->getChildren().empty()) return "";
    return classNameOf(scene->getChildren().back().get());
}

}  // namespace engine
