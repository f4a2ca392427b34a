/*
 * Turns registered armature data into a tree of joint nodes and moves them frame by frame. The
 * engine's update goes through Armature to its ArmatureAnimation, which advances a fractional
 * frame and calls back applyPose; that samples each bone's track and sets its joint. Events leave
 * through fire, after the pose has been set, so a handler sees the armature as it is drawn. init
 * must have succeeded before the animation is used, because both classes read the shared
 * definition it stores.
 */
#include "engine/armature/Armature.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

// ---- ArmatureAnimation ----

bool ArmatureAnimation::play(const std::string& name) {
    int index = owner_->getArmatureData().movementIndex(name);
    if (index < 0) {
        log("armature %s has no movement %s", owner_->getArmatureName().c_str(), name.c_str());
        return false;
    }
    return playByIndex(index);
}

// All state is set before the event is fired, since the handler may itself call play and must not
// have its choice overwritten on return.
bool ArmatureAnimation::playByIndex(int index) {
    if (index < 0 || index >= getMovementCount()) {
        log("armature %s has no movement %d", owner_->getArmatureName().c_str(), index);
        return false;
    }
    movement_ = index;
    frame_ = 0;
    ++serial_;
    playing_ = true;
    owner_->applyPose(movement_, frame_);
    fire(MovementEventType::START);
    return true;
}

void ArmatureAnimation::stop() {
    playing_ = false;
}

// Returns a reference, so the empty name used before the first play has to be a static.
const std::string& ArmatureAnimation::getCurrentMovementID() const {
    static const std::string none;
    return movement_ < 0 ? none : owner_->getArmatureData().movements[movement_].name;
}

int ArmatureAnimation::getMovementCount() const {
    return int(owner_->getArmatureData().movements.size());
}

void ArmatureAnimation::fire(MovementEventType type) {
    if (!callback_) return;
    Ptr<Armature> keep(owner_);  // the handler may remove the armature
    // The handler runs from a copy, because it may set another callback and so destroy the stored
    // one while it is still running.
    MovementEventCallback callback = callback_;
    std::string id = getCurrentMovementID();
    callback(owner_, type, id);
}

void ArmatureAnimation::update(float dt) {
    if (!playing_ || movement_ < 0 || dt <= 0) return;
    const MovementData& movement = owner_->getArmatureData().movements[movement_];
    // Replaying the same movement leaves its index and the playing flag as they were; only this
    // count shows that it was restarted.
    const unsigned serial = serial_;
    // At 24 frames per second, half a second adds 12 frames.
    frame_ += dt * owner_->getFrameRate();
    const float duration = float(movement.duration);
    if (frame_ < duration) {
        owner_->applyPose(movement_, frame_);
        return;
    }
    if (!movement.loop) {
        // Holds the pose on the last frame even if the step went past it. Playing is switched off
        // before the event, so a movement started by the handler keeps running.
        frame_ = duration;
        playing_ = false;
        owner_->applyPose(movement_, frame_);
        fire(MovementEventType::COMPLETE);
        return;
    }
    // A long frame may wrap more than once; each wrap is one loop completion.
    int wraps = int(frame_ / duration);
    // With a duration of 10, a step from frame 8 by 15 gives 23: two wraps, and the movement goes
    // on at frame 3.
    frame_ = std::fmod(frame_, duration);
    owner_->applyPose(movement_, frame_);
    for (int i = 0; i < wraps; ++i) {
        fire(MovementEventType::LOOP_COMPLETE);
        if (serial_ != serial || !playing_) break;  // the handler played or stopped something
    }
}

// ---- Armature ----

Ptr<Armature> Armature::create(const std::string& name) {
    return makeRef<Armature>(name);
}

Armature::Armature() : animation_(new ArmatureAnimation(this)) {}

Armature::~Armature() = default;

bool Armature::init(const std::string& name) {
    definition_ = ArmatureDataManager::shared().getArmature(name);
    if (!definition_) {
        log("armature %s is not registered", name.c_str());
        return false;
    }
    name_ = name;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    const ArmatureData& data = definition_->data;
    bones_.reserve(data.bones.size());
    for (const BoneData& bone : data.bones) {
        BoneNode node;
        // Points into the shared definition, which definition_ keeps alive as long as this
        // armature; the track pointers below rely on the same.
        node.data = &bone;
        node.joint = Node::create();
        node.joint->setCascadeOpacityEnabled(true);
        node.joint->setCascadeColorEnabled(true);
        node.joint->setName(bone.name);
        if (!bone.displays.empty()) {
            node.display = Sprite::createWithSpriteFrameName(bone.displays[0]);
            if (node.display) node.joint->addChild(node.display, 0);
        }
        Node* parent = this;
        // getBone searches only the bones added so far, so a child listed before its parent would
        // get null here.
        if (!bone.parent.empty()) parent = getBone(bone.parent);  // parents come first (ArmatureData)
        parent->addChild(node.joint, bone.z);
        bones_.push_back(node);
    }
    tracks_.reserve(data.movements.size());
    for (const MovementData& movement : data.movements) {
        // Holds one entry per bone in the order of bones_, so applyPose can use the same index for
        // both.
        std::vector<const std::vector<Keyframe>*> byBone;
        byBone.reserve(bones_.size());
        for (const BoneNode& bone : bones_) {
            auto track = movement.tracks.find(bone.data->name);
            byBone.push_back(track == movement.tracks.end() ? nullptr : &track->second);
        }
        tracks_.push_back(std::move(byBone));
    }
    applyPose(-1, 0);
    return true;
}

Node* Armature::getBone(const std::string& name) const {
    for (const BoneNode& b : bones_)
        if (b.data->name == name) return b.joint.get();
    return nullptr;
}

Sprite* Armature::getBoneDisplay(const std::string& name) const {
    for (const BoneNode& b : bones_)
        if (b.data->name == name) return b.display.get();
    return nullptr;
}

// An index outside the bone's list, such as -1, hides the sprite but keeps shownDisplay, so
// showing the same picture again needs no new frame.
void Armature::showDisplay(BoneNode& bone, int display) {
    if (!bone.display) return;
    if (display < 0 || display >= int(bone.data->displays.size())) {
        bone.display->setVisible(false);
        return;
    }
    bone.display->setVisible(true);
    // Only on a change: a frame missing from the atlas then logs once, not every frame.
    if (display != bone.shownDisplay) {
        bone.display->setSpriteFrame(bone.data->displays[display]);
        bone.shownDisplay = display;
    }
}

void Armature::applyPose(int movement, float frame) {
    const bool moving = movement >= 0 && movement < int(tracks_.size());
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        BoneNode& bone = bones_[i];
        BonePose pose;
        // Without a movement or a track the pose keeps its defaults and the bone stays at rest.
        if (moving && tracks_[movement][i]) pose = sampleTrack(*tracks_[movement][i], frame);
        bone.joint->setPosition(bone.data->x + pose.x, bone.data->y + pose.y);
        bone.joint->setScaleX(pose.scaleX);
        bone.joint->setScaleY(pose.scaleY);
        bone.joint->setRotation(pose.rotation);
        // Rounds instead of cutting off, so 127.5 becomes 128. Parsed key opacities lie in 0..255
        // and tweening stays between them, so the value fits the byte.
        bone.joint->setOpacity(uint8_t(std::lround(pose.opacity)));
        showDisplay(bone, pose.display);
    }
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::update(float dt) {
    animation_->update(dt);
}

}  // namespace engine
