// The data of armature files (FORMAT.md beside this file): parsing, checking and keyframe tweening.
//
// Parsing is strict about structure and lenient about defaults: a value of the wrong type, a bone whose
// parent does not exist, a parent cycle, keyframes out of order or outside the movement, or a track for an
// unknown bone reject the whole file (one error text), because a half-understood armature would animate
// wrongly. Absent optional fields take the defaults FORMAT.md gives. Knows nothing of nodes or sprites.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

struct BoneData {
    std::string name;
    std::string parent;  // "" for the armature root
    int z = 0;
    float x = 0, y = 0;
    std::vector<std::string> displays;  // sprite frame names
};

struct BonePose {
    float x = 0, y = 0;  // offset from the rest position, points
    float scaleX = 1, scaleY = 1;
    float rotation = 0;  // degrees, clockwise
    float opacity = 255;
    int display = 0;  // -1 hides the bone
};

struct Keyframe {
    int frame = 0;
    BonePose pose;
};

struct MovementData {
    std::string name;
    int duration = 0;  // frames
    bool loop = false;
    std::map<std::string, std::vector<Keyframe>> tracks;  // bone name -> keys in frame order
};

struct ArmatureData {
    std::string name;
    std::vector<BoneData> bones;  // parents before their children
    std::vector<MovementData> movements;

    const BoneData* bone(const std::string& name) const;
    // The index of a movement, or -1.
    int movementIndex(const std::string& name) const;
};

struct ArmatureFileData {
    float frameRate = 30;
    std::vector<ArmatureData> armatures;
};

// Parses the JSON text of an armature file; false with a message in *error.
bool parseArmatureFile(const std::string& json, ArmatureFileData* out, std::string* error);

// The pose of a track at a (fractional) frame: linear between keys, the nearest key outside them, the
// display of the last key at or before the frame. An empty track is the rest pose.
BonePose sampleTrack(const std::vector<Keyframe>& keys, float frame);

}  // namespace engine
