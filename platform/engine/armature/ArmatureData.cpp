/*
 * Reads an armature file from JSON into plain data, checks it on the way, and samples keyframe
 * tracks for playback. parseArmatureFile checks the top level and hands each armature to
 * readArmature, which reads the bones first and then the movements, whose keyframes go through
 * readKeyframe. The small read helpers share one rule: an absent member keeps its default, a wrong
 * type stops the parse with a message that says where. Playback relies on what is checked here:
 * parents before children, durations of at least 1 and strictly rising key frames.
 */
#include "engine/armature/ArmatureData.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <set>

namespace engine {

namespace {

using rapidjson::Value;

// Reads an optional member; false (with *error set) when it is there with the wrong type.
bool readNumber(const Value& object, const char* key, float* out, const std::string& where,
                std::string* error) {
    auto it = object.FindMember(key);
    // Success without a write: the caller's preset value is the default, so it must be set before
    // the call.
    if (it == object.MemberEnd()) return true;
    if (!it->value.IsNumber() || !std::isfinite(it->value.GetDouble())) {
        *error = where + ": \"" + key + "\" must be a number";
        return false;
    }
    *out = float(it->value.GetDouble());
    return true;
}

bool readInt(const Value& object, const char* key, int* out, const std::string& where, std::string* error) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return true;
    // A number written as 3.0 is a double to the parser and is refused, as is one beyond the range
    // of a 32-bit int.
    if (!it->value.IsInt()) {
        *error = where + ": \"" + key + "\" must be an integer";
        return false;
    }
    *out = it->value.GetInt();
    return true;
}

// The text is copied with its length, so a zero character inside it does not cut it short.
bool readString(const Value& object, const char* key, std::string* out, const std::string& where,
                std::string* error) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return true;
    if (!it->value.IsString()) {
        *error = where + ": \"" + key + "\" must be a string";
        return false;
    }
    *out = std::string(it->value.GetString(), it->value.GetStringLength());
    return true;
}

bool readKeyframe(const Value& v, int duration, const std::string& where, Keyframe* key, std::string* error) {
    if (!v.IsObject()) {
        *error = where + ": a keyframe must be an object";
        return false;
    }
    // Checked separately because readInt accepts an absent member, and a key without a frame would
    // silently land on the default one.
    if (!v.HasMember("frame")) {
        *error = where + ": a keyframe needs \"frame\"";
        return false;
    }
    BonePose& p = key->pose;
    // The chain stops at the first bad member, so the message names that one and is not
    // overwritten by a later one.
    if (!readInt(v, "frame", &key->frame, where, error) || !readNumber(v, "x", &p.x, where, error) ||
        !readNumber(v, "y", &p.y, where, error) || !readNumber(v, "scaleX", &p.scaleX, where, error) ||
        !readNumber(v, "scaleY", &p.scaleY, where, error) ||
        !readNumber(v, "rotation", &p.rotation, where, error) ||
        !readNumber(v, "opacity", &p.opacity, where, error) ||
        !readInt(v, "display", &p.display, where, error))
        return false;
    // Both ends are allowed: a duration of 10 takes keys at 0 to 10, and the key at 10 is the pose
    // a non-looping movement stops on.
    if (key->frame < 0 || key->frame > duration) {
        *error =
            where + ": keyframe " + std::to_string(key->frame) + " is outside 0.." + std::to_string(duration);
        return false;
    }
    // Opacity is clamped rather than refused, so 300 becomes 255; applyPose later stores it in a
    // byte.
    if (p.opacity < 0) p.opacity = 0;
    if (p.opacity > 255) p.opacity = 255;
    // -1 means that no picture is shown, which showDisplay carries out by hiding the sprite.
    if (p.display < -1) {
        *error = where + ": display must be -1 or an index";
        return false;
    }
    return true;
}

// Fills the armature step by step, so after a failure it may be half filled; the caller drops it
// then.
bool readArmature(const Value& a, ArmatureData* out, std::string* error) {
    if (!a.IsObject()) {
        *error = "an armature must be an object";
        return false;
    }
    if (!readString(a, "name", &out->name, "armature", error)) return false;
    if (out->name.empty()) {
        *error = "an armature needs a name";
        return false;
    }
    const std::string where = "armature " + out->name;
    auto bones = a.FindMember("bones");
    if (bones == a.MemberEnd() || !bones->value.IsArray()) {
        *error = where + ": \"bones\" must be an array";
        return false;
    }
    // Bones are first gathered in file order, because a file may name a parent that comes later.
    std::vector<BoneData> unordered;
    std::set<std::string> names;
    for (const Value& b : bones->value.GetArray()) {
        BoneData bone;
        if (!b.IsObject()) {
            *error = where + ": a bone must be an object";
            return false;
        }
        if (!readString(b, "name", &bone.name, where, error) ||
            !readString(b, "parent", &bone.parent, where, error) || !readInt(b, "z", &bone.z, where, error) ||
            !readNumber(b, "x", &bone.x, where, error) || !readNumber(b, "y", &bone.y, where, error))
            return false;
        // insert reports whether the name was new, so one test finds duplicates and records the
        // name. An absent name is still empty and is refused too.
        if (bone.name.empty() || !names.insert(bone.name).second) {
            *error = where + ": bone names must be present and unique (\"" + bone.name + "\")";
            return false;
        }
        auto displays = b.FindMember("displays");
        if (displays != b.MemberEnd()) {
            if (!displays->value.IsArray()) {
                *error = where + ": bone " + bone.name + ": \"displays\" must be an array of frame names";
                return false;
            }
            for (const Value& d : displays->value.GetArray()) {
                if (!d.IsString()) {
                    *error = where + ": bone " + bone.name + ": \"displays\" must be an array of frame names";
                    return false;
                }
                bone.displays.emplace_back(d.GetString(), d.GetStringLength());
            }
        }
        unordered.push_back(std::move(bone));
    }
    // Order parents before children; what cannot be placed has a missing parent or is in a cycle.
    std::set<std::string> placed;
    // Each pass places the bones whose parent is already placed. For the file order C (parent B),
    // B (parent A), A, the first pass places A, the second B and the third C; a file already in
    // order needs one pass. Armature::init depends on the result, as it looks up each parent among
    // the joints made before.
    while (out->bones.size() < unordered.size()) {
        bool progress = false;
        for (const BoneData& bone : unordered) {
            if (placed.count(bone.name)) continue;
            if (bone.parent.empty() || placed.count(bone.parent)) {
                out->bones.push_back(bone);
                placed.insert(bone.name);
                progress = true;
            }
        }
        // A pass that places nothing would repeat forever, so it ends the parse. At least one bone
        // is unplaced at this point, so the search below finds one to report and returns.
        if (!progress) {
            for (const BoneData& bone : unordered) {
                if (!placed.count(bone.name)) {
                    *error = where + ": bone " + bone.name + " has parent \"" + bone.parent +
                             (names.count(bone.parent) ? "\" in a cycle" : "\" that does not exist");
                    return false;
                }
            }
        }
    }

    // Read after the bones, since each track is checked against the finished bone list. An
    // armature without movements is valid and just shows its rest pose.
    auto movements = a.FindMember("movements");
    if (movements == a.MemberEnd()) return true;
    if (!movements->value.IsArray()) {
        *error = where + ": \"movements\" must be an array";
        return false;
    }
    std::set<std::string> movementNames;
    for (const Value& m : movements->value.GetArray()) {
        MovementData movement;
        if (!m.IsObject()) {
            *error = where + ": a movement must be an object";
            return false;
        }
        if (!readString(m, "name", &movement.name, where, error) ||
            !readInt(m, "duration", &movement.duration, where, error))
            return false;
        const std::string mwhere = where + ": movement " + movement.name;
        // Unique names matter because movementIndex returns the first match, so a second movement
        // of that name could not be played by name.
        if (movement.name.empty() || !movementNames.insert(movement.name).second) {
            *error = where + ": movement names must be present and unique (\"" + movement.name + "\")";
            return false;
        }
        // ArmatureAnimation::update divides by the duration when a movement loops, so zero must
        // not get through.
        if (movement.duration < 1) {
            *error = mwhere + ": \"duration\" must be at least 1 frame";
            return false;
        }
        auto loop = m.FindMember("loop");
        if (loop != m.MemberEnd()) {
            if (!loop->value.IsBool()) {
                *error = mwhere + ": \"loop\" must be true or false";
                return false;
            }
            movement.loop = loop->value.GetBool();
        }
        auto tracks = m.FindMember("tracks");
        if (tracks != m.MemberEnd()) {
            if (!tracks->value.IsObject()) {
                *error = mwhere + ": \"tracks\" must be an object of bone name -> keyframes";
                return false;
            }
            for (auto t = tracks->value.MemberBegin(); t != tracks->value.MemberEnd(); ++t) {
                std::string boneName(t->name.GetString(), t->name.GetStringLength());
                // Points into out->bones, which no longer grows at this stage, so the pointer
                // holds while the track is read.
                const BoneData* bone = out->bone(boneName);
                const std::string twhere = mwhere + ": track " + boneName;
                if (!bone) {
                    *error = twhere + ": no such bone";
                    return false;
                }
                if (!t->value.IsArray()) {
                    *error = twhere + ": keyframes must be an array";
                    return false;
                }
                std::vector<Keyframe> keys;
                for (const Value& k : t->value.GetArray()) {
                    Keyframe key;
                    if (!readKeyframe(k, movement.duration, twhere, &key, error)) return false;
                    // The size is cast to int so that -1 compares as less than it; as unsigned it
                    // would count as a huge index and be refused. A bone without displays takes
                    // any index, because it has no sprite and showDisplay returns at once.
                    if (key.pose.display >= int(bone->displays.size()) && !bone->displays.empty()) {
                        *error = twhere + ": display " + std::to_string(key.pose.display) +
                                 " is not one of the bone's";
                        return false;
                    }
                    // Equal frames are refused too: sampleTrack divides by the distance between
                    // neighbouring keys, which must not be zero.
                    if (!keys.empty() && key.frame <= keys.back().frame) {
                        *error = twhere + ": keyframes must be in ascending frame order";
                        return false;
                    }
                    keys.push_back(key);
                }
                // An empty array is kept as an empty track, which sampleTrack answers with the
                // default pose. If the file names a bone twice in one movement, the later track
                // replaces the earlier.
                movement.tracks[boneName] = std::move(keys);
            }
        }
        out->movements.push_back(std::move(movement));
    }
    return true;
}

}  // namespace

// The result points into the bones vector, so it is valid only until that vector changes; null
// means no such bone.
const BoneData* ArmatureData::bone(const std::string& name) const {
    for (const BoneData& b : bones)
        if (b.name == name) return &b;
    return nullptr;
}

// Returns -1 for an unknown name, which ArmatureAnimation::play turns into a log line and false.
int ArmatureData::movementIndex(const std::string& name) const {
    for (std::size_t i = 0; i < movements.size(); ++i)
        if (movements[i].name == name) return int(i);
    return -1;
}

bool parseArmatureFile(const std::string& json, ArmatureFileData* out, std::string* error) {
    rapidjson::Document doc;
    // Iterative: nesting depth costs heap, not stack, so a deeply nested file fails to parse, not the
    // process.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError()) {
        *error = std::string("not valid JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                 " at offset " + std::to_string(doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject()) {
        *error = "the top level must be an object";
        return false;
    }
    // Everything is collected in a local and moved to the caller at the very end, so on failure
    // the caller's data is untouched and only the error is set.
    ArmatureFileData data;
    // A file without a version counts as version 1.
    int version = 1;
    if (!readInt(doc, "version", &version, "file", error)) return false;
    if (version != 1) {
        *error = "version " + std::to_string(version) + " is not supported";
        return false;
    }
    if (!readNumber(doc, "frameRate", &data.frameRate, "file", error)) return false;
    // Zero is refused and 1000 accepted. A zero rate would leave every movement standing on its
    // first frame.
    if (!(data.frameRate > 0 && data.frameRate <= 1000)) {
        *error = "\"frameRate\" must be between 0 and 1000";
        return false;
    }
    auto armatures = doc.FindMember("armatures");
    if (armatures == doc.MemberEnd() || !armatures->value.IsArray()) {
        *error = "\"armatures\" must be an array";
        return false;
    }
    for (const Value& a : armatures->value.GetArray()) {
        ArmatureData armature;
        if (!readArmature(a, &armature, error)) return false;
        data.armatures.push_back(std::move(armature));
    }
    *out = std::move(data);
    return true;
}

// Gives the pose at a fractional frame. Before the first key and after the last one the nearest
// key holds; between two keys the values are mixed in a straight line. With x 0 at frame 0 and x
// 20 at frame 10, frame 4 gives t = 0.4 and x = 8.
BonePose sampleTrack(const std::vector<Keyframe>& keys, float frame) {
    if (keys.empty()) return BonePose();
    if (frame <= keys.front().frame) return keys.front().pose;
    if (frame >= keys.back().frame) return keys.back().pose;
    // Finds the first key after the frame. The two tests above place the frame strictly between
    // the first and last keys, so a key is always found and a.frame <= frame < b.frame.
    std::size_t next = 1;
    while (next < keys.size() && keys[next].frame <= frame) ++next;
    const Keyframe& a = keys[next - 1];
    const Keyframe& b = keys[next];
    float t = (frame - a.frame) / float(b.frame - a.frame);
    auto mix = [t](float u, float v) { return u + (v - u) * t; };
    BonePose p;
    p.x = mix(a.pose.x, b.pose.x);
    p.y = mix(a.pose.y, b.pose.y);
    p.scaleX = mix(a.pose.scaleX, b.pose.scaleX);
    p.scaleY = mix(a.pose.scaleY, b.pose.scaleY);
    // Angles are mixed as plain numbers, not by the shortest turn: from 350 to 10 the halfway
    // value is 180. A short turn across zero has to be written as 350 to 370.
    p.rotation = mix(a.pose.rotation, b.pose.rotation);
    p.opacity = mix(a.pose.opacity, b.pose.opacity);
    // Pictures cannot be mixed, so the earlier key's display stays until the next key's frame is
    // reached.
    p.display = a.pose.display;
    return p;
}

}  // namespace engine
