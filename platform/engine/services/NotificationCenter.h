// Observers by notification name, with an optional object filter.
//
// Posting calls every matching observer in registration order, synchronously, on the main thread.
// Safe against changes during a post: an observer removed during a post is not called afterwards in that
// post; one added during a post is called from the next post on. A handler may remove any observer, itself
// and every observer of its own target included. Main thread only.
//
// Lifetimes: the target is not retained, and neither is the filter (compared by address only). A target
// that is a Ref is marked as observed (Ref::kObserved); a Node then loses every observer of its own when it
// is cleaned up or destroyed, whatever its code forgets. Any other target must remove its observers before
// it dies (removeAllObservers(this) in its destructor). A Ref target is always keyed by its Ref address, so
// register and remove it through the same (Ref) overloads; a derived pointer converts to them by itself.
//
// Notification names are constants in the header of the class that posts them (kEndNotification, ...).
#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

class NotificationCenter {
  public:
    using Handler = std::function<void(Ref* object)>;

    static NotificationCenter& shared();

    // Registers target's handler for name. With a non-null filter, only posts whose object is the filter
    // reach it. The same (target, name) registered twice keeps one observer: the newer handler.
    void addObserver(const void* target, const std::string& name, Handler handler, Ref* filter = nullptr);
    void addObserver(const Ref* target, const std::string& name, Handler handler, Ref* filter = nullptr);
    void removeObserver(const void* target, const std::string& name);
    void removeObserver(const Ref* target, const std::string& name) {
        removeObserver(static_cast<const void*>(target), name);
    }
    // Removes every observer of target; returns how many there were.
    int removeAllObservers(const void* target);
    int removeAllObservers(const Ref* target) { return removeAllObservers(static_cast<const void*>(target)); }
    void postNotification(const std::string& name, Ref* object = nullptr);
    int observerCount(const std::string& name) const;
    // Every observer of every name: what a leak check compares before and after.
    int totalObserverCount() const;
};

}  // namespace engine
