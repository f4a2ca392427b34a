// SpriteFrameCache: sprite frames by name, loaded from plist atlases.
//
// Reads the common plist atlas formats: 0 (x/y/width/height/offsetX/offsetY/originalWidth/originalHeight
// numbers), 1 and 2 ("frame" "{{x,y},{w,h}}", "offset" "{x,y}", "rotated" (2), "sourceSize" "{w,h}") and 3
// ("textureRect", "spriteOffset", "textureRotated", "spriteSourceSize", "aliases"). Our asset build writes
// format 2. The texture is the metadata's "realTextureFileName" or "textureFileName" resolved beside the
// plist (then through FileUtils), or the plist's name with ".png" when the metadata names none.
//
// A name already in the cache keeps its first frame; a file already loaded is not read again until removed.
// Bad input never adds half an atlas: a missing or malformed plist or a missing texture adds nothing and
// logs one line. A single malformed frame entry, or one outside its texture, is skipped with one log line.
// Main thread only.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/core/Value.h"
#include "engine/nodes/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
  public:
    static SpriteFrameCache& shared();

    // Loads an atlas; returns the number of frames added (0 on failure, or when it was loaded before).
    int addSpriteFramesWithFile(const std::string& plist);
    // Loads an atlas whose texture is the given image file instead of the one its metadata names.
    int addSpriteFramesWithFile(const std::string& plist, const std::string& textureName);
    // Adds the frames of an already parsed atlas dictionary on a texture; `what` names it in log lines.
    int addSpriteFramesWithDictionary(const Value& atlas, Ptr<Texture> texture, const std::string& what);
    void addSpriteFrame(Ptr<SpriteFrame> frame, const std::string& name);
    bool isPlistLoaded(const std::string& plist) const;

    // The frame of that name; null and one log line "sprite frame NAME not found" when absent.
    Ptr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;
    // As above without the log line, for callers that only ask.
    Ptr<SpriteFrame> findSpriteFrame(const std::string& name) const;

    // Removes every frame (and forgets which atlases were loaded), so the next load reads the files afresh.
    void removeSpriteFrames();
    // Removes the frames that one atlas added.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    std::size_t count() const { return frames_.size(); }

  private:
    int load(const std::string& plist, const std::string* textureName);

    std::map<std::string, Ptr<SpriteFrame>> frames_;
    std::map<std::string, std::set<std::string>> framesByFile_;  // plist -> names it added
    std::set<std::string> loaded_;
};

namespace plistgeom {
// Parsers of the atlas geometry strings; false when the text does not hold exactly that many numbers.
bool parseRect(const std::string& text, Rect* out);  // "{{x,y},{w,h}}"
bool parseVec2(const std::string& text, Vec2* out);  // "{x,y}"
bool parseSize(const std::string& text, Size* out);  // "{w,h}"
}  // namespace plistgeom

}  // namespace engine
