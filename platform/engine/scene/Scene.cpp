/*
 * Builds a scene node anchored at its centre; init gives it the visible size the director reports
 * then.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Ptr<Scene> Scene::create() {
    return makeRef<Scene>();
}

Scene::Scene() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Scene::init() {
    setContentSize(Director::shared().getVisibleSize());
    return true;
}

}  // namespace engine
