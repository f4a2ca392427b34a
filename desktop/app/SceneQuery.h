// Reading the running scene for scripts and the demo: class names, the running screen, the dump, and
// finding nodes by sprite frame or kind, front-most first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace desktop {

// The C++ class of a node, namespace included ("engine::Sprite", "PrepareScene").
std::string className(const engine::Node* node);

// The scene shown now: the running scene, or the incoming one while a transition plays.
engine::Scene* currentScene();
// The screen: the class of the current scene's front-most child, the screen's own layer ("" when there is
// none). A screen is a layer alone in its scene, or, like the title, its front layer over a backdrop layer.
std::string runningScreen();

// The dump document: {"time", "screen", "observers", "settings", "nodes"} (see the command line's
// documentation): the game's own state only, so the same seed, clock and script give the same bytes.
// Numbers that are not finite (a real of inf or NaN in the settings) are written as null, so the dump is
// always JSON.
std::string dumpJson(double gameSeconds);
// The process's figures, which differ from run to run: {"time", "resident_kib"} (-1 where the resident
// memory cannot be read).
std::string processJson(double gameSeconds);

// Nodes that are visible all the way up and running, in front-to-back order (the reverse of drawing).
void forEachFrontToBack(engine::Node* root, const std::function<bool(engine::Node*)>& visit);
// The first such node showing sprite frame `name` with a size on the screen (a picture shrunk to nothing
// is not shown), or null.
engine::Node* findNodeShowingFrame(engine::Node* root, const std::string& name);
// The centre of a node's content box in world (design) points.
engine::Vec2 worldCentre(const engine::Node* node);

}  // namespace desktop
