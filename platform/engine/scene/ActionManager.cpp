#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::Entry* ActionManager::find(Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

ActionManager::Entry& ActionManager::findOrCreate(Node* target, bool paused) {
    if (Entry* e = find(target)) return *e;
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->paused = paused;
    Entry* raw = entry.get();
    entries_.push_back(std::move(entry));
    index_[target] = raw;
    return *raw;
}

bool ActionManager::addAction(Ptr<Action> action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: %s is null", action ? "the target" : "the action");
        return false;
    }
    if (action->getTarget()) {
        log("ActionManager::addAction: the action already runs on a node");
        return false;
    }
    Entry& entry = findOrCreate(target, paused);
    action->startWithTarget(target);
    entry.actions.push_back(std::move(action));
    return true;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = find(action->getOriginalTarget());
    if (!entry) return;
    for (auto& slot : entry->actions) {
        if (slot.get() == action) {
            Ptr<Action> hold = std::move(slot);
            slot = nullptr;
            needsCompact_ = true;
            hold->stop();
            retire(std::move(hold));
            break;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (auto& slot : entry->actions) {
        if (slot && slot->getTag() == tag) {
            removeAction(slot.get());
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (auto& slot : entry->actions) {
        if (!slot) continue;
        Ptr<Action> hold = std::move(slot);
        slot = nullptr;
        hold->stop();
        retire(std::move(hold));
    }
    entry->paused = false;
    entry->target = nullptr;  // marks the entry for removal, pause state included
    index_.erase(target);
    needsCompact_ = true;
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (auto& e : entries_)
        if (e->target) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    if (Entry* entry = find(target))
        for (auto& slot : entry->actions)
            if (slot && slot->getTag() == tag) return slot.get();
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    Entry* entry = find(target);
    if (!entry) return 0;
    return std::size_t(std::count_if(entry->actions.begin(), entry->actions.end(),
                                     [](const Ptr<Action>& a) { return bool(a); }));
}

void ActionManager::pauseTarget(Node* target) {
    if (target) findOrCreate(target, true).paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = find(target)) {
        entry->paused = false;
        if (entry->actions.empty()) {
            needsCompact_ = true;
        }
    }
}

bool ActionManager::isTargetPaused(Node* target) const {
    Entry* entry = find(target);
    return entry && entry->paused;
}

void ActionManager::update(float dt) {
    updating_ = true;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = entries_[i].get();
        Node* target = entry->target;
        if (!target || entry->paused) continue;
        const std::size_t actionCount = entry->actions.size();
        if (actionCount == 0) continue;
        // Keep the node alive while its actions step; a node that nobody owns is left alone.
        const bool owned = target->referenceCount() > 0;
        if (owned) target->retain();
        for (std::size_t j = 0; j < actionCount; ++j) {
            // No reference is taken on the action: one removed while it steps waits in retired_.
            Action* action = entry->actions[j].get();
            if (!action) continue;
            action->step(dt);
            // The node may have been cleaned up or paused by the step.
            if (entry->target != target) break;
            if (action->isDone() && entry->actions[j].get() == action) {
                action->stop();
                retire(std::move(entry->actions[j]));
                entry->actions[j] = nullptr;
                needsCompact_ = true;
            }
            if (entry->paused) break;
        }
        if (owned) target->release();
    }
    updating_ = false;
    retired_.clear();
    compact();
}

void ActionManager::retire(Ptr<Action> action) {
    // Outside an update the action may go at once; inside one, it may be the one stepping right now.
    if (updating_) retired_.push_back(std::move(action));
}

void ActionManager::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    for (auto& e : entries_) {
        auto& a = e->actions;
        a.erase(std::remove_if(a.begin(), a.end(), [](const Ptr<Action>& p) { return !p; }), a.end());
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [this](const std::unique_ptr<Entry>& e) {
                                      if (e->target && (!e->actions.empty() || e->paused)) return false;
                                      if (e->target) index_.erase(e->target);
                                      return true;
                                  }),
                   entries_.end());
}

}  // namespace engine
