// Steps the actions of every node, owned by the director and updated once a frame after the scheduler.
//
// Order: targets in the order they first got an action, and each target's actions in the order they were
// run. An action added during an update gets its first step in the next update; one removed during an
// update is not stepped any more. A finished action is stopped and removed in the step that finished it.
// A target is kept alive while its actions step (so RemoveSelf or a callback that removes the node is safe).
//
// Removed actions and entries are swept at the end of the next update (never one by one: destroying a
// thousand nodes must not cost a thousand sweeps).
//
// Pausing is per target and lasts until resumeTarget or removeAllActionsFromTarget, whether or not the
// target has actions. It does not own targets: a node removes its actions in cleanup and in its destructor.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/Action.h"

namespace engine {

class Node;

class ActionManager {
  public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target. paused applies when the target has no pause state yet.
    // Refused (with a log line) when the action is null, the target is null or the action already runs.
    bool addAction(Ptr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, Node* target) const;
    std::size_t numberOfRunningActionsInTarget(Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    void update(float dt);

  private:
    struct Entry {
        Node* target = nullptr;
        std::vector<Ptr<Action>> actions;  // null slots are removed actions awaiting compaction
        bool paused = false;
    };

    Entry* find(Node* target) const;
    Entry& findOrCreate(Node* target, bool paused);
    void compact();
    void retire(Ptr<Action> action);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<Node*, Entry*> index_;
    std::vector<Ptr<Action>> retired_;  // removed during the current update; released after it
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
