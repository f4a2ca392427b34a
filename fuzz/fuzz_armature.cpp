// The armature file parser on any bytes: it must not crash, and what it accepts must hold together
// (every bone's parent comes before it, every movement's keys lie inside its duration and in frame order).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/armature/ArmatureData.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    engine::ArmatureFileData file;
    std::string error;
    if (!engine::parseArmatureFile(std::string(reinterpret_cast<const char*>(data), size), &file, &error))
        return 0;
    for (const engine::ArmatureData& armature : file.armatures) {
        for (std::size_t i = 0; i < armature.bones.size(); ++i) {
            const std::string& parent = armature.bones[i].parent;
            if (parent.empty()) continue;
            bool before = false;
            for (std::size_t j = 0; j < i; ++j) before = before || armature.bones[j].name == parent;
            if (!before) {
                std::fprintf(stderr, "bone %s accepted before its parent %s\n",
                             armature.bones[i].name.c_str(), parent.c_str());
                std::abort();
            }
        }
        for (const engine::MovementData& movement : armature.movements) {
            for (const auto& track : movement.tracks) {
                int previous = -1;
                for (const engine::Keyframe& key : track.second) {
                    if (key.frame <= previous || key.frame > movement.duration) {
                        std::fprintf(stderr, "movement %s track %s accepted key %d (after %d, duration %d)\n",
                                     movement.name.c_str(), track.first.c_str(), key.frame, previous,
                                     movement.duration);
                        std::abort();
                    }
                    previous = key.frame;
                }
            }
        }
    }
    return 0;
}
