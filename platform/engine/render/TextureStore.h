// The renderer's GPU copies of engine textures, label pictures and converted looks, for one SDL_Renderer.
//
// An engine Texture is uploaded on first use and again whenever its generation changes; when the Texture
// is destroyed every store drops its copies (through Texture's handle releaser). Converted looks (the
// "grayscale" and "outline" programs) are made once per texture, program and generation. Label pictures
// are cached by a key that names everything the picture depends on, and dropped after they go unused for
// a while. A texture larger than the maximum texture size is not uploaded (one log line); it draws nothing.
// Every texture it makes is scaled with linear filtering unless filtering is turned off (before any upload:
// tests that compare the exact pixels of two drawing paths).
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/nodes/Texture.h"

namespace engine {

class TextureStore {
  public:
    TextureStore(SDL_Renderer* renderer, int maxTextureSize);
    ~TextureStore();
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    SDL_Texture* texture(Texture* texture);
    // The texture drawn with a program ("grayscale", "outline"); the plain texture for unknown programs.
    SDL_Texture* converted(Texture* texture, const std::string& program);

    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        int padding = 0;  // pixels around the content box (blurred shadows)
    };
    // A cached picture, made by `make` (which returns a surface to upload, or null for nothing) on a miss.
    // A miss that made nothing is remembered too, so a broken font does not retry every frame.
    const Picture& picture(const std::string& key, const std::function<SDL_Surface*(int* padding)>& make);
    // Ends a frame: pictures unused for `maxIdleFrames` frames are released.
    void endFrame(unsigned maxIdleFrames = 300);

    int maxTextureSize() const { return maxTextureSize_; }
    // Linear filtering (the default) or nearest pixels for the textures made from now on.
    void setLinearFiltering(bool linear) { linear_ = linear; }
    std::size_t textureCount() const { return textures_.size(); }
    std::size_t pictureCount() const { return pictures_.size(); }
    // Counts every SDL texture this store has made: a picture drawn from a texture that is new since the
    // last frame may sit at the address of one that is gone.
    unsigned long texturesCreated() const { return created_; }

    // Drops the copies of a texture that is going away (every live store).
    static void forgetEverywhere(Texture* texture);

  private:
    bool linear_ = true;
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint32_t generation = 0;
    };
    struct CachedPicture {
        Picture picture;
        unsigned lastUsed = 0;
    };
    void smooth(SDL_Texture* texture) const;
    // A new texture of this size (its blend and scale modes set; streaming when `writable`), or null with a
    // log line.
    SDL_Texture* made(int width, int height, const std::string& what, bool writable);
    SDL_Texture* upload(const uint8_t* rgba, int width, int height, const std::string& what);
    void forget(Texture* texture);

    SDL_Renderer* renderer_;
    int maxTextureSize_;
    std::unordered_map<Texture*, Entry> textures_;
    std::map<std::pair<Texture*, std::string>, Entry> converted_;
    std::unordered_map<std::string, CachedPicture> pictures_;
    unsigned frame_ = 0;
    unsigned long created_ = 0;
    bool software_ = false;  // SDL's software renderer
};

}  // namespace engine
