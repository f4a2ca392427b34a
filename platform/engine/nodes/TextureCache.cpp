#include "engine/nodes/TextureCache.h"

#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/PurgeHandlers.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"

namespace engine {

TextureCache& TextureCache::shared() {
    static TextureCache* cache = nullptr;
    static TextureCache* made = [] {
        // File-backed textures read their pixels again through the same look-up and decoder, or take them
        // from a worker that decoded them ahead.
        Texture::setPixelLoader(
            [](const std::string& path, int width, int height, std::vector<uint8_t>& rgba) {
                if (cache->takeAhead(path, width, height, &rgba)) return true;
                std::vector<unsigned char> bytes = FileUtils::shared().getFileData(path);
                if (bytes.empty()) return false;
                // Straight into the texture's rows, without a texture of its own to copy them from.
                int decodedWidth = 0, decodedHeight = 0;
                return Texture::decodeImage(bytes.data(), bytes.size(), path, &rgba, &decodedWidth,
                                            &decodedHeight) &&
                       decodedWidth == width && decodedHeight == height;
            });
        cache = new TextureCache();  // process-wide, never torn down
        purge_handlers::add([] { cache->purgeUnused(); });
        return cache;
    }();
    return *made;
}

int TextureCache::decodeAhead(const std::vector<std::string>& names) {
    int started = 0;
    for (const std::string& name : names) {
        const std::string path = name.empty() ? std::string() : FileUtils::shared().fullPathForFilename(name);
        if (path.empty() || textures_.count(path) || ahead_.count(path)) continue;
        std::unique_ptr<AheadDecode> decode = startAheadDecode(path, Texture::maxImageSize());
        if (!decode) continue;  // no thread to be had: the first read decodes it, as without a worker
        ahead_[path] = std::move(decode);
        ++started;
    }
    return started;
}

bool TextureCache::adoptAhead(std::unique_ptr<AheadDecode> decode) {
    if (!decode || decode->path.empty() || textures_.count(decode->path) || ahead_.count(decode->path))
        return false;  // dropped here, joining its worker
    const std::string path = decode->path;
    ahead_[path] = std::move(decode);
    return true;
}

TextureCache::AheadState TextureCache::aheadState(const std::string& name) const {
    auto found = ahead_.find(name);
    if (found == ahead_.end()) {
        const std::string path = FileUtils::shared().fullPathForFilename(name);
        found = path.empty() ? ahead_.end() : ahead_.find(path);
    }
    if (found == ahead_.end()) return AheadState::None;
    return found->second->finished.load(std::memory_order_acquire) ? AheadState::Finished
                                                                   : AheadState::Decoding;
}

bool TextureCache::takeAhead(const std::string& path, int width, int height, std::vector<uint8_t>* rgba) {
    auto found = ahead_.find(path);
    if (found == ahead_.end()) return false;
    std::unique_ptr<AheadDecode> decode = std::move(found->second);
    ahead_.erase(found);
    decode->finish();
    // A file changed between its worker's read and the texture's header read decodes again.
    if (!decode->decoded || decode->width != width || decode->height != height) return false;
    *rgba = std::move(decode->rgba);
    return true;
}

void TextureCache::dropAhead(const std::unordered_set<Texture*>* keep) {
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        auto texture = textures_.find(it->first);
        if (keep && texture != textures_.end() && keep->count(texture->second.get()))
            ++it;
        else
            it = ahead_.erase(it);  // joins its worker
    }
}

Ptr<Texture> TextureCache::addImage(const std::string& name) {
    if (name.empty()) {
        log("texture: empty file name");
        return nullptr;
    }
    std::string path = FileUtils::shared().fullPathForFilename(name);
    if (path.empty()) {
        log("texture file %s not found", name.c_str());
        return nullptr;
    }
    auto found = textures_.find(path);
    if (found != textures_.end()) return found->second;
    std::vector<unsigned char> bytes = FileUtils::shared().getFileData(path);
    if (bytes.empty()) {
        log("texture file %s cannot be read", name.c_str());
        return nullptr;
    }
    // Only the header now: the pixels are decoded when first read (drawn), so a picture that is loaded
    // but not shown yet (a battle's atlases at start-up) costs neither the time nor the memory.
    Ptr<Texture> texture =
        Texture::createFromFileHeader(bytes.data(), bytes.size(), currentContentScale(), path);
    if (!texture) return nullptr;  // createFromFileHeader logged the file
    textures_[path] = texture;
    return texture;
}

Ptr<Texture> TextureCache::addImageData(const std::string& key, const unsigned char* bytes,
                                        std::size_t length) {
    auto found = textures_.find(key);
    if (!key.empty() && found != textures_.end()) return found->second;
    Ptr<Texture> texture = Texture::createWithImageData(bytes, length, currentContentScale(), key);
    if (texture && !key.empty()) textures_[key] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& key, Ptr<Texture> texture) {
    if (key.empty() || !texture) return;
    textures_[key] = texture;
}

Ptr<Texture> TextureCache::textureForKey(const std::string& keyOrName) const {
    auto found = textures_.find(keyOrName);
    if (found != textures_.end()) return found->second;
    std::string path = FileUtils::shared().fullPathForFilename(keyOrName);
    found = path.empty() ? textures_.end() : textures_.find(path);
    return found != textures_.end() ? found->second : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& keyOrName) {
    if (textures_.erase(keyOrName)) return;
    std::string path = FileUtils::shared().fullPathForFilename(keyOrName);
    if (!path.empty()) textures_.erase(path);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

namespace {

// The textures that the nodes of a tree show (whether visible or not: a hidden button look comes back).
void collectTextures(Node* node, std::unordered_set<Texture*>& inUse) {
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        inUse.insert(sprite->getTexture());
    } else if (auto* atlas = dynamic_cast<LabelAtlas*>(node)) {
        inUse.insert(atlas->getTexture());
    } else if (auto* nine = dynamic_cast<NineSliceSprite*>(node)) {
        if (nine->getSpriteFrame()) inUse.insert(nine->getSpriteFrame()->texture());
    }
    for (const Ptr<Node>& child : node->getChildren()) collectTextures(child.get(), inUse);
}

}  // namespace

void TextureCache::purgeUnused() {
    removeUnusedTextures();
    std::unordered_set<Texture*> inUse;
    if (Scene* scene = Director::shared().getRunningScene()) collectTextures(scene, inUse);
    // Rows decoded ahead for the scene that has just come in stay for its first draw.
    dropAhead(&inUse);
    for (auto& entry : textures_)
        if (!inUse.count(entry.second.get())) entry.second->releasePixels();
}

void TextureCache::releaseFilePixels() {
    for (auto& entry : textures_) entry.second->releasePixels();
}

void TextureCache::removeAll() {
    dropAhead(nullptr);
    textures_.clear();
}

}  // namespace engine
