/*
 * Keeps borrowed delegate pointers in the order they registered and hands a key press to the last
 * one. Adding goes through removal first, so a pointer is listed at most once. Both key methods
 * share one helper, which picks the receiver and holds it during the call.
 */
#include "engine/scene/KeypadDispatcher.h"

#include <algorithm>

#include "engine/core/Ref.h"

namespace engine {

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    removeDelegate(delegate);
    delegates_.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

bool KeypadDispatcher::isRegistered(KeypadDelegate* delegate) const {
    return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

namespace {
template <class Call>
bool dispatchToFront(const std::vector<KeypadDelegate*>& delegates, Call call) {
    if (delegates.empty()) return false;
    KeypadDelegate* front = delegates.back();
    Ptr<Ref> hold;
    // The handler may drop the last other reference to its own object. A delegate that is no Ref,
    // or has a zero count, is called without being held.
    if (auto* ref = dynamic_cast<Ref*>(front); ref && ref->referenceCount() > 0) hold = Ptr<Ref>(ref);
    call(front);
    return true;
}
}  // namespace

bool KeypadDispatcher::dispatchBack() {
    return dispatchToFront(delegates_, [](KeypadDelegate* d) { d->keyBackClicked(); });
}

bool KeypadDispatcher::dispatchMenu() {
    return dispatchToFront(delegates_, [](KeypadDelegate* d) { d->keyMenuClicked(); });
}

}  // namespace engine
