/*
 * Turns plist dictionaries into Animation objects and keeps them by name. A file goes through
 * addAnimationsWithFile to addAnimationsWithDictionary, which checks the format, loads the listed
 * sprite sheets and hands each entry to the reader for that format. The readers resolve frame
 * names at once, so the sheets have to be loaded before them. Bad entries are logged and passed
 * over while the rest of the file still loads.
 */
#include "engine/nodes/AnimationCache.h"

#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/services/PropertyList.h"

namespace engine {

namespace {

Ptr<SpriteFrame> frameNamed(const std::string& frameName, const std::string& animation,
                            const std::string& what) {
    Ptr<SpriteFrame> frame = SpriteFrameCache::shared().findSpriteFrame(frameName);
    // The log names both the animation and its source; the null result lets the readers drop one
    // frame and keep the others.
    if (!frame) {
        log("animation %s in %s: sprite frame %s not found, skipped", animation.c_str(), what.c_str(),
            frameName.c_str());
    }
    return frame;
}

Ptr<Animation> readFormat1(const std::string& name, const Value& entry, const std::string& what) {
    // addSpriteFrame gives each frame one unit, so the delay per unit is the time per frame: 0.1
    // with 5 frames plays for 0.5 seconds.
    Ptr<Animation> animation =
        Animation::create(std::vector<Ptr<AnimationFrame>>(), entry["delay"].asFloat(), 1);
    for (const Value& frameName : entry["frames"].asArray()) {
        Ptr<SpriteFrame> frame = frameNamed(frameName.asString(), name, what);
        if (frame) animation->addSpriteFrame(frame);
    }
    return animation;
}

Ptr<Animation> readFormat2(const std::string& name, const Value& entry, const std::string& what) {
    std::vector<Ptr<AnimationFrame>> frames;
    for (const Value& item : entry["frames"].asArray()) {
        Ptr<SpriteFrame> frame = frameNamed(item["spriteframe"].asString(), name, what);
        if (!frame) continue;
        // The key is looked for first, so that an absent one means one unit.
        float units = item.asDict().contains("delayUnits") ? item["delayUnits"].asFloat(1) : 1.0f;
        frames.push_back(AnimationFrame::create(frame, units, item["notification"].asDict()));
    }
    int loops = entry.asDict().contains("loops") ? entry["loops"].asInt(1) : 1;
    // The frames carry their own units here: units 1 and 3 at 0.2 seconds per unit show for 0.2
    // and 0.6 seconds.
    Ptr<Animation> animation = Animation::create(std::move(frames), entry["delayPerUnit"].asFloat(), loops);
    animation->setRestoreOriginalFrame(entry["restoreOriginalFrame"].asBool());
    return animation;
}

}  // namespace

AnimationCache& AnimationCache::shared() {
    static AnimationCache* cache = new AnimationCache();  // process-wide, never torn down
    return *cache;
}

int AnimationCache::addAnimationsWithFile(const std::string& plistName) {
    Value dictionary = plist::readFile(plistName);
    if (dictionary.isNull()) return 0;  // the reader logged why
    if (!dictionary.isDict()) {
        log("animation file %s not loaded", plistName.c_str());
        return 0;
    }
    return addAnimationsWithDictionary(dictionary, plistName);
}

int AnimationCache::addAnimationsWithDictionary(const Value& dictionary, const std::string& what) {
    const Value& animations = dictionary["animations"];
    if (!animations.isDict()) {
        log("animation file %s has no animations dictionary", what.c_str());
        return 0;
    }
    const Value& properties = dictionary["properties"];
    // A file that names no format is read as format 1.
    int format = properties.asDict().contains("format") ? properties["format"].asInt(1) : 1;
    if (format != 1 && format != 2) {
        log("animation file %s: unsupported format %d", what.c_str(), format);
        return 0;
    }
    // This runs for both formats, so a format 1 file may list its sheets too.
    for (const Value& sheet : properties["spritesheets"].asArray()) {
        SpriteFrameCache::shared().addSpriteFramesWithFile(sheet.asString());
    }
    int added = 0;
    for (const auto& entry : animations.asDict()) {
        if (!entry.second.isDict()) {
            log("animation %s in %s is malformed, skipped", entry.first.c_str(), what.c_str());
            continue;
        }
        Ptr<Animation> animation = format == 1 ? readFormat1(entry.first, entry.second, what)
                                               : readFormat2(entry.first, entry.second, what);
        // Catches an entry with an empty list as well as one whose frames were all missing from
        // the cache.
        if (animation->frameCount() == 0) {
            log("animation %s in %s has no frames, not added", entry.first.c_str(), what.c_str());
            continue;
        }
        // A later animation of the same name replaces the earlier one, and still counts as added,
        // so the result can be larger than the growth of count().
        animations_[entry.first] = animation;
        ++added;
    }
    return added;
}

void AnimationCache::addAnimation(Ptr<Animation> animation, const std::string& name) {
    // A null animation or an empty name is ignored without a log line.
    if (animation && !name.empty()) animations_[name] = animation;
}

Ptr<Animation> AnimationCache::getAnimation(const std::string& name) const {
    // find is used because operator[] would insert a null entry for an unknown name, and could not
    // be called in a const method.
    auto found = animations_.find(name);
    if (found == animations_.end()) {
        log("animation %s not found", name.c_str());
        return nullptr;
    }
    // Callers get the cached object itself, not a copy: setLoops on it shows for everyone who
    // shares it. Use clone() for a private one.
    return found->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    animations_.erase(name);
}

void AnimationCache::removeAll() {
    // Releases only the cache's references; an animation held elsewhere lives on.
    animations_.clear();
}

}  // namespace engine
