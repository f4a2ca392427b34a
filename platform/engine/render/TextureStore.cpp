#include "engine/render/TextureStore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nodes/TextureCache.h"

#include "engine/shaders/ShaderCache.h"

namespace engine {

namespace {
std::vector<TextureStore*>& liveStores() {
    static std::vector<TextureStore*> stores;
    return stores;
}
}  // namespace

void TextureStore::forgetEverywhere(Texture* texture) {
    for (TextureStore* store : liveStores()) store->forget(texture);
}

TextureStore::TextureStore(SDL_Renderer* renderer, int maxTextureSize)
    : renderer_(renderer), maxTextureSize_(maxTextureSize) {
    SDL_RendererInfo info;
    software_ =
        renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    static bool releaserInstalled = false;
    if (!releaserInstalled) {
        // The handle is the texture itself: a token that says some store holds a copy of it.
        Texture::setHandleReleaser([](void* handle) { forgetEverywhere(static_cast<Texture*>(handle)); });
        releaserInstalled = true;
    }
    liveStores().push_back(this);
}

TextureStore::~TextureStore() {
    auto& stores = liveStores();
    stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
    for (auto& e : textures_) SDL_DestroyTexture(e.second.texture);
    for (auto& e : converted_) SDL_DestroyTexture(e.second.texture);
    for (auto& e : pictures_)
        if (e.second.picture.texture) SDL_DestroyTexture(e.second.picture.texture);
}

void TextureStore::forget(Texture* texture) {
    auto found = textures_.find(texture);
    if (found != textures_.end()) {
        SDL_DestroyTexture(found->second.texture);
        textures_.erase(found);
    }
    for (auto it = converted_.begin(); it != converted_.end();) {
        if (it->first.first == texture) {
            SDL_DestroyTexture(it->second.texture);
            it = converted_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureStore::smooth(SDL_Texture* texture) const {
    if (!linear_) return;
    // Pictures of the small set drawn at twice their size, and any scaled sprite, are filtered instead of
    // showing blocks of pixels; the window's and the software renderer both honour the mode.
    if (SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear) != 0)
        log("render: no linear filtering for a texture: %s", SDL_GetError());
}

SDL_Texture* TextureStore::made(int width, int height, const std::string& what, bool writable) {
    if (width > maxTextureSize_ || height > maxTextureSize_) {
        log("render: texture %s is %dx%d, over the maximum texture size %d; not drawn", what.c_str(), width,
            height, maxTextureSize_);
        return nullptr;
    }
    // RGBA bytes in memory are ABGR8888 as a little-endian word.
    SDL_Texture* t = SDL_CreateTexture(
        renderer_, SDL_PIXELFORMAT_ABGR8888,
        // The software renderer keeps either as a surface; a streaming one can be read
        // back for a copy drawn without SDL (SoftwareCopy.h).
        writable || software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) {
        log("render: cannot create a texture for %s: %s", what.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    smooth(t);
    ++created_;
    return t;
}

SDL_Texture* TextureStore::upload(const uint8_t* rgba, int width, int height, const std::string& what) {
    SDL_Texture* t = made(width, height, what, false);
    if (t) SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    return t;
}

SDL_Texture* TextureStore::texture(Texture* texture) {
    if (!texture) return nullptr;
    auto found = textures_.find(texture);
    if (found != textures_.end() && found->second.generation == texture->generation())
        return found->second.texture;
    if (found != textures_.end()) {
        if (found->second.texture) {
            SDL_UpdateTexture(found->second.texture, nullptr, texture->pixels().data(),
                              texture->pixelsWide() * 4);
        }
        found->second.generation = texture->generation();
        return found->second.texture;
    }
    Entry entry;
    const int width = texture->pixelsWide(), height = texture->pixelsHigh();
    if (software_ && !texture->pixelsResident() &&
        TextureCache::shared().aheadState(texture->key()) == TextureCache::AheadState::Decoding) {
        // Its rows are still decoding on a worker, which the read below waits for: meanwhile the texture is
        // made and its memory touched, so that the upload is a copy into pages that are there already. (The
        // software renderer keeps a texture as a surface whatever its access; a streaming one can be
        // written.)
        entry.texture = made(width, height, texture->key(), true);
        void* pixels = nullptr;
        int pitch = 0;
        if (entry.texture && SDL_LockTexture(entry.texture, nullptr, &pixels, &pitch) == 0) {
            std::memset(pixels, 0, std::size_t(pitch) * std::size_t(height));
            SDL_UnlockTexture(entry.texture);
        }
    }
    const std::vector<uint8_t>& rows = texture->pixels();
    if (entry.texture)
        SDL_UpdateTexture(entry.texture, nullptr, rows.data(), width * 4);
    else
        entry.texture = upload(rows.data(), width, height, texture->key());
    entry.generation = texture->generation();
    textures_[texture] = entry;  // a failed upload is remembered, so it logs once
    texture->rendererHandle = texture;
    // The renderer's copy is the one that draws: a file's pixels need not be held twice.
    if (entry.texture) texture->releasePixels();
    return entry.texture;
}

SDL_Texture* TextureStore::converted(Texture* texture, const std::string& program) {
    if (!texture) return nullptr;
    // A program without a software look draws the plain texture; asked first, so such sprites do not copy
    // their whole texture every frame only to find nothing to convert.
    if (softwareEffect(program) == ShaderProgram::Effect::None) return this->texture(texture);
    auto key = std::make_pair(texture, program);
    auto found = converted_.find(key);
    if (found != converted_.end() && found->second.generation == texture->generation())
        return found->second.texture;
    const int width = texture->pixelsWide(), height = texture->pixelsHigh();
    std::vector<uint8_t> pixels = texture->pixels();  // converted on a copy; the texture keeps its own
    if (!convertPixels(program, pixels, width, height)) return this->texture(texture);
    if (found != converted_.end()) {
        SDL_DestroyTexture(found->second.texture);
        converted_.erase(found);
    }
    Entry entry;
    entry.texture = upload(pixels.data(), width, height, texture->key() + " " + program);
    entry.generation = texture->generation();
    converted_[key] = entry;
    texture->rendererHandle = texture;
    if (textures_.count(texture)) texture->releasePixels();  // read again for the conversion only
    return entry.texture;
}

const TextureStore::Picture& TextureStore::picture(const std::string& key,
                                                   const std::function<SDL_Surface*(int* padding)>& make) {
    auto found = pictures_.find(key);
    if (found != pictures_.end()) {
        found->second.lastUsed = frame_;
        return found->second.picture;
    }
    CachedPicture cached;
    cached.lastUsed = frame_;
    int padding = 0;
    SDL_Surface* surface = make(&padding);
    if (surface) {
        if (surface->w <= maxTextureSize_ && surface->h <= maxTextureSize_) {
            cached.picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            ++created_;
            if (cached.picture.texture) {
                SDL_SetTextureBlendMode(cached.picture.texture, SDL_BLENDMODE_BLEND);
                smooth(cached.picture.texture);
            }
            cached.picture.width = surface->w;
            cached.picture.height = surface->h;
            cached.picture.padding = padding;
        } else {
            log("render: a label picture of %dx%d is over the maximum texture size; not drawn", surface->w,
                surface->h);
        }
        SDL_FreeSurface(surface);
    }
    return pictures_.emplace(key, cached).first->second.picture;
}

void TextureStore::endFrame(unsigned maxIdleFrames) {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (frame_ - it->second.lastUsed > maxIdleFrames) {
            if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
