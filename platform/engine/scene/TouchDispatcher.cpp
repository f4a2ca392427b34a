/*
 * Tracks the fingers that are down and hands their events to the registered delegates. An entry
 * point turns points into Touch objects through active_, then dispatch walks snapshots of the two
 * delegate lists, targeted first, and gives the standard ones what was not swallowed. Snapshots
 * share their handlers with the live lists, so the removed flag set on unregistering is seen by a
 * dispatch already under way. An event and the dispatch inside it each borrow their own Scratch
 * level, which keeps nested calls from overwriting each other's lists.
 */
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
    // With priorities 0, 5, 5, 9 a new 5 lands at index 1, ahead of both older ones; a new 10
    // finds no match and goes to the end.
    list.insert(it, std::move(handler));
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority,
                                          bool swallowsTouches) {
    if (!delegate) return;
    std::vector<Touch*> claims;
    for (auto it = targeted_.begin(); it != targeted_.end(); ++it) {
        if ((*it)->targeted == delegate) {
            // The claims travel to the new handler, so a finger already down keeps reaching the
            // delegate. The old handler is replaced rather than edited because its place in the
            // list depends on the priority.
            claims = (*it)->claimed;
            (*it)->removed = true;
            targeted_.erase(it);
            break;
        }
    }
    auto handler = std::make_shared<Handler>();
    handler->targeted = delegate;
    // The delegate interfaces do not derive from Ref, so this cross-cast finds the Ref of an
    // object that inherits both and gives null for one that does not.
    handler->ref = dynamic_cast<Ref*>(delegate);
    handler->priority = priority;
    handler->swallows = swallowsTouches;
    handler->claimed = std::move(claims);
    insertByPriority(targeted_, std::move(handler));
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority) {
    if (!delegate) return;
    // A standard handler has no claims to carry over, so the old one is simply dropped. The
    // delegate becomes the newest of its priority and moves ahead of its equals.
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
    // The flags are set before the lists are cleared: a running dispatch holds these handlers in
    // its snapshot and learns of the removal only from the flag.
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

// Takes the next nesting level's working lists and empties them again when the event or dispatch ends
// (releasing what they hold, in order: touches after the delegates that saw them).
class TouchDispatcher::ScratchLevel {
  public:
    explicit ScratchLevel(TouchDispatcher& dispatcher) : dispatcher_(dispatcher) {
        // depth_ is the index of the next free level. The levels sit behind unique_ptr, so growing
        // the vector for a nested call leaves the Scratch references of the outer calls valid.
        if (dispatcher.scratch_.size() <= dispatcher.depth_)
            dispatcher.scratch_.push_back(std::make_unique<Scratch>());
        scratch_ = dispatcher.scratch_[dispatcher.depth_++].get();
    }
    ~ScratchLevel() {
        scratch_->targeted.clear();
        scratch_->standard.clear();
        scratch_->holds.clear();
        scratch_->touches.clear();
        scratch_->remaining.clear();
        // Spares are picked while touchHolds still has its references, so that a count of 1 there
        // means nobody else holds the touch.
        dispatcher_.keepSpareTouches(scratch_->touchHolds);
        scratch_->touchHolds.clear();
        // The level is given back last: releasing a delegate above may run its destructor, and an
        // event started from there must not get the lists being cleared.
        --dispatcher_.depth_;
    }
    Scratch& operator*() { return *scratch_; }

  private:
    TouchDispatcher& dispatcher_;
    Scratch* scratch_;
};

void TouchDispatcher::dispatch(Phase phase, const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    ScratchLevel level(*this);
    Scratch& s = *level;
    // Snapshots: delegates added during this dispatch wait for the next event; removed ones are skipped.
    HandlerList& targeted = s.targeted;
    HandlerList& standard = s.standard;
    targeted.assign(targeted_.begin(), targeted_.end());
    standard.assign(standard_.begin(), standard_.end());
    // Owned delegates are held before the first callback, since one delegate may release another
    // that comes later in the snapshot.
    for (auto& h : targeted)
        if (Ptr<Ref> hold = holdIfOwned(h->ref)) s.holds.push_back(std::move(hold));
    for (auto& h : standard)
        if (Ptr<Ref> hold = holdIfOwned(h->ref)) s.holds.push_back(std::move(hold));

    std::vector<Touch*>& remaining = s.remaining;
    // A copy, because swallowed touches are erased from it while the loop below still walks
    // touches.
    remaining.assign(touches.begin(), touches.end());
    // Each touch passes through the targeted delegates on its own. If fingers 1 and 2 go down
    // together and a swallowing delegate claims 1, the delegates after it see only 2, and the
    // standard ones get a list holding just 2.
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
                // The claim is dropped before the callback: a delegate that registers again from
                // touchEnded has its claims copied, and would otherwise carry over a touch that
                // has ended.
                if (phase != Phase::Moved)
                    h->claimed.erase(std::find(h->claimed.begin(), h->claimed.end(), touch));
                if (phase == Phase::Moved)
                    h->targeted->touchMoved(touch);
                else if (phase == Phase::Ended)
                    h->targeted->touchEnded(touch);
                else
                    h->targeted->touchCancelled(touch);
            }
            // This holds for moves and ends as well as for began. A claim without swallowing lets
            // the walk go on, so several delegates may claim one touch and each gets its later
            // events.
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

// Binary search, which relies on active_ being sorted by id. An unknown id gives end(), not the
// place where it would be inserted.
std::vector<TouchDispatcher::ActiveTouch>::iterator TouchDispatcher::findActive(int id) {
    auto it = std::lower_bound(active_.begin(), active_.end(), id,
                               [](const ActiveTouch& a, int key) { return a.first < key; });
    return it != active_.end() && it->first == id ? it : active_.end();
}

Ptr<Touch> TouchDispatcher::makeTouch(const TouchPoint& point) {
    if (spareTouches_.empty()) return makeRef<Touch>(point.id, point.location);
    Ptr<Touch> touch = std::move(spareTouches_.back());
    spareTouches_.pop_back();
    // init overwrites the id and all three locations, so nothing of the former finger remains in a
    // reused touch.
    touch->init(point.id, point.location);
    return touch;
}

void TouchDispatcher::keepSpareTouches(const std::vector<Ptr<Touch>>& holds) {
    // A few fingers at most are ever down at once; more spares than that would only be kept memory.
    constexpr std::size_t kMaxSpares = 10;
    for (const Ptr<Touch>& touch : holds) {
        if (spareTouches_.size() >= kMaxSpares) return;
        // The count of 1 is the reference in holds itself. A touch that is still in active_, held
        // by an outer event or kept through a Ptr by a delegate counts higher and is not reused.
        if (touch->referenceCount() != 1 || findActive(touch->getId()) != active_.end()) continue;
        if (std::find(spareTouches_.begin(), spareTouches_.end(), touch) == spareTouches_.end())
            spareTouches_.push_back(touch);
    }
}

void TouchDispatcher::touchesBegan(const TouchPoint* points, std::size_t count) {
    if (!dispatchEvents_) return;
    ScratchLevel level(*this);
    Scratch& s = *level;
    for (std::size_t i = 0; i < count; ++i) {
        const TouchPoint& p = points[i];
        auto old = findActive(p.id);
        if (old != active_.end()) {
            // The platform lost the end of this finger: close it before starting again.
            Ptr<Touch> stale = old->second;
            // Erased before the cancel goes out, so a delegate that answers it with
            // cancelAllTouches does not get the same touch cancelled twice; stale keeps the touch
            // alive meanwhile.
            active_.erase(old);
            dispatch(Phase::Cancelled, {stale.get()});
        }
        Ptr<Touch> touch = makeTouch(p);
        // Searched afresh, because the cancel above runs delegates that may have changed active_
        // and so invalidated old.
        auto at = std::lower_bound(active_.begin(), active_.end(), p.id,
                                   [](const ActiveTouch& a, int key) { return a.first < key; });
        active_.insert(at, {p.id, touch});
        // The raw pointer is taken before the Ptr is moved away. touchHolds then keeps it valid
        // even if a delegate cancels the touch during the dispatch and active_ lets go of it.
        s.touches.push_back(touch.get());
        s.touchHolds.push_back(std::move(touch));
    }
    dispatch(Phase::Began, s.touches);
}

void TouchDispatcher::moveAndDispatch(Phase phase, const TouchPoint* points, std::size_t count) {
    const bool lifts = phase == Phase::Ended || phase == Phase::Cancelled;
    ScratchLevel level(*this);
    Scratch& s = *level;
    for (std::size_t i = 0; i < count; ++i) {
        auto it = findActive(points[i].id);
        if (it == active_.end()) continue;
        it->second->moveTo(points[i].location);
        s.touches.push_back(it->second.get());
        s.touchHolds.push_back(it->second);
        // Lifted touches leave active_ before the dispatch, so a delegate that reads
        // activeTouchCount in its end callback no longer counts them.
        if (lifts) active_.erase(it);
    }
    // When no id was known the list is empty and dispatch returns at once.
    dispatch(phase, s.touches);
}

void TouchDispatcher::touchesMoved(const TouchPoint* points, std::size_t count) {
    if (dispatchEvents_) moveAndDispatch(Phase::Moved, points, count);
}

void TouchDispatcher::touchesEnded(const TouchPoint* points, std::size_t count) {
    if (dispatchEvents_) moveAndDispatch(Phase::Ended, points, count);
}

// Cancels arrive even while dispatch is off, so that no delegate is left holding a touch.
void TouchDispatcher::touchesCancelled(const TouchPoint* points, std::size_t count) {
    moveAndDispatch(Phase::Cancelled, points, count);
}

void TouchDispatcher::cancelAllTouches() {
    std::vector<TouchPoint> points;
    // The points are copied out first, since the cancel erases from active_. Each touch is
    // cancelled where it already is, so its delta is zero.
    for (auto& [id, touch] : active_) points.push_back({id, touch->getLocation()});
    touchesCancelled(points);
}

}  // namespace engine
