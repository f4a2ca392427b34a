// Purge handlers: what the caches above the scene graph release when the director purges unused pictures
// (Director::purgeUnusedPictures: at a scene change, and on the host's memory warning). The director sits
// below the caches that hold pictures, so they register here instead of being called by name.
//
// Handlers run in the order they were added. Main thread only.
#pragma once

#include <functional>

namespace engine {
namespace purge_handlers {

// Adds a handler; the id removes it.
int add(std::function<void()> handler);
void remove(int id);
// Runs every handler.
void runAll();

}  // namespace purge_handlers
}  // namespace engine
