#include "engine/nodes/TextureCache.h"

namespace engine {

// Provisional until the director lands: textures load at scale 1.
float currentContentScale() { return 1.0f; }

}  // namespace engine
