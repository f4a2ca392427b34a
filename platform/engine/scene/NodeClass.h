// What a host or a tool reads of the running scene by name: a node's C++ class and the screen shown now.
#pragma once

#include <string>

namespace engine {

class Node;
class Scene;

// The C++ class of a node, namespace included ("engine::Sprite", "PrepareScene"); "" for null.
std::string classNameOf(const Node* node);
// The scene shown now: the running scene, or the incoming one while a transition plays.
Scene* shownScene();
// The screen: the class of the shown scene's front-most child, the screen's own layer ("" when there is
// none). A screen is a layer alone in its scene, or its front layer over a backdrop layer.
std::string runningScreen();

}  // namespace engine
