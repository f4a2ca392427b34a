// TextureCache: the process-wide store of decoded textures, keyed by full path (files) or by the caller's key
// (memory images). A texture stays cached until removed, so atlases load once.
//
// Looks files up through FileUtils; decodes with SDL2_image. The content scale recorded in each new texture
// is the director's content scale factor at load time. Main thread only, like every cache here.
#pragma once

#include <map>
#include <string>

#include "engine/nodes/Texture.h"

namespace engine {

class TextureCache {
  public:
    static TextureCache& shared();

    // The texture of a resource file. Null and one log line naming the file when it is missing or its header
    // is refused (Texture::createFromFileHeader); the pixels are decoded at their first read, and a body
    // that does not decode then gives transparent pixels and one log line.
    Ptr<Texture> addImage(const std::string& name);
    // A texture from PNG or JPEG bytes held in memory, cached under key (a second call with the same key
    // returns the cached texture). Null and one log line when the bytes do not decode.
    Ptr<Texture> addImageData(const std::string& key, const unsigned char* bytes, std::size_t length);
    // Caches an existing texture under key (replacing any other under that key).
    void addTexture(const std::string& key, Ptr<Texture> texture);
    // The cached texture for a key or a resource name, or null (no load, no log line).
    Ptr<Texture> textureForKey(const std::string& keyOrName) const;
    void removeTextureForKey(const std::string& keyOrName);
    // Drops textures that nothing but the cache holds.
    void removeUnusedTextures();
    // Lets every file-backed texture's pixels go (they are decoded again when read; Texture.h).
    void releaseFilePixels();
    // What the director's picture purge does here (Director::purgeUnusedPictures): removeUnusedTextures,
    // then the pixels of file-backed textures that no node of the running scene shows are let go.
    void purgeUnused();
    void removeAll();
    std::size_t count() const { return textures_.size(); }

  private:
    std::map<std::string, Ptr<Texture>> textures_;
};

// The director's content scale factor (1 when no director runs yet). Textures record it when made.
float currentContentScale();

}  // namespace engine
