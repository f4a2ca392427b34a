// Screens by name for `--start NAME` and the script's `open NAME`: each name maps to a factory that builds
// the screen's scene, or, for an overlay, the layer that shows over another screen.
//
// The engine registers its own sample scene; the game registers its screens at start-up. A name that the
// command line knows but nobody registered is "not available" (the game has not built it yet).
//
// An overlay (the promotion layer) is not a screen of its own: it joins the scene of the screen that opened
// it, in front of that screen's layers, and when it goes that screen is there again, as on a phone. Opened
// first (`--start`), it shows over the screen registered with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace desktop {

using SceneFactory = std::function<engine::Ptr<engine::Scene>()>;
using OverlayFactory = std::function<engine::Ptr<engine::Node>()>;

// Registering a name again replaces its factory (a screen's or an overlay's).
void registerScreen(const std::string& name, SceneFactory factory);
// An overlay `name` whose first showing is over the screen `under`.
void registerOverlay(const std::string& name, const std::string& under, OverlayFactory factory);
bool hasScreen(const std::string& name);
// The scene of a screen, or null with a message in *error (unknown name, an overlay, or the factory made
// nothing).
engine::Ptr<engine::Scene> makeScreen(const std::string& name, std::string* error);
// Shows `name` through the director: a screen replaces the running scene (or runs first when none runs);
// an overlay joins the scene shown now, or the one that the next frame switches to, and with no scene at
// all runs over its `under` screen. False with a message in *error, and nothing changes.
bool openScreen(const std::string& name, std::string* error);
// The names `--start` accepts (registered or not).
const std::vector<std::string>& knownScreenNames();

}  // namespace desktop
