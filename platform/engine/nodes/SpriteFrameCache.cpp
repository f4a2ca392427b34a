/*
 * Loads sprite atlases from property lists and serves their frames by name. load() finds the plist
 * and its texture, then addSpriteFramesWithDictionary reads each entry through readFrame, checks
 * it against the texture and registers it. Three containers must stay in step: frames_ maps names
 * to frames, framesByFile_ records which names each atlas brought in, and loaded_ stops a plist
 * from being read twice. The removal methods undo these records so that an atlas can be dropped
 * and loaded again.
 */
#include "engine/nodes/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nodes/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/PropertyList.h"

namespace engine {

namespace plistgeom {
namespace {
// Reads the numbers of a brace-and-comma text such as "{{1,2},{3,4}}"; false on any other character.
bool numbers(const std::string& text, std::vector<float>* out) {
    out->clear();
    const char* p = text.c_str();
    // Numbers and commas must alternate, and this flag tells which is due. Braces are skipped like
    // blanks and not matched, so "{{1,2},{3,4}}" and "1,2,3,4" both give four numbers, while
    // "1,,2" and "1 2" fail.
    bool expectNumber = true;
    while (*p) {
        char c = *p;
        if (c == '{' || c == '}' || c == ' ' || c == '\t') {
            ++p;
            continue;
        }
        if (c == ',') {
            if (expectNumber) return false;
            expectNumber = true;
            ++p;
            continue;
        }
        if (!expectNumber) return false;
        char* end = nullptr;
        float value = std::strtof(p, &end);
        // strtof leaves end at p when it reads nothing, which would loop forever without this
        // test. It also accepts words such as "inf" and "nan", so the value must be finite.
        if (end == p || !std::isfinite(value)) return false;
        out->push_back(value);
        expectNumber = false;
        p = end;
    }
    // A flag still set here means the text ended in a comma.
    return !out->empty() && !expectNumber;
}
}  // namespace

bool parseRect(const std::string& text, Rect* out) {
    std::vector<float> n;
    // The count must match exactly, and the output is left untouched on failure.
    if (!numbers(text, &n) || n.size() != 4) return false;
    *out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

bool parseVec2(const std::string& text, Vec2* out) {
    std::vector<float> n;
    if (!numbers(text, &n) || n.size() != 2) return false;
    *out = Vec2(n[0], n[1]);
    return true;
}

bool parseSize(const std::string& text, Size* out) {
    std::vector<float> n;
    if (!numbers(text, &n) || n.size() != 2) return false;
    *out = Size(n[0], n[1]);
    return true;
}
}  // namespace plistgeom

namespace {

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // The slash is kept so that a file name can be appended directly: "ui/main.plist" gives "ui/",
    // and a bare name gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& plist) {
    std::size_t dot = plist.find_last_of('.');
    std::size_t slash = plist.find_last_of('/');
    // A dot before the last slash belongs to a directory: "v1.2/ui" becomes "v1.2/ui.png", whereas
    // "ui.plist" becomes "ui.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

// One frame entry of any supported format; false when a field it needs is missing or malformed.
bool readFrame(const Value& entry, int format, Rect* rect, bool* rotated, Vec2* offset, Size* source) {
    *rotated = false;
    *offset = Vec2();
    *source = Size();
    // The defaults set above stand for absent optional fields. A source left at 0 x 0 makes
    // SpriteFrame::init treat the picture as untrimmed.
    switch (format) {
        case 0: {
            // Only these four fields are required, as numbers or as text; the offset and original
            // size are read without a check. The original size loses its sign, so -64 counts as
            // 64.
            for (const char* key : {"x", "y", "width", "height"}) {
                if (!entry[key].isNumber() && !entry[key].isString()) return false;
            }
            *rect = Rect(entry["x"].asFloat(), entry["y"].asFloat(), entry["width"].asFloat(),
                         entry["height"].asFloat());
            *offset = Vec2(entry["offsetX"].asFloat(), entry["offsetY"].asFloat());
            *source = Size(std::fabs(entry["originalWidth"].asFloat()),
                           std::fabs(entry["originalHeight"].asFloat()));
            return true;
        }
        case 1:
        case 2: {
            if (!plistgeom::parseRect(entry["frame"].asString(), rect)) return false;
            // An absent offset or source size is fine, but one that is present and unreadable
            // rejects the whole frame.
            if (entry.asDict().contains("offset") &&
                !plistgeom::parseVec2(entry["offset"].asString(), offset)) {
                return false;
            }
            if (entry.asDict().contains("sourceSize") &&
                !plistgeom::parseSize(entry["sourceSize"].asString(), source)) {
                return false;
            }
            // Formats 1 and 2 share their keys; rotation is read for format 2 alone.
            if (format == 2) *rotated = entry["rotated"].asBool();
            return true;
        }
        case 3: {
            if (!plistgeom::parseRect(entry["textureRect"].asString(), rect)) return false;
            if (entry.asDict().contains("spriteOffset") &&
                !plistgeom::parseVec2(entry["spriteOffset"].asString(), offset)) {
                return false;
            }
            if (entry.asDict().contains("spriteSourceSize") &&
                !plistgeom::parseSize(entry["spriteSourceSize"].asString(), source)) {
                return false;
            }
            *rotated = entry["textureRotated"].asBool();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache* cache = new SpriteFrameCache();  // process-wide, never torn down
    return *cache;
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return load(plist, nullptr);
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureName) {
    return load(plist, &textureName);
}

bool SpriteFrameCache::isPlistLoaded(const std::string& plist) const {
    return loaded_.count(plist) != 0;
}

int SpriteFrameCache::load(const std::string& plist, const std::string* textureName) {
    // The key is the name exactly as passed, not the resolved path, so two spellings of one file
    // count as two atlases.
    if (loaded_.count(plist)) return 0;
    std::string fullPlist = FileUtils::shared().fullPathForFilename(plist);
    if (fullPlist.empty()) {
        log("sprite atlas %s not found", plist.c_str());
        return 0;
    }
    Value atlas = plist::readFile(fullPlist);
    if (atlas.isNull()) return 0;  // the reader logged why
    if (!atlas.isDict() || !atlas["frames"].isDict()) {
        log("sprite atlas %s is not a valid atlas", plist.c_str());
        return 0;
    }

    std::string textureFile;
    if (textureName) {
        textureFile = *textureName;
    } else {
        const Value& metadata = atlas["metadata"];
        textureFile = metadata["realTextureFileName"].asString();
        if (textureFile.empty()) textureFile = metadata["textureFileName"].asString();
    }
    Ptr<Texture> texture;
    // Reached when the metadata names no texture, or when the caller passed an empty name: the
    // plist's own name with a .png ending is tried.
    if (textureFile.empty()) {
        texture = TextureCache::shared().addImage(withPngExtension(plist));
    } else if (textureName) {
        // A name given by the caller is used as it is, without the plist's directory in front.
        texture = TextureCache::shared().addImage(textureFile);
    } else {
        // The metadata names the texture relative to the plist itself.
        std::string beside = directoryOf(fullPlist) + textureFile;
        texture =
            TextureCache::shared().addImage(FileUtils::shared().isFileExist(beside) ? beside : textureFile);
    }
    if (!texture) {
        log("sprite atlas %s: texture not loaded", plist.c_str());
        return 0;
    }

    int added = addSpriteFramesWithDictionary(atlas, texture, plist);
    // Recorded only once the texture is there, so a load that failed earlier can be tried again.
    // The count does not matter: an atlas whose names were all taken is still marked, and a repeat
    // returns 0 at once.
    loaded_.insert(plist);
    return added;
}

int SpriteFrameCache::addSpriteFramesWithDictionary(const Value& atlas, Ptr<Texture> texture,
                                                    const std::string& what) {
    if (!texture || !atlas["frames"].isDict()) {
        log("sprite atlas %s is not a valid atlas", what.c_str());
        return 0;
    }
    // Without a format entry the atlas is read as format 0. The -1 given to asInt lies outside the
    // accepted range, so the check below refuses it.
    int format = atlas["metadata"].asDict().contains("format") ? atlas["metadata"]["format"].asInt(-1) : 0;
    if (format < 0 || format > 3) {
        log("sprite atlas %s: unsupported format %d", what.c_str(), format);
        return 0;
    }
    int added = 0;
    // The entry is made even if no frame gets added. The loop adds nothing else to framesByFile_,
    // so the reference stays good throughout.
    std::set<std::string>& names = framesByFile_[what];
    for (const auto& entry : atlas["frames"].asDict()) {
        const std::string& name = entry.first;
        // A skipped name is not recorded for this file either, so removing this atlas later leaves
        // the earlier atlas's frame alone.
        if (frames_.count(name)) continue;  // the first atlas to define a name keeps it
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size source;
        if (!entry.second.isDict() || !readFrame(entry.second, format, &rect, &rotated, &offset, &source)) {
            log("sprite atlas %s: frame %s is malformed, skipped", what.c_str(), name.c_str());
            continue;
        }
        Ptr<SpriteFrame> frame = SpriteFrame::create(texture, rect, rotated, offset, source);
        if (!frame) {
            log("sprite atlas %s: frame %s is malformed, skipped", what.c_str(), name.c_str());
            continue;
        }
        // The renderer and pixel conversions read the region straight from the texture's pixels. Written as
        // "not inside" so that a NaN coordinate (format 0 takes plain numbers) is refused too.
        Rect region = frame->textureRegionInPixels();
        // The stored region counts, not the upright size: in a texture 1024 wide, a 30 x 10
        // picture at x = 1000 ends at 1030 and is skipped, but stored turned it ends at 1010 and
        // fits across.
        if (!(region.minX() >= 0 && region.minY() >= 0 && region.maxX() <= float(texture->pixelsWide()) &&
              region.maxY() <= float(texture->pixelsHigh()))) {
            log("sprite atlas %s: frame %s lies outside its texture, skipped", what.c_str(), name.c_str());
            continue;
        }
        frame->setName(name);
        frames_[name] = frame;
        names.insert(name);
        ++added;
        if (format == 3) {
            // Aliases point to the same frame object, whose name() stays the main name. They are
            // recorded for removal with the file but do not add to the returned count.
            for (const Value& alias : entry.second["aliases"].asArray()) {
                std::string aliasName = alias.asString();
                if (aliasName.empty() || frames_.count(aliasName)) continue;
                frames_[aliasName] = frame;
                names.insert(aliasName);
            }
        }
    }
    return added;
}

void SpriteFrameCache::addSpriteFrame(Ptr<SpriteFrame> frame, const std::string& name) {
    if (!frame || name.empty()) return;
    // The first name sticks: a frame registered again under a second name is found by both but
    // still reports the first.
    if (frame->name().empty()) frame->setName(name);
    // Replaces a frame already stored under this name, unlike atlas loading, and adds nothing to
    // the per-file records.
    frames_[name] = frame;
}

Ptr<SpriteFrame> SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    // Misses are silent here, which suits callers that have something else to try;
    // getSpriteFrameByName adds the log line.
    auto found = frames_.find(name);
    return found == frames_.end() ? nullptr : found->second;
}

Ptr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    Ptr<SpriteFrame> frame = findSpriteFrame(name);
    if (!frame) log("sprite frame %s not found", name.c_str());
    return frame;
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    framesByFile_.clear();
    // Without this, load() would take every earlier plist as present and return 0, and its frames
    // could not come back.
    loaded_.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto found = framesByFile_.find(plist);
    if (found != framesByFile_.end()) {
        // The record holds aliases too, so they go with their frames. Sprites that hold a frame
        // keep it alive through their own reference.
        for (const std::string& name : found->second) frames_.erase(name);
        framesByFile_.erase(found);
    }
    // Takes the same spelling that was used for loading, and lets the plist be read again.
    loaded_.erase(plist);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
    // Dropped from the file records as well, or a new frame added later under this name would
    // vanish when the old atlas is removed. Aliases of the frame stay registered.
    for (auto& entry : framesByFile_) entry.second.erase(name);
}

}  // namespace engine
