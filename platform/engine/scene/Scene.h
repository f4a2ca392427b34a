// The root of what the director shows: a node whose content size is the visible size.
//
// Like a layer it ignores its anchor point for position and has its anchor at the centre (transitions
// scale and move whole scenes). A scene takes no input itself; its layers do.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
  public:
    static Ptr<Scene> create();
    Scene();
    bool init() override;
};

}  // namespace engine
