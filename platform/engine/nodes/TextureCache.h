// TextureCache: the process-wide store of decoded textures, keyed by full path (files) or by the caller's key
// (memory images). A texture stays cached until removed, so atlases load once.
//
// Looks files up through FileUtils; decodes with SDL2_image. The content scale recorded in each new texture
// is the director's content scale factor at load time. Main thread only, like every cache here; its only
// threads are decodeAhead's workers, which touch nothing but their own file and rows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/nodes/Texture.h"
#include "engine/nodes/TextureAhead.h"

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
    // Starts decoding the pictures of these resource files now, each on a worker thread of its own, so that
    // a first frame that shows them waits only for what is left of the longest decode instead of decoding
    // them one after another on the main thread. Nothing is cached yet: a texture made for one of the files
    // later (addImage) takes its worker's rows at the first read of its pixels, waiting for the worker if
    // it has not finished. Files that are missing, already cached or already decoding are skipped; anything
    // a worker does not decode (not a plain PNG, a damaged one, a size that is not the header's) is decoded
    // at that read on the main thread as before, with its log line. purgeUnused drops the rows that nothing
    // has taken but those of a texture that the running scene shows (the scene they were decoded for
    // comes in before its first draw); removeAll drops them all. Returns how many workers it started.
    int decodeAhead(const std::vector<std::string>& names);
    // Takes a decode started elsewhere (the desktop launcher's, begun before the game was loaded) as if
    // decodeAhead had started it for the file at its full path: a texture made for that path takes its
    // rows, and purgeUnused and removeAll drop it as theirs. A decode of a path that is already cached or
    // decoding is refused and dropped (its worker joined). True when it was taken.
    bool adoptAhead(std::unique_ptr<AheadDecode> decode);
    // Where decodeAhead's worker for this file stands: none (never started, or its rows taken or dropped),
    // still decoding, or finished with rows (or a failure) that nothing has taken yet.
    enum class AheadState { None, Decoding, Finished };
    AheadState aheadState(const std::string& name) const;
    // Lets every file-backed texture's pixels go (they are decoded again when read; Texture.h).
    void releaseFilePixels();
    // What the director's picture purge does here (Director::purgeUnusedPictures): removeUnusedTextures,
    // then the pixels of file-backed textures that no node of the running scene shows are let go.
    void purgeUnused();
    void removeAll();
    std::size_t count() const { return textures_.size(); }

  private:
    // The worker's rows for the file at `path` when it decoded them at this size (joining it first); false
    // when there is no worker for the file or its rows are not for this size.
    bool takeAhead(const std::string& path, int width, int height, std::vector<uint8_t>* rgba);
    // Drops the rows decoded ahead but for those of files whose texture is in `keep`.
    void dropAhead(const std::unordered_set<Texture*>* keep);

    std::map<std::string, Ptr<Texture>> textures_;
    std::map<std::string, std::unique_ptr<AheadDecode>> ahead_;
};

// The director's content scale factor (1 when no director runs yet). Textures record it when made.
float currentContentScale();

}  // namespace engine
