/*
 * Fills and serves a name-keyed map of armature definitions. A load by file puts the atlas frames
 * in the sprite frame cache if needed, reads the JSON and passes its text to the in-memory path,
 * which parses it completely before touching the map.
 */
#include "engine/armature/ArmatureDataManager.h"

#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"

namespace engine {

ArmatureDataManager& ArmatureDataManager::shared() {
    static ArmatureDataManager manager;
    return manager;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& imageFile, const std::string& plistFile,
                                              const std::string& jsonFile) {
    // An empty plist name skips the atlas step, and a plist already loaded is not loaded again, so
    // several armature files can share one atlas.
    if (!plistFile.empty() && !SpriteFrameCache::shared().isPlistLoaded(plistFile)) {
        if (imageFile.empty()) {
            SpriteFrameCache::shared().addSpriteFramesWithFile(plistFile);
        } else {
            SpriteFrameCache::shared().addSpriteFramesWithFile(plistFile, imageFile);
        }
    }
    if (!FileUtils::shared().isFileExist(jsonFile)) {
        log("armature file %s not found", jsonFile.c_str());
        return false;
    }
    return addArmatureJson(FileUtils::shared().getStringFromFile(jsonFile), jsonFile);
}

bool ArmatureDataManager::addArmatureJson(const std::string& json, const std::string& what) {
    ArmatureFileData file;
    std::string error;
    if (!parseArmatureFile(json, &file, &error)) {
        log("armature file %s is unusable: %s", what.c_str(), error.c_str());
        return false;
    }
    for (ArmatureData& data : file.armatures) {
        // Each armature gets a new entry instead of overwriting the old one in place, since the
        // old one may still be held. The file-wide frame rate is copied into each.
        auto entry = std::make_shared<RegisteredArmature>();
        entry->frameRate = file.frameRate;
        entry->data = std::move(data);
        // The key comes from the entry because the name was moved out of data. A name repeated
        // within one file keeps its last definition.
        armatures_[entry->data.name] = entry;
    }
    return true;
}

std::shared_ptr<const RegisteredArmature> ArmatureDataManager::getArmature(const std::string& name) const {
    auto found = armatures_.find(name);
    return found == armatures_.end() ? nullptr : found->second;
}

}  // namespace engine
