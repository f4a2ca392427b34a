// SpriteBatchNode: a plain node that groups sprites of one texture (an atlas) under one parent.
//
// Here it only orders and owns: the renderer draws its children like any others. It keeps the texture so
// that the atlas stays loaded while the node lives.
#pragma once

#include <string>

#include "engine/nodes/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteBatchNode : public Node {
  public:
    // Null (the texture cache logs the file) when the image cannot be loaded.
    static Ptr<SpriteBatchNode> create(const std::string& imageFile, std::size_t capacity = 29);
    static Ptr<SpriteBatchNode> createWithTexture(Ptr<Texture> texture, std::size_t capacity = 29);
    using Node::init;
    bool init(Ptr<Texture> texture);

    Texture* getTexture() const { return texture_.get(); }

  private:
    Ptr<Texture> texture_;
};

}  // namespace engine
