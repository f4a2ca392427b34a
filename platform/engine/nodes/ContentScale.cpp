/*
 * Reads the director's content scale factor, using 1 when it is not positive.
 */
#include "engine/nodes/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

float currentContentScale() {
    float scale = Director::shared().getContentScaleFactor();
    return scale > 0 ? scale : 1.0f;
}

}  // namespace engine
