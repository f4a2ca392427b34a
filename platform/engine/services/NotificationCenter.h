// Observers by notification name, with an optional object filter.
//
// Posting calls every matching observer in registration order, synchronously, on the main thread.
// Safe against changes during a post: an observer removed during a post is not called afterwards in that
// post; one added during a post is called from the next post on. The target is not retained (an observer
// must remove itself before it dies: removeAllObservers(this) in its exit/destructor). Neither is the filter:
// it is compared by address only. A handler may remove any observer, itself and every observer of its own
// target included. Main thread only.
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
    void removeObserver(const void* target, const std::string& name);
    // Removes every observer of target; returns how many there were.
    int removeAllObservers(const void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    int observerCount(const std::string& name) const;
};

}  // namespace engine
