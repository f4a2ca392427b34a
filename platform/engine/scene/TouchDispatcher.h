// Delivers touch events to registered delegates, owned by the director.
//
// Two kinds of delegates:
//  - targeted (TargetedTouchDelegate): gets one touch at a time. touchBegan returns true to claim the touch;
//    only a delegate that claimed a touch gets its touchMoved / touchEnded / touchCancelled.
//    A swallowing delegate that claims a touch hides it from every delegate after it (targeted and standard).
//  - standard (StandardTouchDelegate): gets every touch of an event that no swallowing delegate claimed,
//    in one call (touchesBegan / Moved / Ended / Cancelled).
//
// Order: targeted delegates first, then standard ones. Within each kind, lower priority numbers first; among
// equal priorities the delegate registered LAST goes first (a layer entered later is on top, so an alert's
// menu sees a touch before the menu of the screen under it).
//
// Safety: delegates may register and unregister during a dispatch. A delegate unregistered during a
// dispatch gets nothing more from it; one registered during a dispatch starts with the next event.
// A delegate that is a Ref (every Node is) is kept alive until the dispatch that is calling it ends.
// An unregistered delegate loses its claims without a cancel.
//
// Cost: once its working lists have grown, an event allocates nothing: touches of lifted fingers that
// nobody holds are reused for new ones.
//
// It does not hit-test: delegates decide themselves whether a touch is theirs (convertTouchToNodeSpace).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Touch.h"

namespace engine {

class TargetedTouchDelegate {
  public:
    virtual ~TargetedTouchDelegate() = default;
    // Return true to claim the touch (and get its moves and its end).
    virtual bool touchBegan(Touch* touch) = 0;
    virtual void touchMoved(Touch* touch) {}
    virtual void touchEnded(Touch* touch) {}
    virtual void touchCancelled(Touch* touch) {}
};

class StandardTouchDelegate {
  public:
    virtual ~StandardTouchDelegate() = default;
    virtual void touchesBegan(const std::vector<Touch*>& touches) {}
    virtual void touchesMoved(const std::vector<Touch*>& touches) {}
    virtual void touchesEnded(const std::vector<Touch*>& touches) {}
    virtual void touchesCancelled(const std::vector<Touch*>& touches) {}
};

// One finger of an incoming event: its id and its location in design points.
struct TouchPoint {
    int id = 0;
    Vec2 location;
};

class TouchDispatcher {
  public:
    TouchDispatcher() = default;
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registering a delegate that is already registered (of the same kind) only updates its priority
    // and swallowing, keeping its claims.
    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(StandardTouchDelegate* delegate, int priority);
    void removeTargetedDelegate(TargetedTouchDelegate* delegate);
    void removeStandardDelegate(StandardTouchDelegate* delegate);
    void removeAllDelegates();
    bool isTargetedDelegateRegistered(TargetedTouchDelegate* delegate) const;
    bool isStandardDelegateRegistered(StandardTouchDelegate* delegate) const;

    // When false, incoming events are dropped (the director turns it off while a transition plays).
    void setDispatchEvents(bool enabled) { dispatchEvents_ = enabled; }
    bool isDispatchingEvents() const { return dispatchEvents_; }

    // Entry points for the platform and for tests. A began event for an id that is still down first
    // cancels the old touch. Moves and ends for ids that are not down are ignored.
    void touchesBegan(const std::vector<TouchPoint>& points) { touchesBegan(points.data(), points.size()); }
    void touchesMoved(const std::vector<TouchPoint>& points) { touchesMoved(points.data(), points.size()); }
    void touchesEnded(const std::vector<TouchPoint>& points) { touchesEnded(points.data(), points.size()); }
    void touchesCancelled(const std::vector<TouchPoint>& points) {
        touchesCancelled(points.data(), points.size());
    }
    // The same for count points at points (one finger: &point, 1), without building a list.
    void touchesBegan(const TouchPoint* points, std::size_t count);
    void touchesMoved(const TouchPoint* points, std::size_t count);
    void touchesEnded(const TouchPoint* points, std::size_t count);
    void touchesCancelled(const TouchPoint* points, std::size_t count);
    // Cancels every touch that is down (the app goes to the background, the dispatcher is reset).
    void cancelAllTouches();

    // The touches that are down now.
    std::size_t activeTouchCount() const { return active_.size(); }

  private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Handler {
        TargetedTouchDelegate* targeted = nullptr;
        StandardTouchDelegate* standard = nullptr;
        Ref* ref = nullptr;  // the delegate as a Ref, when it is one (kept alive during dispatch)
        int priority = 0;
        bool swallows = false;
        bool removed = false;
        std::vector<Touch*> claimed;
    };
    using HandlerList = std::vector<std::shared_ptr<Handler>>;

    // The working lists of one event or one dispatch. Events and dispatches nest (a stale finger's cancel
    // inside a began event, a delegate that cancels every touch), so there is one set per nesting level,
    // kept from event to event: once they have grown, a touch allocates nothing.
    struct Scratch {
        HandlerList targeted, standard;  // snapshots of the delegate lists
        std::vector<Ptr<Ref>> holds;     // delegates kept alive during the dispatch
        std::vector<Touch*> touches, remaining;
        std::vector<Ptr<Touch>> touchHolds;  // the event's touches, alive until it ends
    };
    class ScratchLevel;
    using ActiveTouch = std::pair<int, Ptr<Touch>>;

    static void insertByPriority(HandlerList& list, std::shared_ptr<Handler> handler);
    void dispatch(Phase phase, const std::vector<Touch*>& touches);
    // Moves the known touches among points to their new locations and dispatches them; after an end or
    // a cancel they are no longer down. Points for ids that are not down are ignored.
    void moveAndDispatch(Phase phase, const TouchPoint* points, std::size_t count);
    std::vector<ActiveTouch>::iterator findActive(int id);
    // A touch for a new finger: a lifted one that nobody holds any more, or a new one.
    Ptr<Touch> makeTouch(const TouchPoint& point);
    // Keeps the lifted touches among holds that only holds references, for makeTouch.
    void keepSpareTouches(const std::vector<Ptr<Touch>>& holds);

    HandlerList targeted_;
    HandlerList standard_;
    std::vector<ActiveTouch> active_;  // by id, ascending
    std::vector<Ptr<Touch>> spareTouches_;
    std::vector<std::unique_ptr<Scratch>> scratch_;
    std::size_t depth_ = 0;
    bool dispatchEvents_ = true;
};

}  // namespace engine
