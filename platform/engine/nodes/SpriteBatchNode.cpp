/*
 * Both factories lead to init, which refuses a null texture, so a failed image load ends there;
 * the capacity is accepted for callers but has no effect on the node.
 */
#include "engine/nodes/SpriteBatchNode.h"

#include "engine/nodes/TextureCache.h"

namespace engine {

Ptr<SpriteBatchNode> SpriteBatchNode::create(const std::string& imageFile, std::size_t capacity) {
    return createWithTexture(TextureCache::shared().addImage(imageFile), capacity);
}

Ptr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Ptr<Texture> texture, std::size_t) {
    return makeRef<SpriteBatchNode>(std::move(texture));
}

bool SpriteBatchNode::init(Ptr<Texture> texture) {
    if (!texture) return false;
    texture_ = std::move(texture);
    return true;
}

}  // namespace engine
