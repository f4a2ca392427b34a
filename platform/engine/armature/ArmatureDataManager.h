// The process-wide registry of armature definitions, loaded from armature files (FORMAT.md).
//
// addArmatureFileInfo registers the file's atlas frames in the SpriteFrameCache and every armature the
// file defines, by name (a later file with the same armature name replaces it). A missing or malformed
// file logs one line and registers nothing from it. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/armature/ArmatureData.h"

namespace engine {

struct RegisteredArmature {
    ArmatureData data;
    float frameRate = 30;
};

class ArmatureDataManager {
  public:
    static ArmatureDataManager& shared();

    // Loads the atlas (image + plist) and the armature file; false when the armature file is unusable.
    bool addArmatureFileInfo(const std::string& imageFile, const std::string& plistFile,
                             const std::string& jsonFile);
    // Registers armatures from JSON text already in memory; `what` names it in the log line.
    bool addArmatureJson(const std::string& json, const std::string& what);

    // The definition of that name, or null. Armatures hold it, so replacing a file never pulls it from under
    // them.
    std::shared_ptr<const RegisteredArmature> getArmature(const std::string& name) const;
    void removeAll() { armatures_.clear(); }

  private:
    std::map<std::string, std::shared_ptr<const RegisteredArmature>> armatures_;
};

}  // namespace engine
