#include "engine/scene/TouchDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
// The delegate as a Ref when it is one and somebody owns it (see Scheduler.cpp for why count 0 is skipped).
Ptr<Ref> holdIfOwned(Ref* ref) {
    if (ref && ref->referenceCount() > 0) return Ptr<Ref>(ref);
    return nullptr;
}

bool contains(const std::vector<Touch*>& touches, Touch* touch) {
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}
}  // namespace

void TouchDispatcher::insertByPriority(HandlerList& list, std::shared_ptr<Handler> handler) {
    // Before every handler of the same or a higher number: the newest of a priority goes first.
    auto it = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<Handler>& h) {
        return h->priority >= handler->priority;
    });
    list.insert(it, std::move(handler));
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority,
                                          bool swallowsTouches) {
    if (!delegate) return;
    std::vector<Touch*> claims;
    for (auto it = targeted_.begin(); it != targeted_.end(); ++it) {
        if ((*it)->targeted == delegate) {
            claims = (*it)->claimed;
            (*it)->removed = true;
            targeted_.erase(it);
            break;
        }
    }
    auto handler = std::make_shared<Handler>();
    handler->targeted = delegate;
    handler->ref = dynamic_cast<Ref*>(delegate);
    handler->priority = priority;
    handler->swallows = swallowsTouches;
    handler->claimed = std::move(claims);
    insertByPriority(targeted_, std::move(handler));
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority) {
    if (!delegate) return;
    removeStandardDelegate(delegate);
    auto handler = std::make_shared<Handler>();
    handler->standard = delegate;
    handler->ref = dynamic_cast<Ref*>(delegate);
    handler->priority = priority;
    insertByPriority(standard_, std::move(handler));
}

void TouchDispatcher::removeTargetedDelegate(TargetedTouchDelegate* delegate) {
    for (auto it = targeted_.begin(); it != targeted_.end(); ++it) {
        if ((*it)->targeted == delegate) {
            (*it)->removed = true;
            targeted_.erase(it);
            return;
        }
    }
}

void TouchDispatcher::removeStandardDelegate(StandardTouchDelegate* delegate) {
    for (auto it = standard_.begin(); it != standard_.end(); ++it) {
        if ((*it)->standard == delegate) {
            (*it)->removed = true;
            standard_.erase(it);
            return;
        }
    }
}

void TouchDispatcher::removeAllDelegates() {
    for (auto& h : targeted_) h->removed = true;
    for (auto& h : standard_) h->removed = true;
    targeted_.clear();
    standard_.clear();
}

bool TouchDispatcher::isTargetedDelegateRegistered(TargetedTouchDelegate* delegate) const {
    return std::any_of(targeted_.begin(), targeted_.end(),
                       [&](const std::shared_ptr<Handler>& h) { return h->targeted == delegate; });
}

bool TouchDispatcher::isStandardDelegateRegistered(StandardTouchDelegate* delegate) const {
    return std::any_of(standard_.begin(), standard_.end(),
                       [&](const std::shared_ptr<Handler>& h) { return h->standard == delegate; });
}

void TouchDispatcher::dispatch(Phase phase, const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    // Snapshots: delegates added during this dispatch wait for the next event; removed ones are skipped.
    HandlerList targeted = targeted_;
    HandlerList standard = standard_;
    std::vector<Ptr<Ref>> holds;
    holds.reserve(targeted.size() + standard.size());
    for (auto& h : targeted) holds.push_back(holdIfOwned(h->ref));
    for (auto& h : standard) holds.push_back(holdIfOwned(h->ref));

    std::vector<Touch*> remaining = touches;
    for (Touch* touch : touches) {
        for (auto& h : targeted) {
            if (h->removed) continue;
            bool claimed = false;
            if (phase == Phase::Began) {
                // A delegate that claims and unregisters in the same call (a popup closing on a tap)
                // still swallows the touch; it just gets no more of it.
                if (h->targeted->touchBegan(touch)) {
                    claimed = true;
                    if (!h->removed) h->claimed.push_back(touch);
                }
            } else if (contains(h->claimed, touch)) {
                claimed = true;
                if (phase != Phase::Moved)
                    h->claimed.erase(std::find(h->claimed.begin(), h->claimed.end(), touch));
                if (phase == Phase::Moved)
                    h->targeted->touchMoved(touch);
                else if (phase == Phase::Ended)
                    h->targeted->touchEnded(touch);
                else
                    h->targeted->touchCancelled(touch);
            }
            if (claimed && h->swallows) {
                remaining.erase(std::find(remaining.begin(), remaining.end(), touch));
                break;
            }
        }
    }

    if (remaining.empty()) return;
    for (auto& h : standard) {
        if (h->removed) continue;
        switch (phase) {
            case Phase::Began:
                h->standard->touchesBegan(remaining);
                break;
            case Phase::Moved:
                h->standard->touchesMoved(remaining);
                break;
            case Phase::Ended:
                h->standard->touchesEnded(remaining);
                break;
            case Phase::Cancelled:
                h->standard->touchesCancelled(remaining);
                break;
        }
    }
}

void TouchDispatcher::touchesBegan(const std::vector<TouchPoint>& points) {
    if (!dispatchEvents_) return;
    std::vector<Touch*> touches;
    std::vector<Ptr<Touch>> holds;
    for (const TouchPoint& p : points) {
        auto old = active_.find(p.id);
        if (old != active_.end()) {
            // The platform lost the end of this finger: close it before starting again.
            Ptr<Touch> stale = old->second;
            active_.erase(old);
            dispatch(Phase::Cancelled, {stale.get()});
        }
        Ptr<Touch> touch = makeRef<Touch>(p.id, p.location);
        active_[p.id] = touch;
        touches.push_back(touch.get());
        holds.push_back(touch);
    }
    dispatch(Phase::Began, touches);
}

void TouchDispatcher::moveAndDispatch(Phase phase, const std::vector<TouchPoint>& points) {
    const bool lifts = phase == Phase::Ended || phase == Phase::Cancelled;
    std::vector<Touch*> touches;
    std::vector<Ptr<Touch>> holds;
    for (const TouchPoint& p : points) {
        auto it = active_.find(p.id);
        if (it == active_.end()) continue;
        it->second->moveTo(p.location);
        touches.push_back(it->second.get());
        holds.push_back(it->second);
        if (lifts) active_.erase(it);
    }
    dispatch(phase, touches);
}

void TouchDispatcher::touchesMoved(const std::vector<TouchPoint>& points) {
    if (dispatchEvents_) moveAndDispatch(Phase::Moved, points);
}

void TouchDispatcher::touchesEnded(const std::vector<TouchPoint>& points) {
    if (dispatchEvents_) moveAndDispatch(Phase::Ended, points);
}

// Cancels arrive even while dispatch is off, so that no delegate is left holding a touch.
void TouchDispatcher::touchesCancelled(const std::vector<TouchPoint>& points) {
    moveAndDispatch(Phase::Cancelled, points);
}

void TouchDispatcher::cancelAllTouches() {
    std::vector<TouchPoint> points;
    for (auto& [id, touch] : active_) points.push_back({id, touch->getLocation()});
    touchesCancelled(points);
}

}  // namespace engine
