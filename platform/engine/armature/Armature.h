// Armature: a node that shows a registered armature (ArmatureDataManager) as a tree of bones and plays its
// movements.
//
// Each bone is a joint node placed at its rest position plus the tweened key offset, scaled, rotated and
// faded by the key; its display is a Sprite child of the joint (anchor at the centre), and child bones are
// children of the joint, so they follow their parent. The armature and the joints cascade opacity and
// colour, so tinting or fading the armature reaches every bone.
//
// ArmatureAnimation advances while the armature is running (a scheduled per-frame update), in frames of
// the file's frame rate. Movement events go to one handler: Start when a movement is played, Complete once
// when a non-looping movement reaches its last frame (it then stops there), LoopComplete each time a looping
// movement wraps. The handler may play another movement or remove the armature; the armature stays alive
// until the handler returns.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

class Armature;

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

using MovementEventCallback =
    std::function<void(Armature*, MovementEventType, const std::string& movementId)>;

class ArmatureAnimation {
  public:
    // Plays a movement from its first frame; false (with a log line) when the armature has no such movement.
    bool play(const std::string& name);
    bool playByIndex(int index);
    // Stops on the current pose.
    void stop();
    bool isPlaying() const { return playing_; }
    const std::string& getCurrentMovementID() const;
    // The current frame (fractional) of the current movement.
    float getCurrentFrame() const { return frame_; }
    int getMovementCount() const;
    void setMovementEventCallFunc(MovementEventCallback callback) { callback_ = std::move(callback); }

    // Advances by dt seconds (the armature's update calls it).
    void update(float dt);

  private:
    friend class Armature;
    explicit ArmatureAnimation(Armature* owner) : owner_(owner) {}
    void fire(MovementEventType type);

    Armature* owner_;
    int movement_ = -1;
    float frame_ = 0;
    bool playing_ = false;
    unsigned serial_ = 0;  // counts play calls, so a handler that restarts is noticed
    MovementEventCallback callback_;
};

class Armature : public Node {
  public:
    // Null and one log line when no armature of that name is registered.
    static Ptr<Armature> create(const std::string& name);
    Armature();
    ~Armature() override;
    using Node::init;
    bool init(const std::string& name);

    ArmatureAnimation* getAnimation() { return animation_.get(); }
    const std::string& getArmatureName() const { return name_; }
    const ArmatureData& getArmatureData() const { return definition_->data; }
    float getFrameRate() const { return definition_->frameRate; }

    // The joint node of a bone, and the sprite that shows its display; null for unknown bones.
    Node* getBone(const std::string& name) const;
    Sprite* getBoneDisplay(const std::string& name) const;

    void onEnter() override;
    void update(float dt) override;

    // Puts every bone in the pose of the current movement at the given frame (rest pose without one).
    void applyPose(int movement, float frame);

  private:
    struct BoneNode {
        const BoneData* data;
        Ptr<Node> joint;
        Ptr<Sprite> display;
        int shownDisplay = 0;  // the display index the sprite was last set to
    };
    void showDisplay(BoneNode& bone, int display);

    std::string name_;
    std::shared_ptr<const RegisteredArmature> definition_;
    std::vector<BoneNode> bones_;
    // Each movement's track for each bone (null: none), found once so that posing looks up no names.
    std::vector<std::vector<const std::vector<Keyframe>*>> tracks_;
    std::unique_ptr<ArmatureAnimation> animation_;
};

}  // namespace engine
