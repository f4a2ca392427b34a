// AnimationCache: frame animations by name, loaded from plists.
//
// Format 1: "animations" = { name: { "frames": [frame names], "delay": seconds per frame } }.
// Format 2 ("properties" { "format": 2, "spritesheets": [atlas plists] }): "animations" = { name: {
//   "frames": [ { "spriteframe": name, "delayUnits": n, "notification": {...} } ], "delayPerUnit": s,
//   "loops": n, "restoreOriginalFrame": bool } }. The atlases named in "spritesheets" are loaded into the
// sprite-frame cache first.
// Frames are looked up in the SpriteFrameCache when the file is read; a frame it lacks is skipped with one
// log line, and an animation left without frames is not added. A missing or malformed file adds nothing and
// logs one line. Main thread only.
#pragma once

#include <map>
#include <string>

#include "engine/core/Value.h"
#include "engine/nodes/Animation.h"

namespace engine {

class AnimationCache {
  public:
    static AnimationCache& shared();

    // Returns the number of animations added.
    int addAnimationsWithFile(const std::string& plist);
    int addAnimationsWithDictionary(const Value& dictionary, const std::string& what);
    void addAnimation(Ptr<Animation> animation, const std::string& name);
    // The animation of that name; null and one log line "animation NAME not found" when absent.
    Ptr<Animation> getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAll();
    std::size_t count() const { return animations_.size(); }

  private:
    std::map<std::string, Ptr<Animation>> animations_;
};

}  // namespace engine
